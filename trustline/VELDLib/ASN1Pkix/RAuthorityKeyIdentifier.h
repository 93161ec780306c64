// AuthorityKeyIdentifier ::= SEQUENCE {
//     keyIdentifier [0] IMPLICIT OCTET STRING OPTIONAL,
//     authorityCertIssuer [1] IMPLICIT GeneralNames OPTIONAL,
//     authorityCertSerialNumber [2] IMPLICIT INTEGER OPTIONAL }
// The issuer and the serial number come together or not at all; either
// alone fails encoding and decoding with 4.
#pragma once

#include "ASN1Integer.h"
#include "ASN1OctetString.h"
#include "RGeneralNames.h"

class RAuthorityKeyIdentifier : public RObject {
 public:
  enum : unsigned char { kKeyIdentifier = 0x01, kAuthorityCertIssuer = 0x02, kAuthorityCertSerialNumber = 0x04 };

  RAuthorityKeyIdentifier();
  explicit RAuthorityKeyIdentifier(const ByteString& der);

  ByteString& toASN1Object() override;
  // A failed decode leaves the record as it was.
  int fromASN1Object(const ByteString& der) override;

  int setKeyIdentifier(const ByteString& octets);
  // Copied through DER: 1 "data", 2 "m_authorityCertIssuer".
  int setAuthorityCertIssuer(RGeneralNames& issuer);
  int setAuthorityCertSerialNumber(int serial);
  // Unsigned big-endian octets.
  int setAuthorityCertSerialNumber(const ByteString& octets);

  ByteString& getKeyIdentifier();
  RGeneralNames& getAuthorityCertIssuer() { return m_authorityCertIssuer; }
  int getAuthorityCertSerialNumber();
  // The octets without a leading sign octet; 1 "Serial Number is Negative"
  // for a negative number.
  ByteString& getAuthorityCertSerialNumberByteString();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();
  int readFresh(const ByteString& der) override;
  bool onlyOneOfThePair() const;

  unsigned char m_ucBitMask;
  ASN1OctetString m_keyIdentifier;
  RGeneralNames m_authorityCertIssuer;
  ASN1Integer m_authorityCertSerialNumber;
};
