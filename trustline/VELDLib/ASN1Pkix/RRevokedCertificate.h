// One entry of a CRL's revokedCertificates:
//   SEQUENCE { userCertificate CertificateSerialNumber,
//              revocationDate Time,
//              crlEntryExtensions Extensions OPTIONAL }
#pragma once

#include "ASN1Integer.h"
#include "RExtensions.h"
#include "RObject.h"
#include "RTime.h"

class RRevokedCertificate : public RObject {
 public:
  // Bit of getBitMask: entry extensions present.
  enum : unsigned char { kCrlEntryExtensions = 0x01 };

  RRevokedCertificate();
  R_RECORD_INTERFACE(RRevokedCertificate);

  // 1 "m_userCertificate" when refused.
  int setUserCertificate(int serial);
  int setUserCertificate(const ByteString& unsignedOctets);
  // Through DER: 1 "data" when the argument does not encode, 2 under the
  // member's label.
  int setRevocationDate(RTime& date);
  int setCrlEntryExtensions(RExtensions& extensions);

  // As an int; a value an int cannot hold gives 0 and error code 1.
  int getUserCertificate();
  // The serial number's octets without a leading sign octet; error code 0.
  ByteString& getUserCertificateByteString();
  RTime& getRevocationDate() { return m_revocationDate; }
  RExtensions& getCrlEntryExtensions() { return m_crlEntryExtensions; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_userCertificate;
  RTime m_revocationDate;
  RExtensions m_crlEntryExtensions;
};
