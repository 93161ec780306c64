// IssuerAndSerialNumber ::= SEQUENCE { issuer Name,
//                                      serialNumber CertificateSerialNumber }
// The issuer may be absent: a NULL then stands in its place, on both sides.
#pragma once

#include "ASN1Integer.h"
#include "RObject.h"
#include "RRDNSequence.h"

class RIssuerAndSerialNumber : public RObject {
 public:
  // Bit of getBitMask: the issuer is present.
  enum : unsigned char { kIssuer = 0x01 };

  RIssuerAndSerialNumber();
  explicit RIssuerAndSerialNumber(const ByteString& der);

  ByteString& toASN1Object() override;
  int fromASN1Object(const ByteString& der) override;

  // Through DER: 1 "data" when the argument does not encode, 2 "m_issuer".
  int setIssuer(RRDNSequence& issuer);
  // The DER of a Name; 1 "m_issuer" when it cannot be read.
  int setIssuer(const ByteString& nameDer);
  // The INTEGER's result.
  int setSerialNumber(const ByteString& unsignedOctets);
  int setSerialNumber(int serial);

  RRDNSequence& getIssuer() { return m_issuer; }
  // The octets without a sign octet; a negative serial number is 1
  // "m_serialNumber" (its octets are in the result all the same).
  ByteString& getSerialNumber();
  // As an int; a value an int cannot hold gives 0 and error code 1.
  int getSerialNumberInt();
  // The INTEGER's content octets as held, sign octet included; error code 0.
  ByteString& getSerialNumberValue();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  RRDNSequence m_issuer;
  ASN1Integer m_serialNumber;
};
