// DigestInfo ::= SEQUENCE { digestAlgorithm DigestAlgorithmIdentifier,
//                           digest          OCTET STRING }
// The MAC value of a PKCS#12 file (and the input of a PKCS#1 signature).
#pragma once

#include "ASN1OctetString.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"

class RDigestInfo : public RObject {
 public:
  RDigestInfo();
  R_RECORD_INTERFACE(RDigestInfo);

  // Copies through DER: 1 "data", 2 "m_digestAlgorithm".
  int setDigestAlgorithm(RAlgorithmIdentifier& algorithm);
  // The digest octets; 1 "m_digest" when refused.
  int setDigest(const ByteString& digest);

  RAlgorithmIdentifier& getDigestAlgorithm() { return m_digestAlgorithm; }
  // The digest octets, error code 0 (1 "m_digest" when the member holds an error).
  ByteString& getDigest();

 private:
  static const veld::record::Layout& layout();

  RAlgorithmIdentifier m_digestAlgorithm;
  ASN1OctetString m_digest;
};
