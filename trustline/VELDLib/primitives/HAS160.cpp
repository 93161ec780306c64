/*
 * Computes HAS-160 digests and the seed expansion built on them. has160_compress runs four rounds
 * of twenty steps over a 64-byte block, with four extra message words rebuilt for each round, and
 * adds the result into the state. Buffering and padding go through DigestFrame, which calls
 * CompressBuffer on the context's buffer; the trait asks for a little-endian length. has160_expand
 * hashes the seed once, then copies that state for each counter byte and writes the digests from
 * the end of the output towards its start.
 */
#include "HAS160.h"

#include <cstddef>

#include "internal/DigestFrame.h"
#include "internal/Words.h"

using namespace primitives_internal;

// Any change to HAS160_CTX's field sizes, order or padding fails the build here.
static_assert(sizeof(HAS160_CTX) == 92 && offsetof(HAS160_CTX, state) == 8 && offsetof(HAS160_CTX, buffer) == 28,
              "HAS-160 context layout is fixed");

namespace {

// The chaining values H0..H4 that has160_init loads.
constexpr uint32_t kInitial[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};

// A bitwise select: each result bit comes from c where b has a 1 and from d where b has a 0.
inline uint32_t F1(uint32_t b, uint32_t c, uint32_t d) { return d ^ (b & (c ^ d)); }
inline uint32_t F2(uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }
inline uint32_t F3(uint32_t b, uint32_t c, uint32_t d) { return c ^ (b | ~d); }

// One step: E takes the new A, the others shift through the roles by the
// caller's argument order.
template <typename F>
__attribute__((always_inline)) inline void Step(F f, uint32_t a, uint32_t& b, uint32_t c, uint32_t d, uint32_t& e,
                                                uint32_t x, uint32_t k, unsigned s1, unsigned s2) {
  // Only b and e are written back. Rotating the arguments in the caller lets the variable that was
  // just written become the next step's a.
  e += RotateLeft(a, s1) + f(b, c, d) + x + k;
  b = RotateLeft(b, s2);
}

// Twenty steps with the per-step left rotations of A, which are the same in
// every round; m lists the message words in the round's order, m[16..19]
// being the round's extra words.
template <typename F>
__attribute__((always_inline)) inline void TwentySteps(F f, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d,
                                                       uint32_t& e, const uint32_t* x, const uint8_t* order,
                                                       uint32_t k, unsigned s2) {
  // After each step the updated variable is passed as the next step's a. The s1 list of rotations
  // is the same for all four rounds; only s2, f and k change between rounds.
  Step(f, a, b, c, d, e, x[order[0]], k, 5, s2);
  Step(f, e, a, b, c, d, x[order[1]], k, 11, s2);
  Step(f, d, e, a, b, c, x[order[2]], k, 7, s2);
  Step(f, c, d, e, a, b, x[order[3]], k, 15, s2);
  Step(f, b, c, d, e, a, x[order[4]], k, 6, s2);
  Step(f, a, b, c, d, e, x[order[5]], k, 13, s2);
  Step(f, e, a, b, c, d, x[order[6]], k, 8, s2);
  Step(f, d, e, a, b, c, x[order[7]], k, 14, s2);
  Step(f, c, d, e, a, b, x[order[8]], k, 7, s2);
  Step(f, b, c, d, e, a, x[order[9]], k, 12, s2);
  Step(f, a, b, c, d, e, x[order[10]], k, 9, s2);
  Step(f, e, a, b, c, d, x[order[11]], k, 11, s2);
  Step(f, d, e, a, b, c, x[order[12]], k, 8, s2);
  Step(f, c, d, e, a, b, x[order[13]], k, 15, s2);
  Step(f, b, c, d, e, a, x[order[14]], k, 6, s2);
  Step(f, a, b, c, d, e, x[order[15]], k, 12, s2);
  Step(f, e, a, b, c, d, x[order[16]], k, 9, s2);
  Step(f, d, e, a, b, c, x[order[17]], k, 14, s2);
  Step(f, c, d, e, a, b, x[order[18]], k, 5, s2);
  Step(f, b, c, d, e, a, x[order[19]], k, 13, s2);
}

// Message word order per round; 16..19 are that round's extra words.
constexpr uint8_t kOrder[4][20] = {
    {18, 0, 1, 2, 3, 19, 4, 5, 6, 7, 16, 8, 9, 10, 11, 17, 12, 13, 14, 15},
    {18, 3, 6, 9, 12, 19, 15, 2, 5, 8, 16, 11, 14, 1, 4, 17, 7, 10, 13, 0},
    {18, 12, 5, 14, 7, 19, 0, 9, 2, 11, 16, 4, 13, 6, 15, 17, 8, 1, 10, 3},
    {18, 7, 2, 13, 8, 19, 3, 14, 9, 4, 16, 15, 10, 5, 0, 17, 11, 6, 1, 12},
};

// x[16..19] are recomputed before each round. Every kOrder row reads them at positions 0, 5, 10
// and 15, so they must be set before TwentySteps runs.
PRIMITIVES_CPU_CLONES void has160_compress(uint32_t state[5], const uint8_t block[64]) {
  uint32_t x[20];
  for (int i = 0; i < 16; ++i) x[i] = LoadLE32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

  x[16] = x[0] ^ x[1] ^ x[2] ^ x[3];
  x[17] = x[4] ^ x[5] ^ x[6] ^ x[7];
  x[18] = x[8] ^ x[9] ^ x[10] ^ x[11];
  x[19] = x[12] ^ x[13] ^ x[14] ^ x[15];
  // Rounds two and four both use F2 and differ only in word order, constant and s2.
  TwentySteps(F1, a, b, c, d, e, x, kOrder[0], 0x00000000, 10);

  x[16] = x[3] ^ x[6] ^ x[9] ^ x[12];
  x[17] = x[15] ^ x[2] ^ x[5] ^ x[8];
  x[18] = x[11] ^ x[14] ^ x[1] ^ x[4];
  x[19] = x[7] ^ x[10] ^ x[13] ^ x[0];
  TwentySteps(F2, a, b, c, d, e, x, kOrder[1], 0x5a827999, 17);

  x[16] = x[12] ^ x[5] ^ x[14] ^ x[7];
  x[17] = x[0] ^ x[9] ^ x[2] ^ x[11];
  x[18] = x[4] ^ x[13] ^ x[6] ^ x[15];
  x[19] = x[8] ^ x[1] ^ x[10] ^ x[3];
  TwentySteps(F3, a, b, c, d, e, x, kOrder[2], 0x6ed9eba1, 25);

  x[16] = x[7] ^ x[2] ^ x[13] ^ x[8];
  x[17] = x[3] ^ x[14] ^ x[9] ^ x[4];
  x[18] = x[15] ^ x[10] ^ x[5] ^ x[0];
  x[19] = x[11] ^ x[6] ^ x[1] ^ x[12];
  TwentySteps(F2, a, b, c, d, e, x, kOrder[3], 0x8f1bbcdc, 30);

  // The feed-forward adds modulo 2^32 into the caller's state.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

struct HAS160Traits {
  using Context = HAS160_CTX;
  static constexpr bool kBigEndianLength = false;
  static uint8_t* Buffer(HAS160_CTX* ctx) { return ctx->buffer; }
  static void CompressBuffer(HAS160_CTX* ctx) { has160_compress(ctx->state, ctx->buffer); }
};
using Frame = DigestFrame<HAS160Traits>;

}  // namespace

void has160_init(HAS160_CTX* ctx) {
  // Only the count and state are set here; the buffer is left as it is.
  ctx->count[0] = ctx->count[1] = 0;
  for (int i = 0; i < 5; ++i) ctx->state[i] = kInitial[i];
}

void has160_update(HAS160_CTX* ctx, const uint8_t* data, uint32_t length) { Frame::Update(ctx, data, length); }

void has160_final(HAS160_CTX* ctx, uint8_t digest[20]) {
  Frame::Pad(ctx);
  // Each state word is stored little-endian, H0 first.
  for (int i = 0; i < 5; ++i) StoreLE32(digest + 4 * i, ctx->state[i]);
}

void has160_digest(uint8_t digest[20], const uint8_t* data, uint32_t length) {
  HAS160_CTX ctx;
  has160_init(&ctx);
  has160_update(&ctx, data, length);
  has160_final(&ctx, digest);
  Wipe(&ctx, sizeof ctx);  // the data may be a key (HMAC hashes long keys)
}

int has160_expand(uint8_t* out, int bits, const uint8_t* seed, int seedLength) {
  // Nothing is written when the call is rejected.
  if (bits <= 0 || seedLength < 0) return 0;
  int bytes = (bits + 7) / 8;
  // For bits = 1024: bytes = 128 and blocks = 7, giving 140 digest bytes for 128 slots, so T_6 is
  // cut short.
  int blocks = (bits + 159) / 160;
  // The seed is hashed with its counter byte appended; feeding the two to
  // the hash one after the other needs no working copy of the seed.
  HAS160_CTX seeded;
  has160_init(&seeded);
  has160_update(&seeded, seed, uint32_t(seedLength));
  int end = bytes;  // T_i fills the bytes just before `end`
  for (int i = 0; i < blocks && end > 0; ++i) {
    // Each counter starts from a copy of the state after the seed, so the seed is absorbed only
    // once.
    HAS160_CTX ctx = seeded;
    uint8_t counter = uint8_t(i);
    has160_update(&ctx, &counter, 1);
    uint8_t t[20];
    has160_final(&ctx, t);
    int take = end < 20 ? end : 20;
    // When fewer than 20 slots are left, the trailing bytes of T_i are used. With 128 bytes, T_0
    // fills out[108..128) and T_6 puts its last 8 bytes in out[0..8).
    std::memcpy(out + end - take, t + 20 - take, size_t(take));
    end -= take;
    Wipe(t, sizeof t);
    Wipe(&ctx, sizeof ctx);
  }
  Wipe(&seeded, sizeof seeded);
  // For bits = 1020 the mask is 0x0F, which keeps the low 4 bits of out[0].
  if (bits % 8 != 0) out[0] &= uint8_t((1u << (bits % 8)) - 1);
  return bytes;
}
