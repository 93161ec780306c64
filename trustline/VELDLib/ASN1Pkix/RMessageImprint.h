// MessageImprint ::= SEQUENCE { hashAlgorithm AlgorithmIdentifier,
//                               hashedMessage OCTET STRING }
// The length of the hash is not tested against the algorithm.
#pragma once

#include "ASN1OctetString.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"

class RMessageImprint : public RObject {
 public:
  RMessageImprint();
  R_RECORD_INTERFACE(RMessageImprint);

  // Copies through DER: 1 "data", 2 "m_hashAlgorithm".
  int setHashAlgorithm(RAlgorithmIdentifier& algorithm);
  // 1 "m_hashedMessage" when refused.
  int setHashedMessage(const ByteString& hash);

  // The algorithm's identifier as blank-separated text; 1 "m_hashAlgorithm"
  // when it cannot be read.
  ByteString& getHashAlgorithm();
  ByteString& getHashedMessage();

 private:
  static const veld::record::Layout& layout();

  RAlgorithmIdentifier m_hashAlgorithm;
  ASN1OctetString m_hashedMessage;
};
