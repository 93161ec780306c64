// CertificateChoices ::= CHOICE {
//   certificate         Certificate,
//   extendedCertificate [0] IMPLICIT ExtendedCertificate,
//   certificates        [1] IMPLICIT Certificates }
// The [1] alternative carries a certificate with its path (Certificates),
// as the messages this library reads and writes have it, not an attribute
// certificate; [2] and [3] do not exist and are refused. The chosen
// alternative is held as its encoding, tag included.
#pragma once

#include "RCertificate.h"
#include "RCertificates.h"
#include "RExtendedCertificate.h"
#include "RObject.h"

class RCertificateChoices : public RObject {
 public:
  // Values of getBitMask: the chosen alternative.
  enum : unsigned char { kCertificate = 0x01, kExtendedCertificate = 0x02, kCertificates = 0x04 };

  RCertificateChoices();
  R_RECORD_INTERFACE(RCertificateChoices);

  // The certificate's encoding; 1 "data" when it does not encode, and then
  // the choice and the held octets stay as they were.
  int setCertificate(RCertificate& certificate);
  // Octets taken as a certificate without a test.
  void setCertificate(const ByteString& der);
  // Through DER into a fresh record tagged [0] / [1] IMPLICIT: 1 "data", 2
  // and 3 under "from" / "certs" when it cannot be read or encoded again.
  int setExtendedCertificate(RExtendedCertificate& extended);
  int setCertificates(RCertificates& certificates);

  // The held encoding as it is; error code 0.
  ByteString& getCertificate();
  // A copy of the held encoding whose first octet is 0x30, for reading with
  // RExtendedCertificate or RCertificates; the held encoding keeps its tag.
  // Error code 0.
  ByteString& getExtendedCertificate();
  ByteString& getCertificates();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::ChoiceLayout& choices();
  ByteString& untagged();

  unsigned char m_ucBitMask;
  ByteString m_bsEncoded;
};
