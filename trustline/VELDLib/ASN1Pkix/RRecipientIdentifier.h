// RecipientIdentifier ::= CHOICE {
//   issuerAndSerialNumber IssuerAndSerialNumber,
//   subjectKeyIdentifier  [0] IMPLICIT SubjectKeyIdentifier }
// The chosen alternative is held as its encoding (the key identifier as
// its whole [0] element). A primitive context tag of any number is taken
// as the key identifier.
#pragma once

#include "RIssuerAndSerialNumber.h"
#include "RObject.h"

class RRecipientIdentifier : public RObject {
 public:
  // Values of getBitMask: the number of the chosen alternative.
  enum : unsigned char { kIssuerAndSerialNumber = 1, kSubjectKeyIdentifier = 2 };

  RRecipientIdentifier();
  R_RECORD_INTERFACE(RRecipientIdentifier);

  // Holds its encoding; 1 when it does not encode.
  int setIssuerAndSerialNumber(RIssuerAndSerialNumber& issuerAndSerial);
  // An OCTET STRING of the key identifier under [0] IMPLICIT: 1 when
  // refused, 2 when it does not encode.
  int setSubjectKeyIdentifier(const ByteString& keyId);

  // The held encoding, whichever alternative is chosen.
  ByteString& getIssuerAndSerialNumber() { return m_bsEncoded; }
  ByteString& getSubjectKeyIdentifier() { return m_bsEncoded; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::ChoiceLayout& choices();

  unsigned char m_ucBitMask;
  ByteString m_bsEncoded;
};
