/*
 * Multiplies, squares and inverts elements of GF(2^163) held as three 64-bit words, inverts in the
 * 160-bit prime field, and converts both kinds of element to and from BigInt. Carry-less
 * three-word products come from a portable Karatsuba path or, on x86-64 with GCC-style compilers
 * and a processor reporting PCLMULQDQ, from the instruction. The engine is chosen lazily and kept
 * in one atomic shared by all threads. Gf2FieldOf copies the chosen product and square functions
 * into the Gf2Field it returns, so a later ClmulEngineSelect does not change fields built before
 * it.
 */
#include "internal/ECFields.h"

#include <atomic>
#include <cstring>
#include <initializer_list>

#include "BigIntModular.h"
#include "internal/ModularSupport.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define EC_FIELDS_CLMUL 1
#include <cpuid.h>
#include <immintrin.h>
#else
#define EC_FIELDS_CLMUL 0
#endif

namespace ec_fields {

namespace {

// ---- Products of three words by three words ----

void Clmul64(uint64_t a, uint64_t b, uint64_t* lo, uint64_t* hi) {
  // Karatsuba on 32-bit halves: three carry-less products instead of four. The middle one, with p0
  // and p2 xored out, is a0b1 + a1b0 and sits at bit 32, so it straddles lo and hi.
  const uint32_t a0 = uint32_t(a), a1 = uint32_t(a >> 32), b0 = uint32_t(b), b1 = uint32_t(b >> 32);
  const uint64_t p0 = Clmul32(a0, b0), p2 = Clmul32(a1, b1);
  const uint64_t p1 = Clmul32(a0 ^ a1, b0 ^ b1) ^ p0 ^ p2;
  *lo = p0 ^ (p1 << 32);
  *hi = p2 ^ (p1 >> 32);
}

// Karatsuba over the three words: six word products instead of nine.
void ProductPortable(uint64_t r[6], const uint64_t a[3], const uint64_t b[3]) {
  uint64_t p00[2], p11[2], p22[2], m01[2], m02[2], m12[2];
  Clmul64(a[0], b[0], &p00[0], &p00[1]);
  Clmul64(a[1], b[1], &p11[0], &p11[1]);
  Clmul64(a[2], b[2], &p22[0], &p22[1]);
  Clmul64(a[0] ^ a[1], b[0] ^ b[1], &m01[0], &m01[1]);
  Clmul64(a[0] ^ a[2], b[0] ^ b[2], &m02[0], &m02[1]);
  Clmul64(a[1] ^ a[2], b[1] ^ b[2], &m12[0], &m12[1]);
  // The coefficients of X = x^64: a0b1 + a1b0, a0b2 + a1b1 + a2b0, a1b2 + a2b1.
  uint64_t c1[2], c2[2], c3[2];
  for (int i = 0; i < 2; ++i) {
    // (a0 + a1)(b0 + b1) also holds a0b0 and a1b1; xoring them out leaves only the cross terms. c2
    // adds p11 back because a1b1 shares that coefficient.
    c1[i] = m01[i] ^ p00[i] ^ p11[i];
    c2[i] = m02[i] ^ p00[i] ^ p22[i] ^ p11[i];
    c3[i] = m12[i] ^ p11[i] ^ p22[i];
  }
  // Each 128-bit coefficient at word offset i adds its low word to r[i] and its high word to r[i +
  // 1]; for example, c1 at offset 1 fills r[1] and r[2].
  r[0] = p00[0];
  r[1] = p00[1] ^ c1[0];
  r[2] = c1[1] ^ c2[0];
  r[3] = c2[1] ^ c3[0];
  r[4] = c3[1] ^ p22[0];
  r[5] = p22[1];
}

// Over GF(2) the cross terms of a square cancel, so each 32-bit half of a word fills one whole
// output word; six output words come from three input words.
void SquarePortable(uint64_t r[6], const uint64_t a[3]) {
  for (int i = 0; i < 3; ++i) {
    r[2 * i] = SpreadBits32(uint32_t(a[i]));
    r[2 * i + 1] = SpreadBits32(uint32_t(a[i] >> 32));
  }
}

#if EC_FIELDS_CLMUL

// Schoolbook on PCLMULQDQ: nine products, each one instruction. Runs only
// after the processor said it has the instruction.
__attribute__((target("pclmul,sse2"))) void ProductWithInstruction(uint64_t r[6], const uint64_t a[3],
                                                                   const uint64_t b[3]) {
  const __m128i a01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i b01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  // The conversion zeroes the upper lane, so a[2] and b[2] sit alone in the low quadword.
  const __m128i a2 = _mm_cvtsi64_si128(static_cast<long long>(a[2]));
  const __m128i b2 = _mm_cvtsi64_si128(static_cast<long long>(b[2]));
  // Bit 0 of the selector picks the quadword of the first operand and bit 4 picks that of the
  // second. 0x10 gives a0b1 and 0x01 gives a1b0; in c3, 0x01 gives a1b2 and 0x10 gives a2b1.
  const __m128i p00 = _mm_clmulepi64_si128(a01, b01, 0x00);
  const __m128i p11 = _mm_clmulepi64_si128(a01, b01, 0x11);
  const __m128i p22 = _mm_clmulepi64_si128(a2, b2, 0x00);
  const __m128i c1 = _mm_xor_si128(_mm_clmulepi64_si128(a01, b01, 0x10), _mm_clmulepi64_si128(a01, b01, 0x01));
  const __m128i c2 =
      _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a01, b2, 0x00), _mm_clmulepi64_si128(a2, b01, 0x00)), p11);
  const __m128i c3 = _mm_xor_si128(_mm_clmulepi64_si128(a01, b2, 0x01), _mm_clmulepi64_si128(a2, b01, 0x10));
  // The 8-byte shifts move a coefficient's low quadword up into the high lane, or its high
  // quadword down, which lays out r[0..1], r[2..3] and r[4..5].
  const __m128i low = _mm_xor_si128(p00, _mm_slli_si128(c1, 8));
  const __m128i mid = _mm_xor_si128(_mm_xor_si128(_mm_srli_si128(c1, 8), c2), _mm_slli_si128(c3, 8));
  const __m128i high = _mm_xor_si128(_mm_srli_si128(c3, 8), p22);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(r), low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(r + 2), mid);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(r + 4), high);
}

// A square has no cross terms: each word times itself.
__attribute__((target("pclmul,sse2"))) void SquareWithInstruction(uint64_t r[6], const uint64_t a[3]) {
  const __m128i a01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i a2 = _mm_cvtsi64_si128(static_cast<long long>(a[2]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(r), _mm_clmulepi64_si128(a01, a01, 0x00));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(r + 2), _mm_clmulepi64_si128(a01, a01, 0x11));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(r + 4), _mm_clmulepi64_si128(a2, a2, 0x00));
}

bool AskTheProcessor() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid returns 0 when leaf 1 is beyond the highest leaf the processor reports; the
  // instruction is then treated as absent.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  return (ecx & (1u << 1)) != 0;  // leaf 1 ECX bit 1: PCLMULQDQ
}

#endif

// Asked once: CPUID is slow under a hypervisor, which traps it.
bool InstructionSupported() {
#if EC_FIELDS_CLMUL
  static const bool supported = AskTheProcessor();
  return supported;
#else
  return false;
#endif
}

// -1 means no engine has been chosen yet; otherwise it holds CLMUL_PORTABLE or CLMUL_INSTRUCTION.
std::atomic<int> gEngine{-1};

int Engine() {
  // Relaxed order is enough because this int is the only data the threads share here.
  int engine = gEngine.load(std::memory_order_relaxed);
  if (engine >= 0) return engine;
  int chosen = InstructionSupported() ? CLMUL_INSTRUCTION : CLMUL_PORTABLE;
  // A choice made meanwhile by another thread wins.
  if (!gEngine.compare_exchange_strong(engine, chosen, std::memory_order_relaxed)) chosen = engine;
  return chosen;
}

Gf2ProductFn ProductOf(int engine) {
#if EC_FIELDS_CLMUL
  if (engine == CLMUL_INSTRUCTION) return ProductWithInstruction;
#endif
  return ProductPortable;
}

Gf2SquareFn SquareOf(int engine) {
#if EC_FIELDS_CLMUL
  if (engine == CLMUL_INSTRUCTION) return SquareWithInstruction;
#endif
  return SquarePortable;
}

// The pentanomials' middle exponents k1 < k2 < k3.
constexpr unsigned kPolyExponents[2][3] = {{3, 6, 7}, {1, 2, 8}};

}  // namespace

int ClmulEngineActive() { return Engine(); }

int ClmulEngineSelect(int engine) {
  if (engine == CLMUL_PORTABLE || (engine == CLMUL_INSTRUCTION && InstructionSupported())) {
    // Overrides any earlier choice, including one made lazily by another thread. A request for the
    // instruction on a processor without it returns 0 and leaves the choice as it was.
    gEngine.store(engine, std::memory_order_relaxed);
    return 1;
  }
  return 0;
}

// ---- GF(2^163) ----

Gf2Field Gf2FieldOf(Gf2Poly poly) {
  const unsigned* k = kPolyExponents[poly == GF2_PNB163 ? 1 : 0];
  const int engine = Engine();
  return Gf2Field{k[0], k[1], k[2], ProductOf(engine), SquareOf(engine)};
}

int Gf2PolyOfModulus(const BigInt* f, Gf2Poly* poly) {
  const uint32_t n = bigint_modular::SignificantWords(f);
  // Bit 163 is bit 3 of word 5, which is the value 8, and every middle exponent lies in word 0.
  // For example, {3, 6, 7} gives word 0 = 1 + 8 + 64 + 128 = 0xC9. Any other shape returns 0 and
  // leaves poly untouched.
  if (n != 6 || f->magnitude[5] != 8 || (f->magnitude[1] | f->magnitude[2] | f->magnitude[3] | f->magnitude[4]) != 0)
    return 0;
  for (Gf2Poly p : {GF2_K163, GF2_PNB163}) {
    const unsigned* k = kPolyExponents[p];
    if (f->magnitude[0] == (1u | 1u << k[0] | 1u << k[1] | 1u << k[2])) {
      *poly = p;
      return 1;
    }
  }
  return 0;
}

// Itoh and Tsujii: a^-1 = a^(2^163 - 2) = (a^(2^162 - 1))^2, built from
// b(k) = a^(2^k - 1) by b(i + j) = b(i)^(2^j) x b(j): 162 squarings and
// nine products.
void Gf2Invert(const Gf2Field& f, Gf2* r, const Gf2* a) {
  // A zero input gives zero, because every step squares or multiplies zero.
  Gf2 b1 = *a, b2, b4, b5, b10, b20, b40, b80, b81, b162, t;
  Gf2Sqr(f, &t, &b1);
  Gf2Mul(f, &b2, &t, &b1);
  Gf2SqrTimes(f, &t, &b2, 2);
  Gf2Mul(f, &b4, &t, &b2);
  Gf2Sqr(f, &t, &b4);
  Gf2Mul(f, &b5, &t, &b1);
  Gf2SqrTimes(f, &t, &b5, 5);
  Gf2Mul(f, &b10, &t, &b5);
  Gf2SqrTimes(f, &t, &b10, 10);
  Gf2Mul(f, &b20, &t, &b10);
  Gf2SqrTimes(f, &t, &b20, 20);
  Gf2Mul(f, &b40, &t, &b20);
  Gf2SqrTimes(f, &t, &b40, 40);
  Gf2Mul(f, &b80, &t, &b40);
  Gf2Sqr(f, &t, &b80);
  Gf2Mul(f, &b81, &t, &b1);
  Gf2SqrTimes(f, &t, &b81, 81);
  Gf2Mul(f, &b162, &t, &b81);
  Gf2Sqr(f, r, &b162);
}

void Gf2FromBigInt(const Gf2Field& f, Gf2* r, const BigInt* a) {
  uint64_t c[BIGINT_WORDS / 2 + 3] = {0};
  const uint32_t n = bigint_modular::SignificantWords(a);
  // Only the magnitude is read: 32-bit words are packed in pairs, so magnitude word i lands in
  // half i % 2 of c[i / 2].
  for (uint32_t i = 0; i < n; ++i) c[i / 2] |= uint64_t(a->magnitude[i]) << (32 * (i % 2));
  // At least three words go to Gf2Reduce, so short inputs still fill w[0..2]. For example, n = 5
  // gives 3 words and n = 11 gives 6.
  const size_t words = (n + 1) / 2 < 3 ? 3 : (n + 1) / 2;
  Gf2Reduce(f, c, words);
  r->w[0] = c[0], r->w[1] = c[1], r->w[2] = c[2];
}

void Gf2ToBigInt(BigInt* out, const Gf2* a) {
  for (int i = 0; i < 3; ++i) {
    out->magnitude[2 * i] = uint32_t(a->w[i]);
    out->magnitude[2 * i + 1] = uint32_t(a->w[i] >> 32);
  }
  uint32_t n = 6;
  while (n > 0 && out->magnitude[n - 1] == 0) --n;
  out->length = n;
  out->sign = 0;
}

// ---- GF(p) ----

// a^(p - 2). The exponent is 2^160 - 2^31 - 3: ones everywhere but bits 31
// and 1. With b(k) = a^(2^k - 1): b(128), then the 29 ones of bits 30..2
// and the final one, by 173 squarings and 12 products.
void FpInvert(Fp* r, const Fp* a) {
  auto sqrTimes = [](Fp* out, const Fp* in, int n) {
    *out = *in;
    for (int i = 0; i < n; ++i) FpSqr(out, out);
  };
  Fp b[8];  // b[i] = a^(2^(2^i) - 1)
  b[0] = *a;
  Fp t;
  // Each pass doubles the run of ones: i = 7 squares a^(2^64 - 1) 64 times and multiplies it back
  // in, giving a^(2^128 - 1).
  for (int i = 1; i < 8; ++i) {
    sqrTimes(&t, &b[i - 1], 1 << (i - 1));
    FpMul(&b[i], &t, &b[i - 1]);
  }
  Fp b29;
  sqrTimes(&t, &b[4], 8);  // b(24) = b(16)^(2^8) b(8)
  FpMul(&b29, &t, &b[3]);
  sqrTimes(&t, &b29, 4);  // b(28) = b(24)^(2^4) b(4)
  FpMul(&b29, &t, &b[2]);
  FpSqr(&t, &b29);  // b(29) = b(28)^2 a
  FpMul(&b29, &t, a);
  // Gives the exponent (2^128 - 1) 2^30 + 2^29 - 1 = 2^158 - 2^29 - 1.
  sqrTimes(&t, &b[7], 1 + 29);  // bit 31 is zero; bits 30..2 are ones
  FpMul(&t, &t, &b29);
  sqrTimes(&t, &t, 2);  // bit 1 is zero, bit 0 is one
  // Multiplying by 4 and adding 1 turns 2^158 - 2^29 - 1 into 2^160 - 2^31 - 3.
  FpMul(r, &t, a);
}

void FpFromBigInt(Fp* r, const BigInt* a) {
  const uint32_t n = bigint_modular::SignificantWords(a);
  // A non-zero negative, or a value of more than six words, goes through P160_Reduce and then
  // through this function again; zero with the sign set takes the direct path.
  if (n > 6 || (a->sign && n > 0)) {
    BigInt reduced;
    P160_Reduce(&reduced, a);
    FpFromBigInt(r, &reduced);
    return;
  }
  // Words past n stay zero, so up to 192 bits reach FpFinish as three 64-bit limbs.
  uint32_t words[6] = {0};
  std::memcpy(words, a->magnitude, n * sizeof(uint32_t));
  FpFinish(r, words[0] | uint64_t(words[1]) << 32, words[2] | uint64_t(words[3]) << 32,
           words[4] | uint64_t(words[5]) << 32);
}

void FpToBigInt(BigInt* out, const Fp* a) {
  // Only five 32-bit words are read, the low half of w[2] among them; bits of w[2] above 32 are
  // not carried over.
  const uint32_t words[5] = {uint32_t(a->w[0]), uint32_t(a->w[0] >> 32), uint32_t(a->w[1]), uint32_t(a->w[1] >> 32),
                             uint32_t(a->w[2])};
  uint32_t n = 5;
  std::memcpy(out->magnitude, words, sizeof(words));
  while (n > 0 && out->magnitude[n - 1] == 0) --n;
  out->length = n;
  out->sign = 0;
}

}  // namespace ec_fields
