// What the curve functions, the point functions and the scalar
// multiplications share: which fixed-size field a curve record computes in,
// the half-trace root behind solving for y and decompression on the binary
// curves, and the comb-table builder of any spacing.
#pragma once

#include "ECCurve.h"

namespace ec_support {

enum class FastField { kNone, kK163, kPNB163, kP160 };

// The fixed-size field of internal/ECFields.h that the record's bound
// multiplication computes in, recognised by that operation. A record bound
// to other operations (none of the three curves is) gets kNone, and the
// point code then works through the record's operations alone. kP160 also
// requires a = p - 3, which the projective doubling formulas assume.
FastField FastFieldOf(const ECCurve* curve);

// For x not zero: z with z^2 + z = x + a + b / x^2, the half-trace of that
// value, so that (x, z x) lies on the binary curve. 1, or 0 when there is
// no such z. x is taken modulo the field.
int HalfTraceRoot(const ECCurve* curve, BigInt* z, const BigInt* x);

// A comb table of any spacing over P with the curve's addition: entry m is
// the sum of 2^(spacing i) P over the bits i set in m (entry 0 the point at
// infinity). EC_BuildCombTable is this with spacing 20.
void BuildCombTable(const ECCurve* curve, ECPoint* table, int spacing, const ECPoint* P);

}  // namespace ec_support
