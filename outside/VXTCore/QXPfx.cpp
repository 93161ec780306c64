// PFX (PKCS#12) files to and from certificate and key files, certificate
// fetch from the registry and the smart card, the USB drive marker, and the
// certificate management calls this core does not offer.
#include "internal/Core.h"
#include "internal/Credentials.h"

#include "Cms.h"
#include "Files.h"
#include "Pfx.h"
#include "PrivateKey.h"
#include "Registry.h"
#include "SKCommIC.h"
#include "WinPath.h"

#include <dlfcn.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>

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
  // Key files over 1 MiB fail as read errors.
  if (pki::ReadWholeFile(keyPath, key_bytes, size_t{1} << 20) != pki::FileStatus::kOk)
    return Fail(QX_ERR_FILE_READ, keyPath);
  pki::PkeyPtr key;
  if (int rc = KeyResult(pki::OpenPrivateKey(key_bytes.data(), key_bytes.size(), password, key))) return rc;
  // A key that does not belong to the certificate fails before any PFX is built.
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
    // A wrong password is reported apart from every other failure, so a caller can ask for it
    // again.
    case pki::PfxStatus::kWrongPassword: return Fail(QX_ERR_WRONG_PASSWORD);
    default: return Fail(QX_ERR_CERT_DECODE, "not a PFX of a certificate and key");
  }
  cert_der = pki::CertificateDer(cert.get());
  // The key is sealed again under the PFX's password, so the key file written by the import calls
  // opens with that same password.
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
  // Registry strings can end with a NUL, so the text is cut at the first one.
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  const size_t begin = text.find(kBegin);
  const size_t end = text.find(kEnd);
  pki::Bytes der;
  // A missing marker, or an END marker that starts before the BEGIN marker ends, gives an empty
  // result.
  if (begin == std::string_view::npos || end == std::string_view::npos || end < begin + kBegin.size()) return der;
  // For example, "-----BEGIN CERTIFICATE-----<Base64>-----END CERTIFICATE-----" yields the decoded
  // <Base64> part; a decode failure clears der, so empty still means no such PEM.
  const size_t body = begin + kBegin.size();
  if (!base64::Decode(text.substr(body, end - body), kBase64Rules, der)) der.clear();
  return der;
}

// The card library beside the core, for one read: loaded by absolute path
// only, and unloaded again so that the card is never held between calls.
class CardLibrary {
 public:
  CardLibrary() {
    // The address of NotSupported, a function of this module, locates the core's own folder; the
    // library is opened by full path from there, and an empty folder leaves handle_ null.
    const std::string folder = winpath::ModuleFolder(reinterpret_cast<const void*>(&NotSupported));
    // RTLD_NOW makes a load with unresolved symbols fail at once; RTLD_LOCAL keeps the library's
    // symbols out of other modules' lookups.
    if (!folder.empty()) handle_ = dlopen((folder + "/libSKCommIC.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    // Without the library all three pointers stay null, and ReadSigningCertificate reports the
    // load failure.
    if (!handle_) return;
    check_ = reinterpret_cast<decltype(check_)>(dlsym(handle_, "scard_CheckCardExist"));
    get_ = reinterpret_cast<decltype(get_)>(dlsym(handle_, "scard_GetFile_Multi_Ex"));
    clean_up_ = reinterpret_cast<decltype(clean_up_)>(dlsym(handle_, "scard_CleanUp"));
  }
  ~CardLibrary() {
    // scard_CleanUp runs on every path out of a read, before the library is unloaded.
    if (clean_up_) clean_up_();
    if (handle_) dlclose(handle_);
  }
  // Copying is deleted because two copies would each clean up and dlclose the same handle.
  CardLibrary(const CardLibrary&) = delete;
  CardLibrary& operator=(const CardLibrary&) = delete;

  // The signing certificate's bytes: 0 or the core's code (recorded).
  int ReadSigningCertificate(const char* pin, pki::Bytes& out) {
    if (!check_ || !get_) return Fail(QX_ERR_SMART_CARD, "the card library cannot be loaded");
    if (check_() != 0) return Fail(QX_ERR_SMART_CARD, "no card in the reader");
    // The name list ends with nullptr, so exactly one file is requested.
    const char* const names[] = {"signcert", nullptr};
    const ScardFileRequest request{pin, "map00", names};
    // The library writes up to SCARD_FILE_MAX bytes into buffer and reports the count in
    // lengths[0].
    pki::Bytes buffer(SCARD_FILE_MAX);
    unsigned char* buffers[] = {buffer.data()};
    int32_t lengths[] = {0};
    switch (const int rc = get_(&request, buffers, lengths)) {
      case 0: break;
      case SCARD_ERR_PIN: return Fail(QX_ERR_TOKEN_PIN);
      case SCARD_ERR_PIN_LOCKED: return Fail(QX_ERR_TOKEN_LOCKED);
      default: return Fail(QX_ERR_SMART_CARD, "card error " + std::to_string(rc));
    }
    // A length outside 1 to SCARD_FILE_MAX counts as no certificate, which keeps the assign below
    // inside buffer.
    if (lengths[0] <= 0 || lengths[0] > SCARD_FILE_MAX) return Fail(QX_ERR_FILE_READ, "no certificate on the card");
    out.assign(buffer.begin(), buffer.begin() + lengths[0]);
    return 0;
  }

 private:
  void* handle_ = nullptr;
  decltype(&::scard_CheckCardExist) check_ = nullptr;
  decltype(&::scard_GetFile_Multi_Ex) get_ = nullptr;
  decltype(&::scard_CleanUp) clean_up_ = nullptr;
};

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
    // The PFX is built in full before pfxPath is written, so a failure to build leaves no file
    // behind.
    return WriteFile(pfxPath, der);
  });
}

BUNDLE_EXPORT int QXImportPfx(const unsigned char* pfx, int pfxLength, const char* password, const char* certPath,
                              const char* keyPath) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    pki::Bytes cert, key;
    if (int rc = OpenPfx(pfx, pfxLength, password, cert, key)) return rc;
    // The certificate is written first; if the key write then fails, the certificate file stays.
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
    // The 1 MiB limit keeps the size within int for the cast below.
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
    // hive 2 selects the local-machine hive; any other value selects the current user's.
    const auto h = hive == 2 ? winpath::Hive::kLocalMachine : winpath::Hive::kCurrentUser;
    const auto value = winpath::registry::GetValue(h, key, valueName);
    if (!value || value->data.empty()) return Fail(QX_ERR_FILE_READ, "no certificate in the registry");
    pki::X509Ptr parsed;
    // The value is parsed as stored first; only when that fails is it tried as one-line PEM.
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
    // Does not call RequireInit, so it works before QXInit.
    if (!driveRoot || !*driveRoot) return Fail(QX_ERR_ARGUMENT);
    std::string root = driveRoot;
    // A backslash is added when the root has no trailing separator, so "E:" becomes "E:\" and its
    // first three characters name the drive.
    if (root.back() != '\\' && root.back() != '/') root += '\\';
    if (winpath::DriveTypeOf(root.substr(0, 3)) != winpath::DriveType::kRemovable)
      return Fail(QX_ERR_FILE_READ, "not a removable drive");
    const winpath::Attributes marker = winpath::GetAttributes(root + "ZANDREL.ID");
    // The marker must be a file; a folder of that name does not count.
    return marker.exists && !marker.directory ? 0 : Fail(QX_ERR_FILE_READ, "no marker");
  });
}

BUNDLE_EXPORT int QXGetCertificateFromSmartCard(int port, const char* pin, unsigned char** cert, int* length) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    // port is only checked for being non-negative and is not used further.
    if (port < 0 || !pin || !cert || !length) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes bytes;
    {
      // The block ends the card library's life before parsing, so the card is released even when
      // the read or the parse fails.
      CardLibrary card;
      if (int rc = card.ReadSigningCertificate(pin, bytes)) return rc;
    }
    pki::X509Ptr parsed;
    if (int rc = ParseCertificateBytes(bytes.data(), bytes.size(), parsed)) return rc;
    const pki::Bytes der = pki::CertificateDer(parsed.get());
    // The card's bytes are re-encoded as DER; this call takes no form.
    return HandOut(der.data(), der.size(), cert, length);
  });
}

BUNDLE_EXPORT int QXCGIKeyRecovery(const char* response, const char* code, const char* newPassword,
                                   unsigned char** key, int* keyLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!response || !code || !*code || !newPassword || !*newPassword || !key || !keyLength)
      return Fail(QX_ERR_ARGUMENT);
    pki::Bytes der;
    const size_t length = std::strlen(response);
    // response is Base64 text, read up to its NUL.
    if (length == 0 || length > static_cast<size_t>(INT_MAX)) return Fail(QX_ERR_ARGUMENT);
    if (int rc = TakeData(2, reinterpret_cast<const unsigned char*>(response), static_cast<int>(length), der))
      return rc;
    const pki::CmsPtr cms = pki::ParseCms(der.data(), der.size(), NID_pkcs7_enveloped);
    if (!cms) return Fail(QX_ERR_ENVELOPED_DATA);
    pki::SecretBytes plain;
    // code is the password that opens the enveloped data.
    switch (pki::OpenPasswordEnvelopedData(cms.get(), code, plain)) {
      case pki::CmsStatus::kOk: break;
      case pki::CmsStatus::kNotRecipient: return Fail(QX_ERR_NOT_RECIPIENT, "no password recipient");
      case pki::CmsStatus::kUnsupported: return Fail(QX_ERR_ALGORITHM);
      default: return Fail(QX_ERR_DEVELOP);
    }
    // The recovered key keeps its attributes (an identity random number
    // among them) under the new password.
    const unsigned char* p = plain.data();
    const pki::P8InfoPtr info(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(plain.size())));
    // Content that does not decode as a PrivateKeyInfo is refused, and so is trailing data after
    // one.
    if (!info || p != plain.data() + plain.size()) {
      ERR_clear_error();
      return Fail(QX_ERR_KEY_DECODE, "the recovered content is not a private key");
    }
    // Only checks that the key can be loaded; the loaded key is not used further.
    const pki::PkeyPtr check(EVP_PKCS82PKEY_ex(info.get(), pki::LibCtx(), nullptr));
    if (!check) {
      ERR_clear_error();
      return Fail(QX_ERR_KEY_DECODE, "the recovered content is not a private key");
    }
    // info, not check, is encrypted, so the attributes survive; a nid of -1 with AES-256-CBC
    // selects PBES2, and a null salt of length 0 lets OpenSSL draw a random salt, with the default
    // iteration count.
    const pki::SigPtr sealed(PKCS8_encrypt_ex(-1, EVP_aes_256_cbc(), newPassword,
                                              static_cast<int>(std::strlen(newPassword)), nullptr, 0, PKCS5_DEFAULT_ITER,
                                              info.get(), pki::LibCtx(), nullptr));
    unsigned char* out = nullptr;
    // i2d_X509_SIG allocates out on success; a null sealed and a failed encoding both end as
    // QX_ERR_MEMORY.
    const int n = sealed ? i2d_X509_SIG(sealed.get(), &out) : -1;
    if (n <= 0) {
      ERR_clear_error();
      return Fail(QX_ERR_MEMORY);
    }
    const int rc = HandOut(out, static_cast<size_t>(n), key, keyLength);
    // out is freed after HandOut, whatever HandOut returned.
    OPENSSL_free(out);
    return rc;
  });
}

// Functions of the certificate-management and key-recovery services, which
// this core does not provide.
BUNDLE_EXPORT int QXGetPrivateKeyHash(void) { return NotSupported(); }
BUNDLE_EXPORT int QXRegisterUser(void) { return NotSupported(); }
BUNDLE_EXPORT int QXGetCMLMsg(void*) { return NotSupported(); }
BUNDLE_EXPORT int QXIssueCert(void*, void*, void*, void*, void*, void*) { return NotSupported(); }
BUNDLE_EXPORT int QXReplaceCert(void*, void*, void*, void*, void*) { return NotSupported(); }
BUNDLE_EXPORT int QXRenewCert(void*, void*, void*, void*, void*) { return NotSupported(); }
BUNDLE_EXPORT int QXRevokeCert(void*, void*, void*, void*, void*, void*) { return NotSupported(); }
BUNDLE_EXPORT int QXHoldCert(void*, void*, void*, void*, void*) { return NotSupported(); }
BUNDLE_EXPORT int QXKeyRecovery(void*, void*, void*, void*, void*, void*) { return NotSupported(); }
BUNDLE_EXPORT int QXBeginLdapHistory(void) { return NotSupported(); }
BUNDLE_EXPORT int QXEndLdapHistory(void) { return NotSupported(); }

}  // extern "C"
