// IssuerSerial ::= SEQUENCE { issuer       GeneralNames,
//                             serialNumber CertificateSerialNumber,
//                             issuerUID    UniqueIdentifier OPTIONAL }
// The optional issuerUID is the one the attribute-certificate profile adds;
// the signing-certificate attribute's IssuerSerial is read with it too.
#pragma once

#include "ASN1BitString.h"
#include "ASN1Integer.h"
#include "RGeneralNames.h"
#include "RObject.h"

class RIssuerSerial : public RObject {
 public:
  // Bit of getBitMask: the issuerUID is present.
  enum : unsigned char { kIssuerUID = 0x01 };

  RIssuerSerial();
  R_RECORD_INTERFACE(RIssuerSerial);

  // Through DER: 1 "data", 2 "m_issuer".
  int setIssuer(RGeneralNames& issuer);
  // The INTEGER's own result, without a trace: from an int, or from an
  // unsigned big-endian magnitude (a 0x00 put in front when its top bit is set).
  int setSerialNumber(int serial);
  int setSerialNumber(const ByteString& unsignedOctets);
  // Whole octets as the bit string; 1 "m_issuerUID" when refused.
  int setIssuerUID(const ByteString& bits);

  RGeneralNames& getIssuer() { return m_issuer; }
  int getSerialNumberInt();
  // The magnitude without a sign octet; a negative value is still handed out,
  // with error 1 "m_serialNumber".
  ByteString& getSerialNumber();
  // The bits after the unused-bit octet; 1 "m_issuerUID" when empty.
  ByteString& getIssuerUID();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  RGeneralNames m_issuer;
  ASN1Integer m_serialNumber;
  ASN1BitString m_issuerUID;
};
