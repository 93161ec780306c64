// OriginatorIdentifierOrKey ::= CHOICE {
//   issuerAndSerialNumber IssuerAndSerialNumber,
//   subjectKeyIdentifier  [0] SubjectKeyIdentifier,
//   originatorKey         [1] OriginatorPublicKey }
// The chosen alternative is held as its encoding. The key identifier and
// the originator key are written EXPLICIT (A0 .. 04 .., A1 .. 30 ..), as
// the envelopes this library has stored carry them; the key identifier is
// read in both forms, the originator key only EXPLICIT.
#pragma once

#include "RIssuerAndSerialNumber.h"
#include "RObject.h"
#include "ROriginatorPublicKey.h"

class ROriginatorIdentifierOrKey : public RObject {
 public:
  // Values of getBitMask: the chosen alternative, one bit each.
  enum : unsigned char { kIssuerAndSerialNumber = 0x01, kSubjectKeyIdentifier = 0x02, kOriginatorKey = 0x04 };

  ROriginatorIdentifierOrKey();
  R_RECORD_INTERFACE(ROriginatorIdentifierOrKey);

  // Holds its encoding; 1 when it does not encode.
  int setIssuerAndSerialNumber(RIssuerAndSerialNumber& issuerAndSerial);
  // An OCTET STRING of the identifier under [0] EXPLICIT; 1 "asnSubKeyId"
  // when it cannot be made.
  int setSubjectKeyIdentifier(const ByteString& keyId);
  // Through DER into a fresh record under [1] EXPLICIT: 1 "data", 2 and 3
  // "originatorKey".
  int setOriginatorPublicKey(ROriginatorPublicKey& key);

  // The held encoding, whichever alternative is chosen.
  ByteString& getIssuerAndSerialNumber() { return m_bsEncoded; }
  ByteString& getSubjectKeyIdentifier() { return m_bsEncoded; }
  ByteString& getOriginatorPublicKey() { return m_bsEncoded; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::ChoiceLayout& choices();

  unsigned char m_ucBitMask;
  ByteString m_bsEncoded;
};
