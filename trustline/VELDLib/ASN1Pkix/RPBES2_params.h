// PBES2-params ::= SEQUENCE {
//   keyDerivationFunc AlgorithmIdentifier,
//   encryptionScheme  AlgorithmIdentifier }
// Neither identifier is interpreted here.
#pragma once

#include "RAlgorithmIdentifier.h"
#include "RObject.h"

class RPBES2_params : public RObject {
 public:
  RPBES2_params();
  R_RECORD_INTERFACE(RPBES2_params);

  // Copy through DER: 1 "data", 2 under the member's label.
  int setKeyDerivationFunc(RAlgorithmIdentifier& kdf);
  int setEncryptionScheme(RAlgorithmIdentifier& scheme);

  RAlgorithmIdentifier& getKeyDerivationFunc() { return m_keyDerivationFunc; }
  RAlgorithmIdentifier& getEncryptionScheme() { return m_encryptionScheme; }

 private:
  static const veld::record::Layout& layout();

  RAlgorithmIdentifier m_keyDerivationFunc;
  RAlgorithmIdentifier m_encryptionScheme;
};
