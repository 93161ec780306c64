// EncryptedPrivateKeyInfo ::= SEQUENCE {
//   encryptionAlgorithm AlgorithmIdentifier,
//   encryptedData       OCTET STRING }
#pragma once

#include "ASN1OctetString.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"

class REncryptedPrivateKeyInfo : public RObject {
 public:
  REncryptedPrivateKeyInfo();
  R_RECORD_INTERFACE(REncryptedPrivateKeyInfo);

  // Copies through DER: 1 "data", 2 under the member's label.
  int setEncryptionAlgorithm(RAlgorithmIdentifier& algorithm);
  // 1 "m_encryptedData" when refused.
  int setEncryptedData(const ByteString& data);

  RAlgorithmIdentifier& getEncryptionAlgorithm() { return m_encryptionAlgorithm; }
  ByteString& getEncryptedData();

 private:
  static const veld::record::Layout& layout();

  RAlgorithmIdentifier m_encryptionAlgorithm;
  ASN1OctetString m_encryptedData;
};
