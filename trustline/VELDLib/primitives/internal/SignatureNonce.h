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

namespace signature_nonce {

// KCDSA with the nonce k: 1, 0 when k gives s = 0 or (with fullLength) a W
// shorter than p, -1 for refused arguments.
int KCDSASignWith(const KCDSAKey* key, int hash, const BigInt* k, BigInt* r, BigInt* s, const uint8_t* digest,
                  int digestLength, bool fullLength);

}  // namespace signature_nonce
