// What the curve functions, the point functions and the scalar
// multiplications share: which fixed-size field a curve record computes in,
// the solver behind both solving for y and decompression on the binary
// curves, and the comb-table builder of any spacing.
#pragma once

#include "ECCurve.h"
#include "internal/ModularSupport.h"

namespace ec_support {

// (0, 0) stands for the point at infinity.
inline bool IsInfinity(const ECPoint* P) { return bigint_modular::IsZero(&P->x) && bigint_modular::IsZero(&P->y); }
inline void SetInfinity(ECPoint* R) {
  BigInt_SetWord(&R->x, 0);
  BigInt_SetWord(&R->y, 0);
}

enum class FastField { kNone, kK163, kPNB163, kP160 };

// The fixed-size field of internal/ECFields.h that the record's bound
// multiplication computes in, recognised by that operation. A record bound
// to other operations (none of the three curves is) gets kNone, and the
// point code then works through the record's operations alone. kP160 also
// requires a = p - 3, which the projective doubling formulas assume.
FastField FastFieldOf(const ECCurve* curve);

// y completing x to a point of the binary curve: sqrtB for x = 0, else
// z x for a root z of z^2 + z = x + a + b / x^2 (the half-trace), taking
// the root whose lowest bit is `bit` when bit is 0 or 1 (the compression
// bit) and the half-trace itself when it is negative. 1, or 0 (y untouched)
// when there is no such point. x is taken modulo the field.
int SolveBinary(const ECCurve* curve, BigInt* y, const BigInt* x, int bit);

// A comb table of any spacing over P with the curve's addition: entry m is
// the sum of 2^(spacing i) P over the bits i set in m (entry 0 the point at
// infinity). EC_BuildCombTable is this with spacing 20.
void BuildCombTable(const ECCurve* curve, ECPoint* table, int spacing, const ECPoint* P);

}  // namespace ec_support
