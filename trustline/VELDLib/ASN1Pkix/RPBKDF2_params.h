// PBKDF2-params ::= SEQUENCE {
//   salt CHOICE { specified OCTET STRING, otherSource AlgorithmIdentifier },
//   iterationCount INTEGER (1..MAX),
//   keyLength      INTEGER (1..MAX) OPTIONAL,
//   prf            AlgorithmIdentifier DEFAULT algid-hmacWithSHA1 }
// The decoder fills in the default prf when it is absent (its bit stays
// clear); the encoder writes the prf whenever its bit is set, also when it
// holds the default. The ranges are not tested.
#pragma once

#include "ASN1Integer.h"
#include "ASN1OctetString.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"

class RPBKDF2_params : public RObject {
 public:
  // Bits of getBitMask; at most one of the salt's two is set.
  enum : unsigned char {
    kSpecified = 0x01,
    kOtherSource = 0x02,
    kKeyLength = 0x04,
    kPRF = 0x08,
  };

  RPBKDF2_params();
  R_RECORD_INTERFACE(RPBKDF2_params);

  // The salt's octets; the salt becomes `specified`.
  void setSpecified(const ByteString& salt);
  // Copies through DER (1 "data", 2 "m_otherSource"); on success the salt
  // becomes `otherSource`.
  int setOtherSource(RAlgorithmIdentifier& source);
  int setIterationCount(int count);
  void setKeyLength(int length);
  // Copies through DER (1 "data", 2 "m_prf") and marks the prf present.
  int setPRF(RAlgorithmIdentifier& prf);

  ByteString& getSpecified();
  RAlgorithmIdentifier& getOtherSource() { return m_otherSource; }
  int getIterationCount();
  int getKeyLength();
  RAlgorithmIdentifier& getPRF() { return m_prf; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();
  // hmacWithSHA1 with NULL parameters, what an absent prf means.
  void defaultPRF();

  unsigned char m_ucBitMask;
  ASN1OctetString m_specified;
  RAlgorithmIdentifier m_otherSource;
  ASN1Integer m_iterationCount;
  ASN1Integer m_keyLength;
  RAlgorithmIdentifier m_prf;
};
