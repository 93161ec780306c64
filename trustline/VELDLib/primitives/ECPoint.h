// Point arithmetic on the curves of ECCurve.h: addition and doubling,
// scalar multiplication of any point (a Montgomery ladder on the binary
// curves, signed fixed windows of width 4 on the prime curve), multiplication of
// the base point by a fixed-base comb over a precomputed table per curve,
// and the octet-string encoding of points with decompression.
//
// Points are affine with (0, 0) as the point at infinity. Inside a scalar
// multiplication the work is done in projective coordinates with a single
// inversion at the end; results are affine and reduced. Nothing here keeps
// state or allocates; the comb tables are constant data.
#pragma once

#include <cstdint>

#include "BigInt.h"
#include "ECCurve.h"

// ---- Comparison and addition ----

// 1 when the coordinates of P and Q have equal magnitudes, else 0.
int EC_PointEqual(const ECPoint* P, const ECPoint* Q);
// R := P + Q, doubling when P equals Q; R may be P or Q. An operand at
// infinity gives the other operand; P + (-P) gives (0, 0).
void EC2m_PointAdd(const ECCurve* curve, ECPoint* R, const ECPoint* P, const ECPoint* Q);
void ECp_PointAdd(const ECCurve* curve, ECPoint* R, const ECPoint* P, const ECPoint* Q);

// ---- Scalar multiplication (scalars are magnitudes; the sign is not read) ----

// The steps of the binary ladder in x-only projective coordinates, with x
// the abscissa of the point being multiplied: (X1, Z1) := (X1, Z1) +
// (X2, Z2), and (X, Z) := 2 (X, Z).
void EC2m_MAdd(const ECCurve* curve, BigInt* X1, BigInt* Z1, const BigInt* X2, const BigInt* Z2, const BigInt* x);
void EC2m_MDouble(const ECCurve* curve, BigInt* X, BigInt* Z);
// R := k P. R may be P.
void EC2m_ScalarMul(const ECCurve* curve, ECPoint* R, const BigInt* k, const ECPoint* P);
void ECp_ScalarMul(const ECCurve* curve, ECPoint* R, const BigInt* k, const ECPoint* P);
// R := k G by the comb over the curve's table; the fourth argument is not
// read. A scalar with bits beyond the comb's reach (bit 160 on secp160r1,
// possible below n there) is multiplied by the curve's scalarMul instead.
void K163_CombMul(const ECCurve* curve, ECPoint* R, const BigInt* k, const ECPoint* unused);
void PNB163_CombMul(const ECCurve* curve, ECPoint* R, const BigInt* k, const ECPoint* unused);
void P160_CombMul(const ECCurve* curve, ECPoint* R, const BigInt* k, const ECPoint* unused);

// The comb tables: entry m (0 <= m < 256) is the sum of 2^(d i) G over the
// bits i set in m, G the curve's base point, as x then y, each in w
// little-endian 32-bit words (entry 0 is zeros). sect163k1 and c2pnb163v1:
// d = 21, w = 6; secp160r1: d = 20, w = 5.
enum : int { EC_COMB_ENTRIES = 256 };
extern const uint32_t K163_CombTable[EC_COMB_ENTRIES * 12];
extern const uint32_t PNB163_CombTable[EC_COMB_ENTRIES * 12];
extern const uint32_t P160_CombTable[EC_COMB_ENTRIES * 10];

// Fills table[0..256) with the entries of a comb of spacing 20 over the
// point P, with the curve's addition (the third argument is not read).
void EC_BuildCombTable(const ECCurve* curve, ECPoint* table, int unused, const ECPoint* P);

// ---- Compression and encodings ----

// The bit a compressed encoding carries: on the binary curves the lowest
// bit of y / x (0 when x = 0), on the prime curve the lowest bit of y.
void EC2m_CompressBit(const ECCurve* curve, int* bit, const BigInt* x, const BigInt* y);
void ECp_CompressBit(const ECCurve* curve, int* bit, const BigInt* x, const BigInt* y);
// y of the curve point with abscissa x and that bit: 1, or 0 (y untouched)
// when no curve point has abscissa x. On a binary curve x = 0 gives sqrtB.
int EC2m_Decompress(const ECCurve* curve, BigInt* y, const BigInt* x, int bit);
int ECp_Decompress(const ECCurve* curve, BigInt* y, const BigInt* x, int bit);

// encoded := 0x04 || x || y, each coordinate in L = (m + 7) / 8 big-endian
// bytes, as a big-endian number. Returns 1, or 0 (encoded untouched) when a
// coordinate does not fit L bytes.
int EC2m_EncodePoint(const ECCurve* curve, BigInt* encoded, const ECPoint* P);
int ECp_EncodePoint(const ECCurve* curve, BigInt* encoded, const ECPoint* P);
int EC2m_EncodePointBody(const ECCurve* curve, BigInt* encoded, const BigInt* x, const BigInt* y);
int ECp_EncodePointBody(const ECCurve* curve, BigInt* encoded, const BigInt* x, const BigInt* y);

// Reads an encoded point (leading zero bytes of the octet string having
// vanished in the number): 0x04 || x || y of exactly 2L + 1 bytes, or
// 0x02 / 0x03 || x of exactly L + 1 bytes with the compression bit 0 / 1.
// Refuses (0) any other marker or length, a coordinate not reduced modulo
// the field (x or y not below p; degree 163 or more), an abscissa without a
// curve point and an uncompressed point off the curve; 1 when accepted.
// The coordinates of an uncompressed point are stored even when refused.
int EC2m_DecodePoint(const ECCurve* curve, ECPoint* P, const BigInt* encoded);
int ECp_DecodePoint(const ECCurve* curve, ECPoint* P, const BigInt* encoded);
int EC2m_DecodePointBody(const ECCurve* curve, BigInt* x, BigInt* y, const BigInt* encoded);
int ECp_DecodePointBody(const ECCurve* curve, BigInt* x, BigInt* y, const BigInt* encoded);
