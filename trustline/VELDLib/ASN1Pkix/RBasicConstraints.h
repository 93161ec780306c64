// BasicConstraints ::= SEQUENCE { cA BOOLEAN DEFAULT FALSE,
//                                 pathLenConstraint INTEGER (0..MAX) OPTIONAL }
// cA is written whenever it was set or read, FALSE included; the path
// length is written only while cA is TRUE. Any non-zero cA octet is TRUE,
// as BER reads a BOOLEAN.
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

#include "ASN1Boolean.h"
#include "ASN1Integer.h"
#include "RObject.h"

class RBasicConstraints : public RObject {
 public:
  enum : unsigned char { kCA = 0x01, kPathLenConstraint = 0x02 };

  RBasicConstraints();
  explicit RBasicConstraints(const ByteString& der);

  ByteString& toASN1Object() override;
  // A failed decode leaves the record as it was.
  int fromASN1Object(const ByteString& der) override;

  void setCA(bool ca);
  void setPathLenConstraint(int length);
  // Unsigned big-endian octets.
  int setPathLenConstraint(const ByteString& octets);

  bool getCA();
  int getPathLenConstraint();
  // The octets without a leading sign octet; error 0.
  ByteString& getPathLenConstraintByteString();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();
  int readFresh(const ByteString& der) override;

  unsigned char m_ucBitMask;
  ASN1Boolean m_cA;
  ASN1Integer m_pathLenConstraint;
};
