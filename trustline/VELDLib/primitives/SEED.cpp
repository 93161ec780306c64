#include "SEED.h"

namespace {

#include "SEEDTables.inc"

inline uint32_t Bswap(uint32_t x) { return __builtin_bswap32(x); }

inline uint32_t LoadBigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The G function: each byte of x selects one of the four combined tables.
inline uint32_t G(uint32_t x) {
  return kSS0[x & 0xff] ^ kSS1[(x >> 8) & 0xff] ^ kSS2[(x >> 16) & 0xff] ^ kSS3[x >> 24];
}

// One round: the half (x0, x1) with the round's keys mixes into (y0, y1).
#define SEED_ROUND(y0, y1, x0, x1, k)   \
  do {                                  \
    uint32_t t0 = (x0) ^ (k)[0];        \
    uint32_t t1 = (x1) ^ (k)[1];        \
    t1 = G(t1 ^ t0);                    \
    t0 = G(t0 + t1);                    \
    t1 = G(t1 + t0);                    \
    t0 += t1;                           \
    (y0) ^= t0;                         \
    (y1) ^= t1;                         \
  } while (0)

}  // namespace

void SEED_KeySchedule(SEED_KeyContext* context, const uint8_t* key) {
  uint32_t a = LoadBigEndian(key);
  uint32_t b = LoadBigEndian(key + 4);
  uint32_t c = LoadBigEndian(key + 8);
  uint32_t d = LoadBigEndian(key + 12);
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
  SEED_ROUND(l0, l1, r0, r1, k + 0);
  SEED_ROUND(r0, r1, l0, l1, k + 2);
  SEED_ROUND(l0, l1, r0, r1, k + 4);
  SEED_ROUND(r0, r1, l0, l1, k + 6);
  SEED_ROUND(l0, l1, r0, r1, k + 8);
  SEED_ROUND(r0, r1, l0, l1, k + 10);
  SEED_ROUND(l0, l1, r0, r1, k + 12);
  SEED_ROUND(r0, r1, l0, l1, k + 14);
  SEED_ROUND(l0, l1, r0, r1, k + 16);
  SEED_ROUND(r0, r1, l0, l1, k + 18);
  SEED_ROUND(l0, l1, r0, r1, k + 20);
  SEED_ROUND(r0, r1, l0, l1, k + 22);
  SEED_ROUND(l0, l1, r0, r1, k + 24);
  SEED_ROUND(r0, r1, l0, l1, k + 26);
  SEED_ROUND(l0, l1, r0, r1, k + 28);
  SEED_ROUND(r0, r1, l0, l1, k + 30);
  block[0] = Bswap(r0);
  block[1] = Bswap(r1);
  block[2] = Bswap(l0);
  block[3] = Bswap(l1);
}

void SEED_DecryptBlock(const SEED_KeyContext* context, uint32_t block[4]) {
  const uint32_t* k = context->roundKeys;
  uint32_t l0 = Bswap(block[0]), l1 = Bswap(block[1]);
  uint32_t r0 = Bswap(block[2]), r1 = Bswap(block[3]);
  SEED_ROUND(l0, l1, r0, r1, k + 30);
  SEED_ROUND(r0, r1, l0, l1, k + 28);
  SEED_ROUND(l0, l1, r0, r1, k + 26);
  SEED_ROUND(r0, r1, l0, l1, k + 24);
  SEED_ROUND(l0, l1, r0, r1, k + 22);
  SEED_ROUND(r0, r1, l0, l1, k + 20);
  SEED_ROUND(l0, l1, r0, r1, k + 18);
  SEED_ROUND(r0, r1, l0, l1, k + 16);
  SEED_ROUND(l0, l1, r0, r1, k + 14);
  SEED_ROUND(r0, r1, l0, l1, k + 12);
  SEED_ROUND(l0, l1, r0, r1, k + 10);
  SEED_ROUND(r0, r1, l0, l1, k + 8);
  SEED_ROUND(l0, l1, r0, r1, k + 6);
  SEED_ROUND(r0, r1, l0, l1, k + 4);
  SEED_ROUND(l0, l1, r0, r1, k + 2);
  SEED_ROUND(r0, r1, l0, l1, k + 0);
  block[0] = Bswap(r0);
  block[1] = Bswap(r1);
  block[2] = Bswap(l0);
  block[3] = Bswap(l1);
}
