// The curve record of the engine's elliptic-curve code: one domain (field,
// coefficients, base point, order, cofactor) with the field and point
// operations bound to it, the functions that fill it for the three curves
// the engine knows, and the curve-equation functions (trace, solving for y,
// the on-curve tests).
//
//   sect163k1   y^2 + xy = x^3 + x^2 + 1 over GF(2^163), f = x^163 + x^7 + x^6 + x^3 + 1
//   c2pnb163v1  y^2 + xy = x^3 + ax^2 + b over GF(2^163), f = x^163 + x^8 + x^2 + x + 1
//   secp160r1   y^2 = x^3 - 3x + b over GF(p), p = 2^160 - 2^31 - 1
//
// Field elements are BigInt records: binary polynomials as in GF2m.h, prime
// field values as non-negative numbers below p. A point is affine, (0, 0)
// standing for the point at infinity (it lies on none of the three curves).
// ECDSA and ECDH reach the curve only through the record's operations.
//
// A record is filled once and only read afterwards; it owns nothing on the
// heap. Every function here is reentrant.
//
// The curve record `ECCurve` of sect163k1, c2pnb163v1 and secp160r1
// (`ECCurve.h`), binary polynomials (`GF2m.h`) and points (`ECPoint.h`).
// Points are affine with (0, 0) for infinity; an addition with infinity
// gives the other operand, and every scalar below n (on secp160r1 also
// those with bit 160 set) gives k G through the curve's `fixedBaseMul`. The
// point decoders take 04 || x || y of exactly 2L + 1 bytes and 02/03 || x
// of exactly L + 1 bytes (L = 21, or 20 on secp160r1) and refuse
// coordinates not reduced modulo the field (x or y not below p; degree 163
// or more), points off the curve and abscissas without a point. The binary
// fields multiply with PCLMULQDQ when the processor has it and with
// portable integer code otherwise (the same results; no setting). The comb
// tables are computed at build time from `ECCurveParams.inc` by
// `scripts/generate/gen_ec_comb_tables.py`. No other curves. Every scalar
// multiplication runs the same steps whatever the scalar's bits and length
// below the order: the comb adds in every column (a zero column adds an
// entry and drops the sum by masks) and gathers its entry from the whole
// table; the binary ladder starts from infinity and runs 164 steps; the
// prime curve writes the scalar (k + n when k is even) in 41 signed odd
// digits of four bits, none of them zero, so its accumulator never passes
// through infinity, and gathers each digit's point from the whole table.
// Only a sum of a point with itself or its negative, which scalars below
// the order meet with a chance near 2^-160, takes a separate path.
//
// On secp160r1 a scalar with bit 160 set runs the same comb as n - k, the
// choice and the negation of the point made by masks.
#pragma once

#include <cstdint>

#include "BigInt.h"

// An affine point: x, then y.
using ECPoint = BigIntPair;

struct ECCurve;

// Field operations; those that take no modulus have their curve's built in.
using ECReduceFn = int (*)(BigInt* out, const BigInt* in, const BigInt* modulus);
using ECFieldMulFn = int (*)(BigInt* out, const BigInt* u, const BigInt* v);
using ECFieldSquareFn = int (*)(BigInt* out, const BigInt* u);
using ECFieldInvertFn = int (*)(BigInt* out, const BigInt* u);
// Point operations (ECPoint.h).
using ECPointAddFn = void (*)(const ECCurve* curve, ECPoint* R, const ECPoint* P, const ECPoint* Q);
using ECScalarMulFn = void (*)(const ECCurve* curve, ECPoint* R, const BigInt* k, const ECPoint* P);
using ECSolveYFn = int (*)(const ECCurve* curve, BigInt* y, const BigInt* x);
using ECEncodePointFn = int (*)(const ECCurve* curve, BigInt* encoded, const ECPoint* P);
using ECDecodePointFn = int (*)(const ECCurve* curve, ECPoint* P, const BigInt* encoded);

struct ECCurve {
  BigInt a;
  BigInt b;
  BigInt sqrtB;       // b^(2^(m-1)), the square root of b (binary curves; zero on secp160r1)
  int32_t fieldBits;  // m: 163 or 160; (m + 7) / 8 bytes per coordinate in point encodings
  BigInt modulus;     // reduction polynomial or prime
  ECPoint G;          // base point
  BigInt order;       // n, the order of G
  int16_t cofactor;   // h

  ECReduceFn reduce;            // out := in mod modulus
  ECFieldMulFn mul;             // reduced product
  ECFieldSquareFn square;       // reduced square
  ECFieldInvertFn invert;       // inverse, 0 for 0
  ECPointAddFn add;             // R := P + Q, doubling when they are equal
  ECScalarMulFn scalarMul;      // R := k P for any point P
  ECScalarMulFn fixedBaseMul;   // R := k G from the curve's comb table (P not read)
  ECSolveYFn solveY;            // one y completing x to a curve point: 1, or 0 for none
  ECEncodePointFn encodePoint;  // uncompressed octet string as a big-endian number
  ECDecodePointFn decodePoint;  // 1 when the point is accepted, else 0
};

// Fill the caller's record and return it. They cannot fail.
ECCurve* ECCurve_InitSect163k1(ECCurve* curve);
ECCurve* ECCurve_InitC2pnb163v1(ECCurve* curve);
ECCurve* ECCurve_InitSecp160r1(ECCurve* curve);

// ---- Curve equations ----

// out := Tr(u) = u + u^2 + u^4 + ... + u^(2^(m-1)), 0 or 1 (u is reduced
// first).
void EC2m_Trace(const ECCurve* curve, BigInt* out, const BigInt* u);
// out := x u (u shifted up one bit, not reduced), plus 1 when the trace of
// that differs from the trace of a. Returns 1 when no correction was made,
// 0 when it was.
int EC2m_MatchTrace(const ECCurve* curve, BigInt* out, const BigInt* u);
// out := u divided by x, the constant term dropped.
void EC2m_ShiftRight1(const ECCurve* unused, BigInt* out, const BigInt* u);
// y with y^2 + xy = x^3 + ax^2 + b: 1, or 0 (y untouched) when there is
// none. For x = 0 it is sqrtB; otherwise y = z x for the half-trace z of
// x + a + b / x^2, the other solution being (z + 1) x.
int EC2m_SolveY(const ECCurve* curve, BigInt* y, const BigInt* x);
// y with y^2 = x^3 + ax + b (mod p): 1, or 0 (y untouched) when the right
// side is not a square. The root is the one (p + 1) / 4 gives.
int ECp_SolveY(const ECCurve* curve, BigInt* y, const BigInt* x);
// 1 when P satisfies the curve equation modulo the field, else 0.
// Coordinates are taken modulo the field (the decoders refuse unreduced
// ones before they ask).
int EC2m_IsOnCurve(const ECCurve* curve, const ECPoint* P);
int ECp_IsOnCurve(const ECCurve* curve, const ECPoint* P);
