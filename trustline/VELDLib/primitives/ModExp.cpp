// The modular exponentiations. Both methods share one sliding-window walk
// over the exponent; they differ in their working form and their products.
//
// The Montgomery method computes on 64-bit limbs inside (products through
// unsigned __int128): a 2048-bit value is 32 limbs instead of 64 words,
// which quarters the multiplications of every product. Its result is the
// same number the word-level building blocks give; only R differs inside.
// On processors with AVX-512 IFMA, 1024- and 2048-bit moduli go through
// 52-bit digits four to a vector instead (MontgomeryIfma.cpp), and the two
// halves of an RSA private key's power run side by side.

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

#include <array>

#include "BigIntModular.h"
#include "SecureWipe.h"
#include "internal/ModularSupport.h"
#include "internal/MontgomeryIfma.h"
#include "internal/MontgomeryKernel.h"

using namespace bigint_modular;

namespace {

// ---- The sliding window ----

// Width by exponent length: plain square-and-multiply for short exponents
// such as 65537, 16 precomputed odd powers from 256 bits up.
int WindowWidth(int bits) {
  if (bits >= 256) return 5;
  if (bits >= 128) return 4;
  if (bits >= 18) return 3;
  return 1;
}

constexpr int kMaxTable = 16;

// out := base^e in the arithmetic `Ring` (working form in, working form
// out) for a non-zero e. Ring offers Value, Mul(r, a, b), Square(r, a) and
// One(r); r may be any operand.
template <typename Ring>
bool SlidingWindow(const Ring& ring, typename Ring::Value* out, const typename Ring::Value& base, const BigInt* e) {
  using Value = typename Ring::Value;
  const int bits = BigInt_BitLength(e);
  const int w = WindowWidth(bits);
  const int size = 1 << (w - 1);
  Value table[kMaxTable];
  Value square;
  bool ok = true;
  // table[i] = base^(2i + 1).
  table[0] = base;
  if (size > 1) {
    ok = ring.Square(&square, table[0]);
    for (int i = 1; ok && i < size; ++i) ok = ring.Mul(&table[i], table[i - 1], square);
  }
  Value acc;
  ok = ok && ring.One(&acc);
  bool started = false;
  int i = bits - 1;
  while (ok) {
    if (!BigInt_TestBit(e, i)) {
      if (started) ok = ring.Square(&acc, acc);
      if (i == 0) break;
      --i;
      continue;
    }
    // The longest window of at most w bits that starts at bit i and ends
    // on a set bit.
    int value = 1, last = 0;
    for (int j = 1; j < w && i - j >= 0; ++j) {
      if (BigInt_TestBit(e, i - j)) {
        value = (value << (j - last)) | 1;
        last = j;
      }
    }
    if (started) {
      for (int k = 0; ok && k <= last; ++k) ok = ring.Square(&acc, acc);
      ok = ok && ring.Mul(&acc, acc, table[value >> 1]);
    } else {
      acc = table[value >> 1];  // one times the entry, which is reduced
    }
    started = true;
    i -= last + 1;
    if (i < 0) break;
  }
  if (ok) *out = acc;
  SecureWipe(table, sizeof table);
  SecureWipe(&square, sizeof square);
  SecureWipe(&acc, sizeof acc);
  return ok;
}

// ---- Division-based working form ----

struct PlainRing {
  using Value = BigInt;
  const BigInt* m;
  bool Mul(BigInt* r, const BigInt& a, const BigInt& b) const { return BigInt_ModMul(r, &a, &b, m) == 1; }
  bool Square(BigInt* r, const BigInt& a) const { return BigInt_ModSquare(r, &a, m) == 1; }
  bool One(BigInt* r) const {
    BigInt_SetWord(r, 1);
    return true;
  }
};

// *out := the entry `index` of table[0..size), read so that every entry is
// loaded and combined the same way whatever the index: the memory access
// pattern does not follow the exponent. `limbs` counts the words compared.
template <typename Value>
void SelectEntry(Value* out, const Value* table, int size, int index, uint32_t limbs) {
  for (uint32_t j = 0; j < limbs; ++j) out->v[j] = 0;
  for (int i = 0; i < size; ++i) {
    const uint64_t mask = 0 - uint64_t(((uint32_t(i ^ index) - 1u) >> 31) & 1u);  // all ones when i == index
    for (uint32_t j = 0; j < limbs; ++j) out->v[j] |= table[i].v[j] & mask;
  }
}

// ---- Montgomery on 64-bit limbs ----

using u128 = unsigned __int128;
constexpr uint32_t kMaxLimbs = (BIGINT_MODULUS_WORDS + 1) / 2;

struct Limbs {
  uint64_t v[kMaxLimbs];
};

// Both conversions work over the modulus's limbs whatever the value's own
// length: a secret goes in and comes out in the same steps however many
// words it has.
void ToLimbs(Limbs* out, const BigInt* a, uint32_t limbs) {
  for (uint32_t i = 0; i < limbs; ++i) {
    out->v[i] = uint64_t(WordOrZero(a, 2 * i)) | uint64_t(WordOrZero(a, 2 * i + 1)) << 32;
  }
}

void FromLimbs(BigInt* out, const Limbs& a, uint32_t limbs) {
  for (uint32_t i = 0; i < limbs; ++i) {
    out->magnitude[2 * i] = uint32_t(a.v[i]);
    out->magnitude[2 * i + 1] = uint32_t(a.v[i] >> 32);
  }
  NormaliseWords(out, 2 * limbs);
}

// ---- Rows: t[0..n) += a[0..n) x b ----
//
// Every product and reduction below is a sequence of such rows. The
// portable row carries through 128-bit sums; on x86-64 processors with
// BMI2 and ADX, eight limbs at a time go through MULX with two independent
// carry chains (ADCX, ADOX), which takes about half the instructions.

// Returns the carry limb: old t + a x b = t + carry x 2^(64 n).
__attribute__((always_inline)) inline uint64_t AddMulRowPortable(uint64_t* t, const uint64_t* a, size_t n, uint64_t b) {
  uint64_t carry = 0;
  for (size_t j = 0; j < n; ++j) {
    const u128 p = u128(a[j]) * b + t[j] + carry;
    t[j] = uint64_t(p);
    carry = uint64_t(p >> 64);
  }
  return carry;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define MODEXP_MULX_ROWS 1
// Each block of eight (and a last one of four) ends with both chains folded into the carry limb, so
// the loop between blocks may change the flags. The fold cannot overflow:
// the row's partial sum over the limbs done so far fits one limb more.
#define MODEXP_MULX_LIMB(offset, high, previous) \
  "mulx " #offset "(%[a]), %[lo], %[" #high "]\n\t" \
  "adox %[" #previous "], %[lo]\n\t"              \
  "adcx " #offset "(%[t]), %[lo]\n\t"             \
  "movq %[lo], " #offset "(%[t])\n\t"
// The instructions are in the assembly text, so the function needs no
// target attribute and inlines into the products; it runs only where CPUID
// reports BMI2 and ADX.
__attribute__((always_inline)) inline uint64_t AddMulRowMulx(uint64_t* t, const uint64_t* a, size_t n, uint64_t b) {
  uint64_t carry = 0;
  size_t j = 0;
  for (; j + 8 <= n; j += 8) {
    uint64_t lo, hi, zero;
    __asm__("xorl %k[zero], %k[zero]\n\t"  // clears CF and OF
            MODEXP_MULX_LIMB(0, hi, carry) MODEXP_MULX_LIMB(8, carry, hi) MODEXP_MULX_LIMB(16, hi, carry)
                MODEXP_MULX_LIMB(24, carry, hi) MODEXP_MULX_LIMB(32, hi, carry) MODEXP_MULX_LIMB(40, carry, hi)
                    MODEXP_MULX_LIMB(48, hi, carry) MODEXP_MULX_LIMB(56, carry, hi)
            "adox %[zero], %[carry]\n\t"
            "adcx %[zero], %[carry]\n\t"
            : [carry] "+&r"(carry), [lo] "=&r"(lo), [hi] "=&r"(hi), [zero] "=&r"(zero)
            : [a] "r"(a + j), [t] "r"(t + j), "d"(b)
            : "cc", "memory");
  }
  if (j + 4 <= n) {
    uint64_t lo, hi, zero;
    __asm__("xorl %k[zero], %k[zero]\n\t"
            MODEXP_MULX_LIMB(0, hi, carry) MODEXP_MULX_LIMB(8, carry, hi) MODEXP_MULX_LIMB(16, hi, carry)
                MODEXP_MULX_LIMB(24, carry, hi)
            "adox %[zero], %[carry]\n\t"
            "adcx %[zero], %[carry]\n\t"
            : [carry] "+&r"(carry), [lo] "=&r"(lo), [hi] "=&r"(hi), [zero] "=&r"(zero)
            : [a] "r"(a + j), [t] "r"(t + j), "d"(b)
            : "cc", "memory");
    j += 4;
  }
  for (; j < n; ++j) {
    const u128 p = u128(a[j]) * b + t[j] + carry;
    t[j] = uint64_t(p);
    carry = uint64_t(p >> 64);
  }
  return carry;
}
#undef MODEXP_MULX_LIMB

// CPUID leaf 7: BMI2 is bit 8 and ADX bit 19 of EBX.
bool HasMulx() {
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & (1u << 8)) != 0 && (b & (1u << 19)) != 0;
  }();
  return has;
}
#endif

struct PortableRow {
  __attribute__((always_inline)) static uint64_t Apply(uint64_t* t, const uint64_t* a, size_t n, uint64_t b) {
    return AddMulRowPortable(t, a, n, b);
  }
};
#ifdef MODEXP_MULX_ROWS
struct MulxRow {
  __attribute__((always_inline)) static uint64_t Apply(uint64_t* t, const uint64_t* a, size_t n, uint64_t b) {
    return AddMulRowMulx(t, a, n, b);
  }
};
#endif

// The ring is built on one kind of row, chosen once per exponentiation, so
// that the rows inline into the products. kLen, when not 0, is the length
// in limbs fixed at compile time (the common moduli's), which lets every
// row and loop unroll; 0 takes the length from the modulus at run time.
template <class Row, uint32_t kLen>
struct MontRing64 {
  using Value = Limbs;
  uint32_t len = 0;
  uint32_t Len() const { return kLen != 0 ? kLen : len; }
  Limbs n{};
  Limbs rr{};       // R^2 mod N, R = 2^(64 len)
  Limbs r1{};       // R mod N: one in the working form
  uint64_t n0 = 0;  // -N^-1 mod 2^64

  bool Setup(const BigInt* m) {
    len = (SignificantWords(m) + 1) / 2;
    ToLimbs(&n, m, len);
    uint64_t x = n.v[0];  // Newton: x = N^-1 mod 2^64
    for (int i = 0; i < 5; ++i) x *= 2 - n.v[0] * x;
    n0 = 0 - x;
    BigInt r, one;
    BigInt_SetWord(&one, 1);
    if (!BigInt_ShiftLeft(&r, &one, 64 * len) || !BigInt_Mod(&r, &r, m)) return false;
    ToLimbs(&r1, &r, len);
    if (!BigInt_ModSquare(&r, &r, m)) return false;
    ToLimbs(&rr, &r, len);
    return true;
  }

  // r := t - N when the (limbs + 1)-limb t is at least N, else t; t < 2N.
  void FinalSubtract(uint64_t* r, const uint64_t* t, uint64_t top) const {
    const uint32_t limbs = Len();
    uint64_t diff[kMaxLimbs];
    uint64_t borrow = 0;
    for (uint32_t j = 0; j < limbs; ++j) {
      const u128 d = u128(t[j]) - n.v[j] - borrow;
      diff[j] = uint64_t(d);
      borrow = uint64_t(d >> 64) & 1;
    }
    // Chosen by a mask, not a branch: whether the subtraction was needed
    // says something about the operands, which may be secret.
    const uint64_t keep = 0 - uint64_t((top == 0) & (borrow != 0));  // t < N
    for (uint32_t j = 0; j < limbs; ++j) r[j] = (t[j] & keep) | (diff[j] & ~keep);
  }

  // r := t x R^-1 mod N for the (2 x limbs)-limb product t (< N R): round i
  // clears limb i; its carry lands at limb i + limbs, whose own carry waits
  // for the next round.
  void Reduce(uint64_t* r, uint64_t* t) const {
    const uint32_t limbs = Len();
    uint64_t top = 0;
    for (uint32_t i = 0; i < limbs; ++i) {
      const uint64_t carry = Row::Apply(t + i, n.v, limbs, t[i] * n0);
      const u128 s = u128(t[i + limbs]) + carry + top;
      t[i + limbs] = uint64_t(s);
      top = uint64_t(s >> 64);
    }
    FinalSubtract(r, t + limbs, top);
  }

  // The product row by row, then the reduction.
  bool Mul(Limbs* r, const Limbs& a, const Limbs& b) const {
    const uint32_t limbs = Len();
    uint64_t t[2 * kMaxLimbs];
    for (uint32_t j = 0; j < limbs; ++j) t[j] = 0;  // rows fill the upper half
    for (uint32_t i = 0; i < limbs; ++i) t[i + limbs] = Row::Apply(t + i, a.v, limbs, b.v[i]);
    Reduce(r->v, t);
    return true;
  }

  // The square computes each cross product once, doubles them, adds the
  // squares of the limbs, then reduces.
  bool Square(Limbs* r, const Limbs& a) const {
    const uint32_t limbs = Len();
    uint64_t t[2 * kMaxLimbs];
    // Row i adds into limbs 2i + 1 .. i + limbs - 1 and sets limb i + limbs,
    // so only the lower half and the top limb start at zero.
    for (uint32_t j = 0; j < limbs; ++j) t[j] = 0;
    t[2 * limbs - 1] = 0;
    for (uint32_t i = 0; i + 1 < limbs; ++i) {
      t[i + limbs] = Row::Apply(t + 2 * i + 1, a.v + i + 1, limbs - i - 1, a.v[i]);
    }
    // One pass doubles the cross products and adds the squares of the limbs.
    uint64_t high = 0, c = 0;
    for (uint32_t i = 0; i < limbs; ++i) {
      const uint64_t w0 = t[2 * i], w1 = t[2 * i + 1];
      const uint64_t d0 = (w0 << 1) | high, d1 = (w1 << 1) | (w0 >> 63);
      high = w1 >> 63;
      const u128 sq = u128(a.v[i]) * a.v[i];
      u128 s = u128(d0) + uint64_t(sq) + c;
      t[2 * i] = uint64_t(s);
      s = u128(d1) + uint64_t(sq >> 64) + uint64_t(s >> 64);
      t[2 * i + 1] = uint64_t(s);
      c = uint64_t(s >> 64);
    }
    Reduce(r->v, t);
    return true;
  }

  bool One(Limbs* r) const {
    *r = r1;
    return true;
  }

  void Select(Limbs* out, const Limbs* table, int size, int index) const {
    SelectEntry(out, table, size, index, Len());
  }

  // *x := b x R mod N for b < N, into the working form.
  void Enter(Limbs* x, const BigInt* b) const {
    ToLimbs(x, b, Len());
    Mul(x, *x, rr);
  }

  // out := a x R^-1 mod N for a < N, out of the working form: the reduction
  // alone, which a product with one would precede by a row of zeros each.
  void Leave(BigInt* out, const Limbs& a) const {
    const uint32_t limbs = Len();
    uint64_t t[2 * kMaxLimbs];
    for (uint32_t j = 0; j < limbs; ++j) {
      t[j] = a.v[j];
      t[j + limbs] = 0;
    }
    Limbs r;
    Reduce(r.v, t);
    FromLimbs(out, r, limbs);
    SecureWipe(t, sizeof t);
    SecureWipe(&r, sizeof r);
  }
};

// ---- Montgomery in 52-bit digits, through IFMA ----

// For the 1024- and 2048-bit moduli on processors with AVX-512 IFMA. Its R
// is 2^(52 digits), and its values stay below 2N between products (see
// MontgomeryIfma.cpp); only the value that leaves is reduced below N.
struct IfmaRing {
  using Value = montgomery_ifma::Digits;
  montgomery_ifma::Modulus mod;
  Value rr{};  // R^2 mod N
  Value r1{};  // R mod N

  uint32_t Len() const { return mod.digits; }

  bool Setup(const BigInt* m) {
    if (!montgomery_ifma::Setup(&mod, m)) return false;
    BigInt r, one;
    BigInt_SetWord(&one, 1);
    if (!BigInt_ShiftLeft(&r, &one, 52 * mod.digits) || !BigInt_Mod(&r, &r, m)) return false;
    montgomery_ifma::ToDigits(&r1, &r, mod.digits);
    if (!BigInt_ModSquare(&r, &r, m)) return false;
    montgomery_ifma::ToDigits(&rr, &r, mod.digits);
    return true;
  }
  bool Mul(Value* r, const Value& a, const Value& b) const {
    montgomery_ifma::Mul(mod, r, a, b);
    return true;
  }
  bool Square(Value* r, const Value& a) const { return Mul(r, a, a); }
  void Select(Value* out, const Value* table, int size, int index) const {
    montgomery_ifma::Select(out, table, 1, size, index, mod.digits);
  }
  bool One(Value* r) const {
    *r = r1;
    return true;
  }
  void Enter(Value* x, const BigInt* b) const {
    montgomery_ifma::ToDigits(x, b, mod.digits);
    Mul(x, *x, rr);
  }
  // The product with one, (a + m N) / R for a < 2N, is at most N, and N
  // only for a multiple of N: the masked subtraction makes that 0.
  void Leave(BigInt* out, const Value& a) const {
    Value one{}, r;
    one.v[0] = 1;
    Mul(&r, a, one);
    montgomery_ifma::Finish(mod, &r);
    montgomery_ifma::FromDigits(out, r, mod.digits);
    SecureWipe(&r, sizeof r);
  }
};

// Two powers walked as one (the CRT halves of a private key): each product
// of one is taken together with the same product of the other, so that the
// IFMA rounds of one fill the other's waits. Both moduli have the same digit
// count. Its operands are pairs: moduli, bases and outputs, and exponents
// whose windows are read each for its own half.
struct IfmaPairRing {
  struct Value {
    montgomery_ifma::Digits half[2];
  };
  IfmaRing ring[2];

  bool Setup(const BigInt* const* m) {
    return ring[0].Setup(m[0]) && ring[1].Setup(m[1]) && ring[0].Len() == ring[1].Len();
  }
  bool Mul(Value* r, const Value& a, const Value& b) const {
    montgomery_ifma::MulPair(ring[0].mod, &r->half[0], a.half[0], b.half[0], ring[1].mod, &r->half[1], a.half[1],
                             b.half[1]);
    return true;
  }
  bool Square(Value* r, const Value& a) const { return Mul(r, a, a); }
  // Each half's entry from its own column of the table.
  void Select(Value* out, const Value* table, int size, const std::array<int, 2>& index) const {
    for (int h = 0; h < 2; ++h) {
      montgomery_ifma::Select(&out->half[h], &table[0].half[h], 2, size, index[h], ring[h].Len());
    }
  }
  bool One(Value* r) const { return ring[0].One(&r->half[0]) && ring[1].One(&r->half[1]); }
  void Enter(Value* x, const BigInt* const* b) const {
    for (int h = 0; h < 2; ++h) ring[h].Enter(&x->half[h], b[h]);
  }
  void Leave(BigInt* const* out, const Value& a) const {
    for (int h = 0; h < 2; ++h) ring[h].Leave(out[h], a.half[h]);
  }
};
static_assert(sizeof(IfmaPairRing::Value) == 2 * sizeof(montgomery_ifma::Digits),
              "a table of pairs is each half's table at a stride of two");

// ---- The fixed window, for secret exponents ----

// Width of the fixed window: 16 or 32 table entries.
int FixedWindowWidth(int bits) { return bits >= 256 ? 5 : 4; }

constexpr int kMaxFixedTable = 32;

// The w bits of e's window number `window` (counted from the bottom).
int WindowDigit(const BigInt* e, int window, int w) {
  int digit = 0;
  for (int j = w - 1; j >= 0; --j) digit = digit << 1 | BigInt_TestBit(e, window * w + j);
  return digit;
}

// The same window of each of a pair of exponents.
std::array<int, 2> WindowDigit(const BigInt* const* e, int window, int w) {
  return {WindowDigit(e[0], window, w), WindowDigit(e[1], window, w)};
}

// out := base^e in the Montgomery ring with the same sequence of products
// for every exponent below 2^bits: bits rounded up to whole windows, each
// window w squarings and one product with the entry it names (entry 0
// being one), the entry read by the ring's Select, which reads them all.
template <typename Ring, typename Exponent>
bool FixedWindow(const Ring& ring, typename Ring::Value* out, const typename Ring::Value& base, Exponent e,
                 int bits) {
  using Value = typename Ring::Value;
  const int w = FixedWindowWidth(bits);
  const int size = 1 << w;
  const int windows = (bits + w - 1) / w;
  Value table[kMaxFixedTable];
  ring.One(&table[0]);
  table[1] = base;
  for (int i = 2; i < size; ++i) {
    if (i % 2 == 0) {
      ring.Square(&table[i], table[i / 2]);
    } else {
      ring.Mul(&table[i], table[i - 1], base);
    }
  }
  Value acc = table[0], entry;
  for (int window = windows - 1; window >= 0; --window) {
    for (int j = 0; j < w; ++j) ring.Square(&acc, acc);
    ring.Select(&entry, table, size, WindowDigit(e, window, w));
    ring.Mul(&acc, acc, entry);
  }
  *out = acc;
  SecureWipe(table, sizeof table);
  SecureWipe(&acc, sizeof acc);
  SecureWipe(&entry, sizeof entry);
  return true;
}

bool IsWholeWordsOdd(const BigInt* m) {
  const int bits = BigInt_BitLength(m);
  return bits > 0 && bits % 32 == 0 && BigInt_TestBit(m, 0);
}

// base reduced into [0, m) when it is negative or not below m; otherwise
// copied as it stands.
bool ReducedBase(BigInt* out, const BigInt* base, const BigInt* m) {
  if (IsNegative(base) || BigInt_CompareMagnitude(base, m) >= 0) return BigInt_Mod(out, base, m) == 1;
  BigInt_Copy(out, base);
  out->sign = 0;
  return true;
}

// The exponent of a secret power in the words of its `bits` (at least its
// own length).
void SecretExponent(BigInt* out, const BigInt* e, int bits) { CopyWords(out, e, uint32_t(bits + 31) / 32); }

bool ModulusFits(const BigInt* m) { return IsPositive(m) && SignificantWords(m) <= BIGINT_MODULUS_WORDS; }

// What every exponentiation settles before its walk: 0 for a modulus it
// cannot serve; 1 for a zero exponent (out := 1, or 0 modulo 1); -1 when
// the walk must run.
int Settle(BigInt* out, const BigInt* e, const BigInt* m) {
  if (!ModulusFits(m)) return 0;
  if (!IsZero(e)) return -1;
  BigInt_SetWord(out, IsOne(m) ? 0 : 1);
  return 1;
}

}  // namespace

namespace {

// walk(ring) with the ring whose rows suit this processor and whose length
// is fixed at compile time where the modulus has one of the common ones.
template <class Row, class Walk>
bool WithRingOf(const BigInt* m, const Walk& walk) {
  switch ((SignificantWords(m) + 1) / 2) {
    case 16:
      return walk(MontRing64<Row, 16>{});
    case 32:
      return walk(MontRing64<Row, 32>{});
    default:
      return walk(MontRing64<Row, 0>{});
  }
}

bool UsesIfma(MontgomeryKernel kernel, const BigInt* m) {
  const bool fits = montgomery_ifma::DigitsFor(BigInt_BitLength(m)) != 0;
  return (kernel == MontgomeryKernel::kBest || kernel == MontgomeryKernel::kIfma) && fits &&
         montgomery_ifma::Supported();
}

// walk(ring) with the kernel's ring; false when the processor lacks the
// kernel or it does not serve the modulus.
template <class Walk>
bool WithRing(MontgomeryKernel kernel, const BigInt* m, const Walk& walk) {
  if (UsesIfma(kernel, m)) return walk(IfmaRing{});
  switch (kernel) {
    case MontgomeryKernel::kIfma:
      return false;
    case MontgomeryKernel::kPortable:
      return WithRingOf<PortableRow>(m, walk);
    case MontgomeryKernel::kMulx:
    case MontgomeryKernel::kBest:
      break;
  }
#ifdef MODEXP_MULX_ROWS
  if (HasMulx()) return WithRingOf<MulxRow>(m, walk);
#endif
  return kernel == MontgomeryKernel::kBest && WithRingOf<PortableRow>(m, walk);
}

template <class Ring>
bool MontgomeryWalk(Ring ring, BigInt* out, const BigInt* b, const BigInt* exponent, const BigInt* m) {
  if (!ring.Setup(m)) return false;
  typename Ring::Value x, result;
  ring.Enter(&x, b);  // base x R mod N
  const bool ok = SlidingWindow(ring, &result, x, exponent);
  if (ok) ring.Leave(out, result);
  SecureWipe(&x, sizeof x);
  SecureWipe(&result, sizeof result);
  return ok;
}

// The operands are BigInt records for a ring of one modulus, arrays of two
// of them for a pair.
template <class Ring, class Out, class Base, class Exponent, class Modulus>
bool SecretWalk(Ring ring, Out out, Base b, Exponent exponent, Modulus m, int bits) {
  if (!ring.Setup(m)) return false;
  typename Ring::Value x, result;
  ring.Enter(&x, b);
  FixedWindow(ring, &result, x, exponent, bits);
  ring.Leave(out, result);
  SecureWipe(&x, sizeof x);
  SecureWipe(&result, sizeof result);
  return true;
}

}  // namespace

bool MontgomeryKernelAvailable(MontgomeryKernel kernel) {
  switch (kernel) {
    case MontgomeryKernel::kBest:
    case MontgomeryKernel::kPortable:
      return true;
    case MontgomeryKernel::kMulx:
#ifdef MODEXP_MULX_ROWS
      return HasMulx();
#else
      return false;
#endif
    case MontgomeryKernel::kIfma:
      return montgomery_ifma::Supported();
  }
  return false;
}

int BigInt_ModExpSecret(BigInt* out, const BigInt* base, const BigInt* e, const BigInt* m, int exponentBits) {
  return ModExpSecretWith(MontgomeryKernel::kBest, out, base, e, m, exponentBits);
}

int ModExpSecretWith(MontgomeryKernel kernel, BigInt* out, const BigInt* base, const BigInt* e, const BigInt* m,
                     int exponentBits) {
  if (!MontgomeryKernelAvailable(kernel) || !ModulusFits(m)) return 0;
  // An even modulus has no Montgomery form: no secret exponent here works
  // modulo one, so it takes the general path.
  if (!BigInt_TestBit(m, 0)) return BigInt_ModExp(out, base, e, m);
  if (IsOne(m)) {
    BigInt_SetWord(out, 0);
    return 1;
  }
  const int eBits = BigInt_BitLength(e);
  const int bits = eBits > exponentBits ? eBits : exponentBits;
  if (bits == 0) {
    BigInt_SetWord(out, 1);
    return 1;
  }
  BigInt b, exponent;
  SecretExponent(&exponent, e, bits);
  if (!ReducedSecret(&b, base, m)) return 0;
  const bool ok = WithRing(kernel, m, [&](auto ring) { return SecretWalk(ring, out, &b, &exponent, m, bits); });
  SecureWipe(&b, sizeof b);
  SecureWipe(&exponent, sizeof exponent);
  return ok ? 1 : 0;
}

int BigInt_ModExpSecretPair(const BigIntSecretPower* first, const BigIntSecretPower* second) {
  const BigIntSecretPower* job[2] = {first, second};
  BigInt b[2], exponent[2];
  bool paired = montgomery_ifma::Supported();
  int bits = 0;
  for (int h = 0; h < 2; ++h) {
    const BigIntSecretPower& p = *job[h];
    const int eBits = BigInt_BitLength(p.e);
    const int hBits = eBits > p.exponentBits ? eBits : p.exponentBits;
    bits = hBits > bits ? hBits : bits;
    const uint32_t digits = montgomery_ifma::DigitsFor(BigInt_BitLength(p.m));
    paired = paired && hBits > 0 && ModulusFits(p.m) && BigInt_TestBit(p.m, 0) && digits != 0 &&
             digits == montgomery_ifma::DigitsFor(BigInt_BitLength(first->m));
  }
  // Everything the walk reads is copied first: an output may be the other
  // power's input.
  for (int h = 0; paired && h < 2; ++h) {
    SecretExponent(&exponent[h], job[h]->e, bits);
    paired = ReducedSecret(&b[h], job[h]->base, job[h]->m);
  }
  bool ok = false;
  if (paired) {
    BigInt* const out[2] = {first->out, second->out};
    const BigInt* const bases[2] = {&b[0], &b[1]};
    const BigInt* const exponents[2] = {&exponent[0], &exponent[1]};
    const BigInt* const moduli[2] = {first->m, second->m};
    ok = SecretWalk(IfmaPairRing{}, out, bases, exponents, moduli, bits);
  }
  SecureWipe(b, sizeof b);
  SecureWipe(exponent, sizeof exponent);
  if (ok) return 1;
  // Otherwise one after the other, the first's output written before the
  // second reads its inputs.
  BigInt secondModulus;
  BigInt_Copy(&b[1], second->base);
  const int eBits = BigInt_BitLength(second->e);
  SecretExponent(&exponent[1], second->e, eBits > second->exponentBits ? eBits : second->exponentBits);
  BigInt_Copy(&secondModulus, second->m);
  ok = BigInt_ModExpSecret(first->out, first->base, first->e, first->m, first->exponentBits) == 1 &&
       BigInt_ModExpSecret(second->out, &b[1], &exponent[1], &secondModulus, second->exponentBits) == 1;
  SecureWipe(b, sizeof b);
  SecureWipe(exponent, sizeof exponent);
  return ok ? 1 : 0;
}

int BigInt_ModInverseSecret(BigInt* out, const BigInt* a, const BigInt* p) {
  BigInt pm2, r;
  if (!IsPositive(p) || !BigInt_TestBit(p, 0) || BigInt_BitLength(p) < 2) return 0;
  BigInt_SubWord(&pm2, p, 2);
  if (!BigInt_ModExpSecret(&r, a, &pm2, p, BigInt_BitLength(p))) return 0;
  if (IsZero(&r)) {
    BigInt_SetWord(out, 0);
    return -1;
  }
  // Copied over p's words, not the inverse's own.
  const uint32_t length = r.length;
  CopyWords(out, &r, SignificantWords(p));
  out->length = length;
  SecureWipe(&r, sizeof r);
  return 1;
}

namespace {

// out := a b mod m for a, b in [0, m): both into the working form, one
// product, and out again.
template <class Ring>
bool SecretProduct(Ring ring, BigInt* out, const BigInt* a, const BigInt* b, const BigInt* m) {
  if (!ring.Setup(m)) return false;
  typename Ring::Value x, y;
  ring.Enter(&x, a);
  ring.Enter(&y, b);
  ring.Mul(&x, x, y);
  ring.Leave(out, x);
  SecureWipe(&x, sizeof x);
  SecureWipe(&y, sizeof y);
  return true;
}

}  // namespace

int BigInt_ModMulSecret(BigInt* out, const BigInt* a, const BigInt* b, const BigInt* m) {
  if (!ModulusFits(m)) return 0;
  // An even modulus has no Montgomery form; no secret product here is
  // taken modulo one.
  if (!BigInt_TestBit(m, 0)) return BigInt_ModMul(out, a, b, m);
  if (IsOne(m)) {
    BigInt_SetWord(out, 0);
    return 1;
  }
  BigInt x, y;
  const bool ok = ReducedSecret(&x, a, m) && ReducedSecret(&y, b, m) &&
                  WithRing(MontgomeryKernel::kBest, m, [&](auto ring) { return SecretProduct(ring, out, &x, &y, m); });
  SecureWipe(&x, sizeof x);
  SecureWipe(&y, sizeof y);
  return ok ? 1 : 0;
}

int BigInt_ModAddSecret(BigInt* out, const BigInt* a, const BigInt* b, const BigInt* m) {
  if (!ModulusFits(m)) return 0;
  BigInt x, y;
  if (!ReducedSecret(&x, a, m) || !ReducedSecret(&y, b, m)) return 0;
  const uint32_t words = SignificantWords(m);
  uint32_t sum[BIGINT_MODULUS_WORDS], diff[BIGINT_MODULUS_WORDS];
  uint64_t carry = 0, borrow = 0;
  for (uint32_t i = 0; i < words; ++i) {
    const uint64_t t = uint64_t(WordOrZero(&x, i)) + WordOrZero(&y, i) + carry;
    sum[i] = uint32_t(t);
    carry = t >> 32;
  }
  for (uint32_t i = 0; i < words; ++i) {
    const uint64_t t = uint64_t(sum[i]) - m->magnitude[i] - borrow;
    diff[i] = uint32_t(t);
    borrow = t >> 63;
  }
  // The sum is below 2m: m comes off unless it is below m already (no
  // carry out, and a borrow), chosen by a mask.
  const uint32_t keep = 0u - uint32_t((carry == 0) & (borrow != 0));
  for (uint32_t i = 0; i < words; ++i) out->magnitude[i] = (sum[i] & keep) | (diff[i] & ~keep);
  NormaliseWords(out, words);
  SecureWipe(&x, sizeof x);
  SecureWipe(&y, sizeof y);
  SecureWipe(sum, sizeof sum);
  SecureWipe(diff, sizeof diff);
  return 1;
}

int BigInt_ModExpMontgomery(BigInt* out, const BigInt* base, const BigInt* e, const BigInt* m) {
  return ModExpMontgomeryWith(MontgomeryKernel::kBest, out, base, e, m);
}

int ModExpMontgomeryWith(MontgomeryKernel kernel, BigInt* out, const BigInt* base, const BigInt* e, const BigInt* m) {
  if (!MontgomeryKernelAvailable(kernel) || !IsWholeWordsOdd(m)) return 0;
  const int settled = Settle(out, e, m);
  if (settled >= 0) return settled;
  BigInt b, exponent;
  BigInt_Copy(&exponent, e);  // out may be e
  if (!ReducedBase(&b, base, m)) return 0;
  const bool ok = WithRing(kernel, m, [&](auto ring) { return MontgomeryWalk(ring, out, &b, &exponent, m); });
  SecureWipe(&b, sizeof b);
  SecureWipe(&exponent, sizeof exponent);
  return ok ? 1 : 0;
}

int BigInt_ModExpPlain(BigInt* out, const BigInt* base, const BigInt* e, const BigInt* m) {
  const int settled = Settle(out, e, m);
  if (settled >= 0) return settled;
  BigInt b, exponent, modulus, result;
  BigInt_Copy(&exponent, e);
  BigInt_Copy(&modulus, m);
  if (!BigInt_Mod(&b, base, &modulus)) return 0;
  const PlainRing ring{&modulus};
  const bool ok = SlidingWindow(ring, &result, b, &exponent);
  if (ok) BigInt_Copy(out, &result);
  SecureWipe(&b, sizeof b);
  SecureWipe(&exponent, sizeof exponent);
  SecureWipe(&result, sizeof result);
  return ok ? 1 : 0;
}

int BigInt_ModExp(BigInt* out, const BigInt* base, const BigInt* e, const BigInt* m) {
  const int settled = Settle(out, e, m);
  if (settled >= 0) return settled;
  return IsWholeWordsOdd(m) ? BigInt_ModExpMontgomery(out, base, e, m) : BigInt_ModExpPlain(out, base, e, m);
}

int BigInt_ModExpReduced(BigInt* out, const BigInt* base, const BigInt* e, const BigInt* m) {
  if (!ModulusFits(m)) return 0;
  BigInt b;
  if (!BigInt_Mod(&b, base, m)) return 0;
  const int ok = BigInt_ModExp(out, &b, e, m);
  SecureWipe(&b, sizeof b);
  return ok;
}
