// ExtensionAttributes ::= SET OF ExtensionAttribute
// Held as the attributes' encodings in the order added or read (never
// sorted); a caller decodes one it takes out.
#pragma once

#include "ASN1Set.h"
#include "RExtensionAttribute.h"
#include "internal/RecordList.h"

class RExtensionAttributes : public veld::record::RListOf<RExtensionAttribute> {
 public:
  RExtensionAttributes();
  explicit RExtensionAttributes(const ByteString& der);

  // 1 "data" when the attribute does not encode.
  int addExtAttr(RExtensionAttribute& attribute);
  // The encoding of attribute `index`; 1 outside the list.
  ByteString& getExtAttr(int index);

 protected:
  ASN1Sequence& list() override { return m_extensionAttributes; }
  const ASN1Sequence& list() const override { return m_extensionAttributes; }
  const char* label() const override { return "m_extensionAttributes"; }
  int readList(const ByteString& der) override { return readInto(m_extensionAttributes, der); }

 private:
  ASN1Set m_extensionAttributes;
};
