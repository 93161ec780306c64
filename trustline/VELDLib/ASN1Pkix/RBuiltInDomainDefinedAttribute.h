// BuiltInDomainDefinedAttribute ::= SEQUENCE { type PrintableString,
//                                              value PrintableString }
#pragma once

#include "ASN1PrintableString.h"
#include "RObject.h"

class RBuiltInDomainDefinedAttribute : public RObject {
 public:
  RBuiltInDomainDefinedAttribute();
  explicit RBuiltInDomainDefinedAttribute(const ByteString& der);

  ByteString& toASN1Object() override;
  int fromASN1Object(const ByteString& der) override;

  // 1 when the text is no PrintableString (the member stays as it was).
  int setType(const ByteString& text);
  int setValue(const ByteString& text);
  ByteString& getType();
  ByteString& getValue();

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::Layout& layout();

  ASN1PrintableString m_type;
  ASN1PrintableString m_value;
};
