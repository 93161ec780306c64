// PFX (PKCS#12) files to and from certificate and key files, certificate
// fetch from the registry, the USB drive marker, and the certificate
// management calls this core does not offer.
#include "internal/Core.h"
#include "internal/Credentials.h"

#include "Files.h"
#include "PrivateKey.h"
#include "Registry.h"
#include "WinPath.h"

#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <climits>
#include <cstring>

using namespace vxtcore;

namespace {

int RequireInit() { return Initialised() ? 0 : Fail(QX_ERR_NOT_INITIALISED); }

using Pkcs12Ptr = pki::OsslPtr<PKCS12, PKCS12_free>;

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
  // OpenSSL 3's defaults: PBES2 with AES-256-CBC and a SHA-256 MAC.
  Pkcs12Ptr p12(PKCS12_create_ex(password, nullptr, key.get(), cert.get(), nullptr, 0, 0, 0, 0, 0,
                                 pki::LibCtx(), nullptr));
  if (!p12) return Fail(QX_ERR_ARGUMENT, "the PFX cannot be made");
  unsigned char* out = nullptr;
  const int n = i2d_PKCS12(p12.get(), &out);
  if (n <= 0) return Fail(QX_ERR_MEMORY);
  der.assign(out, out + n);
  OPENSSL_free(out);
  return 0;
}

// The certificate (DER) and the key (PKCS#8, PBES2 AES-256-CBC under the
// same password) of a PFX.
int OpenPfx(const unsigned char* data, int length, const char* password, pki::Bytes& cert_der,
            pki::Bytes& key_der) {
  if (!data || length <= 0 || !password) return Fail(QX_ERR_ARGUMENT);
  const unsigned char* p = data;
  Pkcs12Ptr p12(d2i_PKCS12(nullptr, &p, length));
  if (!p12 || p != data + length) return Fail(QX_ERR_CERT_DECODE, "not a PFX");
  if (!PKCS12_verify_mac(p12.get(), password, -1)) return Fail(QX_ERR_WRONG_PASSWORD);
  EVP_PKEY* raw_key = nullptr;
  X509* raw_cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  const int parsed = PKCS12_parse(p12.get(), password, &raw_key, &raw_cert, &ca);
  pki::PkeyPtr key(raw_key);
  pki::X509Ptr cert(raw_cert);
  pki::X509StackPtr chain(ca);
  if (!parsed || !key || !cert) return Fail(QX_ERR_CERT_DECODE, "the PFX holds no certificate and key");
  cert_der = pki::CertificateDer(cert.get());
  pki::BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || !i2d_PKCS8PrivateKey_bio(bio.get(), key.get(), EVP_aes_256_cbc(), nullptr, 0, nullptr,
                                        const_cast<char*>(password)))
    return Fail(QX_ERR_MEMORY);
  char* mem = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &mem);
  key_der.assign(mem, mem + n);
  return 0;
}

int WriteFile(const char* path, const pki::Bytes& bytes) {
  if (!path || !*path) return Fail(QX_ERR_ARGUMENT);
  return pki::WriteWholeFile(path, bytes.data(), bytes.size()) == pki::FileStatus::kOk
             ? 0
             : Fail(QX_ERR_FILE_WRITE, path);
}

int NotSupported() { return Fail(QX_ERR_NOT_SUPPORTED); }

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

BUNDLE_EXPORT int QXGetCertificateFromRegistry(const char* key, int hive, const char* valueName, int reserved,
                                               unsigned char** cert, int* length) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!key || !valueName || reserved != 0 || !cert || !length) return Fail(QX_ERR_ARGUMENT);
    const auto h = hive == 2 ? winpath::Hive::kLocalMachine : winpath::Hive::kCurrentUser;
    const auto value = winpath::registry::GetValue(h, key, valueName);
    if (!value || value->data.empty()) return Fail(QX_ERR_FILE_READ, "no certificate in the registry");
    pki::X509Ptr parsed;
    if (int rc = ParseCertificateBytes(value->data.data(), value->data.size(), parsed)) return rc;
    const pki::Bytes der = pki::CertificateDer(parsed.get());
    return HandOut(der.data(), der.size(), cert, length);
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
