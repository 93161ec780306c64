#include "BlockModes.h"

#include <cstring>

#include "internal/Words.h"

namespace {

using primitives_internal::LoadLE32;
using primitives_internal::StoreLE32;

// Byte-block form of a block function that works on little-endian words.
template <class Key, size_t Words, void (*Fn)(const Key*, uint32_t*)>
void WordBlock(const Key* key, const uint8_t* in, uint8_t* out) {
  uint32_t w[Words];
  for (size_t i = 0; i < Words; ++i) w[i] = LoadLE32(in + 4 * i);
  Fn(key, w);
  for (size_t i = 0; i < Words; ++i) StoreLE32(out + 4 * i, w[i]);
}

// The modes over one cipher: B-byte blocks and the two directions of its
// block function in byte form. The chaining value lives in a local block and
// goes back to the IV buffer once, at exit.
template <class Key, size_t B, void (*Encrypt)(const Key*, const uint8_t*, uint8_t*),
          void (*Decrypt)(const Key*, const uint8_t*, uint8_t*)>
struct Modes {
  static int ECB(const Key* key, uint8_t* out, const uint8_t* in, size_t length, bool encrypt) {
    if (length % B != 0) return BLOCKMODE_BAD_LENGTH;
    for (size_t n = 0; n < length; n += B) {
      if (encrypt) {
        Encrypt(key, in + n, out + n);
      } else {
        Decrypt(key, in + n, out + n);
      }
    }
    return BLOCKMODE_SUCCESS;
  }

  static int CBCEncrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length,
                        uint8_t* iv) {
    if (length % B != 0) return BLOCKMODE_BAD_LENGTH;
    if (length == 0) return BLOCKMODE_SUCCESS;
    uint8_t chain[B];
    std::memcpy(chain, iv, B);
    for (size_t n = 0; n < length; n += B) {
      uint8_t x[B];
      for (size_t k = 0; k < B; ++k) x[k] = in[n + k] ^ chain[k];
      Encrypt(key, x, chain);
      std::memcpy(out + n, chain, B);
    }
    std::memcpy(iv, chain, B);
    return BLOCKMODE_SUCCESS;
  }

  static int CBCDecrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length,
                        uint8_t* iv) {
    if (length % B != 0) return BLOCKMODE_BAD_LENGTH;
    if (length == 0) return BLOCKMODE_SUCCESS;
    uint8_t chain[B];
    std::memcpy(chain, iv, B);
    for (size_t n = 0; n < length; n += B) {
      uint8_t cipher[B], x[B];
      std::memcpy(cipher, in + n, B);
      Decrypt(key, cipher, x);
      for (size_t k = 0; k < B; ++k) out[n + k] = x[k] ^ chain[k];
      std::memcpy(chain, cipher, B);
    }
    std::memcpy(iv, chain, B);
    return BLOCKMODE_SUCCESS;
  }

  enum class Feedback { kCipherOut, kCipherIn, kKeystream };

  // CFB and OFB share one loop: the register drops its first w bytes and
  // takes w new ones after every unit; only where those come from differs.
  static int Stream(const Key* key, uint8_t* out, const uint8_t* in, size_t length, uint8_t* iv,
                    size_t w, Feedback feedback) {
    if (w == 0 || w > B || length % w != 0) return BLOCKMODE_BAD_LENGTH;
    if (length == 0) return BLOCKMODE_SUCCESS;
    uint8_t reg[B];
    std::memcpy(reg, iv, B);
    for (size_t n = 0; n < length; n += w) {
      uint8_t o[B];
      Encrypt(key, reg, o);
      std::memmove(reg, reg + w, B - w);
      uint8_t* tail = reg + (B - w);
      for (size_t k = 0; k < w; ++k) {
        const uint8_t c = in[n + k];
        const uint8_t p = uint8_t(c ^ o[k]);
        out[n + k] = p;
        tail[k] = feedback == Feedback::kCipherIn ? c : feedback == Feedback::kCipherOut ? p : o[k];
      }
    }
    std::memcpy(iv, reg, B);
    return BLOCKMODE_SUCCESS;
  }

  static int CFBEncrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length,
                        uint8_t* iv, size_t w) {
    return Stream(key, out, in, length, iv, w, Feedback::kCipherOut);
  }
  static int CFBDecrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length,
                        uint8_t* iv, size_t w) {
    return Stream(key, out, in, length, iv, w, Feedback::kCipherIn);
  }
  static int OFB(const Key* key, uint8_t* out, const uint8_t* in, size_t length, uint8_t* iv,
                 size_t w) {
    return Stream(key, out, in, length, iv, w, Feedback::kKeystream);
  }
};

using DESModes = Modes<DES_KeyContext, 8, WordBlock<DES_KeyContext, 2, DES_EncryptBlock>,
                       WordBlock<DES_KeyContext, 2, DES_DecryptBlock>>;
using TDESModes = Modes<TDES_KeyContext, 8, WordBlock<TDES_KeyContext, 2, TDES_EncryptBlock>,
                        WordBlock<TDES_KeyContext, 2, TDES_DecryptBlock>>;
using RC2Modes = Modes<RC2_KeyContext, 8, WordBlock<RC2_KeyContext, 2, RC2_EncryptBlock>,
                       WordBlock<RC2_KeyContext, 2, RC2_DecryptBlock>>;
using SEEDModes = Modes<SEED_KeyContext, 16, WordBlock<SEED_KeyContext, 4, SEED_EncryptBlock>,
                        WordBlock<SEED_KeyContext, 4, SEED_DecryptBlock>>;
using ARIAModes = Modes<ARIA_KeyContext, 16, ARIA_EncryptBlock, ARIA_DecryptBlock>;

}  // namespace

// The exported names of each cipher's modes, forwarding to its instance of
// the shared implementation.
#define BLOCK_MODES_ECB_CBC(prefix, Key, Impl)                                                    \
  int prefix##_ECBEncrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length) {       \
    return Impl::ECB(key, out, in, length, true);                                                 \
  }                                                                                               \
  int prefix##_ECBDecrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length) {       \
    return Impl::ECB(key, out, in, length, false);                                                \
  }                                                                                               \
  int prefix##_CBCEncrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length,         \
                          uint8_t* iv) {                                                          \
    return Impl::CBCEncrypt(key, out, in, length, iv);                                            \
  }                                                                                               \
  int prefix##_CBCDecrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length,         \
                          uint8_t* iv) {                                                          \
    return Impl::CBCDecrypt(key, out, in, length, iv);                                            \
  }

#define BLOCK_MODES_CFB(prefix, Key, Impl)                                                        \
  int prefix##_CFBEncrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length,         \
                          uint8_t* iv, size_t feedbackBytes) {                                    \
    return Impl::CFBEncrypt(key, out, in, length, iv, feedbackBytes);                             \
  }                                                                                               \
  int prefix##_CFBDecrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length,         \
                          uint8_t* iv, size_t feedbackBytes) {                                    \
    return Impl::CFBDecrypt(key, out, in, length, iv, feedbackBytes);                             \
  }

BLOCK_MODES_ECB_CBC(DES, DES_KeyContext, DESModes)
BLOCK_MODES_CFB(DES, DES_KeyContext, DESModes)
BLOCK_MODES_ECB_CBC(TDES, TDES_KeyContext, TDESModes)
BLOCK_MODES_CFB(TDES, TDES_KeyContext, TDESModes)
BLOCK_MODES_ECB_CBC(RC2, RC2_KeyContext, RC2Modes)
BLOCK_MODES_CFB(RC2, RC2_KeyContext, RC2Modes)
BLOCK_MODES_ECB_CBC(SEED, SEED_KeyContext, SEEDModes)
BLOCK_MODES_CFB(SEED, SEED_KeyContext, SEEDModes)
BLOCK_MODES_ECB_CBC(ARIA, ARIA_KeyContext, ARIAModes)

int DES_OFBCrypt(const DES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                 uint8_t* iv, size_t feedbackBytes) {
  return DESModes::OFB(key, out, in, length, iv, feedbackBytes);
}
int DES_OFBEncrypt(const DES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                   uint8_t* iv, size_t feedbackBytes) {
  return DES_OFBCrypt(key, out, in, length, iv, feedbackBytes);
}
int DES_OFBDecrypt(const DES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                   uint8_t* iv, size_t feedbackBytes) {
  return DES_OFBCrypt(key, out, in, length, iv, feedbackBytes);
}
