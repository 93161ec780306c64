// RC4 stream cipher.
#pragma once

#include <cstddef>
#include <cstdint>

// The running state: the two indices and the permutation, one 32-bit entry
// per value. It changes with every byte processed, so a context handed back
// after a call continues the keystream.
struct RC4_KeyContext {
  uint32_t i;
  uint32_t j;
  uint32_t S[256];
};
static_assert(sizeof(RC4_KeyContext) == 1032, "RC4 key context is 1032 bytes");

// Sets the initial state from `key`; keys longer than 256 bytes contribute
// their first 256. Returns 1, or -1 for an empty key (nothing written): the
// key setup has no key byte to mix in.
int RC4_KeySchedule(RC4_KeyContext* context, const uint8_t* key, size_t keyLength);

// output = input XOR keystream, advancing the state by `length` bytes.
// Encryption and decryption are this one operation. `in` and `out` may be
// the same buffer.
void RC4_Crypt(RC4_KeyContext* context, uint8_t* out, const uint8_t* in, size_t length);
