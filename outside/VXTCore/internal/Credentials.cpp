/*
 * Turns an operation record into a parsed certificate and private key. The bytes come from the
 * record itself when keyStorage is QX_KEY_STORAGE_MEMORY, otherwise from the files its path fields
 * name, and pki results become recorded core error codes. LoadCredentials builds on
 * LoadCertificate. CheckCertificate turns the record's option fields, read by CheckFromContext,
 * into a chain check whose anchors and CRLs come from the trust folder of the installed settings.
 * IssuerChain walks the same folder upward from a certificate.
 */
#include "internal/Credentials.h"

#include "Files.h"

#include <cstring>

namespace vxtcore {

int PathField(const char (&field)[QX_PATH_MAX], std::string& out) {
  // The search is bounded by the field size, so a field without a NUL is refused rather than read
  // past; for a field holding "C:\a" then NUL, n is 4.
  const void* end = std::memchr(field, '\0', QX_PATH_MAX);
  if (!end) return Fail(QX_ERR_PATH_TOO_LONG);
  const size_t n = static_cast<size_t>(static_cast<const char*>(end) - field);
  if (n == 0) return Fail(QX_ERR_ARGUMENT);
  out.assign(field, n);
  return 0;
}

int ParseCertificateBytes(const unsigned char* data, size_t size, pki::X509Ptr& cert) {
  pki::X509Ptr c = pki::ParseCertificate(data, size);
  if (!c) return Fail(QX_ERR_CERT_DECODE);
  cert = std::move(c);
  return 0;
}

int ReadCertificateFile(const std::string& path, pki::X509Ptr& cert) {
  pki::Bytes data;
  // The read is bounded at 1 << 20 bytes (1 MiB), and any status but kOk is reported as a read
  // failure naming the path.
  if (pki::ReadWholeFile(path, data, size_t{1} << 20) != pki::FileStatus::kOk)
    return Fail(QX_ERR_FILE_READ, path);
  return ParseCertificateBytes(data.data(), data.size(), cert);
}

int LoadCertificate(const QXContext& ctx, pki::X509Ptr& cert) {
  if (ctx.keyStorage == QX_KEY_STORAGE_MEMORY) {
    if (!ctx.certBytes || ctx.certLength == 0) return Fail(QX_ERR_ARGUMENT);
    return ParseCertificateBytes(ctx.certBytes, ctx.certLength, cert);
  }
  std::string path;
  if (int rc = PathField(ctx.certPath, path)) return rc;
  return ReadCertificateFile(path, cert);
}

int KeyResult(pki::KeyStatus status) {
  switch (status) {
    case pki::KeyStatus::kOk: return 0;
    case pki::KeyStatus::kWrongPassword: return Fail(QX_ERR_WRONG_PASSWORD);
    case pki::KeyStatus::kUnsupported: return Fail(QX_ERR_ALGORITHM);
    default: return Fail(QX_ERR_KEY_DECODE);
  }
}

int LoadCredentials(const QXContext& ctx, const char* password, pki::X509Ptr& cert, pki::PkeyPtr& key) {
  // The certificate is loaded first, so a bad certificate is reported before the key is touched,
  // and it is needed below to match the key.
  if (int rc = LoadCertificate(ctx, cert)) return rc;
  // key_file owns the file's bytes and lives to the end of the function, so key_data stays valid
  // through OpenPrivateKey.
  pki::Bytes key_file;
  const unsigned char* key_data = nullptr;
  size_t key_size = 0;
  if (ctx.keyStorage == QX_KEY_STORAGE_MEMORY) {
    if (!ctx.keyBytes || ctx.keyLength == 0) return Fail(QX_ERR_ARGUMENT);
    key_data = ctx.keyBytes;
    key_size = ctx.keyLength;
  } else {
    std::string path;
    if (int rc = PathField(ctx.keyPath, path)) return rc;
    if (pki::ReadWholeFile(path, key_file, size_t{1} << 20) != pki::FileStatus::kOk)
      return Fail(QX_ERR_FILE_READ, path);
    key_data = key_file.data();
    key_size = key_file.size();
  }
  pki::PkeyPtr k;
  // A null password is passed on as an empty string.
  if (int rc = KeyResult(pki::OpenPrivateKey(key_data, key_size, password ? password : "", k))) return rc;
  // The key is handed out only once it matches the certificate; on any failure `key` is left as it
  // was.
  if (!pki::KeyMatchesCertificate(k.get(), cert.get())) return Fail(QX_ERR_KEY_MISMATCH);
  key = std::move(k);
  return 0;
}

// For off_code 2, the values 0 and 2 are off, and 1 and 5 are on.
bool SwitchOn(int value, int off_code) { return value != 0 && value != off_code; }

CheckRequest CheckFromContext(const QXContext& ctx) {
  CheckRequest r;
  // Unlike SwitchOn, each check here is on only for its exact on-code; at, extra_folder and
  // intermediates keep their defaults.
  r.path = ctx.pathValidation == QX_PATH_VALIDATION_ON;
  r.time = ctx.validityCheck == QX_TIME_CHECK_ON;
  r.crl = ctx.crlCheck == QX_CRL_CHECK_ON;
  r.accept_expired_crl = ctx.oldCrl == QX_OLD_CRL_ACCEPT;
  return r;
}

int CheckCertificate(X509* cert, const CheckRequest& req) {
  pki::ChainCheck check;
  // Revocation is looked up along a chain, so a CRL check builds one.
  check.path = req.path || req.crl;
  check.time = req.time;
  check.crl = req.crl;
  check.accept_expired_crl = req.accept_expired_crl;
  check.at = req.at;
  check.intermediates = req.intermediates;
  // These own the folders' certificates and CRLs. check holds only raw pointers into them, so they
  // must live until pki::CheckCertificate returns.
  std::vector<pki::X509Ptr> anchors;
  std::vector<pki::CrlPtr> crls;
  if (check.path) {
    // The installed trust folder is always searched, and the request's extra folder after it when
    // one is given.
    std::vector<std::string> folders = {CurrentSettings().trust_folder};
    if (!req.extra_folder.empty()) folders.push_back(req.extra_folder);
    for (const std::string& f : folders) {
      for (auto& c : pki::CertificatesInFolder(f)) anchors.push_back(std::move(c));
      for (auto& c : pki::CrlsInFolder(f)) crls.push_back(std::move(c));
    }
    for (auto& a : anchors) check.anchors.push_back(a.get());
    for (auto& c : crls) check.crls.push_back(c.get());
  }
  switch (pki::CheckCertificate(cert, check)) {
    case pki::CertStatus::kOk: return 0;
    case pki::CertStatus::kExpired: return Fail(QX_ERR_CERT_EXPIRED);
    case pki::CertStatus::kNotYetValid: return Fail(QX_ERR_CERT_NOT_YET_VALID);
    case pki::CertStatus::kUntrusted: return Fail(QX_ERR_CERT_UNTRUSTED);
    case pki::CertStatus::kRevoked: return Fail(QX_ERR_CERT_REVOKED);
    case pki::CertStatus::kNoCrl: return Fail(QX_ERR_CRL);
    default: return Fail(QX_ERR_CERT_VERIFY);
  }
}

std::vector<pki::X509Ptr> IssuerChain(X509* cert) {
  std::vector<pki::X509Ptr> pool = pki::CertificatesInFolder(CurrentSettings().trust_folder);
  std::vector<pki::X509Ptr> chain;
  X509* current = cert;
  // At most eight issuers are added, which also ends a walk through certificates that issue each
  // other.
  for (int depth = 0; depth < 8; ++depth) {
    if (X509_check_issued(current, current) == X509_V_OK) break;  // self-signed: the top
    X509* found = nullptr;
    for (auto& c : pool)
      if (c && X509_check_issued(c.get(), current) == X509_V_OK) found = c.get();
    if (!found) break;
    // Moving the issuer out of the pool leaves a null entry, which the null test above skips on
    // later rounds; the X509 itself does not move, so found stays valid.
    for (auto& c : pool)
      if (c.get() == found) chain.push_back(std::move(c));
    current = found;
  }
  // Clears what the failed X509_check_issued calls may have left behind, so a later error report
  // does not pick it up.
  pki::ClearErrors();
  return chain;
}

}  // namespace vxtcore
