// SignerIdentifier ::= CHOICE {
//   issuerAndSerialNumber IssuerAndSerialNumber,
//   subjectKeyIdentifier  [0] SubjectKeyIdentifier }
// The key identifier is written inside a constructed [0] (A0, length, 04,
// length, octets), as the messages this library has always made carry it;
// the decoder also reads the primitive [0] of the IMPLICIT module, and a
// decoded identifier is written again in the form it came in.
#pragma once

#include "ASN1OctetString.h"
#include "RIssuerAndSerialNumber.h"
#include "RObject.h"

class RSignerIdentifier : public RObject {
 public:
  // Values of getBitMask: the chosen alternative.
  enum : unsigned char { kIssuerAndSerialNumber = 0x01, kSubjectKeyIdentifier = 0x02 };

  RSignerIdentifier();
  R_RECORD_INTERFACE(RSignerIdentifier);

  // Through DER: 1 "data", 2 "m_issuerAndSerialNumber"; chooses it.
  int setIssuerAndSerialNumber(RIssuerAndSerialNumber& issuerAndSerial);
  // The key identifier octets under [0] EXPLICIT; 1 "m_subjectKeyIdentifier"
  // when refused. Chooses it.
  int setSubjectKeyIdentifier(const ByteString& keyId);

  // The member, chosen or not; error code 0.
  RIssuerAndSerialNumber& getIssuerAndSerialNumber();
  // The key identifier octets; error code 0.
  ByteString& getSubjectKeyIdentifier();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::ChoiceLayout& choices();

  unsigned char m_ucBitMask;
  RIssuerAndSerialNumber m_issuerAndSerialNumber;
  ASN1OctetString m_subjectKeyIdentifier;
};
