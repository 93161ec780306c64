// Certificate and signer information, certificate files and certificate
// checks.
#include "internal/Core.h"
#include "internal/Credentials.h"

#include "Cms.h"
#include "Cp949.h"
#include "Files.h"

#include <climits>
#include <cstring>
#include <string>

using namespace vxtcore;

namespace {

// Every exported call below runs this first, so nothing is parsed before QXInit; the nonzero code
// Fail returns is passed straight up by the callers.
int RequireInit() { return Initialised() ? 0 : Fail(QX_ERR_NOT_INITIALISED); }

// The fields in CertFullInfo order; item numbers of QXGetCertPartialInfoFromCert
// are the positions 1 to 20 (the policy OID and the access information have
// no number).
const std::string* Item(const pki::CertTexts& t, int item) {
  const std::string* const items[] = {
      &t.version, &t.serial, &t.signatureAlgorithm, &t.issuer, &t.subject,
      &t.publicKey, &t.notBefore, &t.notAfter, &t.signatureValue, &t.subjectAltName,
      &t.keyUsage, &t.extKeyUsage, &t.policies, &t.policyMappings, &t.basicConstraints,
      &t.policyConstraints, &t.crlDistributionPoints, &t.authorityKeyId, &t.subjectKeyId,
      &t.publicKeyValue,
  };
  // Item 1 is version and item 20 is publicKeyValue; outside 1 to 20 the result is nullptr, which
  // QXGetCertPartialInfoFromCert never reaches because it rejects such items before calling.
  if (item < 1 || item > 20) return nullptr;
  return items[item - 1];
}

// Copies every text DescribeCertificate produces into the caller's fields through PutText,
// including policyOid, authorityInfoAccess and publicKeySize, which have no item number in Item.
void Fill(X509* cert, CertFullInfo& info) {
  const pki::CertTexts t = pki::DescribeCertificate(cert);
  PutText(info.version, t.version);
  PutText(info.serialNumber, t.serial);
  PutText(info.signatureAlgorithm, t.signatureAlgorithm);
  PutText(info.issuerDN, t.issuer);
  PutText(info.subjectDN, t.subject);
  PutText(info.publicKey, t.publicKey);
  PutText(info.validFrom, t.notBefore);
  PutText(info.validTo, t.notAfter);
  PutText(info.signatureValue, t.signatureValue);
  PutText(info.subjectAltName, t.subjectAltName);
  PutText(info.keyUsage, t.keyUsage);
  PutText(info.extKeyUsage, t.extKeyUsage);
  PutText(info.certificatePolicies, t.policies);
  PutText(info.policyOid, t.policyOid);
  PutText(info.policyMappings, t.policyMappings);
  PutText(info.basicConstraints, t.basicConstraints);
  PutText(info.policyConstraints, t.policyConstraints);
  PutText(info.crlDistributionPoints, t.crlDistributionPoints);
  PutText(info.authorityKeyId, t.authorityKeyId);
  PutText(info.subjectKeyId, t.subjectKeyId);
  PutText(info.authorityInfoAccess, t.authorityInfoAccess);
  PutText(info.publicKeyValue, t.publicKeyValue);
  PutText(info.publicKeySize, t.publicKeySize);
}

// Turns the caller's input in the given form into bytes with TakeData, then parses them as one
// certificate; a nonzero code from either step is returned unchanged.
int CertFromInput(int form, const unsigned char* data, int length, pki::X509Ptr& cert) {
  pki::Bytes input;
  if (int rc = TakeData(form, data, length, input)) return rc;
  return ParseCertificateBytes(input.data(), input.size(), cert);
}

// The same for CMS, but only content of type signed data is accepted; on failure the result is
// null and rc holds the code, on success rc is 0.
pki::CmsPtr SignedFromInput(int form, const unsigned char* data, int length, int& rc) {
  pki::Bytes input;
  rc = TakeData(form, data, length, input);
  if (rc) return nullptr;
  pki::CmsPtr cms = pki::ParseCms(input.data(), input.size(), NID_pkcs7_signed);
  if (!cms) rc = Fail(QX_ERR_SIGNED_DATA);
  return cms;
}

// The number for a SignerInfo record: a bare "rsaEncryption" is resolved through the digest, other
// names through kRows, and a name found in neither gives -1.
int SignatureNumber(const std::string& digest, const std::string& signature) {
  if (signature == "rsaEncryption") {
    // Most signers name only the key type; the digest says the rest.
    const int d = DigestNumber(digest);
    switch (d) {
      case 2: return 1;
      case 4: return 2;
      case 6: return 3;
      case 7: return 4;
      case 8: return 5;
      // For example, "rsaEncryption" with a digest for which DigestNumber gives 4 yields 2; a
      // digest number outside the listed five yields 32.
      default: return 32;
    }
  }
  struct Row {
    const char* name;
    int number;
  } static const kRows[] = {{"RSA-MD2", 0},    {"RSA-MD5", 1},    {"RSA-SHA1", 2},   {"RSA-SHA256", 3},
                            {"RSA-SHA384", 4}, {"RSA-SHA512", 5}, {"DSA-SHA1", 6}, {"dsaEncryption", 34}};
  for (const Row& r : kRows)
    if (signature == r.name) return r.number;
  return -1;
}

// Shared body of both verify calls: parses the certificate, sets each CheckRequest flag by passing
// its switch and OFF constant to SwitchOn, and leaves the verdict to CheckCertificate; a null
// folder leaves extra_folder at its default.
int CheckWith(int form, const unsigned char* cert, int length, const char* folder, int path, int crl, int time,
              int64_t when) {
  if (int rc = RequireInit()) return rc;
  pki::X509Ptr c;
  if (int rc = CertFromInput(form, cert, length, c)) return rc;
  CheckRequest req;
  req.path = SwitchOn(path, QX_PATH_VALIDATION_OFF);
  req.crl = SwitchOn(crl, QX_CRL_CHECK_OFF);
  req.time = SwitchOn(time, QX_TIME_CHECK_OFF);
  // QXVerifyCert passes 0 here; QXVerifyCertWithTime passes the caller's non-negative time.
  req.at = when;
  if (folder) req.extra_folder = folder;
  return CheckCertificate(c.get(), req);
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int QXGetCertFullInfoFromCert(int form, const unsigned char* cert, int length, CertFullInfo* info) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    // info is checked before anything is parsed, so a null pointer costs no decoding.
    if (!info) return Fail(QX_ERR_ARGUMENT);
    pki::X509Ptr c;
    if (int rc = CertFromInput(form, cert, length, c)) return rc;
    Fill(c.get(), *info);
    return 0;
  });
}

BUNDLE_EXPORT int QXGetCertFullInfoFromSignedData(int form, const unsigned char* signedData, int length,
                                                  CertFullInfo* info) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!info) return Fail(QX_ERR_ARGUMENT);
    int rc = 0;
    pki::CmsPtr cms = SignedFromInput(form, signedData, length, rc);
    if (!cms) return rc;
    // Only the first signer's certificate is described, however many signers the data has; when
    // none is found the call fails with QX_ERR_CERT_DECODE.
    pki::X509Ptr signer = pki::FirstSignerCertificate(cms.get());
    if (!signer) return Fail(QX_ERR_CERT_DECODE);
    Fill(signer.get(), *info);
    return 0;
  });
}

BUNDLE_EXPORT int QXGetCertPartialInfoFromCert(int form, const unsigned char* cert, int length, int item,
                                               char** text) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    // The range is checked here, so Item below always returns a field of t.
    if (!text || item < 1 || item > 20) return Fail(QX_ERR_ARGUMENT);
    pki::X509Ptr c;
    if (int rc = CertFromInput(form, cert, length, c)) return rc;
    const pki::CertTexts t = pki::DescribeCertificate(c.get());
    const std::string* value = Item(t, item);
    unsigned char* block = nullptr;
    int n = 0;
    // HandOut puts a copy of the text in a new block that goes to *text; the block length in n is
    // not passed on.
    if (int rc = HandOut(reinterpret_cast<const uint8_t*>(value->data()), value->size(), &block, &n)) return rc;
    *text = reinterpret_cast<char*>(block);
    return 0;
  });
}

BUNDLE_EXPORT int QXGetSignerInfosFromSignedData(int form, const unsigned char* signedData, int length,
                                                 SignerInfoRecord* records, int* count) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    // With records null the call only reports the count; with records set, *count is the capacity
    // in records and must not be negative.
    if (!count || (records && *count < 0)) return Fail(QX_ERR_ARGUMENT);
    int rc = 0;
    pki::CmsPtr cms = SignedFromInput(form, signedData, length, rc);
    if (!cms) return rc;
    const std::vector<pki::SignerFields> signers = pki::ListSigners(cms.get());
    // Keeps the count representable in the int the caller receives.
    if (signers.size() > static_cast<size_t>(INT_MAX)) return Fail(QX_ERR_SIGNED_DATA);
    // Size query: with three signers *count becomes 3 and nothing is written, so the caller can
    // allocate three records and call again.
    if (!records) {
      *count = static_cast<int>(signers.size());
      return 0;
    }
    if (static_cast<size_t>(*count) < signers.size()) return Fail(QX_ERR_BUFFER_TOO_SMALL);
    // All signers are measured before any record is written, so a serial, key id or signature too
    // long for its array fails with QX_ERR_BUFFER_TOO_SMALL and leaves every record untouched.
    for (const pki::SignerFields& f : signers) {
      if (f.serial.size() > sizeof records->serialNumber || f.key_id.size() > sizeof records->subjectKeyId ||
          f.signature_value.size() > sizeof records->signature)
        return Fail(QX_ERR_BUFFER_TOO_SMALL);
    }
    for (size_t i = 0; i < signers.size(); ++i) {
      const pki::SignerFields& f = signers[i];
      SignerInfoRecord& r = records[i];
      // Zeroing first leaves the unused tail of each byte array at 0; the length fields say how
      // many bytes are valid.
      std::memset(&r, 0, sizeof r);
      r.version = f.version;
      r.digestAlgorithm = DigestNumber(f.digest);
      r.signatureAlgorithm = SignatureNumber(f.digest, f.signature);
      // 1 when the signer is identified by issuer and serial number, otherwise 2.
      r.signerIdKind = f.by_issuer_serial ? 1 : 2;
      PutText(r.issuerDN, f.issuer);
      if (!f.key_id.empty()) std::memcpy(r.subjectKeyId, f.key_id.data(), f.key_id.size());
      r.subjectKeyIdLength = static_cast<int32_t>(f.key_id.size());
      if (!f.serial.empty()) std::memcpy(r.serialNumber, f.serial.data(), f.serial.size());
      r.serialNumberLength = static_cast<int32_t>(f.serial.size());
      r.signingTime = f.signing_time;
      if (!f.signature_value.empty()) std::memcpy(r.signature, f.signature_value.data(), f.signature_value.size());
      r.signatureLength = static_cast<int32_t>(f.signature_value.size());
    }
    *count = static_cast<int>(signers.size());
    return 0;
  });
}

BUNDLE_EXPORT int QXGetCertificateFromDisk(const char* path, int form, unsigned char** cert, int* length) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    // Only forms 0 and 1 are taken; the certificate is re-encoded as DER, so the output does not
    // depend on how the file stores it.
    if (!path || !*path || (form != 0 && form != 1) || !cert || !length) return Fail(QX_ERR_ARGUMENT);
    pki::X509Ptr c;
    if (int rc = ReadCertificateFile(path, c)) return rc;
    const pki::Bytes der = pki::CertificateDer(c.get());
    if (der.empty()) return Fail(QX_ERR_CERT_DECODE);
    return HandOutForm(form, der.data(), der.size(), cert, length);
  });
}

BUNDLE_EXPORT int QXVerifyCert(int form, const unsigned char* cert, int length, const char* trustFolder,
                               int pathValidation, int crlCheck, int timeCheck) {
  return Guard([&] { return CheckWith(form, cert, length, trustFolder, pathValidation, crlCheck, timeCheck, 0); });
}

BUNDLE_EXPORT int QXVerifyCertWithTime(int form, const unsigned char* cert, int length, const char* trustFolder,
                                       int pathValidation, int crlCheck, int timeCheck, int64_t when) {
  return Guard([&] {
    // Only negative times are rejected; 0 still reaches CheckWith, just as the 0 that QXVerifyCert
    // passes does.
    if (when < 0) return Fail(QX_ERR_ARGUMENT);
    return CheckWith(form, cert, length, trustFolder, pathValidation, crlCheck, timeCheck, when);
  });
}

}  // extern "C"
