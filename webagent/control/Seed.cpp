#include "Seed.h"

#include <array>
#include <cstring>

#include "ByteIO.h"

namespace {

// The two S-boxes are defined algebraically over GF(2^8) with the field
// polynomial x^8 + x^6 + x^5 + x + 1: S1(x) = A1 * x^247 + 169 and
// S2(x) = A2 * x^251 + 56, A1 and A2 being affine maps over GF(2). The
// tables below hold the images of the eight unit vectors (bit 0 first) under
// A1 and A2; the published S-box tables follow from them, and the four
// extended tables SS0..SS3 from those with the G function's byte masks.
constexpr uint8_t kA1[8] = {0x2c, 0xd0, 0x69, 0xc2, 0x41, 0x44, 0x58, 0xe2};
constexpr uint8_t kA2[8] = {0xd0, 0x2a, 0xe1, 0x2c, 0x21, 0x30, 0xa2, 0x6c};
constexpr uint8_t kS1Constant = 169;
constexpr uint8_t kS2Constant = 56;

constexpr uint8_t kM0 = 0xfc, kM1 = 0xf3, kM2 = 0xcf, kM3 = 0x3f;

// KC0 is the golden-ratio constant; every later one is the one before rotated
// left by one bit.
constexpr uint32_t kKc0 = 0x9e3779b9;

constexpr uint8_t GfMul(uint8_t a, uint8_t b) {
  unsigned r = 0, x = a;
  while (b) {
    if (b & 1) r ^= x;
    x <<= 1;
    if (x & 0x100) x ^= 0x163;
    b = static_cast<uint8_t>(b >> 1);
  }
  return static_cast<uint8_t>(r);
}

constexpr uint8_t GfPow(uint8_t x, unsigned e) {
  uint8_t r = 1;
  while (e) {
    if (e & 1) r = GfMul(r, x);
    x = GfMul(x, x);
    e >>= 1;
  }
  return r;
}

constexpr uint8_t Affine(const uint8_t (&columns)[8], uint8_t v, uint8_t c) {
  uint8_t r = c;
  for (int i = 0; i < 8; ++i)
    if (v & (1u << i)) r ^= columns[i];
  return r;
}

struct Tables {
  uint32_t ss[4][256] = {};
  uint32_t kc[16] = {};
};

constexpr uint32_t Pack(uint8_t b3, uint8_t b2, uint8_t b1, uint8_t b0) {
  return uint32_t{b3} << 24 | uint32_t{b2} << 16 | uint32_t{b1} << 8 | b0;
}

constexpr Tables MakeTables() {
  Tables t;
  for (unsigned x = 0; x < 256; ++x) {
    const uint8_t s1 = Affine(kA1, GfPow(static_cast<uint8_t>(x), 247), kS1Constant);
    const uint8_t s2 = Affine(kA2, GfPow(static_cast<uint8_t>(x), 251), kS2Constant);
    // SSn is indexed by byte n of G's input (byte 0 the lowest).
    t.ss[0][x] = Pack(s1 & kM3, s1 & kM2, s1 & kM1, s1 & kM0);
    t.ss[1][x] = Pack(s2 & kM0, s2 & kM3, s2 & kM2, s2 & kM1);
    t.ss[2][x] = Pack(s1 & kM1, s1 & kM0, s1 & kM3, s1 & kM2);
    t.ss[3][x] = Pack(s2 & kM2, s2 & kM1, s2 & kM0, s2 & kM3);
  }
  uint32_t kc = kKc0;
  for (int i = 0; i < 16; ++i) {
    t.kc[i] = kc;
    kc = kc << 1 | kc >> 31;
  }
  return t;
}

constexpr Tables kTables = MakeTables();

inline uint32_t G(uint32_t x) {
  return kTables.ss[0][x & 0xff] ^ kTables.ss[1][(x >> 8) & 0xff] ^ kTables.ss[2][(x >> 16) & 0xff] ^
         kTables.ss[3][x >> 24];
}

using byteio::LoadU32;
using byteio::StoreU32;

// One round: the right half (r0, r1) through F, mixed into the left half.
inline void Round(uint32_t& l0, uint32_t& l1, uint32_t r0, uint32_t r1, const uint32_t* k) {
  uint32_t c = r0 ^ k[0];
  uint32_t d = r1 ^ k[1];
  d ^= c;
  d = G(d);
  c += d;
  c = G(c);
  d += c;
  d = G(d);
  c += d;
  l0 ^= c;
  l1 ^= d;
}

void Crypt(const unsigned char in[16], unsigned char out[16], const uint32_t* rk, bool decrypt) {
  uint32_t l0 = LoadU32(in), l1 = LoadU32(in + 4), r0 = LoadU32(in + 8), r1 = LoadU32(in + 12);
  for (int i = 0; i < 16; i += 2) {
    const int a = decrypt ? 15 - i : i;
    const int b = decrypt ? 14 - i : i + 1;
    Round(l0, l1, r0, r1, rk + 2 * a);
    Round(r0, r1, l0, l1, rk + 2 * b);
  }
  // The last round does not swap the halves.
  StoreU32(out, r0);
  StoreU32(out + 4, r1);
  StoreU32(out + 8, l0);
  StoreU32(out + 12, l1);
}

}  // namespace

void SeedKeySchedule(uint32_t round_keys[kSeedRoundKeyWords], const unsigned char key[kSeedKeySize]) {
  uint32_t k0 = LoadU32(key), k1 = LoadU32(key + 4), k2 = LoadU32(key + 8), k3 = LoadU32(key + 12);
  for (int i = 0; i < 16; ++i) {
    round_keys[2 * i] = G(k0 + k2 - kTables.kc[i]);
    round_keys[2 * i + 1] = G(k1 - k3 + kTables.kc[i]);
    if (i % 2 == 0) {   // K0||K1 rotated right by 8 bits
      const uint32_t t = k0;
      k0 = k0 >> 8 | k1 << 24;
      k1 = k1 >> 8 | t << 24;
    } else {            // K2||K3 rotated left by 8 bits
      const uint32_t t = k2;
      k2 = k2 << 8 | k3 >> 24;
      k3 = k3 << 8 | t >> 24;
    }
  }
}

void SeedEncryptBlock(const unsigned char in[kSeedBlockSize], unsigned char out[kSeedBlockSize],
                      const uint32_t round_keys[kSeedRoundKeyWords]) {
  Crypt(in, out, round_keys, false);
}

void SeedDecryptBlock(const unsigned char in[kSeedBlockSize], unsigned char out[kSeedBlockSize],
                      const uint32_t round_keys[kSeedRoundKeyWords]) {
  Crypt(in, out, round_keys, true);
}

void SeedCbcEncryptBlocks(const unsigned char* in, unsigned char* out,
                          const uint32_t round_keys[kSeedRoundKeyWords], size_t length,
                          const unsigned char iv[kSeedBlockSize]) {
  unsigned char chain[kSeedBlockSize];
  std::memcpy(chain, iv, kSeedBlockSize);
  for (size_t off = 0; off + kSeedBlockSize <= length; off += kSeedBlockSize) {
    unsigned char block[kSeedBlockSize];
    for (size_t i = 0; i < kSeedBlockSize; ++i) block[i] = in[off + i] ^ chain[i];
    SeedEncryptBlock(block, out + off, round_keys);
    std::memcpy(chain, out + off, kSeedBlockSize);
  }
}

void SeedCbcDecryptBlocks(const unsigned char* in, unsigned char* out,
                          const uint32_t round_keys[kSeedRoundKeyWords], size_t length,
                          const unsigned char iv[kSeedBlockSize]) {
  unsigned char chain[kSeedBlockSize];
  std::memcpy(chain, iv, kSeedBlockSize);
  for (size_t off = 0; off + kSeedBlockSize <= length; off += kSeedBlockSize) {
    unsigned char cipher[kSeedBlockSize];
    std::memcpy(cipher, in + off, kSeedBlockSize);   // `out` may overwrite `in`
    SeedDecryptBlock(cipher, out + off, round_keys);
    for (size_t i = 0; i < kSeedBlockSize; ++i) out[off + i] ^= chain[i];
    std::memcpy(chain, cipher, kSeedBlockSize);
  }
}
