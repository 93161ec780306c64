// OriginatorPublicKey ::= SEQUENCE { algorithm AlgorithmIdentifier,
//                                    publicKey BIT STRING }
#pragma once

#include "ASN1BitString.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"

class ROriginatorPublicKey : public RObject {
 public:
  ROriginatorPublicKey();
  R_RECORD_INTERFACE(ROriginatorPublicKey);

  // Through DER: 1 "data", 2 "m_algorithm".
  int setAlgorithm(RAlgorithmIdentifier& algorithm);
  // The key octets behind an unused-bit count of 0, nothing trimmed; 1
  // "m_publicKey" when refused.
  int setPublicKey(const ByteString& key);

  RAlgorithmIdentifier& getAlgorithm() { return m_algorithm; }
  // The octets after the unused-bit count; 1 "m_publicKey" when empty.
  ByteString& getPublicKey();

 private:
  static const veld::record::Layout& layout();

  RAlgorithmIdentifier m_algorithm;
  ASN1BitString m_publicKey;
};
