// ESSCertID ::= SEQUENCE { certHash     Hash,
//                          issuerSerial IssuerSerial OPTIONAL }
// The hash's length is not tested: the record checks form, not meaning.
#pragma once

#include "ASN1OctetString.h"
#include "RIssuerSerial.h"
#include "RObject.h"

class RESSCertID : public RObject {
 public:
  // Bit of getBitMask: the issuerSerial is present.
  enum : unsigned char { kIssuerSerial = 0x01 };

  RESSCertID();
  R_RECORD_INTERFACE(RESSCertID);

  // The octet string's own result (0), without a trace.
  int setCertHash(const ByteString& hash);
  // Through DER: 1 "data", 2 "m_issuerSerial"; marks it present.
  int setIssuerSerial(RIssuerSerial& issuerSerial);

  // The hash octets; error code 0.
  ByteString& getCertHash();
  RIssuerSerial& getIssuerSerial() { return m_issuerSerial; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1OctetString m_certHash;
  RIssuerSerial m_issuerSerial;
};
