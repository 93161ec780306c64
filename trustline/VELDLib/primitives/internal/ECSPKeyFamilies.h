// The descriptor setups of the KCDSA, ECDSA and ECDH families, bound to
// their identifiers by the table in ECSPDescriptors.cpp.
#pragma once

#include "ECSP.h"

// KCDSA: 140000 (key pairs on the caller's domain parameters), 141401,
// 141402, 141501, 141502, 141801, 141802.
int ECSP_SetupKcdsa(ECSP_CTX* ctx, int algorithm, int mode);
// ECDSA with SHA-1: 171401 (sect163k1), 171402 (secp160r1), 171404
// (c2pnb163v1).
int ECSP_SetupEcdsa(ECSP_CTX* ctx, int algorithm, int mode);
// ECDH: 42001, 42002, 42004 on the same curves.
int ECSP_SetupEcdh(ECSP_CTX* ctx, int algorithm, int mode);
