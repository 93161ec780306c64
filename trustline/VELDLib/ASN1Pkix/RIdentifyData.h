// IdentifyData ::= SEQUENCE { realName UTF8String,
//                             userInfo SEQUENCE OF ANY OPTIONAL }
// The value of the otherName that carries a certificate subject's name and
// user information (a virtual identifier as an AttributeTypeAndValue). The
// user information is held as encodings in the order added.
#pragma once

#include "ASN1Sequence.h"
#include "ASN1UTF8String.h"
#include "RAttributeTypeAndValue.h"
#include "RObject.h"

class RIdentifyData : public RObject {
 public:
  // Bit of getBitMask: the user information is present.
  enum : unsigned char { kUserInfo = 0x01 };

  RIdentifyData();
  R_RECORD_INTERFACE(RIdentifyData);

  // The name as UCS-2 little-endian octets, held as UTF-8; 1 "m_realName"
  // when refused (an odd number of octets).
  int setRealName(const ByteString& ucs2);
  // Appends the element's encoding: 1 "data" when it does not encode, 2
  // "m_userInfo" when the list cannot grow.
  int addUserInfo(RAttributeTypeAndValue& info);
  // Appends one complete encoding; 1 "m_userInfo" when the list cannot grow.
  int addUserInfo(const ByteString& der);

  // The name as UCS-2 little-endian octets (what UCS-2 cannot hold is "?");
  // 1 "m_realName" when the string holds an error.
  ByteString& getRealName();
  // The encoding of element `index` (from 0); 1 "m_userInfo" outside the list.
  ByteString& getUserInfo(int index);
  int getUserInfoCount() const { return m_userInfo.getComponentCount(); }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1UTF8String m_realName;
  ASN1Sequence m_userInfo;
};
