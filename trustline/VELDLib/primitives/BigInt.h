// The engine's fixed-size multi-precision integer: byte conversions,
// comparisons, bit access, shifts and the arithmetic that needs no modulus.
// Every public-key algorithm computes on this one record.
//
// A BigInt is a value the caller owns, usually on its stack, copied with
// BigInt_Copy and never shared. Nothing here allocates or keeps state, so any
// number of threads may work on different records.
//
// Form of a value: the magnitude sits in the low `length` words, least
// significant first; words above the length mean nothing and are not read.
// Results are normalised (no zero word on top). Zero may be held as length 0
// or as one zero word; every operation accepts both, and which one a zero
// result gets is not part of any contract. A zero result carries sign 0,
// except the remainder of BigInt_Divide, which keeps the dividend's sign even
// when it is zero (a "negative zero", ordered just below +0 by
// BigInt_Compare); the modular layer above normalises it.
//
// Capacity: BIGINT_WORDS words (4800 bits), several times the largest
// modulus the engine uses. No operation writes past it: one whose result
// would not fit returns 0 and leaves +0 in its output, and BigInt_FromBytes
// refuses a longer number. Unless a function says otherwise, its output may
// be the same record as any of its inputs.
//
// `BigInt` holds up to 4800 bits; every operation that would produce a
// longer number (and `BigInt_FromBytes` given one) returns 0 instead of
// writing past the record.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint32_t { BIGINT_WORDS = 150 };

struct BigInt {
  uint32_t sign;                     // 0 non-negative, 1 negative
  uint32_t magnitude[BIGINT_WORDS];  // absolute value, least significant word first
  uint32_t length;                   // magnitude words in use
};

// The x and y coordinates of a curve point, copied as one.
struct BigIntPair {
  BigInt x;
  BigInt y;
};

static_assert(sizeof(BigInt) == 152 * sizeof(uint32_t), "a BigInt is 152 words: sign, 150 words, length");

// ---- Conversions and copies ----

// out := the non-negative number whose big-endian form is the n bytes
// (leading zero bytes allowed; none, or only zeros, give zero). Returns 1, or
// 0 when the number needs more than BIGINT_WORDS words; out is then left as
// it was.
int BigInt_FromBytes(BigInt* out, const uint8_t* bytes, size_t n);
// Writes |a| most significant byte first in exactly ceil(bitlength / 8)
// bytes (no sign, no leading zero byte) and returns that count; zero writes
// nothing. `out` must hold BigInt_ByteLength(a) bytes.
size_t BigInt_ToBytes(uint8_t* out, const BigInt* a);
// Writes |a| right-aligned in `size` bytes with leading zeros and returns 0;
// when |a| needs more than `size` bytes, writes nothing and returns `size`.
size_t BigInt_ToBytesFixed(uint8_t* out, const BigInt* a, size_t size);
// ceil(bitlength / 8): the count BigInt_ToBytes writes.
size_t BigInt_ByteLength(const BigInt* a);
// out := w, non-negative, with length 1 (also for w = 0).
void BigInt_SetWord(BigInt* out, uint32_t w);
void BigInt_Copy(BigInt* dst, const BigInt* src);
void BigInt_CopyPair(BigIntPair* dst, const BigIntPair* src);

// ---- Queries (none of them writes to its arguments) ----

// Number of significant bits of |a|; 0 for zero.
int BigInt_BitLength(const BigInt* a);
// Bit i of |a|, bit 0 the least significant; 0 when i < 0 or i lies at or
// above 32 x length.
int BigInt_TestBit(const BigInt* a, int i);
// 1 when |a| = |b| (signs ignored), else 0.
int BigInt_EqualMagnitude(const BigInt* a, const BigInt* b);
// 1 when additionally the signs are equal, else 0.
int BigInt_Equal(const BigInt* a, const BigInt* b);
// Orders |a| and |b|: when their lengths in words differ, the difference of
// the lengths (callers use only its sign); else +1, -1 or 0.
int BigInt_CompareMagnitude(const BigInt* a, const BigInt* b);
// Orders the signed values: +1, -1 or 0. A negative zero orders below +0.
int BigInt_Compare(const BigInt* a, const BigInt* b);
// 1 when |u| >= |v|, and 1 when |u| > |v|, else 0 (signs ignored): the
// range checks of the signature algorithms.
int BigInt_GreaterOrEqual(const BigInt* u, const BigInt* v);
int BigInt_Greater(const BigInt* u, const BigInt* v);

// ---- Arithmetic (1 = done, 0 = the result would exceed the capacity) ----

// out := a + b and out := a - b. A zero result is +0.
int BigInt_Add(BigInt* out, const BigInt* a, const BigInt* b);
int BigInt_Sub(BigInt* out, const BigInt* a, const BigInt* b);
// out := |a| + |b| and out := |a| - |b| (sign 0). The subtraction requires
// |a| >= |b|.
int BigInt_AddMagnitude(BigInt* out, const BigInt* a, const BigInt* b);
void BigInt_SubMagnitude(BigInt* out, const BigInt* a, const BigInt* b);
// out := a with w added to, or subtracted from, its magnitude; sign kept.
// The subtraction requires |a| >= w.
int BigInt_AddWord(BigInt* out, const BigInt* a, uint32_t w);
void BigInt_SubWord(BigInt* out, const BigInt* a, uint32_t w);
// out := |a| XOR |b| word by word, sign 0: the addition of binary
// polynomials.
void BigInt_Xor(BigInt* out, const BigInt* a, const BigInt* b);
// The magnitude shifted by one bit or by `bits` bits; sign kept. Right
// shifts floor the magnitude.
int BigInt_ShiftLeft1(BigInt* out, const BigInt* a);
void BigInt_ShiftRight1(BigInt* out, const BigInt* a);
int BigInt_ShiftLeft(BigInt* out, const BigInt* a, unsigned bits);
void BigInt_ShiftRight(BigInt* out, const BigInt* a, unsigned bits);
// Keeps the low `bits` bits of |a| (|a| mod 2^bits). Returns 0, with a
// unchanged, when a has at most bits / 32 words; otherwise 1.
int BigInt_TruncateBits(BigInt* a, unsigned bits);
// out := a x b, sign the XOR of the signs.
int BigInt_Mul(BigInt* out, const BigInt* a, const BigInt* b);
// out := a x a, sign 0. Computes each cross product once.
int BigInt_Square(BigInt* out, const BigInt* a);
// q := a / b truncated toward zero, r := a - q x b (so r takes a's sign).
// Either output may be null when it is not wanted. Returns 0 when b is zero,
// writing nothing; else 1.
int BigInt_Divide(BigInt* q, BigInt* r, const BigInt* a, const BigInt* b);
// |a| mod d, for the small-prime sieves; 0 when d is 0.
uint32_t BigInt_ModWord(const BigInt* a, uint32_t d);

// ---- Word kernels, for the reductions built on the record ----

// r[0..n) := a[0..n) x w; returns the carry word.
uint32_t BigInt_MulWordKernel(uint32_t* r, const uint32_t* a, size_t n, uint32_t w);
// r[0..n) += a[0..n) x w; returns the carry word.
uint32_t BigInt_MulAddWordKernel(uint32_t* r, const uint32_t* a, size_t n, uint32_t w);
// r[2i], r[2i+1] := the 64-bit square of a[i], low word first, for i < n.
void BigInt_SquareWordsKernel(uint32_t* r, const uint32_t* a, size_t n);
