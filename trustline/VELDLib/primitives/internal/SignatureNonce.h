// The signing steps with the nonce supplied, so that the library's own tests
// can reproduce published examples. Not exported: a caller choosing its
// nonce would give its key away.
#pragma once

#include <cstdint>

#include "BigInt.h"
#include "ECCurve.h"

struct KCDSAKey;

namespace signature_nonce {

// ECDSA with the nonce k: 1, or 0 when k gives r = 0 or s = 0 (a caller
// then draws again).
int ECDSASignWith(const ECCurve* curve, const BigInt* d, const BigInt* k, BigInt* r, BigInt* s,
                  const uint8_t* digest, int digestLength);

}  // namespace signature_nonce
