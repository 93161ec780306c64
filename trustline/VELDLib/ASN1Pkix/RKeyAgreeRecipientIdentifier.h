// KeyAgreeRecipientIdentifier ::= CHOICE {
//   issuerAndSerialNumber IssuerAndSerialNumber,
//   rKeyId                [0] IMPLICIT RecipientKeyIdentifier }
// The chosen alternative is held as its encoding, made afresh by its record
// when decoded (so the rKeyId is always held under 0xA0).
#pragma once

#include "RIssuerAndSerialNumber.h"
#include "RObject.h"
#include "RRecipientKeyIdentifier.h"

class RKeyAgreeRecipientIdentifier : public RObject {
 public:
  // Values of getBitMask: the number of the chosen alternative.
  enum : unsigned char { kIssuerAndSerialNumber = 1, kRecipientKeyIdentifier = 2 };

  RKeyAgreeRecipientIdentifier();
  R_RECORD_INTERFACE(RKeyAgreeRecipientIdentifier);

  // Holds its encoding; 1 when it does not encode.
  int setIssuerAndSerialNumber(RIssuerAndSerialNumber& issuerAndSerial);
  // Through DER into a fresh record under [0] IMPLICIT: 1 "data", 2 and 3 "recKeyId".
  int setRecipientKeyIdentifier(RRecipientKeyIdentifier& keyId);

  // The held encoding, whichever alternative is chosen.
  ByteString& getIssuerAndSerialNumber() { return m_bsEncoded; }
  ByteString& getRecipientKeyIdentifier() { return m_bsEncoded; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::ChoiceLayout& choices();

  unsigned char m_ucBitMask;
  ByteString m_bsEncoded;
};
