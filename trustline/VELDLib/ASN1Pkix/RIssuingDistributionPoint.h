// IssuingDistributionPoint ::= SEQUENCE {
//     distributionPoint [0] DistributionPointName OPTIONAL,
//     onlyContainsUserCerts [1] IMPLICIT BOOLEAN DEFAULT FALSE,
//     onlyContainsCACerts [2] IMPLICIT BOOLEAN DEFAULT FALSE,
//     onlySomeReasons [3] IMPLICIT ReasonFlags OPTIONAL,
//     indirectCRL [4] IMPLICIT BOOLEAN DEFAULT FALSE,
//     onlyContainsAttributeCerts [5] IMPLICIT BOOLEAN DEFAULT FALSE }
// A flag that was set or read is written, FALSE included; an absent one
// reads FALSE. Any non-zero flag octet is TRUE, as BER reads a BOOLEAN.
// Nothing tests that at most one of the scope flags is TRUE.
//
// `RCertificatePolicies`, `RPolicyInformation`, `RPolicyQualifierInfo`,
// `RQualifier`, `RUserNotice`, `RNoticeReference`, `RDisplayText`;
// `RBasicConstraints`, `RAuthorityKeyIdentifier`. A decode or setter that
// fails leaves its record as it was. BOOLEAN flags (cA, the issuing
// distribution point's flags) read TRUE for any non-zero octet and are
// written back when they were set or read, FALSE included; a path length is
// written only while cA is TRUE. A user-notice qualifier is kept only when
// it reads as one; CPS qualifiers are kept as given. Nothing checks the
// meaning of the values (reason bits, the one-scope-flag rule, lengths of
// display texts); empty lists are accepted.
#pragma once

#include "ASN1BitString.h"
#include "ASN1Boolean.h"
#include "RDistributionPointName.h"

class RIssuingDistributionPoint : public RObject {
 public:
  enum : unsigned char {
    kDistributionPoint = 0x01,
    kOnlyContainsUserCerts = 0x02,
    kOnlyContainsCACerts = 0x04,
    kReasons = 0x08,
    kIndirectCRL = 0x10,
    kOnlyContainsAttributeCerts = 0x20,
  };

  RIssuingDistributionPoint();
  explicit RIssuingDistributionPoint(const ByteString& der);

  ByteString& toASN1Object() override;
  // A failed decode leaves the record as it was.
  int fromASN1Object(const ByteString& der) override;

  // Copied through DER: 1 "data", 2 "m_distributionPoint".
  int setDistributionPoint(RDistributionPointName& name);
  void setOnlyContainsUserCerts(bool value);
  void setOnlyContainsCACerts(bool value);
  void setIndirectCRL(bool value);
  void setOnlyContainsAttributeCerts(bool value);
  void setReasons(const ByteString& flags);

  RDistributionPointName& getDistributionPoint() { return m_distributionPoint; }
  bool getOnlyContainsUserCerts();
  bool getOnlyContainsCACerts();
  bool getIndirectCRL();
  bool getOnlyContainsAttributeCerts();
  // The flag octets and the unused-bit count; 1 "m_reasons" when none are held.
  int getReasons(ByteString& flags, int* unusedBits);
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();
  int readFresh(const ByteString& der) override;
  void setFlag(ASN1Boolean& flag, int tagNo, unsigned char bit, bool value);

  unsigned char m_ucBitMask;
  RDistributionPointName m_distributionPoint;
  ASN1Boolean m_onlyContainsUserCerts;
  ASN1Boolean m_onlyContainsCACerts;
  ASN1BitString m_reasons;
  ASN1Boolean m_indirectCRL;
  ASN1Boolean m_onlyContainsAttributeCerts;
};
