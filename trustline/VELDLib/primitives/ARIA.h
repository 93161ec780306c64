// ARIA block cipher: 128-, 192- and 256-bit keys, 128-bit block, 12, 14 or
// 16 rounds.
#pragma once

#include <cstdint>

// The expanded key. Each round key is four words in host order whose values
// are the key's bytes read most significant first. With n rounds, slots 0 to
// n of each area are written; the slots beyond are not.
struct ARIA_KeyContext {
  uint32_t encryptKeys[17][4];
  uint32_t decryptKeys[17][4];
  int32_t keyBits;
};
static_assert(sizeof(ARIA_KeyContext) == 548, "ARIA key context is 548 bytes");

// Expands `keyBits` / 8 bytes of `key` and returns the round count
// (bits + 256) / 32: 12, 14 or 16. Any other key length returns -1 and
// leaves the context as it was.
int ARIA_KeySchedule(ARIA_KeyContext* context, const uint8_t* key, int keyBits);

// 16-byte blocks as byte arrays; `in` and `out` may be the same buffer.
void ARIA_EncryptBlock(const ARIA_KeyContext* context, const uint8_t* in, uint8_t* out);
void ARIA_DecryptBlock(const ARIA_KeyContext* context, const uint8_t* in, uint8_t* out);
