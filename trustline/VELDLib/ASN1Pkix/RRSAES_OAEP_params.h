// RSAES-OAEP-params ::= SEQUENCE {
//   hashAlgorithm    [0] HashAlgorithm    DEFAULT sha1,
//   maskGenAlgorithm [1] MaskGenAlgorithm DEFAULT mgf1SHA1,
//   pSourceAlgorithm [2] PSourceAlgorithm DEFAULT pSpecifiedEmpty }
// A bit in getBitMask means the member is present and written; a bit mask
// of 0 means every member has its default, which the decoder does not fill
// in. Setting a member to its default takes away a value set before.
// Unexpected components are passed over.
#pragma once

#include "RAlgorithmIdentifier.h"
#include "RObject.h"

class RRSAES_OAEP_params : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char {
    kHashAlgorithm = 0x01,
    kMaskGenAlgorithm = 0x02,
    kPSourceAlgorithm = 0x04,
  };

  RRSAES_OAEP_params();
  R_RECORD_INTERFACE(RRSAES_OAEP_params);

  // See internal/RsaParams.h for the codes.
  int setHashAlgorithm(RAlgorithmIdentifier& algorithm);
  int setMaskGenAlgorithm(RAlgorithmIdentifier& algorithm);
  int setPSourceAlgorithm(RAlgorithmIdentifier& algorithm);

  // The members, present or not.
  RAlgorithmIdentifier& getHashAlgorithm() { return m_hashAlgorithm; }
  RAlgorithmIdentifier& getMaskGenAlgorithm() { return m_maskGenAlgorithm; }
  RAlgorithmIdentifier& getPSourceAlgorithm() { return m_pSourceAlgorithm; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  RAlgorithmIdentifier m_hashAlgorithm;
  RAlgorithmIdentifier m_maskGenAlgorithm;
  RAlgorithmIdentifier m_pSourceAlgorithm;
};
