// AttributeTypeAndValue ::= SEQUENCE { type OBJECT IDENTIFIER, value ANY }
// The value is held as its complete encoding (usually a directory string)
// and not read here.
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "RObject.h"

class RAttributeTypeAndValue : public RObject {
 public:
  RAttributeTypeAndValue();
  R_RECORD_INTERFACE(RAttributeTypeAndValue);

  // 1 "m_type" when the text is no identifier.
  int setType(const ByteString& oid);
  int setType(const char* oid);
  // One complete encoded element, stored unchanged; an empty value leaves
  // the type alone in the encoding.
  int setValue(const ByteString& der);

  ByteString& getType();
  ByteString& getValue();

 private:
  static const veld::record::Layout& layout();

  ASN1ObjectIdentifier m_type;
  ByteString m_bsValue;
};
