// Montgomery products in radix 2^52 with the IFMA instructions.
//
// A value of D digits sits in D / 4 registers of four 64-bit lanes. One
// round per digit b[i] of the multiplier adds a x b[i] and m x n, with m
// chosen so that the lowest lane becomes a multiple of 2^52, then drops that
// lane: the low 52 bits of each product go to the lane of its digit, the
// high 52 bits to the lane above, which after the drop is the same lane.
// Lanes gather unreduced sums (at most 4 D terms below 2^52 each, well
// inside 64 bits) and are brought back to 52-bit digits once per product.
//
// With R = 2^(52 D) above 4 n the result of operands below 2n stays below
// 2n (a b / R + n < 4 n^2 / R + n < 2n), so no product needs a conditional
// subtraction: only the value that leaves the working form is reduced, by a
// mask.

#include "internal/MontgomeryIfma.h"

#include "internal/ModularSupport.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MONTGOMERY_IFMA 1
#endif

namespace montgomery_ifma {

namespace {

constexpr uint64_t kMask = (uint64_t(1) << 52) - 1;

// The value's 64-bit limbs, least significant first (limbs past the value
// zero).
constexpr uint32_t kMaxLimbs = (kMaxDigits * 52 + 63) / 64 + 1;

// Over every limb whatever the value's own length, as the 64-bit
// conversions do: a secret's words do not show in the steps.
void ToLimbs(uint64_t* limbs, const BigInt* a) {
  using bigint_modular::WordOrZero;
  for (uint32_t i = 0; i < kMaxLimbs; ++i) {
    limbs[i] = uint64_t(WordOrZero(a, 2 * i)) | uint64_t(WordOrZero(a, 2 * i + 1)) << 32;
  }
}

}  // namespace

uint32_t DigitsFor(int bits) {
  if (bits > 960 && bits <= 1024) return 20;
  if (bits > 1984 && bits <= 2048) return 40;
  return 0;
}

void ToDigits(Digits* out, const BigInt* a, uint32_t digits) {
  uint64_t limbs[kMaxLimbs];
  ToLimbs(limbs, a);
  for (uint32_t j = 0; j < digits; ++j) {
    const uint32_t bit = 52 * j, limb = bit / 64, shift = bit % 64;
    uint64_t x = limbs[limb] >> shift;
    if (shift > 12) x |= limbs[limb + 1] << (64 - shift);
    out->v[j] = x & kMask;
  }
}

void FromDigits(BigInt* out, const Digits& a, uint32_t digits) {
  uint64_t limbs[kMaxLimbs] = {};
  for (uint32_t j = 0; j < digits; ++j) {
    const uint32_t bit = 52 * j, limb = bit / 64, shift = bit % 64;
    limbs[limb] |= a.v[j] << shift;
    if (shift > 12) limbs[limb + 1] |= a.v[j] >> (64 - shift);
  }
  const uint32_t limbCount = (52 * digits + 63) / 64;
  for (uint32_t i = 0; i < limbCount; ++i) {
    out->magnitude[2 * i] = uint32_t(limbs[i]);
    out->magnitude[2 * i + 1] = uint32_t(limbs[i] >> 32);
  }
  bigint_modular::NormaliseWords(out, 2 * limbCount);
}

bool Setup(Modulus* m, const BigInt* n) {
  const uint32_t digits = DigitsFor(BigInt_BitLength(n));
  if (digits == 0 || !BigInt_TestBit(n, 0) || n->sign != 0) return false;
  m->digits = digits;
  ToDigits(&m->n, n, digits);
  uint64_t x = m->n.v[0];  // Newton: x = n^-1 mod 2^64
  for (int i = 0; i < 5; ++i) x *= 2 - m->n.v[0] * x;
  m->k0 = (0 - x) & kMask;
  return true;
}

void Finish(const Modulus& m, Digits* r) {
  uint64_t diff[kMaxDigits];
  uint64_t borrow = 0;
  for (uint32_t j = 0; j < m.digits; ++j) {
    const uint64_t d = r->v[j] - m.n.v[j] - borrow;
    diff[j] = d & kMask;
    borrow = d >> 63;
  }
  const uint64_t keep = 0 - borrow;  // r < n
  for (uint32_t j = 0; j < m.digits; ++j) r->v[j] = (r->v[j] & keep) | (diff[j] & ~keep);
}

#ifdef MONTGOMERY_IFMA

bool Supported() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512ifma");
  }();
  return has;
}

namespace {

#define IFMA_TARGET __attribute__((target("avx512f,avx512vl,avx512ifma")))

// r[p] := a[p] b[p] / R mod n[p] for P independent products of 4K digits,
// their rounds interleaved.
template <int K, int P>
IFMA_TARGET void Products(const Modulus* const* mod, Digits* const* r, const Digits* const* a,
                          const Digits* const* b) {
  constexpr int D = 4 * K;
  const __m256i zero = _mm256_setzero_si256();
  __m256i acc[P][K];
  uint64_t k0[P], n0[P];
#pragma GCC unroll 2
  for (int p = 0; p < P; ++p) {
    k0[p] = mod[p]->k0;
    n0[p] = mod[p]->n.v[0];
#pragma GCC unroll 10
    for (int k = 0; k < K; ++k) acc[p][k] = zero;
  }
  for (int i = 0; i < D; ++i) {
    __m256i bi[P], mi[P];
#pragma GCC unroll 2
    for (int p = 0; p < P; ++p) {
      bi[p] = _mm256_set1_epi64x(int64_t(b[p]->v[i]));
      const __m256i* av = reinterpret_cast<const __m256i*>(a[p]->v);
#pragma GCC unroll 10
      for (int k = 0; k < K; ++k) acc[p][k] = _mm256_madd52lo_epu64(acc[p][k], _mm256_load_si256(av + k), bi[p]);
    }
#pragma GCC unroll 2
    for (int p = 0; p < P; ++p) {
      // The lowest lane decides m; its carry is worked out beside the
      // vectors, and the high halves gather apart from the running sum so
      // that they wait for nothing.
      const uint64_t t0 = uint64_t(_mm_cvtsi128_si64(_mm256_castsi256_si128(acc[p][0])));
      const uint64_t m = (t0 * k0[p]) & kMask;
      const uint64_t carry = (t0 + ((n0[p] * m) & kMask)) >> 52;
      mi[p] = _mm256_set1_epi64x(int64_t(m));
      const __m256i* av = reinterpret_cast<const __m256i*>(a[p]->v);
      const __m256i* nv = reinterpret_cast<const __m256i*>(mod[p]->n.v);
      __m256i h[K];
#pragma GCC unroll 10
      for (int k = 0; k < K; ++k) {
        acc[p][k] = _mm256_madd52lo_epu64(acc[p][k], _mm256_load_si256(nv + k), mi[p]);
        h[k] = _mm256_madd52hi_epu64(_mm256_madd52hi_epu64(zero, _mm256_load_si256(av + k), bi[p]),
                                     _mm256_load_si256(nv + k), mi[p]);
      }
      h[0] = _mm256_add_epi64(h[0], _mm256_zextsi128_si256(_mm_cvtsi64_si128(int64_t(carry))));
      // Drop the lowest lane: each register takes the next one's first lane.
#pragma GCC unroll 10
      for (int k = 0; k + 1 < K; ++k) {
        acc[p][k] = _mm256_add_epi64(_mm256_alignr_epi64(acc[p][k + 1], acc[p][k], 1), h[k]);
      }
      acc[p][K - 1] = _mm256_add_epi64(_mm256_alignr_epi64(zero, acc[p][K - 1], 1), h[K - 1]);
    }
  }
  // Back to 52-bit digits: the carries ripple up once.
#pragma GCC unroll 2
  for (int p = 0; p < P; ++p) {
    alignas(32) uint64_t t[D];
#pragma GCC unroll 10
    for (int k = 0; k < K; ++k) _mm256_store_si256(reinterpret_cast<__m256i*>(t) + k, acc[p][k]);
    uint64_t carry = 0;
    for (int j = 0; j < D; ++j) {
      const uint64_t x = t[j] + carry;
      r[p]->v[j] = x & kMask;
      carry = x >> 52;
    }
  }
}

template <int K>
IFMA_TARGET void SelectRows(Digits* out, const Digits* table, int stride, int size, int index) {
  __m256i acc[K];
#pragma GCC unroll 10
  for (int k = 0; k < K; ++k) acc[k] = _mm256_setzero_si256();
  for (int i = 0; i < size; ++i) {
    const __m256i mask = _mm256_set1_epi64x(-int64_t(((uint32_t(i ^ index) - 1u) >> 31) & 1u));
    const __m256i* row = reinterpret_cast<const __m256i*>(table[i * stride].v);
#pragma GCC unroll 10
    for (int k = 0; k < K; ++k) acc[k] = _mm256_or_si256(acc[k], _mm256_and_si256(_mm256_load_si256(row + k), mask));
  }
#pragma GCC unroll 10
  for (int k = 0; k < K; ++k) _mm256_store_si256(reinterpret_cast<__m256i*>(out->v) + k, acc[k]);
}

}  // namespace

void Select(Digits* out, const Digits* table, int stride, int size, int index, uint32_t digits) {
  if (digits == 20) {
    SelectRows<5>(out, table, stride, size, index);
  } else {
    SelectRows<10>(out, table, stride, size, index);
  }
}

void Mul(const Modulus& m, Digits* r, const Digits& a, const Digits& b) {
  const Modulus* mods[1] = {&m};
  Digits* rs[1] = {r};
  const Digits* as[1] = {&a};
  const Digits* bs[1] = {&b};
  if (m.digits == 20) {
    Products<5, 1>(mods, rs, as, bs);
  } else {
    Products<10, 1>(mods, rs, as, bs);
  }
}

void MulPair(const Modulus& m0, Digits* r0, const Digits& a0, const Digits& b0, const Modulus& m1, Digits* r1,
             const Digits& a1, const Digits& b1) {
  const Modulus* mods[2] = {&m0, &m1};
  Digits* rs[2] = {r0, r1};
  const Digits* as[2] = {&a0, &a1};
  const Digits* bs[2] = {&b0, &b1};
  if (m0.digits == 20) {
    Products<5, 2>(mods, rs, as, bs);
  } else {
    Products<10, 2>(mods, rs, as, bs);
  }
}

#else

bool Supported() { return false; }
void Select(Digits*, const Digits*, int, int, int, uint32_t) {}
void Mul(const Modulus&, Digits*, const Digits&, const Digits&) {}
void MulPair(const Modulus&, Digits*, const Digits&, const Digits&, const Modulus&, Digits*, const Digits&,
             const Digits&) {}

#endif

}  // namespace montgomery_ifma
