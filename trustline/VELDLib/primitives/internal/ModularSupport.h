// Small value tests shared by the modular arithmetic, the exponentiations
// and the prime search.
#pragma once

#include <cstdint>

#include "BigInt.h"

namespace bigint_modular {

// Words of |a| without zero words on top (a damaged length is clamped).
inline uint32_t SignificantWords(const BigInt* a) {
  uint32_t n = a->length < BIGINT_WORDS ? a->length : BIGINT_WORDS;
  while (n > 0 && a->magnitude[n - 1] == 0) --n;
  return n;
}

inline void Normalise(BigInt* a) {
  a->length = SignificantWords(a);
  if (a->length == 0) a->sign = 0;
}

inline bool IsZero(const BigInt* a) { return SignificantWords(a) == 0; }
inline bool IsOne(const BigInt* a) { return SignificantWords(a) == 1 && a->magnitude[0] == 1 && a->sign == 0; }
inline bool IsNegative(const BigInt* a) { return a->sign != 0 && !IsZero(a); }
inline bool IsPositive(const BigInt* a) { return a->sign == 0 && !IsZero(a); }

// -w^-1 mod 2^32 for an odd w, by Newton's iteration (each step doubles the
// correct low bits; w itself is right in three).
inline uint32_t NegativeInverseWord(uint32_t w) {
  uint32_t x = w;
  for (int i = 0; i < 4; ++i) x *= 2 - w * x;
  return 0u - x;
}

}  // namespace bigint_modular
