// BuiltInDomainDefinedAttributes ::= SEQUENCE OF BuiltInDomainDefinedAttribute
// Held as the attributes' encodings; a caller decodes one it takes out.
#pragma once

#include "RBuiltInDomainDefinedAttribute.h"
#include "internal/RecordList.h"

class RBuiltInDomainDefinedAttributes : public veld::record::RListOf<RBuiltInDomainDefinedAttribute> {
 public:
  RBuiltInDomainDefinedAttributes();
  explicit RBuiltInDomainDefinedAttributes(const ByteString& der);

  // 1 "data" when the attribute does not encode.
  int addExtAttr(RBuiltInDomainDefinedAttribute& attribute);
  // The encoding of attribute `index`; 1 outside the list.
  ByteString& getExtAttr(int index);

 protected:
  ASN1Sequence& list() override { return m_builtInDomainDefinedAttributes; }
  const ASN1Sequence& list() const override { return m_builtInDomainDefinedAttributes; }
  const char* label() const override { return "m_builtInDomainDefinedAttributes"; }
  int readList(const ByteString& der) override { return readInto(m_builtInDomainDefinedAttributes, der); }

 private:
  ASN1Sequence m_builtInDomainDefinedAttributes;
};
