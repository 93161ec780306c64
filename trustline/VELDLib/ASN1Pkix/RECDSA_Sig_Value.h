// Ecdsa-Sig-Value ::= SEQUENCE { r INTEGER, s INTEGER }
#pragma once

#include "ASN1Integer.h"
#include "RObject.h"

class RECDSA_Sig_Value : public RObject {
 public:
  RECDSA_Sig_Value();
  R_RECORD_INTERFACE(RECDSA_Sig_Value);

  // Unsigned big-endian magnitudes (a 0x00 octet goes in front when the top
  // bit is set) or ints; 1 under the member when the integer refuses it.
  int setParam_r(const ByteString& octets);
  int setParam_r(int value);
  int setParam_s(const ByteString& octets);
  int setParam_s(int value);

  // They clear the error code first, so a successful read after a failed
  // one reads as a success: the octets without one leading sign octet; a
  // negative value is 1 under the member.
  ByteString& getParam_r();
  ByteString& getParam_s();
  // 0 when empty, 0 with error code 1 when an int cannot hold it.
  int getRInt();
  int getSInt();

 private:
  static const veld::record::Layout& layout();

  ASN1Integer m_r;
  ASN1Integer m_s;
};
