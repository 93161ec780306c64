// SEED block cipher: 128-bit key, 128-bit block, sixteen rounds.
#pragma once

#include <cstdint>

// The expanded key: the round-key pairs K(i,0), K(i,1) of rounds 1 to 16 in
// round order, in host byte order. Callers keep it as 128 opaque bytes.
struct SEED_KeyContext {
  uint32_t roundKeys[32];
};
static_assert(sizeof(SEED_KeyContext) == 128, "SEED key context is 128 bytes");

// Expands the first 16 bytes of `key`.
void SEED_KeySchedule(SEED_KeyContext* context, const uint8_t* key);

// The block is four 32-bit words, each loaded little-endian from four bytes
// of the 16-byte block (byte 0 in the low bits), and is stored back the same
// way; with that packing the bytes in and out are standard SEED.
void SEED_EncryptBlock(const SEED_KeyContext* context, uint32_t block[4]);
void SEED_DecryptBlock(const SEED_KeyContext* context, uint32_t block[4]);
