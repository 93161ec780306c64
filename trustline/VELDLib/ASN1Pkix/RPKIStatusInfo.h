// PKIStatusInfo ::= SEQUENCE { status       PKIStatus,
//                              statusString PKIFreeText OPTIONAL,
//                              failInfo     PKIFailureInfo OPTIONAL }
// The status is required: a first component that is not an INTEGER is
// refused (9), so a malformed answer never reads as granted (0).
#pragma once

#include "ASN1BitString.h"
#include "ASN1Integer.h"
#include "RObject.h"
#include "RPKIFreeText.h"

class RPKIStatusInfo : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char { kStatusString = 0x01, kFailInfo = 0x02 };

  RPKIStatusInfo();
  R_RECORD_INTERFACE(RPKIStatusInfo);

  // 1 "m_status" when refused.
  int setPKIStatus(int status);
  // Copies through DER: 1 "data", 2 "m_statusString".
  int setPKIFreeText(RPKIFreeText& text);
  // Bit n of the failInfo BIT STRING is bit 31-n of `failInfo` (badAlg, bit
  // 0, is the int's top bit); trailing zero octets are dropped and the
  // unused bits are the trailing zero bits of the last octet kept.
  int setPKIFailureInfo(int failInfo);

  // 0 with error code 1 for a status an int cannot hold, so that a reader
  // can tell it from granted.
  int getPKIStatus();
  RPKIFreeText& getPKIFreeText() { return m_statusString; }
  // The inverse of setPKIFailureInfo: octet i after the unused-bits octet
  // goes to bits 31-8i .. 24-8i; none gives 0, more than four give the
  // first four. The unused-bit count is not applied.
  int getPKIFailureInfo();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_status;
  RPKIFreeText m_statusString;
  ASN1BitString m_failInfo;
};
