// OtherKeyAttribute ::= SEQUENCE { keyAttrId OBJECT IDENTIFIER,
//                                  keyAttr   ANY DEFINED BY keyAttrId OPTIONAL }
// The attribute is held as its complete encoding, unread.
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "RObject.h"

class ROtherKeyAttribute : public RObject {
 public:
  // Bit of getBitMask: the keyAttr is present.
  enum : unsigned char { kKeyAttr = 0x01 };

  ROtherKeyAttribute();
  R_RECORD_INTERFACE(ROtherKeyAttribute);

  // The identifier from its text; 1 "m_keyAttrId" when it is none.
  int setKeyAttrId(const ByteString& oid);
  int setKeyAttrId(const char* oid);
  // One complete encoding, held as it is, and marked present.
  void setKeyAttr(const ByteString& der);

  ByteString& getKeyAttrId();
  ByteString& getKeyAttr() { return m_keyAttr; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1ObjectIdentifier m_keyAttrId;
  ByteString m_keyAttr;
};
