// EncryptedVID ::= SEQUENCE {
//   version      [0] EXPLICIT INTEGER OPTIONAL,  -- absent reads as 0
//   vidHashAlg   [1] EXPLICIT AlgorithmIdentifier OPTIONAL,
//   vidEncAlg    [2] EXPLICIT AlgorithmIdentifier,
//   certID       [3] EXPLICIT IssuerAndSerialNumber,
//   encryptedVID [4] EXPLICIT OCTET STRING }
// vidHashAlg may be left out when writing but is required when reading, so
// a record built without it encodes and its own decoder refuses the result
// (8); callers always set it.
#pragma once

#include "ASN1Integer.h"
#include "ASN1OctetString.h"
#include "RAlgorithmIdentifier.h"
#include "RIssuerAndSerialNumber.h"
#include "RObject.h"

class REncryptedVID : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char { kVersion = 0x01, kVidHashAlg = 0x02 };

  REncryptedVID();
  R_RECORD_INTERFACE(REncryptedVID);

  // Tagged [0] EXPLICIT, marked present; 2 "m_version" when the integer refuses it.
  int setVersion(int version);
  // Copied through DER (1 "data", 2 the member) and tagged [1], [2], [3] EXPLICIT.
  int setVidHashAlg(RAlgorithmIdentifier& algorithm);
  int setVidEncAlg(RAlgorithmIdentifier& algorithm);
  int setCertID(RIssuerAndSerialNumber& certId);
  // The octets, tagged [4] EXPLICIT.
  void setEncryptedVID(const ByteString& data);

  int getVersion();
  RAlgorithmIdentifier& getVidHashAlg() { return m_vidHashAlg; }
  RAlgorithmIdentifier& getVidEncAlg() { return m_vidEncAlg; }
  RIssuerAndSerialNumber& getCertID() { return m_certID; }
  // The octets, error code 0.
  ByteString& getEncryptedVID();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  RAlgorithmIdentifier m_vidHashAlg;
  RAlgorithmIdentifier m_vidEncAlg;
  RIssuerAndSerialNumber m_certID;
  ASN1OctetString m_encryptedVID;
};
