#include "SealedFile.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <climits>
#include <cstring>

#include "Symmetric.h"

namespace pki {
namespace {

// A sealed file is magic + whole blocks + tag: 12 + 8k + 32, never a
// multiple of 8, which every file of the earlier form is.
static_assert((kSealMagicSize + kSealTagSize) % 8 == 4, "sealed lengths must differ from whole blocks");

// HMAC-SHA256 into `mac`, which holds kSealTagSize bytes.
bool Hmac(const uint8_t* key, size_t key_size, const uint8_t* data, size_t size, uint8_t* mac) {
  unsigned int n = 0;
  if (key_size > INT_MAX) return false;
  static const uint8_t kNothing = 0;
  return HMAC(EVP_sha256(), key, static_cast<int>(key_size), data ? data : &kNothing, size, mac, &n) != nullptr &&
         n == kSealTagSize;
}

// The tag of magic, IV and ciphertext under the key derived from the cipher
// key.
bool Tag(std::string_view magic, const uint8_t* key, size_t key_size, const uint8_t* iv, size_t iv_size,
         const uint8_t* ciphertext, size_t size, uint8_t (&tag)[kSealTagSize]) {
  SecretBytes mac_key(kSealTagSize);
  if (!Hmac(key, key_size, reinterpret_cast<const uint8_t*>(magic.data()), magic.size(), mac_key.data()))
    return false;
  Bytes covered(magic.begin(), magic.end());
  covered.insert(covered.end(), iv, iv + iv_size);
  covered.insert(covered.end(), ciphertext, ciphertext + size);
  return Hmac(mac_key.data(), mac_key.size(), covered.data(), covered.size(), tag);
}

}  // namespace

bool SealCbc(const char* cipher, std::string_view magic, const uint8_t* key, size_t key_size, const uint8_t* iv,
             size_t iv_size, const uint8_t* in, size_t in_size, Bytes& out) {
  if (magic.size() != kSealMagicSize) return false;
  Bytes ciphertext;
  if (!CbcCipher(cipher, true, key, key_size, iv, iv_size, in, in_size, ciphertext)) return false;
  uint8_t tag[kSealTagSize];
  if (!Tag(magic, key, key_size, iv, iv_size, ciphertext.data(), ciphertext.size(), tag)) return false;
  Bytes sealed(magic.begin(), magic.end());
  sealed.insert(sealed.end(), ciphertext.begin(), ciphertext.end());
  sealed.insert(sealed.end(), tag, tag + kSealTagSize);
  out = std::move(sealed);
  return true;
}

bool OpenSealedCbc(const char* cipher, std::string_view magic, const uint8_t* key, size_t key_size,
                   const uint8_t* iv, size_t iv_size, const uint8_t* in, size_t in_size, SecretBytes& out) {
  if (magic.size() != kSealMagicSize) return false;
  const bool sealed = in_size >= kSealMagicSize && std::memcmp(in, magic.data(), kSealMagicSize) == 0;
  // The earlier form: the padding is all that can tell a wrong key.
  if (!sealed) return CbcCipher(cipher, false, key, key_size, iv, iv_size, in, in_size, out);
  if (in_size < kSealMagicSize + kSealTagSize) return false;
  const uint8_t* ciphertext = in + kSealMagicSize;
  const size_t size = in_size - kSealMagicSize - kSealTagSize;
  uint8_t expected[kSealTagSize];
  if (!Tag(magic, key, key_size, iv, iv_size, ciphertext, size, expected)) return false;
  if (CRYPTO_memcmp(expected, ciphertext + size, kSealTagSize) != 0) return false;
  return CbcCipher(cipher, false, key, key_size, iv, iv_size, ciphertext, size, out);
}

}  // namespace pki
