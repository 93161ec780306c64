// RSASSA-PSS-params ::= SEQUENCE {
//   hashAlgorithm    [0] HashAlgorithm    DEFAULT sha1,
//   maskGenAlgorithm [1] MaskGenAlgorithm DEFAULT mgf1SHA1,
//   saltLength       [2] INTEGER          DEFAULT 20,
//   trailerField     [3] TrailerField     DEFAULT trailerFieldBC }
// A bit in getBitMask means the member is present and written; a bit mask
// of 0 means every member has its default, which the decoder does not fill
// in. Setting a member to its default takes away a value set before.
// saltLength and trailerField are not range-tested.
#pragma once

#include "ASN1Integer.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"

class RRSASSA_PSS_params : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char {
    kHashAlgorithm = 0x01,
    kMaskGenAlgorithm = 0x02,
    kSaltLength = 0x04,
    kTrailerField = 0x08,
  };

  RRSASSA_PSS_params();
  R_RECORD_INTERFACE(RRSASSA_PSS_params);

  // See internal/RsaParams.h for the codes.
  int setHashAlgorithm(RAlgorithmIdentifier& algorithm);
  int setMaskGenAlgorithm(RAlgorithmIdentifier& algorithm);
  void setSaltLength(int length);
  void setTrailerField(int trailer);

  // The members, present or not.
  RAlgorithmIdentifier& getHashAlgorithm() { return m_hashAlgorithm; }
  RAlgorithmIdentifier& getMaskGenAlgorithm() { return m_maskGenAlgorithm; }
  // 0 when absent.
  int getSaltLength();
  int getTrailerField();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();
  // An INTEGER member set to `value`, or taken away when it is the default.
  void setIntUnlessDefault(ASN1Integer& member, int value, int byDefault);

  unsigned char m_ucBitMask;
  RAlgorithmIdentifier m_hashAlgorithm;
  RAlgorithmIdentifier m_maskGenAlgorithm;
  ASN1Integer m_saltLength;
  ASN1Integer m_trailerField;
};
