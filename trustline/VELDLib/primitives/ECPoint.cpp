// Affine addition, the ladder steps, the comb-table builder, compression and
// the point encodings. The scalar multiplications are in ECScalarMul.cpp.
#include "ECPoint.h"

#include <cstddef>

#include "BigIntModular.h"
#include "internal/ECSupport.h"
#include "internal/ModularSupport.h"

using bigint_modular::IsZero;
using ec_support::IsInfinity;
using ec_support::SetInfinity;

namespace {

void Reduced(const ECCurve* curve, BigInt* out, const BigInt* x) { curve->reduce(out, x, &curve->modulus); }

// Both coordinates reduced modulo the field.
void ReducedPoint(const ECCurve* curve, ECPoint* out, const ECPoint* P) {
  Reduced(curve, &out->x, &P->x);
  Reduced(curve, &out->y, &P->y);
}

int LowBit(const BigInt* v) { return BigInt_TestBit(v, 0); }

size_t CoordinateBytes(const ECCurve* curve) { return size_t(curve->fieldBits + 7) / 8; }

// Whether a decoded coordinate is a field element already: below p, or of
// degree below that of f.
bool IsFieldElement(const ECCurve* curve, const BigInt* v, bool binary) {
  if (binary) return BigInt_BitLength(v) < BigInt_BitLength(&curve->modulus);
  return BigInt_CompareMagnitude(v, &curve->modulus) < 0;
}

int EncodeBody(const ECCurve* curve, BigInt* encoded, const BigInt* x, const BigInt* y) {
  const size_t L = CoordinateBytes(curve);
  uint8_t bytes[2 * 32 + 2] = {0};
  if (2 * L + 1 > sizeof(bytes)) return 0;
  bytes[0] = 0x04;
  if (BigInt_ToBytesFixed(bytes + 1, x, L) != 0 || BigInt_ToBytesFixed(bytes + 1 + L, y, L) != 0) return 0;
  return BigInt_FromBytes(encoded, bytes, 2 * L + 1);
}

int DecodeBody(const ECCurve* curve, BigInt* x, BigInt* y, const BigInt* encoded, bool binary) {
  uint8_t bytes[BIGINT_WORDS * 4];
  const size_t count = BigInt_ToBytes(bytes, encoded);
  const size_t L = CoordinateBytes(curve);
  if (count == 0) return 0;
  if (bytes[0] == 0x02 || bytes[0] == 0x03) {
    BigInt cx, cy;
    if (count != L + 1) return 0;
    BigInt_FromBytes(&cx, bytes + 1, L);
    if (!IsFieldElement(curve, &cx, binary)) return 0;
    const int bit = bytes[0] & 1;
    if (!(binary ? EC2m_Decompress(curve, &cy, &cx, bit) : ECp_Decompress(curve, &cy, &cx, bit))) return 0;
    BigInt_Copy(x, &cx);
    BigInt_Copy(y, &cy);
    return 1;
  }
  if (bytes[0] == 0x04) {
    if (count != 2 * L + 1) return 0;
    BigInt_FromBytes(x, bytes + 1, L);
    BigInt_FromBytes(y, bytes + 1 + L, L);
    if (!IsFieldElement(curve, x, binary) || !IsFieldElement(curve, y, binary)) return 0;
    ECPoint P;
    BigInt_Copy(&P.x, x);
    BigInt_Copy(&P.y, y);
    return binary ? EC2m_IsOnCurve(curve, &P) : ECp_IsOnCurve(curve, &P);
  }
  return 0;
}

}  // namespace

// ---- Comparison and addition ----

int EC_PointEqual(const ECPoint* P, const ECPoint* Q) {
  return BigInt_EqualMagnitude(&P->x, &Q->x) && BigInt_EqualMagnitude(&P->y, &Q->y) ? 1 : 0;
}

void EC2m_PointAdd(const ECCurve* curve, ECPoint* R, const ECPoint* P, const ECPoint* Q) {
  // ECDSA verification adds u1 G and u2 Q without looking at either, so an
  // operand at infinity is the neutral element here.
  if (IsInfinity(P)) return BigInt_CopyPair(R, Q);
  if (IsInfinity(Q)) return BigInt_CopyPair(R, P);
  ECPoint p, q;
  ReducedPoint(curve, &p, P);
  ReducedPoint(curve, &q, Q);
  BigInt lambda, x3, y3, t;
  if (EC_PointEqual(&p, &q)) {
    // x3 = x1^2 + b / x1^2, y3 = x1^2 + lambda x3 + x3 with lambda = x1 +
    // y1 / x1. A point with x = 0 has order 2; the inverse of 0 taken as 0
    // makes its double (0, 0).
    BigInt inv, x1sq;
    curve->invert(&inv, &p.x);
    curve->square(&x1sq, &p.x);
    curve->square(&t, &inv);
    curve->mul(&t, &curve->b, &t);
    BigInt_Xor(&x3, &x1sq, &t);
    curve->mul(&lambda, &p.y, &inv);
    BigInt_Xor(&lambda, &lambda, &p.x);
    curve->mul(&t, &lambda, &x3);
    BigInt_Xor(&y3, &x1sq, &t);
    BigInt_Xor(&y3, &y3, &x3);
  } else if (BigInt_EqualMagnitude(&p.x, &q.x)) {
    return SetInfinity(R);  // Q = -P
  } else {
    // s = x1 + x2, lambda = (y1 + y2) / s, x3 = lambda^2 + lambda + s + a,
    // y3 = lambda (x1 + x3) + x3 + y1.
    BigInt s;
    BigInt_Xor(&s, &p.x, &q.x);
    curve->invert(&t, &s);
    BigInt_Xor(&lambda, &p.y, &q.y);
    curve->mul(&lambda, &lambda, &t);
    curve->square(&x3, &lambda);
    BigInt_Xor(&x3, &x3, &lambda);
    BigInt_Xor(&x3, &x3, &s);
    BigInt_Xor(&x3, &x3, &curve->a);
    BigInt_Xor(&t, &p.x, &x3);
    curve->mul(&y3, &lambda, &t);
    BigInt_Xor(&y3, &y3, &x3);
    BigInt_Xor(&y3, &y3, &p.y);
  }
  BigInt_Copy(&R->x, &x3);
  BigInt_Copy(&R->y, &y3);
}

void ECp_PointAdd(const ECCurve* curve, ECPoint* R, const ECPoint* P, const ECPoint* Q) {
  if (IsInfinity(P)) return BigInt_CopyPair(R, Q);
  if (IsInfinity(Q)) return BigInt_CopyPair(R, P);
  ECPoint p, q;
  ReducedPoint(curve, &p, P);
  ReducedPoint(curve, &q, Q);
  const BigInt* m = &curve->modulus;
  BigInt lambda, x3, y3, t, u;
  if (BigInt_EqualMagnitude(&p.x, &q.x)) {
    // Q = -P, or a point of order 2 doubled.
    if (!BigInt_EqualMagnitude(&p.y, &q.y) || IsZero(&p.y)) return SetInfinity(R);
    // lambda = (3 x1^2 + a) / (2 y1)
    curve->square(&t, &p.x);
    BigInt_Add(&u, &t, &t);
    BigInt_Add(&u, &u, &t);
    BigInt_Add(&u, &u, &curve->a);
    Reduced(curve, &u, &u);
    BigInt_Add(&t, &p.y, &p.y);
    Reduced(curve, &t, &t);
    curve->invert(&t, &t);
    curve->mul(&lambda, &u, &t);
    // x3 = lambda^2 - 2 x1
    BigInt_Add(&t, &p.x, &p.x);
  } else {
    // lambda = (y2 - y1) / (x2 - x1), x3 = lambda^2 - x1 - x2
    BigInt_ModSub(&t, &q.x, &p.x, m);
    curve->invert(&t, &t);
    BigInt_ModSub(&u, &q.y, &p.y, m);
    curve->mul(&lambda, &u, &t);
    BigInt_Add(&t, &p.x, &q.x);
  }
  curve->square(&x3, &lambda);
  BigInt_ModSub(&x3, &x3, &t, m);
  // y3 = lambda (x1 - x3) - y1
  BigInt_ModSub(&t, &p.x, &x3, m);
  curve->mul(&y3, &lambda, &t);
  BigInt_ModSub(&y3, &y3, &p.y, m);
  BigInt_Copy(&R->x, &x3);
  BigInt_Copy(&R->y, &y3);
}

// ---- Ladder steps ----

void EC2m_MAdd(const ECCurve* curve, BigInt* X1, BigInt* Z1, const BigInt* X2, const BigInt* Z2, const BigInt* x) {
  BigInt A, B, t;
  curve->mul(&A, X1, Z2);
  curve->mul(&B, X2, Z1);
  BigInt_Xor(&t, &A, &B);
  curve->square(Z1, &t);
  curve->mul(&t, &A, &B);
  curve->mul(X1, x, Z1);
  BigInt_Xor(X1, X1, &t);
}

void EC2m_MDouble(const ECCurve* curve, BigInt* X, BigInt* Z) {
  BigInt X2, Z2, t;
  curve->square(&X2, X);
  curve->square(&Z2, Z);
  curve->mul(Z, &X2, &Z2);
  curve->mul(&t, &curve->sqrtB, &Z2);  // (c Z^2)^2 = b Z^4
  curve->square(&t, &t);
  curve->square(X, &X2);
  BigInt_Xor(X, X, &t);
}

// ---- Comb tables ----

void ec_support::BuildCombTable(const ECCurve* curve, ECPoint* table, int spacing, const ECPoint* P) {
  SetInfinity(&table[0]);
  BigInt_CopyPair(&table[1], P);
  for (int i = 1; i < 8; ++i) {
    ECPoint* T = &table[1 << i];
    BigInt_CopyPair(T, &table[1 << (i - 1)]);
    for (int j = 0; j < spacing; ++j) curve->add(curve, T, T, T);
  }
  for (int m = 3; m < EC_COMB_ENTRIES; ++m) {
    if ((m & (m - 1)) == 0) continue;  // the powers of two are done
    int top = 7;
    while (!(m & (1 << top))) --top;
    ECPoint sum;
    BigInt_CopyPair(&sum, &table[1 << top]);
    for (int i = top - 1; i >= 0; --i) {
      if (m & (1 << i)) curve->add(curve, &sum, &sum, &table[1 << i]);
    }
    BigInt_CopyPair(&table[m], &sum);
  }
}

void EC_BuildCombTable(const ECCurve* curve, ECPoint* table, int unused, const ECPoint* P) {
  ec_support::BuildCombTable(curve, table, 20, P);
}

// ---- Compression ----

void EC2m_CompressBit(const ECCurve* curve, int* bit, const BigInt* x, const BigInt* y) {
  BigInt xr, z;
  Reduced(curve, &xr, x);
  if (IsZero(&xr)) {
    *bit = 0;
    return;
  }
  curve->invert(&z, &xr);
  Reduced(curve, &xr, y);
  curve->mul(&z, &xr, &z);
  *bit = LowBit(&z);
}

void ECp_CompressBit(const ECCurve* curve, int* bit, const BigInt* x, const BigInt* y) {
  BigInt yr;
  Reduced(curve, &yr, y);
  *bit = LowBit(&yr);
}

int EC2m_Decompress(const ECCurve* curve, BigInt* y, const BigInt* x, int bit) {
  return ec_support::SolveBinary(curve, y, x, bit & 1);
}

int ECp_Decompress(const ECCurve* curve, BigInt* y, const BigInt* x, int bit) {
  BigInt r;
  if (!curve->solveY(curve, &r, x)) return 0;
  if (LowBit(&r) != (bit & 1)) {
    // The other root is p - y; y = 0 has no partner with the other bit.
    if (IsZero(&r)) return 0;
    BigInt_Sub(&r, &curve->modulus, &r);
  }
  BigInt_Copy(y, &r);
  return 1;
}

// ---- Encodings ----

int EC2m_EncodePointBody(const ECCurve* curve, BigInt* encoded, const BigInt* x, const BigInt* y) {
  return EncodeBody(curve, encoded, x, y);
}
int ECp_EncodePointBody(const ECCurve* curve, BigInt* encoded, const BigInt* x, const BigInt* y) {
  return EncodeBody(curve, encoded, x, y);
}
int EC2m_EncodePoint(const ECCurve* curve, BigInt* encoded, const ECPoint* P) {
  return EC2m_EncodePointBody(curve, encoded, &P->x, &P->y);
}
int ECp_EncodePoint(const ECCurve* curve, BigInt* encoded, const ECPoint* P) {
  return ECp_EncodePointBody(curve, encoded, &P->x, &P->y);
}

int EC2m_DecodePointBody(const ECCurve* curve, BigInt* x, BigInt* y, const BigInt* encoded) {
  return DecodeBody(curve, x, y, encoded, true);
}
int ECp_DecodePointBody(const ECCurve* curve, BigInt* x, BigInt* y, const BigInt* encoded) {
  return DecodeBody(curve, x, y, encoded, false);
}
int EC2m_DecodePoint(const ECCurve* curve, ECPoint* P, const BigInt* encoded) {
  return EC2m_DecodePointBody(curve, &P->x, &P->y, encoded);
}
int ECp_DecodePoint(const ECCurve* curve, ECPoint* P, const BigInt* encoded) {
  return ECp_DecodePointBody(curve, &P->x, &P->y, encoded);
}
