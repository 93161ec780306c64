#include "GF2m.h"

#include <cstring>

#include "internal/ECFields.h"
#include "internal/ModularSupport.h"

using namespace ec_fields;

namespace {

constexpr uint32_t kWords = BIGINT_WORDS;

uint32_t Used(const BigInt* a) { return bigint_modular::SignificantWords(a); }

int BitLength(const uint32_t* w, uint32_t n) {
  while (n > 0 && w[n - 1] == 0) --n;
  return n == 0 ? 0 : int(32 * (n - 1)) + 32 - __builtin_clz(w[n - 1]);
}

// out := the n words of w (normalised, sign 0).
void Store(BigInt* out, const uint32_t* w, uint32_t n) {
  while (n > 0 && w[n - 1] == 0) --n;
  std::memmove(out->magnitude, w, n * sizeof(uint32_t));
  out->length = n;
  out->sign = 0;
}

int Overflow(BigInt* out) {
  out->sign = 0;
  out->length = 0;
  return 0;
}

// r ^= f shifted up by s bits; r has room for the top of the shifted f.
void XorShifted(uint32_t* r, const uint32_t* f, uint32_t lf, uint32_t s) {
  const uint32_t ws = s / 32, bs = s % 32;
  if (bs == 0) {
    for (uint32_t j = 0; j < lf; ++j) r[j + ws] ^= f[j];
    return;
  }
  for (uint32_t j = 0; j < lf; ++j) {
    r[j + ws] ^= f[j] << bs;
    r[j + ws + 1] ^= f[j] >> (32 - bs);
  }
}

// The field of f when it is one of the two pentanomials of the curves.
bool FixedField(const BigInt* f, Gf2Field* field) {
  Gf2Poly poly;
  if (!Gf2PolyOfModulus(f, &poly)) return false;
  *field = Gf2FieldOf(poly);
  return true;
}

int FixedReduce(Gf2Poly poly, BigInt* out, const BigInt* u) {
  const Gf2Field f = Gf2FieldOf(poly);
  Gf2 a;
  Gf2FromBigInt(f, &a, u);
  Gf2ToBigInt(out, &a);
  return 1;
}

int FixedMul(const Gf2Field& f, BigInt* out, const BigInt* u, const BigInt* v) {
  Gf2 a, b;
  Gf2FromBigInt(f, &a, u);
  if (u == v) {
    Gf2Sqr(f, &a, &a);
  } else {
    Gf2FromBigInt(f, &b, v);
    Gf2Mul(f, &a, &a, &b);
  }
  Gf2ToBigInt(out, &a);
  return 1;
}

int FixedInverse(const Gf2Field& f, BigInt* out, const BigInt* u) {
  Gf2 a;
  Gf2FromBigInt(f, &a, u);
  Gf2Invert(f, &a, &a);
  Gf2ToBigInt(out, &a);
  return 1;
}

// u mod f by long division, for any f but the two pentanomials.
int GenericReduce(BigInt* out, const BigInt* u, const BigInt* f) { return GF2m_DivRem(nullptr, out, u, f); }

}  // namespace

// ---- Word kernels ----

uint32_t GF2m_MulWordKernel(uint32_t* r, const uint32_t* a, size_t n, uint32_t w) {
  uint32_t carry = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t p = Clmul32(a[i], w);
    r[i] = uint32_t(p) ^ carry;
    carry = uint32_t(p >> 32);
  }
  return carry;
}

uint32_t GF2m_MulAddWordKernel(uint32_t* r, const uint32_t* a, size_t n, uint32_t w) {
  uint32_t carry = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t p = Clmul32(a[i], w);
    r[i] ^= uint32_t(p) ^ carry;
    carry = uint32_t(p >> 32);
  }
  return carry;
}

void GF2m_SquareWordsKernel(uint32_t* r, const uint32_t* a, size_t n) {
  // From the top down, so that r may be a: word i is read before words 2i
  // and 2i + 1 are written, and those lie at or above i.
  for (size_t i = n; i-- > 0;) {
    const uint64_t s = SpreadBits32(a[i]);
    r[2 * i + 1] = uint32_t(s >> 32);
    r[2 * i] = uint32_t(s);
  }
}

// ---- Any modulus ----

int GF2m_Mul(BigInt* out, const BigInt* u, const BigInt* v) {
  const uint32_t lu = Used(u), lv = Used(v);
  if (lu == 0 || lv == 0) {
    out->sign = 0;
    out->length = 0;
    return 1;
  }
  if (lu + lv > kWords) return Overflow(out);
  uint32_t r[kWords];
  r[lu] = GF2m_MulWordKernel(r, u->magnitude, lu, v->magnitude[0]);
  for (uint32_t j = 1; j < lv; ++j) r[j + lu] = GF2m_MulAddWordKernel(r + j, u->magnitude, lu, v->magnitude[j]);
  Store(out, r, lu + lv);
  return 1;
}

int GF2m_Square(BigInt* out, const BigInt* u) {
  const uint32_t lu = Used(u);
  if (2 * lu > kWords) return Overflow(out);
  uint32_t r[kWords];
  GF2m_SquareWordsKernel(r, u->magnitude, lu);
  Store(out, r, 2 * lu);
  return 1;
}

int GF2m_DivRem(BigInt* quotient, BigInt* remainder, const BigInt* u, const BigInt* f) {
  const uint32_t lf = Used(f), lu = Used(u);
  const int bf = BitLength(f->magnitude, lf);
  if (bf == 0) return 0;
  uint32_t r[kWords + 1] = {0}, q[kWords + 1] = {0};
  std::memcpy(r, u->magnitude, lu * sizeof(uint32_t));
  // Clear each bit from the top of the dividend down to the degree of f with
  // f shifted under it.
  for (int pos = BitLength(r, lu); pos-- > bf - 1;) {
    if ((r[pos / 32] >> (pos % 32)) & 1) {
      const uint32_t s = uint32_t(pos - (bf - 1));
      XorShifted(r, f->magnitude, lf, s);
      q[s / 32] |= 1u << (s % 32);
    }
  }
  if (quotient) {
    Store(quotient, q, kWords);
    if (quotient->length == 0) BigInt_SetWord(quotient, 0);  // the quotient 0 keeps one word
  }
  if (remainder) Store(remainder, r, lu < lf ? lu : lf);
  return 1;
}

int GF2m_Reduce(BigInt* out, const BigInt* u, const BigInt* f) {
  Gf2Poly poly;
  if (Gf2PolyOfModulus(f, &poly)) return FixedReduce(poly, out, u);
  return GenericReduce(out, u, f);
}

int GF2m_ModMul(BigInt* out, const BigInt* u, const BigInt* v, const BigInt* f) {
  Gf2Field field;
  if (FixedField(f, &field)) return FixedMul(field, out, u, v);
  // The factors are reduced first, so that the product of any two fits.
  BigInt a, b, product;
  if (!GenericReduce(&a, u, f)) return 0;
  if (u == v) {
    if (!GF2m_Square(&product, &a)) return Overflow(out);
  } else {
    if (!GenericReduce(&b, v, f)) return 0;
    if (!GF2m_Mul(&product, &a, &b)) return Overflow(out);
  }
  return GenericReduce(out, &product, f);
}

int GF2m_ModSquare(BigInt* out, const BigInt* u, const BigInt* f) { return GF2m_ModMul(out, u, u, f); }

int GF2m_ModInverse(BigInt* out, const BigInt* u, const BigInt* f) {
  Gf2Field field;
  if (FixedField(f, &field)) return FixedInverse(field, out, u);
  if (Used(f) == 0) return 0;
  // Extended Euclid over GF(2)[x], keeping the coefficient s of u in each
  // remainder: s x u = r (mod f). Signs do not arise in characteristic 2.
  BigInt r0, r1, s0, s1, q, r, t;
  BigInt_Copy(&r0, u);
  r0.sign = 0;
  BigInt_Copy(&r1, f);
  r1.sign = 0;
  BigInt_SetWord(&s0, 1);
  BigInt_SetWord(&s1, 0);
  while (Used(&r1) != 0) {
    GF2m_DivRem(&q, &r, &r0, &r1);
    BigInt_Copy(&r0, &r1);
    BigInt_Copy(&r1, &r);
    if (!GF2m_Mul(&t, &q, &s1)) return Overflow(out);
    BigInt_Xor(&t, &t, &s0);
    BigInt_Copy(&s0, &s1);
    BigInt_Copy(&s1, &t);
  }
  if (Used(&r0) == 1 && r0.magnitude[0] == 1) return GenericReduce(out, &s0, f);
  BigInt_SetWord(out, 0);
  return 1;
}

// ---- The two fixed pentanomials ----

int K163_Reduce(BigInt* out, const BigInt* u) { return FixedReduce(GF2_K163, out, u); }
int K163_ModMul(BigInt* out, const BigInt* u, const BigInt* v) { return FixedMul(Gf2FieldOf(GF2_K163), out, u, v); }
int K163_ModSquare(BigInt* out, const BigInt* u) { return FixedMul(Gf2FieldOf(GF2_K163), out, u, u); }
int K163_ModInverse(BigInt* out, const BigInt* u) { return FixedInverse(Gf2FieldOf(GF2_K163), out, u); }

int PNB163_Reduce(BigInt* out, const BigInt* u) { return FixedReduce(GF2_PNB163, out, u); }
int PNB163_ModMul(BigInt* out, const BigInt* u, const BigInt* v) { return FixedMul(Gf2FieldOf(GF2_PNB163), out, u, v); }
int PNB163_ModSquare(BigInt* out, const BigInt* u) { return FixedMul(Gf2FieldOf(GF2_PNB163), out, u, u); }
int PNB163_ModInverse(BigInt* out, const BigInt* u) { return FixedInverse(Gf2FieldOf(GF2_PNB163), out, u); }
