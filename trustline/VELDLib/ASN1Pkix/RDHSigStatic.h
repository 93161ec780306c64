// DhSigStatic ::= SEQUENCE { issuerAndSerial IssuerAndSerialNumber,
//                            hashValue       MessageDigest }
// The issuerAndSerial is required here (always written, and the decoder
// wants both components), as the proofs of possession this library makes
// and checks always carry it.
#pragma once

#include "ASN1OctetString.h"
#include "RIssuerAndSerialNumber.h"
#include "RObject.h"

class RDHSigStatic : public RObject {
 public:
  RDHSigStatic();
  R_RECORD_INTERFACE(RDHSigStatic);

  // Through DER: 1 "data", 2 "m_issuerAndSerial".
  int setIssuerAndSerial(RIssuerAndSerialNumber& issuerAndSerial);
  // 1 "m_hashValue" when refused.
  int setHashValue(const ByteString& hash);

  RIssuerAndSerialNumber& getIssuerAndSerial() { return m_issuerAndSerial; }
  // The hash octets; 1 "m_hashValue" when the octet string holds an error.
  ByteString& getHashValue();

 private:
  static const veld::record::Layout& layout();

  RIssuerAndSerialNumber m_issuerAndSerial;
  ASN1OctetString m_hashValue;
};
