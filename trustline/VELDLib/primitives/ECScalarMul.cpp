// Scalar multiplication: the Montgomery ladder of the binary curves, the
// signed fixed window of the prime curve and the fixed-base combs.
//
// They compute in the fixed-size fields of internal/ECFields.h with
// projective points (x-only López-Dahab on the ladder, López-Dahab (X, Y, Z)
// with x = X/Z, y = Y/Z^2 in the binary comb, Jacobian with x = X/Z^2,
// y = Y/Z^3 on the prime curve) and turn the result into an affine point
// with one inversion. A record bound to other field operations than the
// three curves' (FastFieldOf gives kNone) is served by plain double-and-add
// over its own addition.
#include <cstdint>

#include "ECPoint.h"
#include "SecureWipe.h"
#include "internal/ECFields.h"
#include "internal/ECSupport.h"
#include "internal/ModularSupport.h"

using namespace ec_fields;
using ec_support::FastField;
using ec_support::FastFieldOf;
using ec_support::IsInfinity;
using ec_support::SetInfinity;

namespace {

bool Bit(const BigInt* k, int i) { return BigInt_TestBit(k, i) != 0; }

// k P by doubling and adding with the record's own addition.
void DoubleAndAdd(const ECCurve* curve, ECPoint* R, const BigInt* k, const ECPoint* P) {
  ECPoint base, acc;
  BigInt_CopyPair(&base, P);
  SetInfinity(&acc);
  for (int i = BigInt_BitLength(k); i-- > 0;) {
    curve->add(curve, &acc, &acc, &acc);
    if (Bit(k, i)) curve->add(curve, &acc, &acc, &base);
  }
  BigInt_CopyPair(R, &acc);
}

// ---- Binary curves ----

struct BinaryCurve {
  Gf2Field f;
  Gf2 a, b, c;  // c = sqrtB
  bool aIsZero, aIsOne, bIsOne, cIsOne;
};

BinaryCurve LoadBinaryCurve(const ECCurve* curve, Gf2Poly poly) {
  BinaryCurve C;
  C.f = Gf2FieldOf(poly);
  Gf2FromBigInt(C.f, &C.a, &curve->a);
  Gf2FromBigInt(C.f, &C.b, &curve->b);
  Gf2FromBigInt(C.f, &C.c, &curve->sqrtB);
  const Gf2 one = Gf2Word(1);
  C.aIsZero = Gf2IsZero(&C.a);
  C.aIsOne = Gf2Equal(&C.a, &one);
  C.bIsOne = Gf2Equal(&C.b, &one);
  C.cIsOne = Gf2Equal(&C.c, &one);
  return C;
}

// r := v a, skipping the product for the coefficients 0 and 1 of the
// Koblitz curve.
void MulCoefficient(const BinaryCurve& C, Gf2* r, const Gf2* coefficient, bool isZero, bool isOne, const Gf2* v) {
  if (isZero) {
    *r = Gf2Word(0);
  } else if (isOne) {
    *r = *v;
  } else {
    Gf2Mul(C.f, r, coefficient, v);
  }
}

void StoreAffine(ECPoint* R, const Gf2* x, const Gf2* y) {
  Gf2ToBigInt(&R->x, x);
  Gf2ToBigInt(&R->y, y);
}

// Exchanges (a, b) when swap is 1, without a branch on it: the ladder's
// path through the scalar does not show in the order of operations.
void ConditionalSwap(Gf2* a, Gf2* b, uint64_t swap) {
  const uint64_t mask = 0 - swap;
  for (int i = 0; i < 3; ++i) {
    const uint64_t t = (a->w[i] ^ b->w[i]) & mask;
    a->w[i] ^= t;
    b->w[i] ^= t;
  }
}

// Steps of the ladder whatever the scalar: one more than the field's
// degree covers every scalar below h n (h = 2) and the group's exponent.
constexpr int kLadderBits = 164;

// López and Dahab's x-only ladder: (X1, Z1) = j P and (X2, Z2) = (j+1) P,
// with x(j P) = X1 / Z1, through kLadderBits bits of k (more for a longer
// k), from (X1, Z1) = infinity = (1, 0) and (X2, Z2) = P: the number of
// steps and their operations do not depend on the scalar's length or bits.
// Infinity needs no case of its own: doubling (1, 0) gives (1, 0) again,
// and the sum of (1, 0) and (X, Z) with difference P comes out (x Z^2, Z^2).
void BinaryLadder(const ECCurve* curve, Gf2Poly poly, ECPoint* R, const BigInt* k, const ECPoint* P) {
  const BinaryCurve C = LoadBinaryCurve(curve, poly);
  const Gf2Field& f = C.f;
  Gf2 x, y;
  Gf2FromBigInt(f, &x, &P->x);
  Gf2FromBigInt(f, &y, &P->y);
  const int kBits = BigInt_BitLength(k);
  const int bits = kBits > kLadderBits ? kBits : kLadderBits;
  if (kBits == 0) return SetInfinity(R);
  if (Gf2IsZero(&x)) {
    // (0, sqrt b) has order 2 (and (0, 0) stands for infinity): odd
    // multiples are the point itself.
    if (!Bit(k, 0)) return SetInfinity(R);
    return StoreAffine(R, &x, &y);
  }
  Gf2 X1 = Gf2Word(1), Z1 = Gf2Word(0), X2 = x, Z2 = Gf2Word(1), A, B, t;
  for (int i = bits; i-- > 0;) {
    const uint64_t swap = Bit(k, i) ? 0 : 1;
    ConditionalSwap(&X1, &X2, swap);
    ConditionalSwap(&Z1, &Z2, swap);
    // (X1, Z1) := (X1, Z1) + (X2, Z2): A = X1 Z2, B = X2 Z1,
    // Z1 = (A + B)^2, X1 = x Z1 + A B.
    Gf2Mul(f, &A, &X1, &Z2);
    Gf2Mul(f, &B, &X2, &Z1);
    Gf2Add(&t, &A, &B);
    Gf2Sqr(f, &Z1, &t);
    Gf2Mul(f, &t, &A, &B);
    Gf2Mul(f, &X1, &x, &Z1);
    Gf2Add(&X1, &X1, &t);
    // (X2, Z2) := 2 (X2, Z2): Z2 = X2^2 Z2^2, X2 = X2^4 + (c Z2^2)^2.
    Gf2Sqr(f, &A, &X2);
    Gf2Sqr(f, &B, &Z2);
    Gf2Mul(f, &Z2, &A, &B);
    MulCoefficient(C, &t, &C.c, false, C.cIsOne, &B);
    Gf2Sqr(f, &t, &t);
    Gf2Sqr(f, &X2, &A);
    Gf2Add(&X2, &X2, &t);
    ConditionalSwap(&X1, &X2, swap);
    ConditionalSwap(&Z1, &Z2, swap);
  }
  if (Gf2IsZero(&Z1)) return SetInfinity(R);  // k P = infinity
  if (Gf2IsZero(&Z2)) {                       // (k + 1) P = infinity: k P = -P
    Gf2Add(&t, &x, &y);
    return StoreAffine(R, &x, &t);
  }
  // x3 = X1 / Z1 and y3 = (x + x3) [(X1 + x Z1)(X2 + x Z2) + (x^2 + y) Z1 Z2]
  // / (x Z1 Z2) + y, with the one inversion of x Z1 Z2.
  Gf2 xZ1, xZ2, Z1Z2, inv, x3, y3, u, v;
  Gf2Mul(f, &xZ1, &x, &Z1);
  Gf2Mul(f, &xZ2, &x, &Z2);
  Gf2Mul(f, &Z1Z2, &Z1, &Z2);
  Gf2Mul(f, &t, &xZ1, &Z2);
  Gf2Invert(f, &inv, &t);
  Gf2Mul(f, &x3, &X1, &xZ2);
  Gf2Mul(f, &x3, &x3, &inv);
  Gf2Add(&u, &X1, &xZ1);
  Gf2Add(&v, &X2, &xZ2);
  Gf2Mul(f, &u, &u, &v);
  Gf2Sqr(f, &v, &x);
  Gf2Add(&v, &v, &y);
  Gf2Mul(f, &v, &v, &Z1Z2);
  Gf2Add(&u, &u, &v);
  Gf2Add(&v, &x, &x3);
  Gf2Mul(f, &u, &u, &v);
  Gf2Mul(f, &y3, &u, &inv);
  Gf2Add(&y3, &y3, &y);
  StoreAffine(R, &x3, &y3);
}

// A López-Dahab point (X, Y, Z): x = X / Z, y = Y / Z^2; Z = 0 is infinity.
struct LdPoint {
  Gf2 X, Y, Z;
};

// The comb's accumulator on a binary curve.
class BinaryComb {
 public:
  BinaryComb(const ECCurve* curve, Gf2Poly poly) : C_(LoadBinaryCurve(curve, poly)) { Q_.Z = Gf2Word(0); }

  // Q := 2 Q: Z3 = X^2 Z^2, X3 = X^4 + b Z^4,
  // Y3 = b Z^4 Z3 + X3 (a Z3 + Y^2 + b Z^4).
  void Double() {
    // Infinity (Z = 0) needs no case: Z3 = X^2 Z^2 stays 0.
    const Gf2Field& f = C_.f;
    Gf2 Z2, X2, bZ4, t, u;
    Gf2Sqr(f, &Z2, &Q_.Z);
    Gf2Sqr(f, &X2, &Q_.X);
    Gf2Mul(f, &Q_.Z, &X2, &Z2);
    Gf2Sqr(f, &t, &Z2);
    MulCoefficient(C_, &bZ4, &C_.b, false, C_.bIsOne, &t);
    Gf2Sqr(f, &Q_.X, &X2);
    Gf2Add(&Q_.X, &Q_.X, &bZ4);
    MulCoefficient(C_, &t, &C_.a, C_.aIsZero, C_.aIsOne, &Q_.Z);
    Gf2Sqr(f, &u, &Q_.Y);
    Gf2Add(&t, &t, &u);
    Gf2Add(&t, &t, &bZ4);
    Gf2Mul(f, &t, &Q_.X, &t);
    Gf2Mul(f, &u, &bZ4, &Q_.Z);
    Gf2Add(&Q_.Y, &u, &t);
  }

  // Q := Q + (x2, y2), an affine point other than infinity:
  // A = y2 Z^2 + Y, B = x2 Z + X, C = Z B, D = B^2 (C + a Z^2), Z3 = C^2,
  // E = A C, X3 = A^2 + D + E, F = X3 + x2 Z3, G = (x2 + y2) Z3^2,
  // Y3 = (E + Z3) F + G.
  void AddAffine(const Gf2* x2, const Gf2* y2) {
    const Gf2Field& f = C_.f;
    if (Gf2IsZero(&Q_.Z)) {
      Q_ = LdPoint{*x2, *y2, Gf2Word(1)};
      return;
    }
    Gf2 Z2, A, B;
    Gf2Sqr(f, &Z2, &Q_.Z);
    Gf2Mul(f, &A, y2, &Z2);
    Gf2Add(&A, &A, &Q_.Y);
    Gf2Mul(f, &B, x2, &Q_.Z);
    Gf2Add(&B, &B, &Q_.X);
    if (Gf2IsZero(&B)) {
      // Same abscissa: the same point (double it) or its negative.
      if (Gf2IsZero(&A)) {
        Q_ = LdPoint{*x2, *y2, Gf2Word(1)};
        Double();
      } else {
        Q_.Z = Gf2Word(0);
      }
      return;
    }
    const LdPoint old = Q_;
    AddGeneric(&Q_, old, *x2, *y2, Z2, A, B);
  }

  // *R := P + (x2, y2) from Z2 = Z^2, A and B, for B != 0.
  void AddGeneric(LdPoint* R, const LdPoint& P, const Gf2& x2, const Gf2& y2, const Gf2& Z2, const Gf2& A,
                  const Gf2& B) const {
    const Gf2Field& f = C_.f;
    Gf2 Cc, D, E, t;
    Gf2Mul(f, &Cc, &P.Z, &B);
    MulCoefficient(C_, &t, &C_.a, C_.aIsZero, C_.aIsOne, &Z2);
    Gf2Add(&t, &t, &Cc);
    Gf2Sqr(f, &D, &B);
    Gf2Mul(f, &D, &D, &t);
    Gf2Sqr(f, &R->Z, &Cc);
    Gf2Mul(f, &E, &A, &Cc);
    Gf2Sqr(f, &R->X, &A);
    Gf2Add(&R->X, &R->X, &D);
    Gf2Add(&R->X, &R->X, &E);
    Gf2Mul(f, &t, &x2, &R->Z);
    Gf2Add(&t, &t, &R->X);  // F
    Gf2Add(&E, &E, &R->Z);
    Gf2Mul(f, &E, &E, &t);  // (E + Z3) F
    Gf2Add(&t, &x2, &y2);
    Gf2Sqr(f, &D, &R->Z);
    Gf2Mul(f, &t, &t, &D);  // G
    Gf2Add(&R->Y, &E, &t);
  }

  // *r := mask ? a : b, word by word.
  static void Select(LdPoint* r, const LdPoint& a, const LdPoint& b, uint64_t mask) {
    for (int i = 0; i < 3; ++i) {
      r->X.w[i] = (a.X.w[i] & mask) | (b.X.w[i] & ~mask);
      r->Y.w[i] = (a.Y.w[i] & mask) | (b.Y.w[i] & ~mask);
      r->Z.w[i] = (a.Z.w[i] & mask) | (b.Z.w[i] & ~mask);
    }
  }

  // Q := Q + (x2, y2) when use is all ones, Q unchanged when it is zero,
  // by the same operations either way and whether Q is infinity or not:
  // the sum is formed, then kept or dropped by masks. Only a sum of a point
  // with itself or its negative (the same abscissa, which random scalars
  // meet with a chance near 2^-160) takes the general path.
  void AddEntry(const uint32_t* words, uint64_t use) {
    const Gf2Field& f = C_.f;
    Gf2 x2, y2;
    LoadWords(&x2, words);
    LoadWords(&y2, words + 6);
    const LdPoint old = Q_;
    const uint64_t atInfinity = 0 - uint64_t(Gf2IsZero(&old.Z));
    Gf2 Z2, A, B;
    Gf2Sqr(f, &Z2, &old.Z);
    Gf2Mul(f, &A, &y2, &Z2);
    Gf2Add(&A, &A, &old.Y);
    Gf2Mul(f, &B, &x2, &old.Z);
    Gf2Add(&B, &B, &old.X);
    // One test of the three conditions together, as in JAddMasked.
    if (((0 - uint64_t(Gf2IsZero(&B))) & ~atInfinity & use) != 0) {
      AddAffine(&x2, &y2);
      return;
    }
    LdPoint sum;
    AddGeneric(&sum, old, x2, y2, Z2, A, B);
    const LdPoint entry{x2, y2, Gf2Word(1)};
    Select(&sum, entry, sum, atInfinity);
    Select(&Q_, sum, old, use);
  }

  void Store(ECPoint* R) const {
    if (Gf2IsZero(&Q_.Z)) return SetInfinity(R);
    Gf2 inv, x, y;
    Gf2Invert(C_.f, &inv, &Q_.Z);
    Gf2Mul(C_.f, &x, &Q_.X, &inv);
    Gf2Sqr(C_.f, &inv, &inv);
    Gf2Mul(C_.f, &y, &Q_.Y, &inv);
    StoreAffine(R, &x, &y);
  }

 private:
  static void LoadWords(Gf2* r, const uint32_t* w) {
    for (int i = 0; i < 3; ++i) r->w[i] = w[2 * i] | uint64_t(w[2 * i + 1]) << 32;
  }

  BinaryCurve C_;
  LdPoint Q_;
};

// ---- The prime curve (a = -3) ----

// A Jacobian point (X, Y, Z): x = X / Z^2, y = Y / Z^3; Z = 0 is infinity.
struct JPoint {
  Fp X, Y, Z;
};

JPoint JInfinity() { return JPoint{{{0, 0, 0}}, {{0, 0, 0}}, {{0, 0, 0}}}; }
bool JIsInfinity(const JPoint& P) { return FpIsZero(&P.Z); }

JPoint JFromAffine(const ECPoint* P) {
  if (IsInfinity(P)) return JInfinity();
  JPoint J;
  FpFromBigInt(&J.X, &P->x);
  FpFromBigInt(&J.Y, &P->y);
  J.Z = Fp{{1, 0, 0}};
  return J;
}

void JStore(ECPoint* R, const JPoint& P) {
  if (JIsInfinity(P)) return SetInfinity(R);
  Fp inv, inv2, x, y;
  FpInvert(&inv, &P.Z);
  FpSqr(&inv2, &inv);
  FpMul(&x, &P.X, &inv2);
  FpMul(&inv2, &inv2, &inv);
  FpMul(&y, &P.Y, &inv2);
  FpToBigInt(&R->x, &x);
  FpToBigInt(&R->y, &y);
}

// 2P for a = -3: delta = Z^2, gamma = Y^2, beta = X gamma,
// alpha = 3 (X - delta)(X + delta), X3 = alpha^2 - 8 beta,
// Z3 = (Y + Z)^2 - gamma - delta, Y3 = alpha (4 beta - X3) - 8 gamma^2.
// A point with Y = 0 doubles to Z3 = 0.
void JDouble(JPoint* P) {
  // Infinity (Z = 0) needs no case: Z3 = (Y + Z)^2 - gamma - delta = 0.
  Fp delta, gamma, beta, alpha, t, u;
  FpSqr(&delta, &P->Z);
  FpSqr(&gamma, &P->Y);
  FpMul(&beta, &P->X, &gamma);
  FpSub(&t, &P->X, &delta);
  FpAdd(&u, &P->X, &delta);
  FpMul(&alpha, &t, &u);
  FpAdd(&t, &alpha, &alpha);
  FpAdd(&alpha, &alpha, &t);
  FpAdd(&t, &P->Y, &P->Z);
  FpSqr(&t, &t);
  FpSub(&t, &t, &gamma);
  FpSub(&P->Z, &t, &delta);
  FpAdd(&beta, &beta, &beta);
  FpAdd(&beta, &beta, &beta);  // 4 beta
  FpSqr(&P->X, &alpha);
  FpAdd(&t, &beta, &beta);
  FpSub(&P->X, &P->X, &t);
  FpSub(&t, &beta, &P->X);
  FpMul(&t, &alpha, &t);
  FpSqr(&u, &gamma);
  FpAdd(&u, &u, &u);
  FpAdd(&u, &u, &u);
  FpAdd(&u, &u, &u);  // 8 gamma^2
  FpSub(&P->Y, &t, &u);
}

// The common tail of both additions, from U1 = x1 in Z2-scaled form, S1,
// H = U2 - U1 and r = 2 (S2 - S1): I = (2H)^2, J = H I, V = U1 I,
// X3 = r^2 - J - 2V, Y3 = r (V - X3) - 2 S1 J. Returns false (nothing
// written) when H = 0: the points share their abscissa.
void JAddTailAlways(JPoint* R, const Fp& U1, const Fp& S1, const Fp& H, const Fp& r) {
  Fp I, J, V, t;
  FpAdd(&I, &H, &H);
  FpSqr(&I, &I);
  FpMul(&J, &H, &I);
  FpMul(&V, &U1, &I);
  FpSqr(&R->X, &r);
  FpSub(&R->X, &R->X, &J);
  FpAdd(&t, &V, &V);
  FpSub(&R->X, &R->X, &t);
  FpSub(&t, &V, &R->X);
  FpMul(&t, &r, &t);
  FpMul(&V, &S1, &J);
  FpAdd(&V, &V, &V);
  FpSub(&R->Y, &t, &V);
}

bool JAddTail(JPoint* R, const Fp& U1, const Fp& S1, const Fp& H, const Fp& r) {
  if (FpIsZero(&H)) return false;
  JAddTailAlways(R, U1, S1, H, r);
  return true;
}

// *r := mask ? a : b, word by word.
void JSelect(JPoint* r, const JPoint& a, const JPoint& b, uint64_t mask) {
  for (int i = 0; i < 3; ++i) {
    r->X.w[i] = (a.X.w[i] & mask) | (b.X.w[i] & ~mask);
    r->Y.w[i] = (a.Y.w[i] & mask) | (b.Y.w[i] & ~mask);
    r->Z.w[i] = (a.Z.w[i] & mask) | (b.Z.w[i] & ~mask);
  }
}

// P := P + Q for any two Jacobian points.
void JAdd(JPoint* P, const JPoint& Q) {
  if (JIsInfinity(Q)) return;
  if (JIsInfinity(*P)) {
    *P = Q;
    return;
  }
  Fp Z1Z1, Z2Z2, U1, U2, S1, S2, H, r, Zs;
  FpSqr(&Z1Z1, &P->Z);
  FpSqr(&Z2Z2, &Q.Z);
  FpMul(&U1, &P->X, &Z2Z2);
  FpMul(&U2, &Q.X, &Z1Z1);
  FpMul(&S1, &P->Y, &Q.Z);
  FpMul(&S1, &S1, &Z2Z2);
  FpMul(&S2, &Q.Y, &P->Z);
  FpMul(&S2, &S2, &Z1Z1);
  FpSub(&H, &U2, &U1);
  FpSub(&r, &S2, &S1);
  FpAdd(&r, &r, &r);
  // Z3 = ((Z1 + Z2)^2 - Z1Z1 - Z2Z2) H
  FpAdd(&Zs, &P->Z, &Q.Z);
  FpSqr(&Zs, &Zs);
  FpSub(&Zs, &Zs, &Z1Z1);
  FpSub(&Zs, &Zs, &Z2Z2);
  if (!JAddTail(P, U1, S1, H, r)) {
    if (FpIsZero(&r)) {
      JDouble(P);
    } else {
      *P = JInfinity();
    }
    return;
  }
  FpMul(&P->Z, &Zs, &H);
}

// P := P + Q (Q not infinity) when use is all ones, P unchanged when it is
// zero, by the same operations either way and whether P is infinity or
// not: the sum is formed, then kept or dropped by masks. Only a sum of a
// point with itself or its negative (a chance near 2^-160 for random
// scalars) takes the general path.
void JAddMasked(JPoint* P, const JPoint& Q, uint64_t use) {
  const JPoint old = *P;
  const uint64_t atInfinity = 0 - uint64_t(JIsInfinity(old));
  Fp Z1Z1, Z2Z2, U1, U2, S1, S2, H, r, Zs;
  FpSqr(&Z1Z1, &old.Z);
  FpSqr(&Z2Z2, &Q.Z);
  FpMul(&U1, &old.X, &Z2Z2);
  FpMul(&U2, &Q.X, &Z1Z1);
  FpMul(&S1, &old.Y, &Q.Z);
  FpMul(&S1, &S1, &Z2Z2);
  FpMul(&S2, &Q.Y, &old.Z);
  FpMul(&S2, &S2, &Z1Z1);
  FpSub(&H, &U2, &U1);
  FpSub(&r, &S2, &S1);
  FpAdd(&r, &r, &r);
  // One test of the three conditions together: taken one by one, the
  // second would be asked only while P is infinity (H is 0 there), and the
  // branch's history would show how long the accumulator stayed there.
  if (((0 - uint64_t(FpIsZero(&H))) & ~atInfinity & use) != 0) return JAdd(P, Q);
  FpAdd(&Zs, &old.Z, &Q.Z);
  FpSqr(&Zs, &Zs);
  FpSub(&Zs, &Zs, &Z1Z1);
  FpSub(&Zs, &Zs, &Z2Z2);
  JPoint sum;
  JAddTailAlways(&sum, U1, S1, H, r);
  FpMul(&sum.Z, &Zs, &H);
  JSelect(&sum, Q, sum, atInfinity);
  JSelect(P, sum, old, use);
}

// The comb's accumulator on the prime curve.
class PrimeComb {
 public:
  PrimeComb() : Q_(JInfinity()) {}
  void Double() { JDouble(&Q_); }
  void AddEntry(const uint32_t* w, uint64_t use) {
    const JPoint T{{{w[0] | uint64_t(w[1]) << 32, w[2] | uint64_t(w[3]) << 32, w[4]}},
                   {{w[5] | uint64_t(w[6]) << 32, w[7] | uint64_t(w[8]) << 32, w[9]}},
                   {{1, 0, 0}}};
    JAddMasked(&Q_, T, use);
  }
  void Store(ECPoint* R) const { JStore(R, Q_); }

 private:
  JPoint Q_;
};

// Lim and Lee's comb with eight teeth: k is cut into eight pieces of d
// bits; column j (from d - 1 down) picks entry m = sum of bit j of piece i
// times 2^i, and the accumulator is doubled and the entry added.
//
// Every column doubles and adds: a zero column adds entry 1 and drops the
// sum. The entry is gathered from the whole table, every word of every
// entry read and masked, so that neither the order of operations nor the
// memory touched follows the scalar.
template <class Comb>
void CombLoop(Comb& comb, const BigInt* k, int d, const uint32_t* table, int wordsPerCoordinate) {
  const int entryWords = 2 * wordsPerCoordinate;
  uint32_t entry[12];
  for (int j = d - 1; j >= 0; --j) {
    uint32_t m = 0;
    for (int i = 0; i < 8; ++i) m |= uint32_t(Bit(k, i * d + j)) << i;
    const uint32_t isZero = uint32_t((uint64_t(m) - 1) >> 63);  // 1 when m == 0
    const uint32_t wanted = m | isZero;
    for (int w = 0; w < entryWords; ++w) entry[w] = 0;
    for (uint32_t e = 1; e < 256; ++e) {
      const uint32_t mask = 0u - uint32_t((uint64_t(e ^ wanted) - 1) >> 63);
      const uint32_t* words = table + size_t(e) * size_t(entryWords);
      for (int w = 0; w < entryWords; ++w) entry[w] |= words[w] & mask;
    }
    comb.Double();
    comb.AddEntry(entry, uint64_t(isZero) - 1);
  }
}

}  // namespace

// ---- The ladder and the window ----

void EC2m_ScalarMul(const ECCurve* curve, ECPoint* R, const BigInt* k, const ECPoint* P) {
  switch (FastFieldOf(curve)) {
    case FastField::kK163:
      return BinaryLadder(curve, GF2_K163, R, k, P);
    case FastField::kPNB163:
      return BinaryLadder(curve, GF2_PNB163, R, k, P);
    default:
      return DoubleAndAdd(curve, R, k, P);
  }
}

namespace {

// Signed odd windows of width 4 (Joye and Tunstall's regular recoding):
// an odd k' is written as sum d_i 16^i with every digit odd, in [-15, 15],
// and the top one positive. The digits need no sums and no carries:
// k_i = (k' >> 4i) | 1 runs through the prefixes of the recoding, and
// d_i = (k_i mod 32) - 16 = 2 b_i - 15 for the four bits b_i of k' at
// 4i + 1 .. 4i + 4. An even k is taken as k + n, the same multiple, chosen
// by a mask.
//
// No digit is zero, so the accumulator starts from a table entry and holds
// k_i P, never infinity: each window doubles four times and adds one of
// P, 3P, ..., 15P, gathered from the whole table and negated by a mask.
// Every scalar below 2^161 (n is below it) runs kPrimeDigits digits
// whatever its length. Its prefixes k_i (i >= 1) are odd and below 2^158,
// so no addition meets its own operand or its negative before the last
// one; the last does when k' is 0 or 2 d_0 modulo n, which below n means
// k = 0 and, with secp160r1's n, k = n - 14. Those take the general
// addition's branch.
constexpr int kPrimeDigits = 41;  // 4 x 41 bits cover k + n < 2^162
constexpr uint32_t kPrimeScalarWords = 7;  // room for k + n, k of six words

// Four bits of the little-endian words w from bit `at` (w one word longer
// than the bits read).
uint32_t FourBits(const uint32_t* w, int at) {
  const uint64_t pair = w[at / 32] | uint64_t(w[at / 32 + 1]) << 32;
  return uint32_t(pair >> (at % 32)) & 15u;
}

// entry := the table's entry `index` (0 <= index < 8), every entry read,
// with Y negated when negate is all ones.
void GatherOdd(JPoint* entry, const JPoint table[8], uint32_t index, uint64_t negate) {
  *entry = JInfinity();
  for (uint32_t e = 0; e < 8; ++e) {
    const uint64_t mask = 0 - uint64_t((uint64_t(e ^ index) - 1) >> 63);
    JSelect(entry, table[e], *entry, mask);
  }
  const Fp zero{{0, 0, 0}};
  Fp minusY;
  FpSub(&minusY, &zero, &entry->Y);
  for (int i = 0; i < 3; ++i) entry->Y.w[i] = (minusY.w[i] & negate) | (entry->Y.w[i] & ~negate);
}

}  // namespace

void ECp_ScalarMul(const ECCurve* curve, ECPoint* R, const BigInt* k, const ECPoint* P) {
  using bigint_modular::WordOrZero;
  if (FastFieldOf(curve) != FastField::kP160) return DoubleAndAdd(curve, R, k, P);
  if (IsInfinity(P)) return SetInfinity(R);
  // Every scalar below 2^161 (n is below it) takes the same digits; one
  // beyond (never a secret: public ones past the order) takes 8 per word.
  const uint32_t length = k->length < BIGINT_WORDS ? k->length : BIGINT_WORDS;
  const bool belowBound = length < kPrimeScalarWords && WordOrZero(k, 5) <= 1;
  const uint32_t words = length < kPrimeScalarWords ? kPrimeScalarWords : length + 1;
  const int digits = belowBound ? kPrimeDigits : int(8 * words);
  uint32_t scalar[BIGINT_WORDS + 2] = {0};
  const uint32_t even = 0u - (~WordOrZero(k, 0) & 1u);
  uint64_t carry = 0;
  for (uint32_t i = 0; i < words; ++i) {
    carry += uint64_t(WordOrZero(k, i)) + (WordOrZero(&curve->order, i) & even);
    scalar[i] = uint32_t(carry);
    carry >>= 32;
  }
  JPoint table[8];  // table[j] = (2j + 1) P
  JPoint twice = JFromAffine(P);
  table[0] = twice;
  JDouble(&twice);
  for (int j = 1; j < 8; ++j) {
    table[j] = table[j - 1];
    JAdd(&table[j], twice);
  }
  JPoint acc, entry;
  GatherOdd(&acc, table, (FourBits(scalar, 4 * (digits - 1)) | 1u) >> 1, 0);
  for (int i = digits - 2; i >= 0; --i) {
    for (int j = 0; j < 4; ++j) JDouble(&acc);
    const uint32_t b = FourBits(scalar, 4 * i + 1);
    const uint32_t negative = (b >> 3) ^ 1u;  // d = 2b - 15 < 0
    GatherOdd(&entry, table, (b & 7u) ^ (7u * negative), 0 - uint64_t(negative));
    JAddMasked(&acc, entry, ~uint64_t(0));
  }
  JStore(R, acc);
  SecureWipe(scalar, sizeof scalar);
}

// ---- The combs ----

namespace {

// A scalar beyond the comb's 8 d bits or a record of another field goes to
// the general multiplication of G.
bool CombCovers(const ECCurve* curve, FastField field, const BigInt* k, int d) {
  return FastFieldOf(curve) == field && BigInt_BitLength(k) <= 8 * d;
}

void BaseFallback(const ECCurve* curve, ECPoint* R, const BigInt* k) {
  ECPoint G;
  BigInt_CopyPair(&G, &curve->G);
  if (FastFieldOf(curve) == FastField::kNone) return DoubleAndAdd(curve, R, k, &G);
  curve->scalarMul(curve, R, k, &G);
}

void BinaryCombMul(const ECCurve* curve, Gf2Poly poly, FastField field, const uint32_t* table, ECPoint* R,
                   const BigInt* k) {
  if (!CombCovers(curve, field, k, 21)) return BaseFallback(curve, R, k);
  BinaryComb comb(curve, poly);
  CombLoop(comb, k, 21, table, 6);
  comb.Store(R);
}

}  // namespace

void K163_CombMul(const ECCurve* curve, ECPoint* R, const BigInt* k, const ECPoint* unused) {
  BinaryCombMul(curve, GF2_K163, FastField::kK163, K163_CombTable, R, k);
}

void PNB163_CombMul(const ECCurve* curve, ECPoint* R, const BigInt* k, const ECPoint* unused) {
  BinaryCombMul(curve, GF2_PNB163, FastField::kPNB163, PNB163_CombTable, R, k);
}

// The order of secp160r1 is 2^160 + t with t below 2^81, so a scalar below
// it may have a 161st bit. Such a k is taken as n - k (below 2^81) and the
// point negated: every scalar up to n runs the one comb, the choice and the
// negation made by masks, so a nonce with that bit takes no other path.
void P160_CombMul(const ECCurve* curve, ECPoint* R, const BigInt* k, const ECPoint* unused) {
  using bigint_modular::WordOrZero;
  constexpr uint32_t kOrderWords = 6, kFieldWords = 5;
  if (FastFieldOf(curve) != FastField::kP160 || k->length > kOrderWords) return BaseFallback(curve, R, k);
  uint32_t folded[kOrderWords];
  uint64_t borrow = 0;
  for (uint32_t i = 0; i < kOrderWords; ++i) {
    const uint64_t t = uint64_t(WordOrZero(&curve->order, i)) - WordOrZero(k, i) - borrow;
    folded[i] = uint32_t(t);
    borrow = t >> 63;
  }
  if (borrow != 0) return BaseFallback(curve, R, k);  // k above n: never a secret
  const uint32_t high = 0u - uint32_t(BigInt_TestBit(k, 160));
  BigInt scalar{};
  for (uint32_t i = 0; i < kOrderWords; ++i) scalar.magnitude[i] = (folded[i] & high) | (WordOrZero(k, i) & ~high);
  scalar.length = kOrderWords;
  PrimeComb comb;
  CombLoop(comb, &scalar, 20, P160_CombTable, 5);
  comb.Store(R);
  // y := p - y for the folded scalar (y is never 0: the group has odd order).
  uint32_t y = 0;
  for (uint32_t i = 0; i < kFieldWords; ++i) y |= WordOrZero(&R->y, i);
  const uint32_t negate = high & (0u - ((y | (0u - y)) >> 31));
  borrow = 0;
  for (uint32_t i = 0; i < kFieldWords; ++i) {
    const uint32_t old = WordOrZero(&R->y, i);
    const uint64_t t = uint64_t(WordOrZero(&curve->modulus, i)) - old - borrow;
    borrow = t >> 63;
    R->y.magnitude[i] = (uint32_t(t) & negate) | (old & ~negate);
  }
  bigint_modular::NormaliseWords(&R->y, kFieldWords);
  SecureWipe(folded, sizeof folded);
  SecureWipe(&scalar, sizeof scalar);
}
