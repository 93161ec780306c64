/*
 * Derives the pipe key and runs RC4 in place through OpenSSL, fetching MD5 and RC4 from one lazily
 * built library context that holds the default and legacy providers. DecipherPipeData derives the
 * key by six Md5 rounds over the pipe name, streams the body through Rc4, and wipes its key copy
 * whether or not either step succeeded.
 */
#include "PipeCipher.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <climits>
#include <memory>

#include "SecureWipe.h"

namespace leafviewsv {
namespace {

// RC4 lives in OpenSSL's legacy provider; the broker loads it into a library
// context of its own so that the process's default context stays as it is.
OSSL_LIB_CTX* CipherContext() {
  // Built once, on first use; a failed provider load leaves it null, and a null context makes the
  // fetches below look in OpenSSL's default context instead.
  static OSSL_LIB_CTX* ctx = [] {
    OSSL_LIB_CTX* c = OSSL_LIB_CTX_new();
    if (c && (!OSSL_PROVIDER_load(c, "default") || !OSSL_PROVIDER_load(c, "legacy"))) {
      OSSL_LIB_CTX_free(c);
      c = nullptr;
    }
    return c;
  }();
  return ctx;
}

struct MdFree {
  void operator()(EVP_MD* p) const { EVP_MD_free(p); }
};
struct CipherFree {
  void operator()(EVP_CIPHER* p) const { EVP_CIPHER_free(p); }
};
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};

}  // namespace

bool Md5(const uint8_t* data, size_t size, uint8_t digest[16]) {
  std::unique_ptr<EVP_MD, MdFree> md(EVP_MD_fetch(CipherContext(), "MD5", nullptr));
  unsigned int n = 0;
  return md && EVP_Digest(data, size, digest, &n, md.get(), nullptr) == 1 && n == 16;
}

bool DerivePipeKey(std::string_view pipe_name, PipeKey& key) {
  uint8_t digest[16];
  bool ok = Md5(reinterpret_cast<const uint8_t*>(pipe_name.data()), pipe_name.size(), digest);
  // Five more rounds make six digests in all; a failed round stops the loop and leaves `key`
  // unwritten.
  for (int round = 0; ok && round < 5; ++round) ok = Md5(digest, sizeof digest, digest);
  if (ok) std::copy(digest, digest + 16, key.begin());
  SecureWipe(digest, sizeof digest);
  return ok;
}

bool Rc4(const PipeKey& key, uint8_t* data, size_t size) {
  std::unique_ptr<EVP_CIPHER, CipherFree> rc4(EVP_CIPHER_fetch(CipherContext(), "RC4", nullptr));
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!rc4 || !ctx || EVP_CIPHER_get_key_length(rc4.get()) != static_cast<int>(key.size()) ||
      EVP_CipherInit_ex2(ctx.get(), rc4.get(), key.data(), nullptr, 1, nullptr) != 1)
    return false;
  // Freeing the context wipes the cipher state with it.
  while (size > 0) {
    // Each update's length must fit the int EVP_CipherUpdate takes; RC4 is a stream cipher, so
    // each update should write exactly as many bytes as it reads, which `out != chunk` checks.
    const int chunk = size > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(size);
    int out = 0;
    if (EVP_CipherUpdate(ctx.get(), data, &out, data, chunk) != 1 || out != chunk) return false;
    data += chunk;
    size -= static_cast<size_t>(chunk);
  }
  return true;
}

bool DecipherPipeData(std::string_view pipe_name, uint8_t* body, size_t size) {
  PipeKey key;
  // An empty body skips Rc4 but still needs the key, so missing MD5 still fails it.
  bool ok = DerivePipeKey(pipe_name, key) && (size == 0 || Rc4(key, body, size));
  SecureWipe(key.data(), key.size());
  return ok;
}

}  // namespace leafviewsv
