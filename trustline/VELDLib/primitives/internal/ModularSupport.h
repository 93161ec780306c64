// Small value tests shared by the modular arithmetic, the exponentiations
// and the prime search.
#pragma once

#include <cstdint>

#include "BigInt.h"
#include "BigIntModular.h"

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

// ---- Secrets at a modulus's width ----
//
// Secrets (private keys, nonces, the primes of a key being made) enter the
// exponentiations and the signing steps at the width of their public
// modulus, never at their own: a loop over a secret's words, or one that
// stops at its top word, takes a time that shows how many words it has.

// Word i of |a| (i < BIGINT_WORDS), or 0 at or above its length: the word
// is read and masked alike either way.
inline uint32_t WordOrZero(const BigInt* a, uint32_t i) {
  const uint32_t length = a->length < BIGINT_WORDS ? a->length : BIGINT_WORDS;
  const uint32_t inside = 0u - ((i - length) >> 31);  // all ones when i < length
  return a->magnitude[i] & inside;
}

// out := |a| in exactly `words` words (words <= BIGINT_WORDS, and |a| must
// fit them), the length set to `words` whatever zero words lie on top; out
// may be a.
inline void CopyWords(BigInt* out, const BigInt* a, uint32_t words) {
  for (uint32_t i = 0; i < words; ++i) out->magnitude[i] = WordOrZero(a, i);
  out->length = words;
  out->sign = 0;
}

// The base of a secret power, or an operand of the secret products and
// the secret inverse, at m's width: a value of at most m's words (every
// secret the callers pass) is copied into m's words and compared with m
// over all of them. One that is negative, longer or not below m is reduced
// through division first, a branch the callers' secrets never take.
inline bool ReducedSecret(BigInt* out, const BigInt* base, const BigInt* m) {
  const uint32_t words = SignificantWords(m);
  if (base->sign == 0 && base->length <= words) {
    CopyWords(out, base, words);
    uint64_t borrow = 0;
    for (uint32_t i = 0; i < words; ++i) borrow = (uint64_t(out->magnitude[i]) - m->magnitude[i] - borrow) >> 63;
    if (borrow != 0) return true;  // below m
  }
  return BigInt_Mod(out, base, m) == 1;
}

// Sets the length of the non-negative value in a's low `words` words to its
// significant words, looking at every one of them.
inline void NormaliseWords(BigInt* a, uint32_t words) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < words; ++i) {
    const uint32_t w = a->magnitude[i];
    const uint32_t nonzero = 0u - ((w | (0u - w)) >> 31);  // all ones when w != 0
    n = (n & ~nonzero) | ((i + 1) & nonzero);
  }
  a->length = n;
  a->sign = 0;
}

// -w^-1 mod 2^32 for an odd w, by Newton's iteration (each step doubles the
// correct low bits; w itself is right in three).
inline uint32_t NegativeInverseWord(uint32_t w) {
  uint32_t x = w;
  for (int i = 0; i < 4; ++i) x *= 2 - w * x;
  return 0u - x;
}

}  // namespace bigint_modular
