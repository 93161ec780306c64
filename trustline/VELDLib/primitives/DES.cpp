#include "DES.h"

#include <array>
#include <cstring>

#include "internal/Words.h"

using primitives_internal::LoadLE32;
using primitives_internal::RotateLeft;
using primitives_internal::RotateRight;

namespace {

// ---- The published FIPS 46-3 tables; everything below is derived from them.

constexpr uint8_t kSBox[8][64] = {
    {14, 4,  13, 1,  2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0,  7,   //
     0,  15, 7,  4,  14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3,  8,   //
     4,  1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5,  0,   //
     15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7,  2,  13, 12, 0,  5,  10,  //
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0,  1,  10, 6,  9,  11, 5,   //
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,  9,  3,  2,  15,  //
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,   //
     13, 7,  0,  9,  3,  4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,   //
     13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,   //
     1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2,  8,  5,  11, 12, 4,  15,  //
     13, 8,  11, 5,  6,  15, 0,  3,  4,  7,  2,  12, 1,  10, 14, 9,   //
     10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14, 5,  2,  8,  4,   //
     3,  15, 0,  6,  10, 1,  13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0,  14, 9,   //
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9,  8,  6,   //
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3,  0,  14,  //
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,  //
     10, 15, 4,  2,  7,  12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,   //
     9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,   //
     4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,   //
     13, 0,  11, 7,  4,  9,  1,  10, 14, 3,  5,  12, 2,  15, 8,  6,   //
     1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,  0,  5,  9,  2,   //
     6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,   //
     1,  15, 13, 8,  10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,   //
     7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,   //
     2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11},
};

// Permutation P of the round function: output bit i takes input bit kP[i-1].
constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// Permuted choice 2: subkey bit j takes bit kPC2[j-1] of C (1..28) || D (29..56).
constexpr uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                              23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                              41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                              44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// ---- Layout of the half-blocks inside the block function.
//
// After the initial permutation and a left rotation by one, bit k (1..31) of
// a FIPS half-block sits at bit k and bit 32 at bit 0. Then the expansion E is
// implicit: the six inputs of S-box 1 are bits 0-5, of S-box 3 bits 8-13 and
// so on, and, after a right rotation by four, those of S-boxes 2, 4, 6, 8.
constexpr unsigned HalfBitPosition(unsigned fipsBit) { return fipsBit % 32; }

// One combined S-box and permutation table per S-box: entry x (S-box input b1
// in bit 0 ... b6 in bit 5) holds the box's four output bits where P puts them.
constexpr std::array<std::array<uint32_t, 64>, 8> MakeSPTables() {
  std::array<std::array<uint32_t, 64>, 8> t{};
  for (unsigned box = 0; box < 8; ++box) {
    for (unsigned x = 0; x < 64; ++x) {
      unsigned b[6] = {};
      for (unsigned i = 0; i < 6; ++i) b[i] = (x >> i) & 1;
      unsigned row = b[0] << 1 | b[5];
      unsigned col = b[1] << 3 | b[2] << 2 | b[3] << 1 | b[4];
      unsigned value = kSBox[box][row * 16 + col];
      uint32_t out = 0;
      for (unsigned j = 0; j < 4; ++j) {
        if (((value >> (3 - j)) & 1) == 0) continue;
        unsigned pInput = box * 4 + j + 1;
        for (unsigned i = 0; i < 32; ++i)
          if (kP[i] == pInput) out |= uint32_t(1) << HalfBitPosition(i + 1);
      }
      t[box][x] = out;
    }
  }
  return t;
}

// ---- Layout of the key-schedule registers.
//
// C and D hold bit i (1..28) of the FIPS registers at bit i-1, so the FIPS
// left rotations become right rotations of 28-bit words. PC-2 drops four bits
// of each register; the other 24 form four 6-bit groups per register, read
// by the extraction in DES_KeySchedule() below, bit by bit in this order.
constexpr uint8_t kGroupBits[8][6] = {
    {0, 1, 2, 3, 4, 5},         {6, 7, 9, 10, 11, 12},      // C
    {13, 14, 15, 16, 18, 19},   {20, 22, 23, 25, 26, 27},   // C
    {0, 1, 2, 3, 4, 5},         {7, 8, 10, 11, 12, 13},     // D
    {15, 16, 17, 18, 19, 20},   {21, 22, 23, 24, 26, 27}};  // D

// One table per group: entry x gives the group's contribution through PC-2 to
// the round key, packed for DES_KeySchedule(): for C groups the first word's
// share in bits 0-15 and the second word's (before its rotation) in bits
// 16-31; for D groups the first word's share in bits 16-31 and the second's in
// bits 0-15.
constexpr std::array<std::array<uint32_t, 64>, 8> MakeKeyTables() {
  std::array<std::array<uint32_t, 64>, 8> t{};
  for (unsigned g = 0; g < 8; ++g) {
    bool fromD = g >= 4;
    for (unsigned x = 0; x < 64; ++x) {
      uint32_t out = 0;
      for (unsigned i = 0; i < 6; ++i) {
        if (((x >> i) & 1) == 0) continue;
        unsigned regBit = kGroupBits[g][i] + 1 + (fromD ? 28 : 0);
        for (unsigned j = 0; j < 48; ++j) {
          if (kPC2[j] != regBit) continue;
          unsigned box = j / 6;  // 0-based S-box the subkey bit feeds
          unsigned pos = 8 * (box / 2) + j % 6;
          bool second = box % 2 == 1;  // S-boxes 2, 4, 6, 8
          if (second) pos = (pos + 16) % 32;
          out |= uint32_t(1) << pos;
        }
      }
      t[g][x] = out;
    }
  }
  return t;
}

constexpr std::array<uint8_t, 256> MakeParityTable() {
  std::array<uint8_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned ones = 0;
    for (unsigned b = 1; b < 8; ++b) ones += (i >> b) & 1;
    t[i] = uint8_t((i & 0xFE) | ((ones & 1) ? 0 : 1));
  }
  return t;
}

constexpr auto kSP = MakeSPTables();
constexpr auto kKeyTables = MakeKeyTables();
constexpr auto kParity = MakeParityTable();

// The four weak keys, then the twelve semi-weak keys, with odd parity.
constexpr uint8_t kWeakKeys[16][8] = {
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}, {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE},
    {0xE0, 0xE0, 0xE0, 0xE0, 0xF1, 0xF1, 0xF1, 0xF1}, {0x1F, 0x1F, 0x1F, 0x1F, 0x0E, 0x0E, 0x0E, 0x0E},
    {0x01, 0xFE, 0x01, 0xFE, 0x01, 0xFE, 0x01, 0xFE}, {0xFE, 0x01, 0xFE, 0x01, 0xFE, 0x01, 0xFE, 0x01},
    {0x1F, 0xE0, 0x1F, 0xE0, 0x0E, 0xF1, 0x0E, 0xF1}, {0xE0, 0x1F, 0xE0, 0x1F, 0xF1, 0x0E, 0xF1, 0x0E},
    {0x01, 0xE0, 0x01, 0xE0, 0x01, 0xF1, 0x01, 0xF1}, {0xE0, 0x01, 0xE0, 0x01, 0xF1, 0x01, 0xF1, 0x01},
    {0x1F, 0xFE, 0x1F, 0xFE, 0x0E, 0xFE, 0x0E, 0xFE}, {0xFE, 0x1F, 0xFE, 0x1F, 0xFE, 0x0E, 0xFE, 0x0E},
    {0x01, 0x1F, 0x01, 0x1F, 0x01, 0x0E, 0x01, 0x0E}, {0x1F, 0x01, 0x1F, 0x01, 0x0E, 0x01, 0x0E, 0x01},
    {0xE0, 0xFE, 0xE0, 0xFE, 0xF1, 0xFE, 0xF1, 0xFE}, {0xFE, 0xE0, 0xFE, 0xE0, 0xFE, 0xF1, 0xFE, 0xF1},
};

// Exchanges the bits of b selected by mask with the bits of a that sit n
// places higher.
inline void SwapBits(uint32_t& a, uint32_t& b, unsigned n, uint32_t mask) {
  uint32_t t = ((a >> n) ^ b) & mask;
  b ^= t;
  a ^= t << n;
}

// The initial permutation as a bit-matrix transpose in five swap steps. On
// entry left holds block word 1 and right block word 0; on exit they hold the
// FIPS halves L0 and R0 with bit k at bit k-1.
inline void InitialPermutation(uint32_t& left, uint32_t& right) {
  SwapBits(left, right, 4, 0x0F0F0F0F);
  SwapBits(right, left, 16, 0x0000FFFF);
  SwapBits(left, right, 2, 0x33333333);
  SwapBits(right, left, 8, 0x00FF00FF);
  SwapBits(left, right, 1, 0x55555555);
}

// The inverse: the same steps in reverse order. On entry left and right hold
// the pre-output halves; on exit block words 1 and 0.
inline void FinalPermutation(uint32_t& left, uint32_t& right) {
  SwapBits(left, right, 1, 0x55555555);
  SwapBits(right, left, 8, 0x00FF00FF);
  SwapBits(left, right, 2, 0x33333333);
  SwapBits(right, left, 16, 0x0000FFFF);
  SwapBits(left, right, 4, 0x0F0F0F0F);
}

__attribute__((always_inline)) inline void Round(uint32_t& l, uint32_t r, const uint32_t* k) {
  uint32_t u = r ^ k[0];
  uint32_t t = RotateRight(r ^ k[1], 4);
  l ^= kSP[0][u & 0x3F] ^ kSP[2][(u >> 8) & 0x3F] ^ kSP[4][(u >> 16) & 0x3F] ^ kSP[6][(u >> 24) & 0x3F] ^
       kSP[1][t & 0x3F] ^ kSP[3][(t >> 8) & 0x3F] ^ kSP[5][(t >> 16) & 0x3F] ^ kSP[7][(t >> 24) & 0x3F];
}

// Sixteen rounds over halves in the rotated layout; returns with the halves
// swapped (l holds R16, r holds L16).
__attribute__((always_inline)) inline void EncryptRounds(const uint32_t* k, uint32_t& l, uint32_t& r) {
  Round(l, r, k + 0);
  Round(r, l, k + 2);
  Round(l, r, k + 4);
  Round(r, l, k + 6);
  Round(l, r, k + 8);
  Round(r, l, k + 10);
  Round(l, r, k + 12);
  Round(r, l, k + 14);
  Round(l, r, k + 16);
  Round(r, l, k + 18);
  Round(l, r, k + 20);
  Round(r, l, k + 22);
  Round(l, r, k + 24);
  Round(r, l, k + 26);
  Round(l, r, k + 28);
  Round(r, l, k + 30);
  uint32_t t = l;
  l = r;
  r = t;
}

__attribute__((always_inline)) inline void DecryptRounds(const uint32_t* k, uint32_t& l, uint32_t& r) {
  Round(l, r, k + 30);
  Round(r, l, k + 28);
  Round(l, r, k + 26);
  Round(r, l, k + 24);
  Round(l, r, k + 22);
  Round(r, l, k + 20);
  Round(l, r, k + 18);
  Round(r, l, k + 16);
  Round(l, r, k + 14);
  Round(r, l, k + 12);
  Round(l, r, k + 10);
  Round(r, l, k + 8);
  Round(l, r, k + 6);
  Round(r, l, k + 4);
  Round(l, r, k + 2);
  Round(r, l, k + 0);
  uint32_t t = l;
  l = r;
  r = t;
}

inline uint32_t RotateRight28(uint32_t x, unsigned n) { return ((x >> n) | (x << (28 - n))) & 0x0FFFFFFF; }

}  // namespace

void DES_MakeOddParity(uint8_t key[8]) {
  for (int i = 0; i < 8; ++i) key[i] = kParity[key[i]];
}

int DES_IsOddParity(const uint8_t key[8]) {
  for (int i = 0; i < 8; ++i)
    if (key[i] != kParity[key[i]]) return 0;
  return 1;
}

int DES_CheckWeakKey(const uint8_t key[8]) {
  for (const auto& weak : kWeakKeys)
    if (std::memcmp(weak, key, 8) == 0) return 1;
  return 0;
}

int DES_KeySchedule(DES_KeyContext* ctx, const uint8_t key[8]) {
  if (DES_CheckWeakKey(key)) return DES_WEAK_KEY;

  // PC-1: an anti-diagonal transpose of the 8x8 bit matrix of the key (byte
  // j, bit b goes to byte 7-b, bit 7-j) puts the key bits of FIPS column m in
  // byte m-1 in register order; C takes columns 1-3 and half of column 4,
  // D columns 7, 6, 5 and the other half of column 4.
  uint64_t x = uint64_t(LoadLE32(key)) | uint64_t(LoadLE32(key + 4)) << 32;
  uint64_t t = (x ^ (x >> 9)) & 0x0055005500550055ULL;
  x ^= t ^ (t << 9);
  t = (x ^ (x >> 18)) & 0x0000333300003333ULL;
  x ^= t ^ (t << 18);
  t = (x ^ (x >> 36)) & 0x000000000F0F0F0FULL;
  x ^= t ^ (t << 36);
  uint32_t lo = uint32_t(x), hi = uint32_t(x >> 32);
  uint32_t c = lo & 0x0FFFFFFF;
  uint32_t d = ((hi >> 16) & 0xFF) | (hi & 0xFF00) | ((hi << 16) & 0xFF0000) | ((lo >> 4) & 0x0F000000);

  uint32_t* out = ctx->roundKeys;
  for (int round = 0; round < 16; ++round) {
    c = RotateRight28(c, kShifts[round]);
    d = RotateRight28(d, kShifts[round]);
    uint32_t s = kKeyTables[0][c & 0x3F] |                                                   //
                 kKeyTables[1][((c >> 6) & 0x03) | ((c >> 7) & 0x3C)] |                      //
                 kKeyTables[2][((c >> 13) & 0x0F) | ((c >> 14) & 0x30)] |                    //
                 kKeyTables[3][((c >> 20) & 0x01) | ((c >> 21) & 0x06) | ((c >> 22) & 0x38)];
    uint32_t e = kKeyTables[4][d & 0x3F] |                                 //
                 kKeyTables[5][((d >> 7) & 0x03) | ((d >> 8) & 0x3C)] |    //
                 kKeyTables[6][(d >> 15) & 0x3F] |                         //
                 kKeyTables[7][((d >> 21) & 0x0F) | ((d >> 22) & 0x30)];
    out[2 * round] = (s & 0x0000FFFF) | (e & 0xFFFF0000);
    out[2 * round + 1] = RotateLeft((s >> 16) | (e << 16), 4);
  }
  return DES_SUCCESS;
}

void DES_EncryptBlock(const DES_KeyContext* ctx, uint32_t block[2]) {
  uint32_t l = block[1], r = block[0];
  InitialPermutation(l, r);
  l = RotateLeft(l, 1);
  r = RotateLeft(r, 1);
  EncryptRounds(ctx->roundKeys, l, r);
  l = RotateRight(l, 1);
  r = RotateRight(r, 1);
  FinalPermutation(l, r);
  block[0] = r;
  block[1] = l;
}

void DES_DecryptBlock(const DES_KeyContext* ctx, uint32_t block[2]) {
  uint32_t l = block[1], r = block[0];
  InitialPermutation(l, r);
  l = RotateLeft(l, 1);
  r = RotateLeft(r, 1);
  DecryptRounds(ctx->roundKeys, l, r);
  l = RotateRight(l, 1);
  r = RotateRight(r, 1);
  FinalPermutation(l, r);
  block[0] = r;
  block[1] = l;
}

int TDES_KeySchedule(TDES_KeyContext* ctx, const uint8_t key[24]) {
  for (int i = 0; i < 3; ++i) {
    int rc = DES_KeySchedule(&ctx->keys[i], key + 8 * i);
    if (rc != DES_SUCCESS) return rc;
  }
  return DES_SUCCESS;
}

void TDES_EncryptRounds(const DES_KeyContext* ctx, uint32_t block[2]) {
  uint32_t l = RotateLeft(block[0], 1), r = RotateLeft(block[1], 1);
  EncryptRounds(ctx->roundKeys, l, r);
  block[0] = RotateRight(l, 1);
  block[1] = RotateRight(r, 1);
}

void TDES_DecryptRounds(const DES_KeyContext* ctx, uint32_t block[2]) {
  uint32_t l = RotateLeft(block[0], 1), r = RotateLeft(block[1], 1);
  DecryptRounds(ctx->roundKeys, l, r);
  block[0] = RotateRight(l, 1);
  block[1] = RotateRight(r, 1);
}

void TDES_EncryptBlock(const TDES_KeyContext* ctx, uint32_t block[2]) {
  uint32_t l = block[1], r = block[0];
  InitialPermutation(l, r);
  l = RotateLeft(l, 1);
  r = RotateLeft(r, 1);
  EncryptRounds(ctx->keys[0].roundKeys, l, r);
  DecryptRounds(ctx->keys[1].roundKeys, l, r);
  EncryptRounds(ctx->keys[2].roundKeys, l, r);
  l = RotateRight(l, 1);
  r = RotateRight(r, 1);
  FinalPermutation(l, r);
  block[0] = r;
  block[1] = l;
}

void TDES_DecryptBlock(const TDES_KeyContext* ctx, uint32_t block[2]) {
  uint32_t l = block[1], r = block[0];
  InitialPermutation(l, r);
  l = RotateLeft(l, 1);
  r = RotateLeft(r, 1);
  DecryptRounds(ctx->keys[2].roundKeys, l, r);
  EncryptRounds(ctx->keys[1].roundKeys, l, r);
  DecryptRounds(ctx->keys[0].roundKeys, l, r);
  l = RotateRight(l, 1);
  r = RotateRight(r, 1);
  FinalPermutation(l, r);
  block[0] = r;
  block[1] = l;
}
