// The inverse modulo any odd modulus whose steps do not follow the value
// inverted: Bernstein and Yang's divsteps ("Fast constant-time gcd
// computation and modular inversion", 2019), in batches of 62 on signed
// numbers of 62-bit limbs, the way libsecp256k1's modinv64 computes them.
//
// From f = m (odd), g = a, delta = 1, each divstep does
//   delta > 0 and g odd:  (delta, f, g) := (1 - delta, g, (g - f) / 2)
//   g odd otherwise:      (delta, f, g) := (1 + delta, f, (g + f) / 2)
//   g even:               (delta, f, g) := (1 + delta, f, g / 2)
// and keeps d and e with f = d a and g = e a (mod m). g reaches 0 within
// floor((49 bits + 80) / 17) steps for m and a below 2^bits (their
// Theorem 11.2), f is then +-gcd(a, m), and for gcd 1 the inverse is +-d.
// A batch of 62 steps depends only on the low 62 bits of f and g: it is run
// on one word into a matrix of four factors, which then moves the whole f,
// g, d and e at once. Every step is done by masks, and the number of
// batches follows m's length alone.
#include <cstdint>

#include "BigIntModular.h"
#include "SecureWipe.h"
#include "internal/ModularSupport.h"

using namespace bigint_modular;

namespace {

using i128 = __int128;

constexpr int kBatch = 62;
constexpr uint64_t kLimbMask = (uint64_t(1) << kBatch) - 1;
// Limbs for a modulus of BIGINT_MODULUS_WORDS words, with one to spare for
// the sign and the sums of a batch.
constexpr uint32_t kMaxLimbs = BIGINT_MODULUS_WORDS * 32 / kBatch + 2;

// sum v[i] 2^(62 i): every limb in [0, 2^62) but the top one, which is
// signed.
struct Signed62 {
  int64_t v[kMaxLimbs];
};

// 2^62 times the step matrix of a batch: 2^62 (f', g') = (u f + v g,
// q f + r g).
struct Transition {
  int64_t u, v, q, r;
};

// All ones when x is negative (no shift of a negative value).
int64_t SignMask(int64_t x) { return -int64_t(uint64_t(x) >> 63); }

// 62 divsteps on the low bits of f (odd) and g, from eta = -delta; returns
// the new eta. u, v, q and r are taken modulo 2^64 for the shifts; they
// stay within [-2^62, 2^62]. With c1 the mask of delta > 0 and c2 that of
// g odd, g gets f added (negated under c1) and, under both, f gets the new
// g added: f := g and g := g - f, as the step says.
int64_t DivSteps(int64_t eta, uint64_t f, uint64_t g, Transition* t) {
  uint64_t u = 1, v = 0, q = 0, r = 1;
  for (int i = 0; i < kBatch; ++i) {
    uint64_t c1 = uint64_t(SignMask(eta));
    const uint64_t c2 = 0 - (g & 1);
    g += ((f ^ c1) - c1) & c2;
    q += ((u ^ c1) - c1) & c2;
    r += ((v ^ c1) - c1) & c2;
    c1 &= c2;
    eta = (eta ^ int64_t(c1)) - int64_t(c1 + 1);
    f += g & c1;
    u += q & c1;
    v += r & c1;
    g >>= 1;
    u <<= 1;
    v <<= 1;
  }
  *t = Transition{int64_t(u), int64_t(v), int64_t(q), int64_t(r)};
  return eta;
}

// (f, g) := (u f + v g, q f + r g) / 2^62, both divisions exact.
void UpdateFg(Signed62* f, Signed62* g, const Transition& t, uint32_t limbs) {
  i128 cf = i128(t.u) * f->v[0] + i128(t.v) * g->v[0];
  i128 cg = i128(t.q) * f->v[0] + i128(t.r) * g->v[0];
  cf >>= kBatch;
  cg >>= kBatch;
  for (uint32_t i = 1; i < limbs; ++i) {
    cf += i128(t.u) * f->v[i] + i128(t.v) * g->v[i];
    cg += i128(t.q) * f->v[i] + i128(t.r) * g->v[i];
    f->v[i - 1] = int64_t(uint64_t(cf) & kLimbMask);
    g->v[i - 1] = int64_t(uint64_t(cg) & kLimbMask);
    cf >>= kBatch;
    cg >>= kBatch;
  }
  f->v[limbs - 1] = int64_t(cf);
  g->v[limbs - 1] = int64_t(cg);
}

// (d, e) := (u d + v e, q d + r e) / 2^62 modulo m, for d and e in
// (-2m, m), into the same range: the multiples md and me of m that make
// the low 62 bits zero are added first (mInverse = m^-1 mod 2^62), and m is
// added once more to each that started negative, which keeps the results
// above -2m.
void UpdateDe(Signed62* d, Signed62* e, const Transition& t, const Signed62& m, uint64_t mInverse, uint32_t limbs) {
  const int64_t sd = SignMask(d->v[limbs - 1]), se = SignMask(e->v[limbs - 1]);
  int64_t md = (t.u & sd) + (t.v & se);
  int64_t me = (t.q & sd) + (t.r & se);
  i128 cd = i128(t.u) * d->v[0] + i128(t.v) * e->v[0];
  i128 ce = i128(t.q) * d->v[0] + i128(t.r) * e->v[0];
  md -= int64_t((mInverse * uint64_t(cd) + uint64_t(md)) & kLimbMask);
  me -= int64_t((mInverse * uint64_t(ce) + uint64_t(me)) & kLimbMask);
  cd += i128(m.v[0]) * md;
  ce += i128(m.v[0]) * me;
  cd >>= kBatch;
  ce >>= kBatch;
  for (uint32_t i = 1; i < limbs; ++i) {
    cd += i128(t.u) * d->v[i] + i128(t.v) * e->v[i] + i128(m.v[i]) * md;
    ce += i128(t.q) * d->v[i] + i128(t.r) * e->v[i] + i128(m.v[i]) * me;
    d->v[i - 1] = int64_t(uint64_t(cd) & kLimbMask);
    e->v[i - 1] = int64_t(uint64_t(ce) & kLimbMask);
    cd >>= kBatch;
    ce >>= kBatch;
  }
  d->v[limbs - 1] = int64_t(cd);
  e->v[limbs - 1] = int64_t(ce);
}

// Carries every limb's bits above 62 into the next one.
void Carry(Signed62* x, uint32_t limbs) {
  for (uint32_t i = 0; i + 1 < limbs; ++i) {
    x->v[i + 1] += (x->v[i] - int64_t(uint64_t(x->v[i]) & kLimbMask)) / (int64_t(1) << kBatch);
    x->v[i] = int64_t(uint64_t(x->v[i]) & kLimbMask);
  }
}

// x := x + m when x is negative, by a mask.
void AddIfNegative(Signed62* x, const Signed62& m, uint32_t limbs) {
  const int64_t negative = SignMask(x->v[limbs - 1]);
  for (uint32_t i = 0; i < limbs; ++i) x->v[i] += m.v[i] & negative;
  Carry(x, limbs);
}

// d in (-2m, m), negated when negate is all ones, into [0, m).
void Normalize(Signed62* d, int64_t negate, const Signed62& m, uint32_t limbs) {
  AddIfNegative(d, m, limbs);  // (-m, m)
  for (uint32_t i = 0; i < limbs; ++i) d->v[i] = (d->v[i] ^ negate) - negate;
  Carry(d, limbs);
  AddIfNegative(d, m, limbs);  // [0, m)
}

// The words of a non-negative x (`words` of them, or fewer when x fits)
// into 62-bit limbs, and back.
void ToLimbs(Signed62* out, const BigInt* x, uint32_t words, uint32_t limbs) {
  i128 acc = 0;
  int bits = 0;
  uint32_t next = 0;
  for (uint32_t i = 0; i < limbs; ++i) {
    while (bits < kBatch) {
      acc |= i128(next < words ? WordOrZero(x, next) : 0) << bits;
      ++next;
      bits += 32;
    }
    out->v[i] = int64_t(uint64_t(acc) & kLimbMask);
    acc >>= kBatch;
    bits -= kBatch;
  }
}

void FromLimbs(BigInt* out, const Signed62& x, uint32_t words) {
  i128 acc = 0;
  int bits = 0;
  uint32_t next = 0;
  for (uint32_t i = 0; i < words; ++i) {
    if (bits < 32) {
      acc |= i128(x.v[next++]) << bits;
      bits += kBatch;
    }
    out->magnitude[i] = uint32_t(acc);
    acc >>= 32;
    bits -= 32;
  }
  NormaliseWords(out, words);
}

}  // namespace

int BigInt_ModInverseSecretOdd(BigInt* out, const BigInt* a, const BigInt* m) {
  if (IsNegative(a) || IsNegative(m) || IsZero(m)) return -1;
  const uint32_t words = SignificantWords(m);
  if (!BigInt_TestBit(m, 0) || words > BIGINT_MODULUS_WORDS) return BigInt_ModInverse(out, a, m);
  const int bits = BigInt_BitLength(m);
  const uint32_t limbs = uint32_t(bits / kBatch) + 2;
  BigInt x;
  if (!ReducedSecret(&x, a, m)) return -1;
  Signed62 modulus{}, f{}, g{}, d{}, e{};
  ToLimbs(&modulus, m, words, limbs);
  ToLimbs(&g, &x, words, limbs);
  f = modulus;
  e.v[0] = 1;
  // m^-1 mod 2^64 by Newton's iteration (m is its own inverse to 3 bits).
  uint64_t mInverse = uint64_t(modulus.v[0]);
  for (int i = 0; i < 5; ++i) mInverse *= 2 - uint64_t(modulus.v[0]) * mInverse;
  const int steps = (49 * bits + 80) / 17 + 1;
  int64_t eta = -1;  // -delta
  for (int batch = 0; batch < (steps + kBatch - 1) / kBatch; ++batch) {
    Transition t;
    eta = DivSteps(eta, uint64_t(f.v[0]), uint64_t(g.v[0]), &t);
    UpdateFg(&f, &g, t, limbs);
    UpdateDe(&d, &e, t, modulus, mInverse, limbs);
  }
  // g is 0 now and f = +-gcd(a, m): the inverse exists when f is 1 or -1.
  const int64_t negative = SignMask(f.v[limbs - 1]);
  Signed62 magnitude = f;
  Normalize(&magnitude, negative, Signed62{}, limbs);  // |f|, as d's sign is settled below
  uint64_t notOne = uint64_t(magnitude.v[0] ^ 1);
  for (uint32_t i = 1; i < limbs; ++i) notOne |= uint64_t(magnitude.v[i]);
  int result = 1;
  if (notOne != 0) {
    BigInt_SetWord(out, 0);
    result = -1;
  } else {
    Normalize(&d, negative, modulus, limbs);
    FromLimbs(out, d, words);
  }
  SecureWipe(&x, sizeof x);
  SecureWipe(&f, sizeof f);
  SecureWipe(&g, sizeof g);
  SecureWipe(&d, sizeof d);
  SecureWipe(&e, sizeof e);
  return result;
}
