// RC2 block cipher: 64-bit block, variable key length and a separate
// effective key length.
#pragma once

#include <cstddef>
#include <cstdint>

// The expanded key K[0..63]; K[i] = L[2i] + 256 * L[2i+1] of the key
// expansion's byte array L.
struct RC2_KeyContext {
  uint16_t K[64];
};
static_assert(sizeof(RC2_KeyContext) == 128, "RC2 key context is 128 bytes");

// Expands `keyLength` bytes of `key` with `effectiveBits` effective key bits.
// A key longer than 128 bytes contributes its first 128; effective bits
// outside 1..1024 count as 1024. Returns 1, or -1 for an empty key (the
// context is then not written).
int RC2_KeySchedule(RC2_KeyContext* context, const uint8_t* key, size_t keyLength,
                    int effectiveBits);

// The block is two 32-bit words loaded little-endian from the 8 bytes; the
// cipher's 16-bit words R0, R1 are the low and high halves of the first word
// and R2, R3 those of the second.
void RC2_EncryptBlock(const RC2_KeyContext* context, uint32_t block[2]);
void RC2_DecryptBlock(const RC2_KeyContext* context, uint32_t block[2]);
