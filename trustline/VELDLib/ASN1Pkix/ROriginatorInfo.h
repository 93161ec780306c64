// OriginatorInfo ::= SEQUENCE { certs [0] IMPLICIT CertificateSet OPTIONAL,
//                               crls  [1] IMPLICIT RevocationInfoChoices OPTIONAL }
// Both sets are tagged again at every encoding, so a decoded record writes
// A0 and A1 where they belong. No component at all is a valid, empty record.
#pragma once

#include "RCertificateRevocationLists.h"
#include "RCertificateSet.h"
#include "RObject.h"

class ROriginatorInfo : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char { kCerts = 0x01, kCrls = 0x02 };

  ROriginatorInfo();
  R_RECORD_INTERFACE(ROriginatorInfo);

  // Through DER (1 "data", 2 the member), tagged [0] / [1] IMPLICIT and marked present.
  int setCerts(RCertificateSet& certs);
  int setCrls(RCertificateRevocationLists& crls);

  RCertificateSet& getCerts() { return m_certs; }
  RCertificateRevocationLists& getCrls() { return m_crls; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  RCertificateSet m_certs;
  RCertificateRevocationLists m_crls;
};
