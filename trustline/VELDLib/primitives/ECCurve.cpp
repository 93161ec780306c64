/*
 * Fills a caller's curve record from constants compiled out of hexadecimal text and binds each
 * curve's table of field and point functions, then builds the curve-equation helpers on those
 * bound operations. Init copies the constants into BigInts through Set and the function pointers
 * from a CurveOperations table. Every later function reaches field arithmetic only through the
 * record's reduce, mul, square and invert, so a record must be filled before any of them runs.
 * FastFieldOf tells the fast fields apart by the bound multiply, and SolveBinary solves the binary
 * equation by the half-trace for both EC2m_SolveY and callers that pass a compression bit.
 */
#include "ECCurve.h"

#include <cstddef>

#include "BigIntModular.h"
#include "ECPoint.h"
#include "GF2m.h"
#include "HexDigits.h"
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
  // Zero-initialised, so each word a digit never reaches stays 0 and the OR below can build words
  // in place.
  ConstWords r{};
  size_t len = 0;
  while (s[len] != 0) ++len;
  uint32_t bit = 0;
  // Walks from the last character, the least significant digit, 4 bits at a time: "1F0" puts 0 at
  // bit 0, F at bit 4 and 1 at bit 8, giving w[0] = 0x1F0.
  for (size_t i = len; i-- > 0; bit += 4) {
    const uint32_t digit = uint32_t(hexdigits::Value(s[i]));
    r.w[bit / 32] |= digit << (bit % 32);
  }
  // Trims n to the significant words; a value of zero gets n = 0.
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

// Copies only the c.n significant words, sets the length to match and makes the value
// non-negative.
void Set(BigInt* out, const ConstWords& c) {
  for (uint32_t i = 0; i < c.n; ++i) out->magnitude[i] = c.w[i];
  out->length = c.n;
  out->sign = 0;
}

// The operations bound into a record, in the order of its fields.
struct CurveOperations {
  ECReduceFn reduce;
  ECFieldMulFn mul;
  ECFieldSquareFn square;
  ECFieldInvertFn invert;
  ECPointAddFn add;
  ECScalarMulFn scalarMul;
  ECScalarMulFn fixedBaseMul;
  ECSolveYFn solveY;
  ECEncodePointFn encodePoint;
  ECDecodePointFn decodePoint;
};

// Initialisers are positional, so each table must list its functions in CurveOperations' field
// order.
constexpr CurveOperations kSect163k1Operations{GF2m_Reduce,      K163_ModMul,     K163_ModSquare, K163_ModInverse,
                                               EC2m_PointAdd,    EC2m_ScalarMul,  K163_CombMul,   EC2m_SolveY,
                                               EC2m_EncodePoint, EC2m_DecodePoint};
constexpr CurveOperations kC2pnb163v1Operations{GF2m_Reduce,      PNB163_ModMul,   PNB163_ModSquare, PNB163_ModInverse,
                                                EC2m_PointAdd,    EC2m_ScalarMul,  PNB163_CombMul,   EC2m_SolveY,
                                                EC2m_EncodePoint, EC2m_DecodePoint};
constexpr CurveOperations kSecp160r1Operations{BigInt_Mod,      P160_ModMul,    P160_ModSquare, P160_ModInverse,
                                               ECp_PointAdd,    ECp_ScalarMul,  P160_CombMul,   ECp_SolveY,
                                               ECp_EncodePoint, ECp_DecodePoint};

// Plain copies with no checks, which is why the public initialisers cannot fail.
ECCurve* Init(ECCurve* curve, const CurveConstants& c, const CurveOperations& ops) {
  Set(&curve->a, c.a);
  Set(&curve->b, c.b);
  Set(&curve->sqrtB, c.sqrtB);
  curve->fieldBits = c.fieldBits;
  Set(&curve->modulus, c.modulus);
  Set(&curve->G.x, c.gx);
  Set(&curve->G.y, c.gy);
  Set(&curve->order, c.order);
  curve->cofactor = c.cofactor;
  curve->reduce = ops.reduce;
  curve->mul = ops.mul;
  curve->square = ops.square;
  curve->invert = ops.invert;
  curve->add = ops.add;
  curve->scalarMul = ops.scalarMul;
  curve->fixedBaseMul = ops.fixedBaseMul;
  curve->solveY = ops.solveY;
  curve->encodePoint = ops.encodePoint;
  curve->decodePoint = ops.decodePoint;
  return curve;
}

// x reduced modulo the curve's field.
void Reduced(const ECCurve* curve, BigInt* out, const BigInt* x) { curve->reduce(out, x, &curve->modulus); }

}  // namespace

ECCurve* ECCurve_InitSect163k1(ECCurve* curve) { return Init(curve, kSect163k1, kSect163k1Operations); }
ECCurve* ECCurve_InitC2pnb163v1(ECCurve* curve) { return Init(curve, kC2pnb163v1, kC2pnb163v1Operations); }
ECCurve* ECCurve_InitSecp160r1(ECCurve* curve) { return Init(curve, kSecp160r1, kSecp160r1Operations); }

// ---- Curve equations ----

void EC2m_Trace(const ECCurve* curve, BigInt* out, const BigInt* u) {
  BigInt v, t;
  Reduced(curve, &v, u);
  BigInt_Copy(&t, &v);
  // Each step squares and adds v, so t goes v, v^2 + v, v^4 + v^2 + v and so on; m - 1 steps reach
  // u^(2^(m-1)).
  for (int i = 1; i < curve->fieldBits; ++i) {
    curve->square(&t, &t);
    BigInt_Xor(&t, &t, &v);
  }
  BigInt_Copy(out, &t);
}

int EC2m_MatchTrace(const ECCurve* curve, BigInt* out, const BigInt* u) {
  BigInt shifted, trace, traceA, one;
  // The shift stays unreduced in out; EC2m_Trace reduces its own copy before taking the trace.
  BigInt_ShiftLeft1(&shifted, u);
  shifted.sign = 0;
  EC2m_Trace(curve, &trace, &shifted);
  EC2m_Trace(curve, &traceA, &curve->a);
  const bool match = BigInt_EqualMagnitude(&trace, &traceA) != 0;
  // Adding 1 flips the constant term, which is what changes the trace when the traces differ.
  if (!match) {
    BigInt_SetWord(&one, 1);
    BigInt_Xor(&shifted, &shifted, &one);
  }
  BigInt_Copy(out, &shifted);
  return match ? 1 : 0;
}

// A plain shift: the curve is never read.
void EC2m_ShiftRight1(const ECCurve* unused, BigInt* out, const BigInt* u) { BigInt_ShiftRight1(out, u); }

namespace ec_support {

FastField FastFieldOf(const ECCurve* curve) {
  if (curve->mul == K163_ModMul) return FastField::kK163;
  if (curve->mul == PNB163_ModMul) return FastField::kPNB163;
  // The secp160r1 multiply counts as the fast field only when a equals p - 3; any other a gives
  // kNone.
  if (curve->mul == P160_ModMul) {
    BigInt minus3;
    BigInt_SubWord(&minus3, P160_Modulus(), 3);
    if (BigInt_EqualMagnitude(&curve->a, &minus3)) return FastField::kP160;
  }
  return FastField::kNone;
}

int SolveBinary(const ECCurve* curve, BigInt* y, const BigInt* x, int bit) {
  BigInt xr, beta, t, z;
  Reduced(curve, &xr, x);
  // With x = 0 the equation becomes y^2 = b, whose one root is sqrtB.
  if (IsZero(&xr)) {
    BigInt_Copy(y, &curve->sqrtB);  // (0, sqrt b) is the one point with x = 0
    return 1;
  }
  // With y = z x the equation becomes z^2 + z = beta = x + a + b (x^2)^-1.
  curve->square(&t, &xr);
  curve->invert(&t, &t);
  curve->mul(&t, &curve->b, &t);
  BigInt_Xor(&beta, &xr, &curve->a);
  BigInt_Xor(&beta, &beta, &t);
  Reduced(curve, &beta, &beta);
  // For odd m the half-trace, the sum of beta^(4^i) for i <= (m-1)/2,
  // solves it whenever beta has trace 0.
  BigInt_Copy(&z, &beta);
  // Each pass squares twice (beta^4) and adds beta; for m = 163 that is 81 passes, summing
  // beta^(4^i) for i = 0 to 81.
  for (int i = 0; i < (curve->fieldBits - 1) / 2; ++i) {
    curve->square(&z, &z);
    curve->square(&z, &z);
    BigInt_Xor(&z, &z, &beta);
  }
  curve->square(&t, &z);
  BigInt_Xor(&t, &t, &z);
  // z^2 + z differs from beta exactly when beta has trace 1, and then no point has this x.
  if (!BigInt_EqualMagnitude(&t, &beta)) return 0;
  // The two roots are z and z + 1; a compression bit names the one meant.
  if (bit >= 0 && BigInt_TestBit(&z, 0) != bit) {
    BigInt_SetWord(&t, 1);
    BigInt_Xor(&z, &z, &t);
  }
  curve->mul(y, &z, &xr);
  return 1;
}

}  // namespace ec_support

int EC2m_SolveY(const ECCurve* curve, BigInt* y, const BigInt* x) { return ec_support::SolveBinary(curve, y, x, -1); }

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
  // Squaring the candidate confirms it: when t is not a square the power gives no root and 0 is
  // returned.
  curve->square(&s, &root);
  if (!BigInt_EqualMagnitude(&s, &t)) return 0;
  BigInt_Copy(y, &root);
  return 1;
}

int EC2m_IsOnCurve(const ECCurve* curve, const ECPoint* P) {
  BigInt x, y, left, right, t;
  // Reducing first lets coordinates above the field compare by their residues.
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
  // No reduction of left is needed: square and mul return reduced polynomials, and their XOR stays
  // below degree m.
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
  // The additions can pass p, so the right side is reduced before the comparison.
  Reduced(curve, &right, &right);
  return BigInt_Equal(&left, &right);
}
