/*
 * Builds and opens PKCS#12 files and encodes private keys as encrypted or plain PKCS#8 DER under
 * LibCtx(). DER that OpenSSL allocates is copied into the caller's buffer before OpenSSL's copy is
 * released.
 */
#include "Pfx.h"

#include <openssl/pem.h>
#include <openssl/pkcs12.h>

#include <climits>

namespace pki {

namespace {
using Pkcs12Ptr = OsslPtr<PKCS12, PKCS12_free>;
}

PfxStatus MakePfx(X509* cert, EVP_PKEY* key, const char* password, Bytes& der) {
  if (!cert || !key || !password) return PfxStatus::kFailed;
  // No friendly name and no extra certificates; the zero algorithm and iteration arguments select
  // OpenSSL's defaults.
  Pkcs12Ptr p12(PKCS12_create_ex(password, nullptr, key, cert, nullptr, 0, 0, 0, 0, 0, LibCtx(), nullptr));
  if (!p12) return PfxStatus::kFailed;
  unsigned char* out = nullptr;
  const int n = i2d_PKCS12(p12.get(), &out);
  if (n <= 0) return PfxStatus::kFailed;
  der.assign(out, out + n);
  OPENSSL_free(out);
  return PfxStatus::kOk;
}

PfxStatus OpenPfx(const uint8_t* data, size_t size, const char* password, X509Ptr& cert, PkeyPtr& key) {
  // The cap keeps the size within the long that d2i_PKCS12 takes.
  if (!data || size == 0 || size > static_cast<size_t>(LONG_MAX) || !password) return PfxStatus::kBadFormat;
  const unsigned char* p = data;
  Pkcs12Ptr p12(d2i_PKCS12(nullptr, &p, static_cast<long>(size)));
  if (!p12 || p != data + size) return PfxStatus::kBadFormat;
  // The MAC is checked before parsing, so a wrong password is told apart from a damaged file; -1
  // makes OpenSSL take the length from the terminating NUL.
  if (!PKCS12_verify_mac(p12.get(), password, -1)) return PfxStatus::kWrongPassword;
  EVP_PKEY* raw_key = nullptr;
  X509* raw_cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  const int parsed = PKCS12_parse(p12.get(), password, &raw_key, &raw_cert, &ca);
  // The outputs take ownership before parsed is checked, so nothing PKCS12_parse returned leaks on
  // failure; any further certificates are freed with chain.
  key.reset(raw_key);
  cert.reset(raw_cert);
  X509StackPtr chain(ca);
  if (!parsed) return PfxStatus::kBadFormat;
  if (!key || !cert) return PfxStatus::kNoKeyPair;
  return PfxStatus::kOk;
}

bool SealPrivateKey(EVP_PKEY* key, const char* password, Bytes& der) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  // With no callback and no key string, OpenSSL's default password handling reads the last
  // argument as a NUL-terminated password.
  if (!bio || !key || !password ||
      !i2d_PKCS8PrivateKey_bio(bio.get(), key, EVP_aes_256_cbc(), nullptr, 0, nullptr, const_cast<char*>(password)))
    return false;
  char* mem = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &mem);
  if (n <= 0) return false;
  der.assign(mem, mem + n);
  return true;
}

bool PlainPrivateKeyDer(EVP_PKEY* key, SecretBytes& der) {
  P8InfoPtr info(EVP_PKEY2PKCS8(key));
  if (!info) return false;
  unsigned char* out = nullptr;
  const int n = i2d_PKCS8_PRIV_KEY_INFO(info.get(), &out);
  if (n <= 0) return false;
  der.Assign(out, static_cast<size_t>(n));
  // The temporary encoding is wiped as it is freed, leaving the secret only in der.
  OPENSSL_clear_free(out, static_cast<size_t>(n));
  return true;
}

}  // namespace pki
