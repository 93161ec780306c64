#include "ECCurve.h"

#include <cstddef>

#include "BigIntModular.h"
#include "ECPoint.h"
#include "GF2m.h"
#include "internal/ECSupport.h"
#include "internal/ModularSupport.h"

using bigint_modular::IsZero;

namespace {

// ---- The parameters, compiled from their hexadecimal text ----

struct ConstWords {
  uint32_t w[6];
  uint32_t n;
};

// Hexadecimal digits to little-endian words at compile time; a number of
// more than six words does not compile.
constexpr ConstWords Hex(const char* s) {
  ConstWords r{};
  size_t len = 0;
  while (s[len] != 0) ++len;
  uint32_t bit = 0;
  for (size_t i = len; i-- > 0; bit += 4) {
    const char c = s[i];
    const uint32_t digit = c <= '9' ? uint32_t(c - '0') : uint32_t((c | 0x20) - 'a' + 10);
    r.w[bit / 32] |= digit << (bit % 32);
  }
  r.n = 6;
  while (r.n > 0 && r.w[r.n - 1] == 0) --r.n;
  return r;
}

struct CurveConstants {
  int32_t fieldBits;
  ConstWords modulus, a, b, sqrtB, gx, gy, order;
  int16_t cofactor;
};

#define EC_CURVE_PARAMS(name, bits, f, a, b, c, gx, gy, n, h) \
  constexpr CurveConstants k##name{bits, Hex(f), Hex(a), Hex(b), Hex(c), Hex(gx), Hex(gy), Hex(n), h};
#include "ECCurveParams.inc"
#undef EC_CURVE_PARAMS

void Set(BigInt* out, const ConstWords& c) {
  for (uint32_t i = 0; i < c.n; ++i) out->magnitude[i] = c.w[i];
  out->length = c.n;
  out->sign = 0;
}

void Fill(ECCurve* curve, const CurveConstants& c) {
  Set(&curve->a, c.a);
  Set(&curve->b, c.b);
  Set(&curve->sqrtB, c.sqrtB);
  curve->fieldBits = c.fieldBits;
  Set(&curve->modulus, c.modulus);
  Set(&curve->G.x, c.gx);
  Set(&curve->G.y, c.gy);
  Set(&curve->order, c.order);
  curve->cofactor = c.cofactor;
}

void BindBinary(ECCurve* curve) {
  curve->reduce = GF2m_Reduce;
  curve->add = EC2m_PointAdd;
  curve->scalarMul = EC2m_ScalarMul;
  curve->solveY = EC2m_SolveY;
  curve->encodePoint = EC2m_EncodePoint;
  curve->decodePoint = EC2m_DecodePoint;
}

// x reduced modulo the curve's field.
void Reduced(const ECCurve* curve, BigInt* out, const BigInt* x) { curve->reduce(out, x, &curve->modulus); }

}  // namespace

ECCurve* ECCurve_InitSect163k1(ECCurve* curve) {
  Fill(curve, kSect163k1);
  BindBinary(curve);
  curve->mul = K163_ModMul;
  curve->square = K163_ModSquare;
  curve->invert = K163_ModInverse;
  curve->fixedBaseMul = K163_CombMul;
  return curve;
}

ECCurve* ECCurve_InitC2pnb163v1(ECCurve* curve) {
  Fill(curve, kC2pnb163v1);
  BindBinary(curve);
  curve->mul = PNB163_ModMul;
  curve->square = PNB163_ModSquare;
  curve->invert = PNB163_ModInverse;
  curve->fixedBaseMul = PNB163_CombMul;
  return curve;
}

ECCurve* ECCurve_InitSecp160r1(ECCurve* curve) {
  Fill(curve, kSecp160r1);
  curve->reduce = BigInt_Mod;
  curve->mul = P160_ModMul;
  curve->square = P160_ModSquare;
  curve->invert = P160_ModInverse;
  curve->add = ECp_PointAdd;
  curve->scalarMul = ECp_ScalarMul;
  curve->fixedBaseMul = P160_CombMul;
  curve->solveY = ECp_SolveY;
  curve->encodePoint = ECp_EncodePoint;
  curve->decodePoint = ECp_DecodePoint;
  return curve;
}

// ---- Curve equations ----

void EC2m_Trace(const ECCurve* curve, BigInt* out, const BigInt* u) {
  BigInt v, t;
  Reduced(curve, &v, u);
  BigInt_Copy(&t, &v);
  for (int i = 1; i < curve->fieldBits; ++i) {
    curve->square(&t, &t);
    BigInt_Xor(&t, &t, &v);
  }
  BigInt_Copy(out, &t);
}

int EC2m_MatchTrace(const ECCurve* curve, BigInt* out, const BigInt* u) {
  BigInt shifted, trace, traceA, one;
  BigInt_ShiftLeft1(&shifted, u);
  shifted.sign = 0;
  EC2m_Trace(curve, &trace, &shifted);
  EC2m_Trace(curve, &traceA, &curve->a);
  const bool match = BigInt_EqualMagnitude(&trace, &traceA) != 0;
  if (!match) {
    BigInt_SetWord(&one, 1);
    BigInt_Xor(&shifted, &shifted, &one);
  }
  BigInt_Copy(out, &shifted);
  return match ? 1 : 0;
}

void EC2m_ShiftRight1(const ECCurve* unused, BigInt* out, const BigInt* u) { BigInt_ShiftRight1(out, u); }

namespace ec_support {

FastField FastFieldOf(const ECCurve* curve) {
  if (curve->mul == K163_ModMul) return FastField::kK163;
  if (curve->mul == PNB163_ModMul) return FastField::kPNB163;
  if (curve->mul == P160_ModMul) {
    BigInt minus3;
    BigInt_SubWord(&minus3, P160_Modulus(), 3);
    if (BigInt_EqualMagnitude(&curve->a, &minus3)) return FastField::kP160;
  }
  return FastField::kNone;
}

int HalfTraceRoot(const ECCurve* curve, BigInt* z, const BigInt* x) {
  BigInt xr, beta, t, u;
  Reduced(curve, &xr, x);
  // beta = x + a + b (x^2)^-1
  curve->square(&t, &xr);
  curve->invert(&t, &t);
  curve->mul(&t, &curve->b, &t);
  BigInt_Xor(&beta, &xr, &curve->a);
  BigInt_Xor(&beta, &beta, &t);
  Reduced(curve, &beta, &beta);
  // For odd m the half-trace sum of beta^(4^i), i < (m+1)/2, solves
  // z^2 + z = beta whenever beta has trace 0.
  BigInt_Copy(&u, &beta);
  for (int i = 0; i < (curve->fieldBits - 1) / 2; ++i) {
    curve->square(&u, &u);
    curve->square(&u, &u);
    BigInt_Xor(&u, &u, &beta);
  }
  curve->square(&t, &u);
  BigInt_Xor(&t, &t, &u);
  if (!BigInt_EqualMagnitude(&t, &beta)) return 0;
  BigInt_Copy(z, &u);
  return 1;
}

}  // namespace ec_support

int EC2m_SolveY(const ECCurve* curve, BigInt* y, const BigInt* x) {
  BigInt xr, z;
  Reduced(curve, &xr, x);
  if (IsZero(&xr)) {
    BigInt_Copy(y, &curve->sqrtB);
    return 1;
  }
  if (!ec_support::HalfTraceRoot(curve, &z, &xr)) return 0;
  curve->mul(y, &z, &xr);
  return 1;
}

int ECp_SolveY(const ECCurve* curve, BigInt* y, const BigInt* x) {
  BigInt xr, t, s, e, root;
  Reduced(curve, &xr, x);
  // t = x^3 + a x + b
  curve->square(&t, &xr);
  curve->mul(&t, &t, &xr);
  curve->mul(&s, &curve->a, &xr);
  BigInt_Add(&t, &t, &s);
  BigInt_Add(&t, &t, &curve->b);
  Reduced(curve, &t, &t);
  // p = 3 (mod 4): a square t has the root t^((p+1)/4).
  BigInt_ShiftRight(&e, &curve->modulus, 2);
  BigInt_AddWord(&e, &e, 1);
  BigInt_ModExpPlain(&root, &t, &e, &curve->modulus);
  curve->square(&s, &root);
  if (!BigInt_EqualMagnitude(&s, &t)) return 0;
  BigInt_Copy(y, &root);
  return 1;
}

int EC2m_IsOnCurve(const ECCurve* curve, const ECPoint* P) {
  BigInt x, y, left, right, t;
  Reduced(curve, &x, &P->x);
  Reduced(curve, &y, &P->y);
  // y^2 + x y
  curve->square(&left, &y);
  curve->mul(&t, &x, &y);
  BigInt_Xor(&left, &left, &t);
  // x^3 + a x^2 + b
  BigInt x2;
  curve->square(&x2, &x);
  curve->mul(&right, &x2, &x);
  curve->mul(&t, &curve->a, &x2);
  BigInt_Xor(&right, &right, &t);
  BigInt_Xor(&right, &right, &curve->b);
  Reduced(curve, &right, &right);
  return BigInt_EqualMagnitude(&left, &right);
}

int ECp_IsOnCurve(const ECCurve* curve, const ECPoint* P) {
  BigInt x, y, left, right, t;
  Reduced(curve, &x, &P->x);
  Reduced(curve, &y, &P->y);
  curve->square(&left, &y);
  curve->square(&right, &x);
  curve->mul(&right, &right, &x);
  curve->mul(&t, &curve->a, &x);
  BigInt_Add(&right, &right, &t);
  BigInt_Add(&right, &right, &curve->b);
  Reduced(curve, &right, &right);
  return BigInt_Equal(&left, &right);
}
