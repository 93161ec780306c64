// PFX (PKCS#12) files to and from certificate and key files, certificate
// fetch from the registry, the USB drive marker, and the certificate
// management calls this core does not offer.
#include "internal/Core.h"
#include "internal/Credentials.h"

#include "Files.h"
#include "Pfx.h"
#include "PrivateKey.h"
#include "Registry.h"
#include "WinPath.h"

#include <climits>
#include <cstring>

using namespace vxtcore;

namespace {

int RequireInit() { return Initialised() ? 0 : Fail(QX_ERR_NOT_INITIALISED); }

// A PFX of the certificate and key files (the key opened with the password,
// the PFX protected by the same password).
int MakePfx(const char* certPath, const char* keyPath, const char* password, pki::Bytes& der) {
  if (!certPath || !keyPath || !password) return Fail(QX_ERR_ARGUMENT);
  pki::X509Ptr cert;
  if (int rc = ReadCertificateFile(certPath, cert)) return rc;
  pki::Bytes key_bytes;
  if (pki::ReadWholeFile(keyPath, key_bytes, size_t{1} << 20) != pki::FileStatus::kOk)
    return Fail(QX_ERR_FILE_READ, keyPath);
  pki::PkeyPtr key;
  if (int rc = KeyResult(pki::OpenPrivateKey(key_bytes.data(), key_bytes.size(), password, key))) return rc;
  if (!pki::KeyMatchesCertificate(key.get(), cert.get())) return Fail(QX_ERR_KEY_MISMATCH);
  if (pki::MakePfx(cert.get(), key.get(), password, der) != pki::PfxStatus::kOk)
    return Fail(QX_ERR_ARGUMENT, "the PFX cannot be made");
  return 0;
}

// The certificate (DER) and the key (PKCS#8, PBES2 AES-256-CBC under the
// same password) of a PFX.
int OpenPfx(const unsigned char* data, int length, const char* password, pki::Bytes& cert_der,
            pki::Bytes& key_der) {
  if (!data || length <= 0 || !password) return Fail(QX_ERR_ARGUMENT);
  pki::X509Ptr cert;
  pki::PkeyPtr key;
  switch (pki::OpenPfx(data, static_cast<size_t>(length), password, cert, key)) {
    case pki::PfxStatus::kOk: break;
    case pki::PfxStatus::kWrongPassword: return Fail(QX_ERR_WRONG_PASSWORD);
    default: return Fail(QX_ERR_CERT_DECODE, "not a PFX of a certificate and key");
  }
  cert_der = pki::CertificateDer(cert.get());
  if (!pki::SealPrivateKey(key.get(), password, key_der)) return Fail(QX_ERR_MEMORY);
  return 0;
}

int WriteFile(const char* path, const pki::Bytes& bytes) {
  if (!path || !*path) return Fail(QX_ERR_ARGUMENT);
  return pki::WriteWholeFile(path, bytes.data(), bytes.size()) == pki::FileStatus::kOk
             ? 0
             : Fail(QX_ERR_FILE_WRITE, path);
}

int NotSupported() { return Fail(QX_ERR_NOT_SUPPORTED); }

// The DER of a PEM certificate kept on one line (the armour lines and the
// Base64 text run together, as the control writes its registry values),
// which the PEM reader does not take; empty when the text is no such PEM.
pki::Bytes OneLinePemBody(const std::vector<uint8_t>& data) {
  static constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  static constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  const size_t begin = text.find(kBegin);
  const size_t end = text.find(kEnd);
  pki::Bytes der;
  if (begin == std::string_view::npos || end == std::string_view::npos || end < begin + kBegin.size()) return der;
  const size_t body = begin + kBegin.size();
  if (!Base64Decode(text.substr(body, end - body), der)) der.clear();
  return der;
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int QXExportPfx(const char* certPath, const char* keyPath, const char* password, unsigned char** pfx,
                              int* pfxLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!pfx || !pfxLength) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes der;
    if (int rc = MakePfx(certPath, keyPath, password, der)) return rc;
    return HandOut(der.data(), der.size(), pfx, pfxLength);
  });
}

BUNDLE_EXPORT int QXExportPfxFromFile(const char* certPath, const char* keyPath, const char* password,
                                      const char* pfxPath) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    pki::Bytes der;
    if (int rc = MakePfx(certPath, keyPath, password, der)) return rc;
    return WriteFile(pfxPath, der);
  });
}

BUNDLE_EXPORT int QXImportPfx(const unsigned char* pfx, int pfxLength, const char* password, const char* certPath,
                              const char* keyPath) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    pki::Bytes cert, key;
    if (int rc = OpenPfx(pfx, pfxLength, password, cert, key)) return rc;
    if (int rc = WriteFile(certPath, cert)) return rc;
    return WriteFile(keyPath, key);
  });
}

BUNDLE_EXPORT int QXImportPfxToFile(const char* pfxPath, const char* password, const char* certPath,
                                    const char* keyPath) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!pfxPath) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes pfx;
    if (pki::ReadWholeFile(pfxPath, pfx, size_t{1} << 20) != pki::FileStatus::kOk)
      return Fail(QX_ERR_FILE_READ, pfxPath);
    pki::Bytes cert, key;
    if (int rc = OpenPfx(pfx.data(), static_cast<int>(pfx.size()), password, cert, key)) return rc;
    if (int rc = WriteFile(certPath, cert)) return rc;
    return WriteFile(keyPath, key);
  });
}

BUNDLE_EXPORT int QXGetCertificateFromRegistry(const char* key, int hive, const char* valueName, int form,
                                               unsigned char** cert, int* length) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!key || !valueName || (form != 0 && form != 1) || !cert || !length) return Fail(QX_ERR_ARGUMENT);
    const auto h = hive == 2 ? winpath::Hive::kLocalMachine : winpath::Hive::kCurrentUser;
    const auto value = winpath::registry::GetValue(h, key, valueName);
    if (!value || value->data.empty()) return Fail(QX_ERR_FILE_READ, "no certificate in the registry");
    pki::X509Ptr parsed;
    if (ParseCertificateBytes(value->data.data(), value->data.size(), parsed) != 0) {
      const pki::Bytes body = OneLinePemBody(value->data);
      if (body.empty()) return Fail(QX_ERR_CERT_DECODE);
      if (int rc = ParseCertificateBytes(body.data(), body.size(), parsed)) return rc;
    }
    const pki::Bytes der = pki::CertificateDer(parsed.get());
    return HandOutForm(form, der.data(), der.size(), cert, length);
  });
}

BUNDLE_EXPORT int QXCheckUSBDriveZandrel(const char* driveRoot) {
  return Guard([&] {
    if (!driveRoot || !*driveRoot) return Fail(QX_ERR_ARGUMENT);
    std::string root = driveRoot;
    if (root.back() != '\\' && root.back() != '/') root += '\\';
    if (winpath::DriveTypeOf(root.substr(0, 3)) != winpath::DriveType::kRemovable)
      return Fail(QX_ERR_FILE_READ, "not a removable drive");
    const winpath::Attributes marker = winpath::GetAttributes(root + "ZANDREL.ID");
    return marker.exists && !marker.directory ? 0 : Fail(QX_ERR_FILE_READ, "no marker");
  });
}

// Functions of the certificate-management and key-recovery services,
// smart-card reading and VID checks, which this core does not provide.
BUNDLE_EXPORT int QXGetCertificateFromSmartCard(int, const char*, unsigned char**, int*) { return NotSupported(); }
BUNDLE_EXPORT int QXCheckVIDwithCert(const char*, int, const char*, int, int, const char*, const char*) {
  return NotSupported();
}
BUNDLE_EXPORT int QXGetRNumber(const char*, const char*, int, unsigned char**, int*) { return NotSupported(); }
BUNDLE_EXPORT int QXGetRNumberFromPriKey(int, int, int, int, int, unsigned char**, int*) { return NotSupported(); }
BUNDLE_EXPORT int QXGetPrivateKeyHash(void) { return NotSupported(); }
BUNDLE_EXPORT int QXEncryptHashedIV(void) { return NotSupported(); }
BUNDLE_EXPORT int QXDecryptHashedIV(void) { return NotSupported(); }
BUNDLE_EXPORT int QXRegisterUser(void) { return NotSupported(); }
BUNDLE_EXPORT int QXGetCMLMsg(void*) { return NotSupported(); }
BUNDLE_EXPORT int QXIssueCert(void*, void*, void*, void*, void*, void*) { return NotSupported(); }
BUNDLE_EXPORT int QXReplaceCert(void*, void*, void*, void*, void*) { return NotSupported(); }
BUNDLE_EXPORT int QXRenewCert(void*, void*, void*, void*, void*) { return NotSupported(); }
BUNDLE_EXPORT int QXRevokeCert(void*, void*, void*, void*, void*, void*) { return NotSupported(); }
BUNDLE_EXPORT int QXHoldCert(void*, void*, void*, void*, void*) { return NotSupported(); }
BUNDLE_EXPORT int QXKeyRecovery(void*, void*, void*, void*, void*, void*) { return NotSupported(); }
BUNDLE_EXPORT int QXCGIKeyRecovery(void*, void*, void*, unsigned char**, int*) { return NotSupported(); }
BUNDLE_EXPORT int QXEncryptDataFile(void*, int, void*, void*, void*, void*) { return NotSupported(); }
BUNDLE_EXPORT int QXDecryptDataFile(int, void*, void*, void*, void*) { return NotSupported(); }
BUNDLE_EXPORT int QXBeginLdapHistory(void) { return NotSupported(); }
BUNDLE_EXPORT int QXEndLdapHistory(void) { return NotSupported(); }

}  // extern "C"
