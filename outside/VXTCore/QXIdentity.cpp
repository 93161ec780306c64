// The holder's identity check against a certificate's VID, and the
// identity random number R a private key keeps, read out of the key.
#include "internal/Core.h"
#include "internal/Credentials.h"
#include "internal/RandomNumber.h"
#include "internal/Vid.h"

#include "Files.h"
#include "PrivateKey.h"

#include <climits>
#include <cstring>

using namespace vxtcore;

namespace {

int RequireInit() { return Initialised() ? 0 : Fail(QX_ERR_NOT_INITIALISED); }

// Key files are small; anything larger is not a key.
constexpr size_t kKeyFileLimit = size_t{1} << 20;

// R of an encrypted key in memory; empty when the key keeps none.
int RandomNumberOfKey(const char* password, const unsigned char* key, size_t size, pki::Bytes& r) {
  pki::PkeyPtr opened;
  pki::SecretBytes plain;
  // OpenPrivateKey decrypts with the password and also yields the plain key bytes; KeyResult turns
  // its status into the core's code, so a wrong password fails here.
  if (int rc = KeyResult(pki::OpenPrivateKey(key, size, password, opened, &plain))) return rc;
  pki::SecretBytes stripped;
  // SplitRandomNumber separates R from the rest of the plain key; the remainder in stripped is not
  // used.
  const int rc = SplitRandomNumber(plain, r, stripped);
  // A key without R is not an error at this level: the recorded error is cleared and r is left
  // empty for the caller to judge.
  if (rc == QX_ERR_NO_RANDOM_NUMBER) {
    ClearError();
    r.clear();
    return 0;
  }
  return rc;
}

int RandomNumberOfKeyFile(const char* keyPath, const char* password, pki::Bytes& r) {
  // An empty password passes this check; only null is refused.
  if (!keyPath || !*keyPath || !password) return Fail(QX_ERR_ARGUMENT);
  pki::Bytes key;
  // Files larger than kKeyFileLimit (1 MiB) fail as read errors.
  const pki::FileStatus read = pki::ReadWholeFile(keyPath, key, kKeyFileLimit);
  if (read != pki::FileStatus::kOk) return Fail(QX_ERR_FILE_READ, keyPath);
  return RandomNumberOfKey(password, key.data(), key.size(), r);
}

// Form 2: the certificate's Base64 text; any other form: its file's path.
int CertificateOf(const char* cert, int form, pki::X509Ptr& out) {
  if (!cert || !*cert) return Fail(QX_ERR_ARGUMENT);
  if (form != 2) return ReadCertificateFile(cert, out);
  pki::Bytes der;
  const size_t length = std::strlen(cert);
  if (length > static_cast<size_t>(INT_MAX)) return Fail(QX_ERR_ARGUMENT);
  // Form 2 text is decoded by TakeData and its length comes from strlen, so cert must end with a
  // NUL.
  if (int rc = TakeData(2, reinterpret_cast<const unsigned char*>(cert), static_cast<int>(length), der)) return rc;
  return ParseCertificateBytes(der.data(), der.size(), out);
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int QXCheckVIDwithCert(const char* cert, int certForm, const char* idNumber, int idLength,
                                     int reserved, const char* keyPath, const char* password) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!idNumber || idLength <= 0 || reserved != 0) return Fail(QX_ERR_ARGUMENT);
    pki::X509Ptr certificate;
    // The certificate and its VID come first and R from the key second, so a certificate without a
    // VID fails before the key is opened.
    if (int rc = CertificateOf(cert, certForm, certificate)) return rc;
    Vid vid;
    if (int rc = FindVid(certificate.get(), vid)) return rc;
    pki::Bytes r;
    if (int rc = RandomNumberOfKeyFile(keyPath, password, r)) return rc;
    // Here a key without R fails, whereas QXGetRNumber hands out an empty R.
    if (r.empty()) return Fail(QX_ERR_NO_RANDOM_NUMBER);
    // idNumber is read for idLength bytes and need not end with a NUL.
    return CheckVid(vid, std::string_view(idNumber, static_cast<size_t>(idLength)), r);
  });
}

BUNDLE_EXPORT int QXGetRNumber(const char* keyPath, const char* password, int form, unsigned char** r,
                               int* rLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!r || !rLength) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes number;
    if (int rc = RandomNumberOfKeyFile(keyPath, password, number)) return rc;
    // An empty R, from a key that keeps none, is handed out as it is.
    return HandOutForm(form, number.data(), number.size(), r, rLength);
  });
}

BUNDLE_EXPORT int QXGetRNumberFromPriKey(const char* password, const unsigned char* key, int length, int form,
                                         void* /*reserved*/, unsigned char** r, int* rLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    // The reserved pointer is ignored.
    if (!password || !key || length <= 0 || !r || !rLength) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes number;
    if (int rc = RandomNumberOfKey(password, key, static_cast<size_t>(length), number)) return rc;
    return HandOutForm(form, number.data(), number.size(), r, rLength);
  });
}

}  // extern "C"
