// A KCDSA signature value: SEQUENCE { r BIT STRING, s INTEGER }, r as whole
// octets. No published module has this layout; the field list is the format.
#pragma once

#include "ASN1BitString.h"
#include "ASN1Integer.h"
#include "RObject.h"

class RKCDSASignatureValue : public RObject {
 public:
  RKCDSASignatureValue();
  R_RECORD_INTERFACE(RKCDSASignatureValue);

  // r as a BIT STRING of whole octets (the initial octet 00); 1 "m_r".
  int setR(const ByteString& octets);
  // An unsigned magnitude or an int; 1 "m_s" when the integer refuses it.
  int setS(const ByteString& octets);
  int setS(int value);

  // The getters clear the error code first. r: the octets after the initial
  // octet (its bit count is dropped); 1 "m_r" when the bit string is empty.
  ByteString& getR();
  // s without one leading sign octet; a negative s is 1 "m_s".
  ByteString& getS();
  // 0 when empty, 0 with error code 1 when an int cannot hold it.
  int getSInt();

 private:
  static const veld::record::Layout& layout();

  ASN1BitString m_r;
  ASN1Integer m_s;
};
