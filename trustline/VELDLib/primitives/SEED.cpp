#include "SEED.h"

#include "internal/Words.h"

namespace {

using primitives_internal::LoadBE32;

#include "SEEDTables.inc"

inline uint32_t Bswap(uint32_t x) { return __builtin_bswap32(x); }

// The G function: each byte of x selects one of the four combined tables.
inline uint32_t G(uint32_t x) {
  return kSS0[x & 0xff] ^ kSS1[(x >> 8) & 0xff] ^ kSS2[(x >> 16) & 0xff] ^ kSS3[x >> 24];
}

// One round: the half (x0, x1) with the round's keys k mixes into (y0, y1).
// The rounds are one chain of G calls, so the round is arranged to keep that
// chain short: `u` arrives as this round's first G argument,
// (x0 ^ k[0]) ^ (x1 ^ k[1]), and leaves as the next round's, computed from
// the XOR of the next round's keys `kn` and its source half (y0, y1) before
// this round's result is known, so the result needs one XOR into it instead
// of three.
#define SEED_ROUND(y0, y1, x0, x1, k, kn)              \
  do {                                                 \
    const uint32_t t0 = (x0) ^ (k)[0];                 \
    const uint32_t next = (y0) ^ (y1) ^ (kn)[0] ^ (kn)[1];   \
    const uint32_t g1 = G(u);                          \
    const uint32_t g2 = G(t0 + g1);                    \
    const uint32_t g3 = G(g1 + g2);                    \
    const uint32_t f0 = g2 + g3;                       \
    u = (next ^ g3) ^ f0;                              \
    (y0) ^= f0;                                        \
    (y1) ^= g3;                                        \
  } while (0)

// Sixteen rounds with the round keys in the order `at(1)` ... `at(16)`. The
// last round has no next round; the `u` it forms goes unused.
#define SEED_ROUNDS(at)                                 \
  do {                                                  \
    uint32_t u = r0 ^ r1 ^ at(1)[0] ^ at(1)[1];          \
    SEED_ROUND(l0, l1, r0, r1, at(1), at(2));           \
    SEED_ROUND(r0, r1, l0, l1, at(2), at(3));           \
    SEED_ROUND(l0, l1, r0, r1, at(3), at(4));           \
    SEED_ROUND(r0, r1, l0, l1, at(4), at(5));           \
    SEED_ROUND(l0, l1, r0, r1, at(5), at(6));           \
    SEED_ROUND(r0, r1, l0, l1, at(6), at(7));           \
    SEED_ROUND(l0, l1, r0, r1, at(7), at(8));           \
    SEED_ROUND(r0, r1, l0, l1, at(8), at(9));           \
    SEED_ROUND(l0, l1, r0, r1, at(9), at(10));          \
    SEED_ROUND(r0, r1, l0, l1, at(10), at(11));         \
    SEED_ROUND(l0, l1, r0, r1, at(11), at(12));         \
    SEED_ROUND(r0, r1, l0, l1, at(12), at(13));         \
    SEED_ROUND(l0, l1, r0, r1, at(13), at(14));         \
    SEED_ROUND(r0, r1, l0, l1, at(14), at(15));         \
    SEED_ROUND(l0, l1, r0, r1, at(15), at(16));         \
    SEED_ROUND(r0, r1, l0, l1, at(16), at(16));         \
  } while (0)

}  // namespace

void SEED_KeySchedule(SEED_KeyContext* context, const uint8_t* key) {
  uint32_t a = LoadBE32(key);
  uint32_t b = LoadBE32(key + 4);
  uint32_t c = LoadBE32(key + 8);
  uint32_t d = LoadBE32(key + 12);
  uint32_t* k = context->roundKeys;
  for (int i = 0; i < 16; ++i) {
    if (i > 0) {
      if (i % 2 == 1) {
        // A:B as one 64-bit value rotated right by one byte.
        uint32_t t = a;
        a = (a >> 8) | (b << 24);
        b = (b >> 8) | (t << 24);
      } else {
        // C:D rotated left by one byte.
        uint32_t t = c;
        c = (c << 8) | (d >> 24);
        d = (d << 8) | (t >> 24);
      }
    }
    k[2 * i] = G(a + c - kKC[i]);
    k[2 * i + 1] = G(b - d + kKC[i]);
  }
}

void SEED_EncryptBlock(const SEED_KeyContext* context, uint32_t block[4]) {
  const uint32_t* k = context->roundKeys;
  uint32_t l0 = Bswap(block[0]), l1 = Bswap(block[1]);
  uint32_t r0 = Bswap(block[2]), r1 = Bswap(block[3]);
#define SEED_FORWARD(i) (k + 2 * ((i)-1))
  SEED_ROUNDS(SEED_FORWARD);
#undef SEED_FORWARD
  block[0] = Bswap(r0);
  block[1] = Bswap(r1);
  block[2] = Bswap(l0);
  block[3] = Bswap(l1);
}

void SEED_DecryptBlock(const SEED_KeyContext* context, uint32_t block[4]) {
  const uint32_t* k = context->roundKeys;
  uint32_t l0 = Bswap(block[0]), l1 = Bswap(block[1]);
  uint32_t r0 = Bswap(block[2]), r1 = Bswap(block[3]);
#define SEED_BACKWARD(i) (k + 2 * (16 - (i)))
  SEED_ROUNDS(SEED_BACKWARD);
#undef SEED_BACKWARD
  block[0] = Bswap(r0);
  block[1] = Bswap(r1);
  block[2] = Bswap(l0);
  block[3] = Bswap(l1);
}
