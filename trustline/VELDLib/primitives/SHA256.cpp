#include "SHA256.h"

#include <cstddef>

#include "internal/DigestFrame.h"
#include "internal/ShaBlocks.h"
#include "internal/Words.h"

using namespace primitives_internal;

static_assert(sizeof(SHA256_CTX) == 104 && offsetof(SHA256_CTX, buffer) == 8 && offsetof(SHA256_CTX, state) == 72,
              "SHA-256 context layout is fixed");

namespace {

constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

inline uint32_t BigSigma0(uint32_t x) { return RotateRight(x, 2) ^ RotateRight(x, 13) ^ RotateRight(x, 22); }
inline uint32_t BigSigma1(uint32_t x) { return RotateRight(x, 6) ^ RotateRight(x, 11) ^ RotateRight(x, 25); }
inline uint32_t SmallSigma0(uint32_t x) { return RotateRight(x, 7) ^ RotateRight(x, 18) ^ (x >> 3); }
inline uint32_t SmallSigma1(uint32_t x) { return RotateRight(x, 17) ^ RotateRight(x, 19) ^ (x >> 10); }

template <bool kExpand>
__attribute__((always_inline)) inline uint32_t Word(uint32_t* w, int i) {
  if (!kExpand) return w[i];
  uint32_t x = w[i & 15] + SmallSigma0(w[(i + 1) & 15]) + w[(i + 9) & 15] + SmallSigma1(w[(i + 14) & 15]);
  w[i & 15] = x;
  return x;
}

// One round. `bc` enters as b XOR c and leaves as a XOR b, which is the next
// round's b XOR c: carrying it saves an operation in the majority. The sum
// takes the terms that depend on e last, as they are ready last.
template <bool kExpand>
__attribute__((always_inline)) inline void Round(uint32_t a, uint32_t b, uint32_t& d, uint32_t e, uint32_t f,
                                                 uint32_t g, uint32_t& h, uint32_t& bc, uint32_t* w, int i) {
  uint32_t t1 = h + kSha256RoundConstants[i] + Word<kExpand>(w, i);
  t1 += (e & f) + (~e & g);  // choose: the two terms share no bits
  t1 += BigSigma1(e);
  uint32_t ab = a ^ b;
  uint32_t majority = b ^ (ab & bc);
  bc = ab;
  d += t1;
  h = t1 + BigSigma0(a) + majority;
}

template <bool kExpand>
__attribute__((always_inline)) inline void EightRounds(uint32_t s[8], uint32_t& bc, uint32_t* w, int i) {
  uint32_t &a = s[0], &b = s[1], &c = s[2], &d = s[3], &e = s[4], &f = s[5], &g = s[6], &h = s[7];
  Round<kExpand>(a, b, d, e, f, g, h, bc, w, i);
  Round<kExpand>(h, a, c, d, e, f, g, bc, w, i + 1);
  Round<kExpand>(g, h, b, c, d, e, f, bc, w, i + 2);
  Round<kExpand>(f, g, a, b, c, d, e, bc, w, i + 3);
  Round<kExpand>(e, f, h, a, b, c, d, bc, w, i + 4);
  Round<kExpand>(d, e, g, h, a, b, c, bc, w, i + 5);
  Round<kExpand>(c, d, f, g, h, a, b, bc, w, i + 6);
  Round<kExpand>(b, c, e, f, g, h, a, bc, w, i + 7);
}

// Whole blocks on any processor. The message words are read big-endian
// straight from the data into a local 16-word schedule that is expanded in
// place.
PRIMITIVES_CPU_CLONES void PortableBlocks(uint32_t state[8], const uint8_t* data, size_t blocks) {
  for (; blocks > 0; --blocks, data += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = LoadBE32(data + 4 * i);
    uint32_t s[8];
    for (int i = 0; i < 8; ++i) s[i] = state[i];
    uint32_t bc = s[1] ^ s[2];
    EightRounds<false>(s, bc, w, 0);
    EightRounds<false>(s, bc, w, 8);
    EightRounds<true>(s, bc, w, 16);
    EightRounds<true>(s, bc, w, 24);
    EightRounds<true>(s, bc, w, 32);
    EightRounds<true>(s, bc, w, 40);
    EightRounds<true>(s, bc, w, 48);
    EightRounds<true>(s, bc, w, 56);
    for (int i = 0; i < 8; ++i) state[i] += s[i];
  }
}

// Whole blocks on the engine in use.
void sha256_compress(uint32_t state[8], const uint8_t* data, size_t blocks) {
#if PRIMITIVES_SHA_EXTENSIONS
  if (ShaExtensionsInUse()) return Sha256BlocksWithExtensions(state, data, blocks);
#endif
  PortableBlocks(state, data, blocks);
}

struct SHA256Traits {
  using Context = SHA256_CTX;
  static constexpr bool kBigEndianLength = true;
  static uint8_t* Buffer(SHA256_CTX* ctx) { return reinterpret_cast<uint8_t*>(ctx->buffer); }
  static void CompressBuffer(SHA256_CTX* ctx) { sha256_compress(ctx->state, Buffer(ctx), 1); }
  static void CompressBlocks(SHA256_CTX* ctx, const uint8_t* data, size_t blocks) {
    sha256_compress(ctx->state, data, blocks);
  }
};
using Frame = DigestFrame<SHA256Traits>;

}  // namespace

void sha256_init(SHA256_CTX* ctx) {
  ctx->count[0] = ctx->count[1] = 0;
  for (int i = 0; i < 8; ++i) ctx->state[i] = kInitial[i];
}

void sha256_update(SHA256_CTX* ctx, const uint8_t* data, uint32_t length) { Frame::Update(ctx, data, length); }

void sha256_final(SHA256_CTX* ctx, uint8_t digest[32]) {
  Frame::Pad(ctx);
  for (int i = 0; i < 8; ++i) StoreBE32(reinterpret_cast<uint8_t*>(&ctx->state[i]), ctx->state[i]);
  std::memcpy(digest, ctx->state, 32);
}

void sha256_digest(uint8_t digest[32], const uint8_t* data, uint32_t length) {
  SHA256_CTX ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, data, length);
  sha256_final(&ctx, digest);
  Wipe(&ctx, sizeof ctx);  // the data may be a key (HMAC hashes long keys)
}
