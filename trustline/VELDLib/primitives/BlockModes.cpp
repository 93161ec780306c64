/*
 * Implements ECB, CBC, CFB and OFB once, as templates over a generic block cipher, and exports
 * them under per-cipher names for DES, triple DES, RC2, SEED and ARIA. WordCipher and ByteCipher
 * adapt the two shapes of block function to one interface (Load, Store, Xor, Encrypt, Decrypt),
 * and Modes is written only against that interface. The macros and the DES output-feedback
 * functions forward each exported name to one instance of Modes. Every mode validates the length
 * before reading or writing any buffer, and the chaining modes read the IV first and overwrite it
 * last, so a later call resumes the same chain.
 */
#include "BlockModes.h"

#include <cstring>

#include "internal/Words.h"

namespace {

using primitives_internal::LoadLE32;
using primitives_internal::StoreLE32;

// The two kinds of block function the modes run over. Each gives a block
// value, its conversion from and to bytes, XOR, and the two directions in
// place, so one mode implementation serves both.
//
// Ciphers whose block functions take little-endian words (DES, triple DES,
// RC2 with two words, SEED with four): the chaining value stays in words
// between blocks.
template <class K, size_t Words, void (*Enc)(const K*, uint32_t*), void (*Dec)(const K*, uint32_t*)>
struct WordCipher {
  using Key = K;
  // Block size in bytes: two words give the 8-byte blocks of DES, triple DES and RC2; four words
  // give SEED's 16.
  static constexpr size_t kSize = 4 * Words;
  struct Block {
    uint32_t w[Words];
  };
  // Byte p[0] becomes the low byte of w[0], and bytes 4 to 7 fill w[1]; Store reverses this
  // exactly, so a Load then Store round-trips the bytes.
  static Block Load(const uint8_t* p) {
    Block b;
    for (size_t i = 0; i < Words; ++i) b.w[i] = LoadLE32(p + 4 * i);
    return b;
  }
  static void Store(const Block& b, uint8_t* p) {
    for (size_t i = 0; i < Words; ++i) StoreLE32(p + 4 * i, b.w[i]);
  }
  static void Xor(Block& a, const Block& b) {
    for (size_t i = 0; i < Words; ++i) a.w[i] ^= b.w[i];
  }
  static void Encrypt(const Key* key, Block& b) { Enc(key, b.w); }
  static void Decrypt(const Key* key, Block& b) { Dec(key, b.w); }
};

// Ciphers whose block functions take 16-byte arrays (ARIA).
template <class K, void (*Enc)(const K*, const uint8_t*, uint8_t*),
          void (*Dec)(const K*, const uint8_t*, uint8_t*)>
struct ByteCipher {
  using Key = K;
  static constexpr size_t kSize = 16;
  struct Block {
    uint8_t b[16];
  };
  static Block Load(const uint8_t* p) {
    Block b;
    std::memcpy(b.b, p, kSize);
    return b;
  }
  static void Store(const Block& b, uint8_t* p) { std::memcpy(p, b.b, kSize); }
  static void Xor(Block& a, const Block& b) {
    for (size_t i = 0; i < kSize; ++i) a.b[i] ^= b.b[i];
  }
  // The block is transformed in place, with the same array passed as both input and output.
  static void Encrypt(const Key* key, Block& b) { Enc(key, b.b, b.b); }
  static void Decrypt(const Key* key, Block& b) { Dec(key, b.b, b.b); }
};

// The modes over one cipher. The chaining value lives in a local block and
// goes back to the IV buffer once, at exit.
template <class Cipher>
struct Modes {
  using Key = typename Cipher::Key;
  using Block = typename Cipher::Block;
  static constexpr size_t B = Cipher::kSize;

  static int ECB(const Key* key, uint8_t* out, const uint8_t* in, size_t length, bool encrypt) {
    // A zero length passes this check, and the loop then runs no times.
    if (length % B != 0) return BLOCKMODE_BAD_LENGTH;
    // Each block is loaded into a local before anything is stored, so out may equal in.
    for (size_t n = 0; n < length; n += B) {
      Block b = Cipher::Load(in + n);
      if (encrypt) {
        Cipher::Encrypt(key, b);
      } else {
        Cipher::Decrypt(key, b);
      }
      Cipher::Store(b, out + n);
    }
    return BLOCKMODE_SUCCESS;
  }

  static int CBCEncrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length,
                        uint8_t* iv) {
    if (length % B != 0) return BLOCKMODE_BAD_LENGTH;
    // Returning here leaves the IV unread and unwritten when there is no data.
    if (length == 0) return BLOCKMODE_SUCCESS;
    Block chain = Cipher::Load(iv);
    for (size_t n = 0; n < length; n += B) {
      // Plaintext XOR previous ciphertext, then encrypted; the result is both this block's output
      // and the next block's chaining value.
      Cipher::Xor(chain, Cipher::Load(in + n));
      Cipher::Encrypt(key, chain);
      Cipher::Store(chain, out + n);
    }
    Cipher::Store(chain, iv);
    return BLOCKMODE_SUCCESS;
  }

  static int CBCDecrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length,
                        uint8_t* iv) {
    if (length % B != 0) return BLOCKMODE_BAD_LENGTH;
    if (length == 0) return BLOCKMODE_SUCCESS;
    Block chain = Cipher::Load(iv);
    for (size_t n = 0; n < length; n += B) {
      // The ciphertext is kept aside because b is decrypted in place, and because when out equals
      // in the buffer holds plaintext after the Store; the next block must be chained with this
      // ciphertext.
      const Block cipher = Cipher::Load(in + n);
      Block b = cipher;
      Cipher::Decrypt(key, b);
      Cipher::Xor(b, chain);
      Cipher::Store(b, out + n);
      chain = cipher;
    }
    Cipher::Store(chain, iv);
    return BLOCKMODE_SUCCESS;
  }

  enum class Feedback { kCipherOut, kCipherIn, kKeystream };

  // CFB and OFB share one loop: the register drops its first w bytes and
  // takes w new ones after every unit; only where those come from differs.
  // The register is kept as bytes, since w need not be a whole word.
  static int Stream(const Key* key, uint8_t* out, const uint8_t* in, size_t length, uint8_t* iv,
                    size_t w, Feedback feedback) {
    // Example with an 8-byte block: w = 3 and length 9 gives three units; length 10 or w = 9 is
    // rejected.
    if (w == 0 || w > B || length % w != 0) return BLOCKMODE_BAD_LENGTH;
    if (length == 0) return BLOCKMODE_SUCCESS;
    uint8_t reg[B];
    std::memcpy(reg, iv, B);
    for (size_t n = 0; n < length; n += w) {
      // The whole register is encrypted for every unit, but only the first w bytes of the result
      // are used.
      Block ob = Cipher::Load(reg);
      Cipher::Encrypt(key, ob);
      uint8_t o[B];
      Cipher::Store(ob, o);
      // Source and destination overlap, so memmove is needed; the oldest w bytes leave the
      // register and the tail is refilled below.
      std::memmove(reg, reg + w, B - w);
      uint8_t* tail = reg + (B - w);
      for (size_t k = 0; k < w; ++k) {
        // The input byte is read before out[n + k] is written, so in-place operation still feeds
        // back the right byte.
        const uint8_t c = in[n + k];
        const uint8_t p = uint8_t(c ^ o[k]);
        out[n + k] = p;
        // For an encryption call p is the ciphertext, for a decryption call c is; either way CFB
        // feeds ciphertext back, while OFB feeds the cipher output itself. With w = 1 on an 8-byte
        // block this costs one block encryption per byte.
        tail[k] = feedback == Feedback::kCipherIn ? c : feedback == Feedback::kCipherOut ? p : o[k];
      }
    }
    // The register after the last unit becomes the IV for the next call.
    std::memcpy(iv, reg, B);
    return BLOCKMODE_SUCCESS;
  }

  static int CFBEncrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length,
                        uint8_t* iv, size_t w) {
    // When encrypting, the produced byte is the ciphertext, so that is what goes into the
    // register.
    return Stream(key, out, in, length, iv, w, Feedback::kCipherOut);
  }
  static int CFBDecrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length,
                        uint8_t* iv, size_t w) {
    // When decrypting, the consumed byte is the ciphertext, so the register gets the same bytes it
    // got during encryption.
    return Stream(key, out, in, length, iv, w, Feedback::kCipherIn);
  }
  static int OFB(const Key* key, uint8_t* out, const uint8_t* in, size_t length, uint8_t* iv,
                 size_t w) {
    // The keystream never depends on the data, so one call serves both directions.
    return Stream(key, out, in, length, iv, w, Feedback::kKeystream);
  }
};

using DESModes = Modes<WordCipher<DES_KeyContext, 2, DES_EncryptBlock, DES_DecryptBlock>>;
using TDESModes = Modes<WordCipher<TDES_KeyContext, 2, TDES_EncryptBlock, TDES_DecryptBlock>>;
using RC2Modes = Modes<WordCipher<RC2_KeyContext, 2, RC2_EncryptBlock, RC2_DecryptBlock>>;
using SEEDModes = Modes<WordCipher<SEED_KeyContext, 4, SEED_EncryptBlock, SEED_DecryptBlock>>;
using ARIAModes = Modes<ByteCipher<ARIA_KeyContext, ARIA_EncryptBlock, ARIA_DecryptBlock>>;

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

// Kept apart from the ECB/CBC macro so that a cipher can be exported without the feedback modes.
#define BLOCK_MODES_CFB(prefix, Key, Impl)                                                        \
  int prefix##_CFBEncrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length,         \
                          uint8_t* iv, size_t feedbackBytes) {                                    \
    return Impl::CFBEncrypt(key, out, in, length, iv, feedbackBytes);                             \
  }                                                                                               \
  int prefix##_CFBDecrypt(const Key* key, uint8_t* out, const uint8_t* in, size_t length,         \
                          uint8_t* iv, size_t feedbackBytes) {                                    \
    return Impl::CFBDecrypt(key, out, in, length, iv, feedbackBytes);                             \
  }

// ARIA gets only the ECB and CBC entry points, and only DES has output feedback, defined below.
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
  // Output feedback is its own inverse, so this is the single implementation behind both
  // directional names.
  return DESModes::OFB(key, out, in, length, iv, feedbackBytes);
}
int DES_OFBEncrypt(const DES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                   uint8_t* iv, size_t feedbackBytes) {
  // Identical to decryption; see DES_OFBCrypt.
  return DES_OFBCrypt(key, out, in, length, iv, feedbackBytes);
}
int DES_OFBDecrypt(const DES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                   uint8_t* iv, size_t feedbackBytes) {
  // Identical to encryption; see DES_OFBCrypt.
  return DES_OFBCrypt(key, out, in, length, iv, feedbackBytes);
}
