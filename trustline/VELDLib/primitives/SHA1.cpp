#include "SHA1.h"

#include <cstddef>
#include <utility>

#include "internal/DigestFrame.h"
#include "internal/ShaBlocks.h"
#include "internal/Words.h"

using namespace primitives_internal;

static_assert(sizeof(SHA1_CTX) == 92 && offsetof(SHA1_CTX, buffer) == 8 && offsetof(SHA1_CTX, state) == 72,
              "SHA-1 context layout is fixed");

namespace {

constexpr uint32_t kInitial[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};

inline uint32_t Choose(uint32_t b, uint32_t c, uint32_t d) { return d ^ (b & (c ^ d)); }
inline uint32_t Parity(uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }
inline uint32_t Majority(uint32_t b, uint32_t c, uint32_t d) { return (b & c) + (d & (b ^ c)); }

// Message word i; from 16 on, expanded in place in the 16-word schedule.
template <int i>
__attribute__((always_inline)) inline uint32_t Word(uint32_t* w) {
  if constexpr (i < 16) return w[i];
  uint32_t x = RotateLeft(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
  w[i & 15] = x;
  return x;
}

// Step i: e takes the new A, b turns into the next C; the callers rotate
// the roles of the five words.
template <int i>
__attribute__((always_inline)) inline void Step(uint32_t a, uint32_t& b, uint32_t c, uint32_t d, uint32_t& e,
                                                uint32_t* w) {
  constexpr uint32_t k = i < 20 ? 0x5a827999 : i < 40 ? 0x6ed9eba1 : i < 60 ? 0x8f1bbcdc : 0xca62c1d6;
  const uint32_t f = i < 20 ? Choose(b, c, d) : i >= 40 && i < 60 ? Majority(b, c, d) : Parity(b, c, d);
  e += k + Word<i>(w) + f;  // the terms that do not wait for a
  e += RotateLeft(a, 5);
  b = RotateLeft(b, 30);
}

// Steps 5n to 5n+4, after which the words are back in their roles.
template <int n>
__attribute__((always_inline)) inline void FiveSteps(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, uint32_t& e,
                                                     uint32_t* w) {
  Step<5 * n>(a, b, c, d, e, w);
  Step<5 * n + 1>(e, a, b, c, d, w);
  Step<5 * n + 2>(d, e, a, b, c, w);
  Step<5 * n + 3>(c, d, e, a, b, w);
  Step<5 * n + 4>(b, c, d, e, a, w);
}

template <size_t... n>
__attribute__((always_inline)) inline void AllSteps(std::index_sequence<n...>, uint32_t& a, uint32_t& b, uint32_t& c,
                                                    uint32_t& d, uint32_t& e, uint32_t* w) {
  (FiveSteps<int(n)>(a, b, c, d, e, w), ...);
}

// Whole blocks on any processor. The message words are read big-endian
// straight from the data into a local schedule that is expanded in place.
PRIMITIVES_CPU_CLONES void PortableBlocks(uint32_t state[5], const uint8_t* data, size_t blocks) {
  for (; blocks > 0; --blocks, data += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = LoadBE32(data + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    AllSteps(std::make_index_sequence<16>(), a, b, c, d, e, w);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
  }
}

}  // namespace

void primitives_internal::Sha1Compress(uint32_t state[5], const uint8_t* data, size_t blocks) {
#if PRIMITIVES_SHA_EXTENSIONS
  if (ShaExtensionsInUse()) return Sha1BlocksWithExtensions(state, data, blocks);
#endif
  PortableBlocks(state, data, blocks);
}

namespace {

struct SHA1Traits {
  using Context = SHA1_CTX;
  static constexpr bool kBigEndianLength = true;
  static uint8_t* Buffer(SHA1_CTX* ctx) { return reinterpret_cast<uint8_t*>(ctx->buffer); }
  static void CompressBuffer(SHA1_CTX* ctx) { Sha1Compress(ctx->state, Buffer(ctx), 1); }
  static void CompressBlocks(SHA1_CTX* ctx, const uint8_t* data, size_t blocks) {
    Sha1Compress(ctx->state, data, blocks);
  }
};
using Frame = DigestFrame<SHA1Traits>;

}  // namespace

void sha1_init(SHA1_CTX* ctx) {
  ctx->count[0] = ctx->count[1] = 0;
  for (int i = 0; i < 5; ++i) ctx->state[i] = kInitial[i];
}

void sha1_update(SHA1_CTX* ctx, const uint8_t* data, uint32_t length) { Frame::Update(ctx, data, length); }

void sha1_final(SHA1_CTX* ctx, uint8_t digest[20]) {
  Frame::Pad(ctx);
  // The state words are turned into output order in the context itself.
  for (int i = 0; i < 5; ++i) StoreBE32(reinterpret_cast<uint8_t*>(&ctx->state[i]), ctx->state[i]);
  std::memcpy(digest, ctx->state, 20);
}

void sha1_digest(uint8_t digest[20], const uint8_t* data, uint32_t length) {
  SHA1_CTX ctx;
  sha1_init(&ctx);
  sha1_update(&ctx, data, length);
  sha1_final(&ctx, digest);
  Wipe(&ctx, sizeof ctx);  // the data may be a key (HMAC hashes long keys)
}

void sha1_g_function(uint8_t output[20], const uint8_t block[64]) {
  SHA1_CTX ctx;
  sha1_init(&ctx);
  Sha1Compress(ctx.state, block, 1);
  for (int i = 0; i < 5; ++i) StoreBE32(output + 4 * i, ctx.state[i]);
  Wipe(&ctx, sizeof ctx);  // the block is secret generator state
}
