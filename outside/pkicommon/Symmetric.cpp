/*
 * Runs one CBC encryption or decryption in a single pass through OpenSSL's EVP interface. Both
 * CbcCipher overloads hand their arguments to the Run template, which differs only in whether the
 * result lands in Bytes or SecretBytes. CipherSizes lets a caller learn the key and IV lengths
 * that Run will insist on.
 */
#include "Symmetric.h"

#include <openssl/err.h>

#include <limits>

namespace pki {
namespace {

template <typename Out>
bool Run(const char* name, bool encrypt, const uint8_t* key, size_t key_size, const uint8_t* iv,
         size_t iv_size, const uint8_t* in, size_t in_size, Out& out) {
  CipherPtr cipher = FetchCipher(name);
  if (!cipher) return false;
  if (static_cast<size_t>(EVP_CIPHER_get_key_length(cipher.get())) != key_size) return false;
  if (static_cast<size_t>(EVP_CIPHER_get_iv_length(cipher.get())) != iv_size) return false;
  const size_t block = static_cast<size_t>(EVP_CIPHER_get_block_size(cipher.get()));
  // EVP takes int lengths, and the output can grow by up to one block of padding. With a 16-byte
  // block, any input above INT_MAX - 32 is refused.
  if (in_size > static_cast<size_t>(std::numeric_limits<int>::max()) - 2 * block) return false;
  CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
  if (!ctx || !EVP_CipherInit_ex2(ctx.get(), cipher.get(), key, iv, encrypt ? 1 : 0, nullptr)) {
    ERR_clear_error();
    return false;
  }
  Out result(in_size + block);
  int n1 = 0, n2 = 0;
  // A non-null pointer for empty input, which still encrypts to one whole block of padding.
  static const uint8_t kNothing = 0;
  if (!EVP_CipherUpdate(ctx.get(), result.data(), &n1, in ? in : &kNothing, static_cast<int>(in_size)) ||
      !EVP_CipherFinal_ex(ctx.get(), result.data() + n1, &n2)) {
    ERR_clear_error();
    return false;
  }
  result.resize(static_cast<size_t>(n1) + static_cast<size_t>(n2));
  out = std::move(result);
  return true;
}

}  // namespace

bool CbcCipher(const char* cipher, bool encrypt, const uint8_t* key, size_t key_size,
               const uint8_t* iv, size_t iv_size, const uint8_t* in, size_t in_size, Bytes& out) {
  return Run(cipher, encrypt, key, key_size, iv, iv_size, in, in_size, out);
}

bool CbcCipher(const char* cipher, bool encrypt, const uint8_t* key, size_t key_size,
               const uint8_t* iv, size_t iv_size, const uint8_t* in, size_t in_size,
               SecretBytes& out) {
  return Run(cipher, encrypt, key, key_size, iv, iv_size, in, in_size, out);
}

bool CipherSizes(const char* cipher, size_t& key_size, size_t& iv_size) {
  CipherPtr c = FetchCipher(cipher);
  if (!c) return false;
  key_size = static_cast<size_t>(EVP_CIPHER_get_key_length(c.get()));
  iv_size = static_cast<size_t>(EVP_CIPHER_get_iv_length(c.get()));
  return true;
}

}  // namespace pki
