// Certificates: reading DER or PEM, the texts that describe them, and the
// chain check both stand-ins run.
#pragma once

#include "Ossl.h"

#include <string>
#include <vector>

namespace pki {

// A certificate from DER, or from PEM armour; null when neither parses or
// when bytes follow the DER encoding.
X509Ptr ParseCertificate(const uint8_t* data, size_t size);
Bytes CertificateDer(X509* cert);

// Every certificate of a PEM bundle, or the one DER certificate; empty when
// none parses.
std::vector<X509Ptr> ParseCertificateList(const uint8_t* data, size_t size);
// A CRL from DER or PEM armour; null when neither parses.
CrlPtr ParseCrl(const uint8_t* data, size_t size);

// Reads all certificates (DER or PEM) and CRLs (DER or PEM) of a folder.
// Unreadable files are passed over.
std::vector<X509Ptr> CertificatesInFolder(const std::string& folder);
std::vector<CrlPtr> CrlsInFolder(const std::string& folder);

// A name as text in code page 949, most specific part first, attribute names
// in lower case: "cn=홍길동()0001,ou=personal,o=TestCA,c=KR". A value that
// holds a separator is put in double quotes.
std::string NameText(const X509_NAME* name);
// A serial number as upper-case hexadecimal, two digits per byte of its
// encoding ("01A2B3"), with "-" in front of a negative one.
std::string SerialText(const ASN1_INTEGER* serial);
// The magnitude bytes of a serial number (without the sign octet).
Bytes SerialBytes(const ASN1_INTEGER* serial);
// A time as seconds since 1970 (UTC); false when it cannot be read.
bool TimeSeconds(const ASN1_TIME* t, int64_t& seconds);
// Local time as "%Y-%m-%d %H:%M:%S"; empty when it cannot be read.
std::string LocalTimeText(int64_t seconds);

// Every descriptive text of a certificate, in code page 949.
struct CertTexts {
  std::string version;             // "V3"
  std::string serial;              // SerialText
  std::string signatureAlgorithm;  // "sha256WithRSAEncryption"
  std::string issuer;              // NameText
  std::string subject;
  std::string publicKey;           // "RSA(2048 Bits)"
  std::string notBefore;           // LocalTimeText
  std::string notAfter;
  std::string signatureValue;      // upper-case hex of the signature bits
  std::string subjectAltName;      // extension texts as OpenSSL prints them, one line
  std::string keyUsage;
  std::string extKeyUsage;
  std::string policies;            // policy OIDs, dotted, joined by ","
  std::string policyOid;           // the first policy OID
  std::string policyMappings;
  std::string basicConstraints;
  std::string policyConstraints;
  std::string crlDistributionPoints;
  std::string authorityKeyId;
  std::string subjectKeyId;
  std::string authorityInfoAccess;
  std::string publicKeyValue;      // upper-case hex of the subject public key bits
  std::string publicKeySize;       // "2048 bits"
};
CertTexts DescribeCertificate(X509* cert);

// What a certificate check looks at.
struct ChainCheck {
  bool path = false;              // build a chain to one of `anchors`
  bool time = false;              // validity period at `at`
  bool crl = false;               // revocation through `crls` (needs `path`)
  bool accept_expired_crl = false;
  int64_t at = 0;                 // seconds since 1970; 0 = now
  std::vector<X509*> anchors;
  std::vector<X509*> intermediates;
  std::vector<X509_CRL*> crls;
};

enum class CertStatus { kOk, kExpired, kNotYetValid, kUntrusted, kRevoked, kNoCrl, kBadSignature, kFailed };
CertStatus CheckCertificate(X509* cert, const ChainCheck& check);

// Key usage: does the certificate allow signing (digitalSignature or
// nonRepudiation) or key transport (keyEncipherment)? A certificate without
// the extension allows both.
bool AllowsSigning(X509* cert);
bool AllowsKeyTransport(X509* cert);

}  // namespace pki
