/*
 * Keeps one process-wide OpenSSL library context with providers loaded, and fetches digests,
 * ciphers and random bytes from it. Every fetch clears OpenSSL's error queue afterwards, whether
 * or not it found the algorithm.
 */
#include "Ossl.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <mutex>

namespace pki {

OSSL_LIB_CTX* LibCtx() {
  // Made once and kept for the life of the process: providers loaded into it
  // are referenced by every object created under it.
  static OSSL_LIB_CTX* ctx = [] {
    OSSL_LIB_CTX* c = OSSL_LIB_CTX_new();
    if (!c) return c;
    if (!OSSL_PROVIDER_load(c, "default")) {
      OSSL_LIB_CTX_free(c);
      return static_cast<OSSL_LIB_CTX*>(nullptr);
    }
    // A failed legacy load is tolerated, and the error it queued is dropped on the next line.
    OSSL_PROVIDER_load(c, "legacy");
    ERR_clear_error();
    return c;
  }();
  return ctx;
}

void ClearErrors() { ERR_clear_error(); }

MdPtr FetchDigest(const char* name) {
  if (!LibCtx()) return nullptr;
  MdPtr md(EVP_MD_fetch(LibCtx(), name, nullptr));
  ERR_clear_error();
  return md;
}

CipherPtr FetchCipher(const char* name) {
  if (!LibCtx()) return nullptr;
  CipherPtr c(EVP_CIPHER_fetch(LibCtx(), name, nullptr));
  ERR_clear_error();
  return c;
}

bool Digest(const char* name, const uint8_t* data, size_t size, Bytes& out) {
  MdPtr md = FetchDigest(name);
  if (!md) return false;
  unsigned char buf[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  static const uint8_t kEmpty = 0;
  // A null data pointer becomes a one-byte dummy so EVP_Digest always gets a valid address; with
  // size 0 this hashes the empty input.
  if (!EVP_Digest(data ? data : &kEmpty, size, buf, &n, md.get(), nullptr)) {
    ERR_clear_error();
    return false;
  }
  out.assign(buf, buf + n);
  return true;
}

bool RandomBytes(uint8_t* out, size_t size) {
  // Zero bytes succeed without touching the context, even when it could not be made.
  if (size == 0) return true;
  if (!LibCtx()) return false;
  return RAND_bytes_ex(LibCtx(), out, size, 0) == 1;
}

}  // namespace pki
