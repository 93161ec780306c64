// OtherName ::= SEQUENCE { type-id OBJECT IDENTIFIER,
//                          value [0] EXPLICIT ANY DEFINED BY type-id }
// The value is held with its [0] wrapper; its inner type is the caller's
// business. Decoding reads neither the wrapper's tag nor components after
// the second.
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "RObject.h"

class RAnotherName : public RObject {
 public:
  RAnotherName();
  R_RECORD_INTERFACE(RAnotherName);

  // 1 "m_typeId" when the text is no identifier.
  int setTypeId(const ByteString& oid);
  int setTypeId(const char* oid);
  // One complete encoding, held wrapped in [0]: 1 "asnObject" when it is
  // not one element, 2 when the wrapper cannot be written.
  int setValue(const ByteString& der);

  // Identifier text with blanks; 1 "m_typeId" when none is held.
  ByteString& getTypeId();
  // The held [0] encoding.
  ByteString& getValue();

 private:
  static const veld::record::Layout& layout();

  ASN1ObjectIdentifier m_typeId;
  ByteString m_bsValue;
};
