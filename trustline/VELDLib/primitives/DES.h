// DES and three-key triple DES (encrypt-decrypt-encrypt): key schedules with
// the weak-key refusal, block functions, and the parity helpers.
//
// Blocks travel as two 32-bit words, word 0 made of bytes 0-3 and word 1 of
// bytes 4-7, each little-endian; with that packing a byte string in and out
// is standard DES. Parity bits (bit 0 of every key byte) are ignored by the
// key schedules.
#pragma once

#include <cstdint>

// The 16 round keys in round order, round r (1..16) in words 2(r-1) and
// 2(r-1)+1. The first word holds the 6-bit subkey groups of S-boxes 1, 3, 5, 7
// in the low six bits of its bytes 0..3; the second those of S-boxes 2, 4, 6,
// 8 the same way, then rotated left by 4 bits. Inside a group the subkey's
// first bit is bit 0. Callers outside this file treat it as opaque bytes.
struct DES_KeyContext {
  uint32_t roundKeys[32];
};

// K1, K2, K3 in that order.
struct TDES_KeyContext {
  DES_KeyContext keys[3];
};

static_assert(sizeof(DES_KeyContext) == 128, "DES key context is a fixed 128-byte record");
static_assert(sizeof(TDES_KeyContext) == 384, "triple-DES key context is a fixed 384-byte record");

enum : int {
  DES_SUCCESS = 1,
  DES_WEAK_KEY = -2,
};

// Sets every byte of the 8-byte key to odd parity.
void DES_MakeOddParity(uint8_t key[8]);
// 1 when every byte of the key has odd parity, else 0.
int DES_IsOddParity(const uint8_t key[8]);
// 1 when the key is one of the four weak or twelve semi-weak keys (written
// with odd parity), else 0.
int DES_CheckWeakKey(const uint8_t key[8]);

// DES_SUCCESS, or DES_WEAK_KEY without touching the context.
int DES_KeySchedule(DES_KeyContext* ctx, const uint8_t key[8]);
void DES_EncryptBlock(const DES_KeyContext* ctx, uint32_t block[2]);
void DES_DecryptBlock(const DES_KeyContext* ctx, uint32_t block[2]);

// Expands K1 = key[0..7], K2 = key[8..15], K3 = key[16..23]. DES_WEAK_KEY as
// soon as one of them is weak, with the schedules of the keys before it
// already written.
int TDES_KeySchedule(TDES_KeyContext* ctx, const uint8_t key[24]);
// C = E_K3(D_K2(E_K1(P))) and its inverse, with one initial and one final
// permutation per block.
void TDES_EncryptBlock(const TDES_KeyContext* ctx, uint32_t block[2]);
void TDES_DecryptBlock(const TDES_KeyContext* ctx, uint32_t block[2]);

// The sixteen rounds alone, on a block that has been through the initial
// permutation (left half in block[0], right half in block[1]); the halves come
// back swapped, ready for the next pass or the final permutation.
void TDES_EncryptRounds(const DES_KeyContext* ctx, uint32_t block[2]);
void TDES_DecryptRounds(const DES_KeyContext* ctx, uint32_t block[2]);
