#include "BigIntModular.h"

#include <cstring>
#include <utility>

#include "SecureWipe.h"
#include "internal/ModularSupport.h"

using namespace bigint_modular;

// ---- Reduction and modular operations ----

int BigInt_Mod(BigInt* out, const BigInt* a, const BigInt* m) {
  if (!IsPositive(m)) return 0;
  BigInt r;
  if (!BigInt_Divide(nullptr, &r, a, m)) return 0;
  if (IsZero(&r)) {
    BigInt_SetWord(out, 0);
    return 1;
  }
  // |r| < m, so one addition brings a negative remainder into [0, m).
  if (r.sign && !BigInt_Add(&r, &r, m)) return 0;
  BigInt_Copy(out, &r);
  return 1;
}

int BigInt_ModSub(BigInt* out, const BigInt* a, const BigInt* b, const BigInt* m) {
  if (!IsPositive(m)) return 0;
  BigInt reducedB, t;
  if (!BigInt_Divide(nullptr, &reducedB, b, m)) return 0;
  if (!BigInt_Sub(&t, a, &reducedB)) return 0;
  return BigInt_Mod(out, &t, m);
}

int BigInt_ModMul(BigInt* out, const BigInt* a, const BigInt* b, const BigInt* m) {
  if (!IsPositive(m)) return 0;
  BigInt product;
  const int ok = a == b ? BigInt_Square(&product, a) : BigInt_Mul(&product, a, b);
  if (!ok) return 0;
  return BigInt_Mod(out, &product, m);
}

int BigInt_ModSquare(BigInt* out, const BigInt* a, const BigInt* m) { return BigInt_ModMul(out, a, a, m); }

// ---- Barrett ----

int BigInt_BarrettSetup(BigInt* mu, const BigInt* m) {
  if (!IsPositive(m)) return 0;
  const int k = BigInt_BitLength(m);
  BigInt power, one;
  BigInt_SetWord(&one, 1);
  if (!BigInt_ShiftLeft(&power, &one, unsigned(2 * k))) return 0;
  BigInt q;
  if (!BigInt_Divide(&q, nullptr, &power, m)) return 0;
  BigInt_Copy(mu, &q);
  return k;
}

int BigInt_BarrettModMul(BigInt* out, const BigInt* a, const BigInt* b, const BigInt* m, const BigInt* mu, int k) {
  if (!IsPositive(m) || k <= 0) return 0;
  BigInt x, q, t;
  if (!(a == b ? BigInt_Square(&x, a) : BigInt_Mul(&x, a, b))) return 0;
  // q := ((x >> k) x mu) >> k never exceeds x / m, and falls short of it by
  // less than four, so r = x - q m is non-negative and below 4m.
  BigInt_ShiftRight(&t, &x, unsigned(k));
  if (!BigInt_Mul(&q, &t, mu)) return 0;
  BigInt_ShiftRight(&q, &q, unsigned(k));
  if (!BigInt_Mul(&t, &q, m)) return 0;
  BigInt_Sub(&x, &x, &t);
  for (int i = 0; i < 3 && BigInt_Compare(&x, m) >= 0; ++i) BigInt_Sub(&x, &x, m);
  BigInt_Copy(out, &x);
  return BigInt_Compare(&x, m) >= 0 ? -1 : 1;
}

// ---- Inverses ----

int BigInt_ModInverse(BigInt* out, const BigInt* a, const BigInt* m) {
  if (IsNegative(a) || IsNegative(m) || IsZero(m)) return -1;
  // Euclid on (A, B) = (a, m) with the magnitudes of a's cofactors: Y for A,
  // X for B. The cofactors alternate in sign, so only the parity of the
  // step count is kept.
  BigInt A, B, X, Y, D, M, T;
  BigInt_Copy(&A, a);
  BigInt_Copy(&B, m);
  BigInt_SetWord(&X, 0);
  BigInt_SetWord(&Y, 1);
  bool negative = false;
  while (!IsZero(&B)) {
    BigInt_Divide(&D, &M, &A, &B);
    BigInt_Copy(&A, &B);
    BigInt_Copy(&B, &M);
    // |cofactors| stay below m, so neither product nor sum can overflow.
    BigInt_Mul(&T, &D, &X);
    BigInt_Add(&T, &T, &Y);
    BigInt_Copy(&Y, &X);
    BigInt_Copy(&X, &T);
    negative = !negative;
  }
  if (!IsOne(&A)) {
    BigInt_SetWord(out, 0);
    return -1;
  }
  if (negative) BigInt_Sub(&Y, m, &Y);
  BigInt_Mod(out, &Y, m);
  return 1;
}

namespace {

// v := v / 2 mod m for an odd m and 0 <= v < m.
void HalveMod(BigInt* v, const BigInt* m) {
  if (BigInt_TestBit(v, 0)) BigInt_Add(v, v, m);
  BigInt_ShiftRight1(v, v);
}

// x := x - y mod m for 0 <= x, y < m.
void SubMod(BigInt* x, const BigInt* y, const BigInt* m) {
  BigInt_Sub(x, x, y);
  if (x->sign) BigInt_Add(x, x, m);
}

}  // namespace

int BigInt_ModInverseBinary(BigInt* out, const BigInt* a, const BigInt* m) {
  if (IsNegative(a) || IsNegative(m) || IsZero(m)) return -1;
  if (!BigInt_TestBit(m, 0)) return BigInt_ModInverse(out, a, m);
  // Invariants: x1 a = u and x2 a = v (mod m).
  BigInt u, v, x1, x2;
  BigInt_Mod(&u, a, m);
  BigInt_Copy(&v, m);
  BigInt_SetWord(&x1, 1);
  BigInt_SetWord(&x2, 0);
  while (!IsZero(&u)) {
    while (!BigInt_TestBit(&u, 0)) {
      BigInt_ShiftRight1(&u, &u);
      HalveMod(&x1, m);
    }
    while (!BigInt_TestBit(&v, 0)) {
      BigInt_ShiftRight1(&v, &v);
      HalveMod(&x2, m);
    }
    if (BigInt_CompareMagnitude(&u, &v) >= 0) {
      BigInt_Sub(&u, &u, &v);
      SubMod(&x1, &x2, m);
    } else {
      BigInt_Sub(&v, &v, &u);
      SubMod(&x2, &x1, m);
    }
  }
  // v is now gcd(a, m).
  if (!IsOne(&v)) {
    BigInt_SetWord(out, 0);
    return -1;
  }
  BigInt_Mod(out, &x2, m);
  return 1;
}

// ---- GCD and LCM ----

int BigInt_BinaryGcd(BigInt* out, const BigInt* a, const BigInt* b) {
  BigInt u, v;
  BigInt_Copy(&u, a);
  BigInt_Copy(&v, b);
  u.sign = v.sign = 0;
  if (BigInt_CompareMagnitude(&u, &v) < 0) std::swap(u, v);
  unsigned common = 0;
  while (!IsZero(&v)) {
    const bool uEven = !BigInt_TestBit(&u, 0), vEven = !BigInt_TestBit(&v, 0);
    if (uEven && vEven) {
      BigInt_ShiftRight1(&u, &u);
      BigInt_ShiftRight1(&v, &v);
      ++common;
    } else if (uEven) {
      BigInt_ShiftRight1(&u, &u);
    } else if (vEven) {
      BigInt_ShiftRight1(&v, &v);
    } else {
      BigInt_Sub(&u, &u, &v);  // u >= v: both odd, the difference even
      BigInt_ShiftRight1(&u, &u);
    }
    if (BigInt_CompareMagnitude(&v, &u) > 0) std::swap(u, v);
  }
  // gcd(a, b) divides both, so shifting back never outgrows the inputs.
  BigInt_ShiftLeft(&u, &u, common);
  BigInt_Copy(out, &u);
  return 1;
}

int BigInt_Gcd(BigInt* out, const BigInt* a, const BigInt* b) { return BigInt_BinaryGcd(out, a, b); }

int BigInt_Lcm(BigInt* out, const BigInt* a, const BigInt* b) {
  BigInt g, product;
  BigInt_BinaryGcd(&g, a, b);
  if (IsZero(&g)) {
    BigInt_SetWord(out, 0);
    return 1;
  }
  if (!BigInt_Mul(&product, a, b)) return 0;
  product.sign = 0;
  BigInt_Divide(&product, nullptr, &product, &g);
  BigInt_Copy(out, &product);
  return 1;
}

// ---- Montgomery building blocks ----

int Montgomery_Setup(MontgomeryContext* ctx, const BigInt* n) {
  if (!IsPositive(n) || !BigInt_TestBit(n, 0)) return 0;
  const int bits = BigInt_BitLength(n);
  if (bits % 32 != 0 || bits > int(32 * BIGINT_MODULUS_WORDS)) return 0;
  ctx->bits = bits;
  BigInt_Copy(&ctx->n, n);
  ctx->factor = NegativeInverseWord(n->magnitude[0]);
  BigInt_SetWord(&ctx->nPrime, ctx->factor);
  // R mod N first and its square after, so that no intermediate value needs
  // more than 2 x bits bits.
  BigInt r, one;
  BigInt_SetWord(&one, 1);
  if (!BigInt_ShiftLeft(&r, &one, unsigned(bits))) return 0;
  if (!BigInt_Mod(&r, &r, n)) return 0;
  return BigInt_ModSquare(&ctx->rr, &r, n);
}

int Montgomery_Reduce(BigInt* out, const BigInt* t, const MontgomeryContext* ctx) {
  const uint32_t len = ctx->n.length;
  if (t->sign && !IsZero(t)) return 0;
  const uint32_t tLen = SignificantWords(t);
  if (tLen > 2 * len) return 0;
  uint32_t w[2 * BIGINT_MODULUS_WORDS + 2] = {0};
  std::memcpy(w, t->magnitude, tLen * sizeof(uint32_t));
  // One round per word of N, whatever the size of T: each clears word i.
  for (uint32_t i = 0; i < len; ++i) {
    const uint32_t q = w[i] * ctx->factor;
    uint32_t carry = BigInt_MulAddWordKernel(w + i, ctx->n.magnitude, len, q);
    for (uint32_t j = i + len; carry != 0 && j <= 2 * len; ++j) {
      const uint64_t s = uint64_t(w[j]) + carry;
      w[j] = uint32_t(s);
      carry = uint32_t(s >> 32);
    }
  }
  BigInt r;
  std::memcpy(r.magnitude, w + len, (len + 1) * sizeof(uint32_t));
  r.length = len + 1;
  r.sign = 0;
  Normalise(&r);
  // (T + qN) / R < 3N for every T < R^2 (R < 2N): at most two subtractions.
  while (BigInt_CompareMagnitude(&r, &ctx->n) >= 0) BigInt_Sub(&r, &r, &ctx->n);
  BigInt_Copy(out, &r);
  SecureWipe(w, sizeof w);
  SecureWipe(&r, sizeof r);
  return 1;
}

int Montgomery_Mul(BigInt* out, const BigInt* a, const BigInt* b, const MontgomeryContext* ctx) {
  BigInt product;
  if (!(a == b ? BigInt_Square(&product, a) : BigInt_Mul(&product, a, b))) return 0;
  const int ok = Montgomery_Reduce(out, &product, ctx);
  SecureWipe(&product, sizeof product);
  return ok;
}

// ---- P160 ----

namespace {

constexpr uint32_t kP160Words = 5;

BigInt MakeP160() {
  BigInt p{};
  p.magnitude[0] = 0x7FFFFFFFu;
  for (uint32_t i = 1; i < kP160Words; ++i) p.magnitude[i] = 0xFFFFFFFFu;
  p.length = kP160Words;
  return p;
}

const BigInt kP160 = MakeP160();

}  // namespace

const BigInt* P160_Modulus() { return &kP160; }

int P160_Reduce(BigInt* out, const BigInt* a) {
  if (a->sign && !IsZero(a)) return BigInt_Mod(out, a, &kP160);
  // 2^160 = 2^31 + 1 (mod P160): fold the words above 160 bits down as
  // H + H x 2^31 until none are left; each fold removes about 128 bits.
  uint32_t w[BIGINT_WORDS + 2] = {0};
  uint32_t n = SignificantWords(a);
  std::memcpy(w, a->magnitude, n * sizeof(uint32_t));
  while (n > kP160Words) {
    uint32_t high[BIGINT_WORDS] = {0};
    const uint32_t hn = n - kP160Words;
    std::memcpy(high, w + kP160Words, hn * sizeof(uint32_t));
    std::memset(w + kP160Words, 0, hn * sizeof(uint32_t));
    uint64_t carry = 0;
    uint32_t i = 0;
    for (; i <= hn; ++i) {
      const uint32_t h = i < hn ? high[i] : 0;
      const uint32_t shifted = (h << 31) | (i > 0 ? high[i - 1] >> 1 : 0);
      const uint64_t s = uint64_t(w[i]) + h + shifted + carry;
      w[i] = uint32_t(s);
      carry = s >> 32;
    }
    for (; carry != 0; ++i) {
      const uint64_t s = uint64_t(w[i]) + carry;
      w[i] = uint32_t(s);
      carry = s >> 32;
    }
    n = kP160Words + 1 > i ? kP160Words + 1 : i;
    while (n > 0 && w[n - 1] == 0) --n;
  }
  BigInt r;
  std::memcpy(r.magnitude, w, kP160Words * sizeof(uint32_t));
  r.length = n;
  r.sign = 0;
  Normalise(&r);
  while (BigInt_CompareMagnitude(&r, &kP160) >= 0) BigInt_Sub(&r, &r, &kP160);
  BigInt_Copy(out, &r);
  return 1;
}

int P160_ModMul(BigInt* out, const BigInt* a, const BigInt* b) {
  BigInt product;
  if (!(a == b ? BigInt_Square(&product, a) : BigInt_Mul(&product, a, b))) return 0;
  return P160_Reduce(out, &product);
}

int P160_ModSquare(BigInt* out, const BigInt* a) { return P160_ModMul(out, a, a); }

int P160_ModInverse(BigInt* out, const BigInt* a) { return BigInt_ModInverse(out, a, &kP160); }
