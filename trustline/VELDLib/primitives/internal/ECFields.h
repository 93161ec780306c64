// Fixed-size arithmetic in the fields of the three curves, for the point
// operations that run many field operations in a row (the scalar
// multiplications, decompression). The BigInt record is 600 bytes and its
// functions take any length; an element here is three 64-bit words on the
// stack, reduced after every operation by the shape of its modulus:
//
//  - GF(2^163) modulo the pentanomials x^163 + x^7 + x^6 + x^3 + 1
//    (sect163k1) and x^163 + x^8 + x^2 + x + 1 (c2pnb163v1), reduced a word
//    at a time. The carry-less product runs on the processor's PCLMULQDQ
//    where it has one, else on integer multiplications (see Clmul32); both
//    give the same bits.
//  - GF(p) for p = 2^160 - 2^31 - 1 (secp160r1), where 2^160 = 2^31 + 1
//    (mod p) folds a product down in two steps.
//
// Values enter and leave as BigInt records; every conversion in reduces its
// input whatever its length, so callers may hand in any representative.
#pragma once

#include <cstddef>
#include <cstdint>

#include "BigInt.h"

namespace ec_fields {

// ---- Carry-less products ----

// The 64-bit carry-less product of two words, by integer multiplications of
// the operands' bits thinned out to every fourth position: each product
// column then sums at most eight bits, whose carries never reach the next
// column of the same class. Constant time, no table.
inline uint64_t Clmul32(uint32_t x, uint32_t y) {
  const uint64_t x0 = x & 0x11111111u, x1 = x & 0x22222222u, x2 = x & 0x44444444u, x3 = x & 0x88888888u;
  const uint64_t y0 = y & 0x11111111u, y1 = y & 0x22222222u, y2 = y & 0x44444444u, y3 = y & 0x88888888u;
  const uint64_t z0 = (x0 * y0) ^ (x1 * y3) ^ (x2 * y2) ^ (x3 * y1);
  const uint64_t z1 = (x0 * y1) ^ (x1 * y0) ^ (x2 * y3) ^ (x3 * y2);
  const uint64_t z2 = (x0 * y2) ^ (x1 * y1) ^ (x2 * y0) ^ (x3 * y3);
  const uint64_t z3 = (x0 * y3) ^ (x1 * y2) ^ (x2 * y1) ^ (x3 * y0);
  return (z0 & 0x1111111111111111u) | (z1 & 0x2222222222222222u) | (z2 & 0x4444444444444444u) |
         (z3 & 0x8888888888888888u);
}

// The bits of x moved to the even positions: the square of a polynomial.
inline uint64_t SpreadBits32(uint32_t x) {
  uint64_t v = x;
  v = (v | (v << 16)) & 0x0000FFFF0000FFFFu;
  v = (v | (v << 8)) & 0x00FF00FF00FF00FFu;
  v = (v | (v << 4)) & 0x0F0F0F0F0F0F0F0Fu;
  v = (v | (v << 2)) & 0x3333333333333333u;
  v = (v | (v << 1)) & 0x5555555555555555u;
  return v;
}

// Which code forms the 192 x 192-bit products of GF(2^163). Chosen at the
// first use (the instruction when the processor has it); tests and
// benchmarks switch it to compare the two. Changing it while other threads
// compute is harmless: both give the same bits.
enum : int { CLMUL_PORTABLE = 0, CLMUL_INSTRUCTION = 1 };
int ClmulEngineActive();
// 1, or 0 (nothing changed) when the instruction is asked for on a
// processor or a build without it.
int ClmulEngineSelect(int engine);

// ---- GF(2^163) ----

enum Gf2Poly : int { GF2_K163 = 0, GF2_PNB163 = 1 };

// A polynomial of degree below 163; bit i of the three words (least
// significant word first) is the coefficient of x^i.
struct Gf2 {
  uint64_t w[3];
};

using Gf2ProductFn = void (*)(uint64_t r[6], const uint64_t a[3], const uint64_t b[3]);
using Gf2SquareFn = void (*)(uint64_t r[6], const uint64_t a[3]);

// One of the two fields with the product code in use: f = x^163 + x^k3 +
// x^k2 + x^k1 + 1. Taken by value at the start of an operation.
struct Gf2Field {
  unsigned k1, k2, k3;
  Gf2ProductFn product;
  Gf2SquareFn square;
};

Gf2Field Gf2FieldOf(Gf2Poly poly);
// The field of a reduction polynomial given as a BigInt; 0 when it is
// neither of the two.
int Gf2PolyOfModulus(const BigInt* f, Gf2Poly* poly);

// Reduces the polynomial in c[0..n) (n >= 3, any bits set) in place; the
// result is c[0..3). Each word above the third folds into the two words
// three and two places lower, since x^192 = x^29 (x^k3 + x^k2 + x^k1 + 1);
// the 29 bits at 163..191 that remain fold once more at the end.
inline void Gf2Reduce(const Gf2Field& f, uint64_t* c, size_t n) {
  for (size_t i = n; i-- > 3;) {
    const uint64_t t = c[i];
    c[i - 3] ^= (t << 29) ^ (t << (29 + f.k1)) ^ (t << (29 + f.k2)) ^ (t << (29 + f.k3));
    c[i - 2] ^= (t >> 35) ^ (t >> (35 - f.k1)) ^ (t >> (35 - f.k2)) ^ (t >> (35 - f.k3));
  }
  const uint64_t t = c[2] >> 35;
  c[0] ^= t ^ (t << f.k1) ^ (t << f.k2) ^ (t << f.k3);
  c[2] &= (uint64_t(1) << 35) - 1;
}

inline void Gf2Add(Gf2* r, const Gf2* a, const Gf2* b) {
  for (int i = 0; i < 3; ++i) r->w[i] = a->w[i] ^ b->w[i];
}
inline bool Gf2IsZero(const Gf2* a) { return (a->w[0] | a->w[1] | a->w[2]) == 0; }
inline bool Gf2Equal(const Gf2* a, const Gf2* b) {
  return ((a->w[0] ^ b->w[0]) | (a->w[1] ^ b->w[1]) | (a->w[2] ^ b->w[2])) == 0;
}
inline Gf2 Gf2Word(uint64_t v) { return Gf2{{v, 0, 0}}; }

inline void Gf2Mul(const Gf2Field& f, Gf2* r, const Gf2* a, const Gf2* b) {
  uint64_t t[6];
  f.product(t, a->w, b->w);
  Gf2Reduce(f, t, 6);
  r->w[0] = t[0], r->w[1] = t[1], r->w[2] = t[2];
}

inline void Gf2Sqr(const Gf2Field& f, Gf2* r, const Gf2* a) {
  uint64_t t[6];
  f.square(t, a->w);
  Gf2Reduce(f, t, 6);
  r->w[0] = t[0], r->w[1] = t[1], r->w[2] = t[2];
}

// r := a^(2^n).
inline void Gf2SqrTimes(const Gf2Field& f, Gf2* r, const Gf2* a, int n) {
  *r = *a;
  for (int i = 0; i < n; ++i) Gf2Sqr(f, r, r);
}

// r := a^-1 (0 for 0).
void Gf2Invert(const Gf2Field& f, Gf2* r, const Gf2* a);

// Reduces any polynomial held in a BigInt (its sign is ignored).
void Gf2FromBigInt(const Gf2Field& f, Gf2* r, const BigInt* a);
void Gf2ToBigInt(BigInt* out, const Gf2* a);

// ---- GF(p), p = 2^160 - 2^31 - 1 ----

// A value below p, least significant word first (the third word < 2^32).
struct Fp {
  uint64_t w[3];
};

using u128 = unsigned __int128;

inline constexpr uint64_t kFpMask32 = 0xFFFFFFFFu;
inline constexpr Fp kFpPrime = {{0xFFFFFFFF7FFFFFFFu, 0xFFFFFFFFFFFFFFFFu, 0xFFFFFFFFu}};

// s (below 2p) to s mod p: s >= p exactly when s + 2^31 + 1 reaches
// 2^160, and then that sum less 2^160 is s - p.
inline void FpSubtractOnce(Fp* r, uint64_t s0, uint64_t s1, uint64_t s2) {
  u128 acc = u128(s0) + (uint64_t(1) << 31) + 1;
  const uint64_t t0 = uint64_t(acc);
  acc = (acc >> 64) + s1;
  const uint64_t t1 = uint64_t(acc);
  const uint64_t t2 = s2 + uint64_t(acc >> 64);
  const uint64_t keep = (t2 >> 32) - 1;  // all ones when s < p
  r->w[0] = (s0 & keep) | (t0 & ~keep);
  r->w[1] = (s1 & keep) | (t1 & ~keep);
  r->w[2] = (s2 & keep) | (t2 & kFpMask32 & ~keep);
}

// s (below 2^192) to a value below p with the same residue.
inline void FpFinish(Fp* r, uint64_t s0, uint64_t s1, uint64_t s2) {
  // Two folds of the bits above 160 (h x 2^160 = h x 2^31 + h) leave a
  // value below 2^160: the first leaves at most one bit above, the second
  // folds that bit into words it cannot carry out of.
  for (int round = 0; round < 2; ++round) {
    const uint64_t h = s2 >> 32;
    s2 &= kFpMask32;
    u128 acc = u128(s0) + h + (u128(h) << 31);
    s0 = uint64_t(acc);
    acc = (acc >> 64) + s1;
    s1 = uint64_t(acc);
    s2 += uint64_t(acc >> 64);
  }
  FpSubtractOnce(r, s0, s1, s2);
}

// The product t[0..5) (below 2^320) reduced: with L its low 160 bits and H
// the rest, t = L + H + H x 2^31 (mod p), a value below 2^192.
inline void FpReduceWide(Fp* r, const uint64_t t[5]) {
  const uint64_t h0 = (t[2] >> 32) | (t[3] << 32), h1 = (t[3] >> 32) | (t[4] << 32), h2 = t[4] >> 32;
  u128 acc = u128(t[0]) + h0 + (h0 << 31);
  const uint64_t s0 = uint64_t(acc);
  acc = (acc >> 64) + t[1] + h1 + ((h1 << 31) | (h0 >> 33));
  const uint64_t s1 = uint64_t(acc);
  acc = (acc >> 64) + (t[2] & kFpMask32) + h2 + ((h2 << 31) | (h1 >> 33));
  FpFinish(r, s0, s1, uint64_t(acc));
}

// Three-word column accumulator of the schoolbook product.
struct FpColumn {
  uint64_t c0, c1, c2;
  void add(uint64_t x, uint64_t y) { addProduct(u128(x) * y); }
  void addTwice(uint64_t x, uint64_t y) {
    const u128 p = u128(x) * y;
    addProduct(p);
    addProduct(p);
  }
  void addProduct(u128 p) {
    u128 s = u128(c0) + uint64_t(p);
    c0 = uint64_t(s);
    s = (s >> 64) + c1 + uint64_t(p >> 64);
    c1 = uint64_t(s);
    c2 += uint64_t(s >> 64);
  }
  uint64_t next() {
    const uint64_t v = c0;
    c0 = c1, c1 = c2, c2 = 0;
    return v;
  }
};

inline void FpMul(Fp* r, const Fp* a, const Fp* b) {
  const uint64_t *x = a->w, *y = b->w;
  uint64_t t[5];
  FpColumn acc{0, 0, 0};
  acc.add(x[0], y[0]);
  t[0] = acc.next();
  acc.add(x[0], y[1]);
  acc.add(x[1], y[0]);
  t[1] = acc.next();
  acc.add(x[0], y[2]);
  acc.add(x[1], y[1]);
  acc.add(x[2], y[0]);
  t[2] = acc.next();
  acc.add(x[1], y[2]);
  acc.add(x[2], y[1]);
  t[3] = acc.next();
  acc.add(x[2], y[2]);
  t[4] = acc.next();
  FpReduceWide(r, t);
}

// The cross products once, added twice.
inline void FpSqr(Fp* r, const Fp* a) {
  const uint64_t* x = a->w;
  uint64_t t[5];
  FpColumn acc{0, 0, 0};
  acc.add(x[0], x[0]);
  t[0] = acc.next();
  acc.addTwice(x[0], x[1]);
  t[1] = acc.next();
  acc.addTwice(x[0], x[2]);
  acc.add(x[1], x[1]);
  t[2] = acc.next();
  acc.addTwice(x[1], x[2]);
  t[3] = acc.next();
  acc.add(x[2], x[2]);
  t[4] = acc.next();
  FpReduceWide(r, t);
}

inline void FpAdd(Fp* r, const Fp* a, const Fp* b) {
  u128 acc = u128(a->w[0]) + b->w[0];
  const uint64_t s0 = uint64_t(acc);
  acc = (acc >> 64) + a->w[1] + b->w[1];
  const uint64_t s1 = uint64_t(acc);
  FpSubtractOnce(r, s0, s1, uint64_t(acc >> 64) + a->w[2] + b->w[2]);
}

// a - b, plus p when that borrowed.
inline void FpSub(Fp* r, const Fp* a, const Fp* b) {
  u128 acc = u128(a->w[0]) - b->w[0];
  const uint64_t d0 = uint64_t(acc);
  acc = u128(a->w[1]) - b->w[1] - uint64_t((acc >> 64) & 1);
  const uint64_t d1 = uint64_t(acc);
  acc = u128(a->w[2]) - b->w[2] - uint64_t((acc >> 64) & 1);
  const uint64_t d2 = uint64_t(acc);
  const uint64_t mask = 0 - uint64_t((acc >> 64) & 1);
  acc = u128(d0) + (kFpPrime.w[0] & mask);
  r->w[0] = uint64_t(acc);
  acc = (acc >> 64) + d1 + (kFpPrime.w[1] & mask);
  r->w[1] = uint64_t(acc);
  r->w[2] = d2 + uint64_t(acc >> 64) + (kFpPrime.w[2] & mask);
}

inline bool FpIsZero(const Fp* a) { return (a->w[0] | a->w[1] | a->w[2]) == 0; }

// r := a^-1 (0 for 0), as a^(p-2).
void FpInvert(Fp* r, const Fp* a);

// Reduces any BigInt, negative ones included.
void FpFromBigInt(Fp* r, const BigInt* a);
void FpToBigInt(BigInt* out, const Fp* a);

}  // namespace ec_fields
