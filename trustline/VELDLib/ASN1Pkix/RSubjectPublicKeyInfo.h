// SubjectPublicKeyInfo ::= SEQUENCE { algorithm AlgorithmIdentifier,
//                                     subjectPublicKey BIT STRING }
// The bit string holds the DER of the key itself.
#pragma once

#include "ASN1BitString.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"

class RSubjectPublicKeyInfo : public RObject {
 public:
  RSubjectPublicKeyInfo();
  R_RECORD_INTERFACE(RSubjectPublicKeyInfo);

  // A copy through DER: 1 "data" when the argument does not encode, 2
  // "m_algorithm" when its encoding cannot be read back.
  int setAlgorithm(RAlgorithmIdentifier& algorithm);
  // The key octets as a bit string of whole octets; 1 "m_subjectPublicKey".
  int setSubjectPublicKey(const ByteString& key);

  RAlgorithmIdentifier& getAlgorithm() { return m_algorithm; }
  // The key octets after the unused-bit octet; 1 "m_subjectPublicKey" for
  // an empty bit string.
  ByteString& getSubjectPublicKey();

 private:
  static const veld::record::Layout& layout();

  RAlgorithmIdentifier m_algorithm;
  ASN1BitString m_subjectPublicKey;
};
