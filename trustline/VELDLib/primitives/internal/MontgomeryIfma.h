// Montgomery products in radix 2^52 through the AVX-512 IFMA instructions
// (VPMADD52LUQ/HUQ, four digits per 256-bit register), for the moduli of
// 1024 and 2048 bits. Used by the exponentiations only on a processor that
// has them; everything here is constant-time in the operands' values.
#pragma once

#include <cstdint>

#include "BigInt.h"

namespace montgomery_ifma {

constexpr uint32_t kMaxDigits = 40;

// A value in 52-bit digits, least significant first; digits past the
// modulus's count are not read.
struct alignas(32) Digits {
  uint64_t v[kMaxDigits];
};

struct Modulus {
  Digits n{};
  uint64_t k0 = 0;      // -n^-1 mod 2^52
  uint32_t digits = 0;  // 20 or 40: R = 2^(52 digits) > 4n
};

// Whether this processor (and its operating system) runs the instructions.
bool Supported();

// The digit count for a modulus of `bits` bits: 20 for 961 to 1024 bits,
// 40 for 1985 to 2048 (the lengths of 16 and 32 64-bit limbs); 0 for any
// other length, which the 64-bit rows serve.
uint32_t DigitsFor(int bits);

// Fills *m for an odd modulus whose length DigitsFor accepts; false else.
bool Setup(Modulus* m, const BigInt* n);

// Between the record and the digits (a value below 2^(52 digits)).
void ToDigits(Digits* out, const BigInt* a, uint32_t digits);
void FromDigits(BigInt* out, const Digits& a, uint32_t digits);

// r := a b / R mod n, "almost" reduced: for a, b < 2n, r < 2n, which the
// next product takes as it is; no subtraction depends on the values.
// r may be a or b. MulPair takes two independent products at once (each
// with its own modulus of the same digit count), so that one fills the
// other's waits.
void Mul(const Modulus& m, Digits* r, const Digits& a, const Digits& b);
void MulPair(const Modulus& m0, Digits* r0, const Digits& a0, const Digits& b0, const Modulus& m1, Digits* r1,
             const Digits& a1, const Digits& b1);

// *out := the entry `index` of the table table[0], table[stride], ... (size
// of them), every entry read and masked alike whatever the index.
void Select(Digits* out, const Digits* table, int stride, int size, int index, uint32_t digits);

// r := r - n when r >= n, by a mask; for r < 2n it leaves r in [0, n).
void Finish(const Modulus& m, Digits* r);

}  // namespace montgomery_ifma
