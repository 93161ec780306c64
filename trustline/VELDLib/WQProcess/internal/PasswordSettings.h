// The library settings of the password-based schemes, read from the
// environment on every use so that a process may change them between
// operations.
#pragma once

#include "ByteString.h"

namespace wqprocess_internal {

// TRUSTLINE_PBE_MAX_ITERATIONS: the largest iteration count a reader takes
// from its input (a decimal number of at least 1; anything else, or no
// setting, gives kDefaultMaxIterations). A count from outside the file is
// work the caller never agreed to, so a bound keeps a hostile file from
// pinning the process for hours.
constexpr int kDefaultMaxIterations = 10000000;
int MaxIterationCount();

// True when the count lies in 1..MaxIterationCount().
bool IterationCountAccepted(int count);

// TRUSTLINE_PBE_SEED_FIXED_IV: the 16-digit IV of the SEED scheme whose IV is
// a constant rather than derived. There is no built-in value: without a
// setting of exactly 16 decimal digits, false and `iv` is left alone.
bool FixedSeedIV(ByteString& iv);

}  // namespace wqprocess_internal
