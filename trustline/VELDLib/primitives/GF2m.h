// Arithmetic of binary polynomials on the BigInt record: products, squares,
// division and inverses modulo any polynomial, and the same modulo the two
// fixed pentanomials of the binary curves,
//   K163:   f = x^163 + x^7 + x^6 + x^3 + 1   (sect163k1),
//   PNB163: f = x^163 + x^8 + x^2 + x + 1     (c2pnb163v1).
//
// A polynomial over GF(2) sits in the magnitude of a BigInt: bit i (bit
// i mod 32 of word i / 32) is the coefficient of x^i; the sign word is not
// read and results have sign 0. Addition is BigInt_Xor. Inputs may have any
// degree; outputs may be the same record as an input.
//
// Like the rest of the big-integer family, a function whose result would
// not fit the record returns 0 and leaves +0 in its output; otherwise 1.
// The fixed-modulus functions reduce their inputs first and cannot fail.
#pragma once

#include <cstddef>
#include <cstdint>

#include "BigInt.h"

// ---- Word kernels ----

// r[0..n) := the low words of a[0..n) x w, carry-less; returns the high
// word of the last partial product.
uint32_t GF2m_MulWordKernel(uint32_t* r, const uint32_t* a, size_t n, uint32_t w);
// r[0..n) ^= the same product; returns the high word.
uint32_t GF2m_MulAddWordKernel(uint32_t* r, const uint32_t* a, size_t n, uint32_t w);
// r[0..2n) := the bits of a[0..n) spread to the even positions (the square).
void GF2m_SquareWordsKernel(uint32_t* r, const uint32_t* a, size_t n);

// ---- Any modulus ----

// out := u x v in GF(2)[x], unreduced.
int GF2m_Mul(BigInt* out, const BigInt* u, const BigInt* v);
// out := u^2 in GF(2)[x], unreduced.
int GF2m_Square(BigInt* out, const BigInt* u);
// u = quotient x f + remainder with deg remainder < deg f. Either output may
// be null. Returns 0, writing nothing, when f is zero.
int GF2m_DivRem(BigInt* quotient, BigInt* remainder, const BigInt* u, const BigInt* f);
// out := u mod f (0 when f is zero).
int GF2m_Reduce(BigInt* out, const BigInt* u, const BigInt* f);
// out := u x v mod f and u^2 mod f.
int GF2m_ModMul(BigInt* out, const BigInt* u, const BigInt* v, const BigInt* f);
int GF2m_ModSquare(BigInt* out, const BigInt* u, const BigInt* f);
// out := u^-1 mod f, or 0 when gcd(u, f) is not 1 (so also for u = 0).
int GF2m_ModInverse(BigInt* out, const BigInt* u, const BigInt* f);

// ---- The two fixed pentanomials ----

int K163_Reduce(BigInt* out, const BigInt* u);
int K163_ModMul(BigInt* out, const BigInt* u, const BigInt* v);
int K163_ModSquare(BigInt* out, const BigInt* u);
int K163_ModInverse(BigInt* out, const BigInt* u);

int PNB163_Reduce(BigInt* out, const BigInt* u);
int PNB163_ModMul(BigInt* out, const BigInt* u, const BigInt* v);
int PNB163_ModSquare(BigInt* out, const BigInt* u);
int PNB163_ModInverse(BigInt* out, const BigInt* u);
