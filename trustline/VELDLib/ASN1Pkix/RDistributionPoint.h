// DistributionPoint ::= SEQUENCE {
//     distributionPoint [0] DistributionPointName OPTIONAL,
//     reasons [1] IMPLICIT ReasonFlags OPTIONAL,
//     cRLIssuer [2] IMPLICIT GeneralNames OPTIONAL }
// A point with no member is accepted and written (30 00). Reason flags are
// given as octets, bit 0 the top bit of the first octet, and written as a
// named-bit list (trailing zero bits left out).
#pragma once

#include "ASN1BitString.h"
#include "RDistributionPointName.h"

class RDistributionPoint : public RObject {
 public:
  enum : unsigned char { kDistributionPoint = 0x01, kReasons = 0x02, kCRLIssuer = 0x04 };

  RDistributionPoint();
  explicit RDistributionPoint(const ByteString& der);

  ByteString& toASN1Object() override;
  // A failed decode leaves the record as it was.
  int fromASN1Object(const ByteString& der) override;

  // Copied through DER: 1 "data", 2 the member.
  int setDistributionPoint(RDistributionPointName& name);
  void setReasons(const ByteString& flags);
  int setCRLIssuer(RGeneralNames& issuer);

  RDistributionPointName& getDistributionPoint() { return m_distributionPoint; }
  RGeneralNames& getCRLIssuer() { return m_cRLIssuer; }
  // The flag octets and the unused-bit count; 1 "m_reasons" when none are held.
  int getReasons(ByteString& flags, int* unusedBits);
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();
  int readFresh(const ByteString& der) override;

  unsigned char m_ucBitMask;
  RDistributionPointName m_distributionPoint;
  ASN1BitString m_reasons;
  RGeneralNames m_cRLIssuer;
};
