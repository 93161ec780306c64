// SHA-1 (FIPS 180-2) and the FIPS 186-2 G function built on its compression.
#pragma once

#include <cstdint>

struct SHA1_CTX {
  uint32_t count[2];    // message length in bits, low word first
  uint32_t buffer[16];  // the block being filled, converted to big-endian words when complete
  uint32_t state[5];    // H0..H4
};

void sha1_init(SHA1_CTX* ctx);
void sha1_update(SHA1_CTX* ctx, const uint8_t* data, uint32_t length);
// Writes the 20-byte digest; the context is spent and must be initialised again.
void sha1_final(SHA1_CTX* ctx, uint8_t digest[20]);
void sha1_digest(uint8_t digest[20], const uint8_t* data, uint32_t length);

// G(t, c) of FIPS 186-2 with t the SHA-1 initial value: one compression of
// the 64-byte block, no padding; the five state words big-endian. Output and
// block may be the same buffer.
void sha1_g_function(uint8_t output[20], const uint8_t block[64]);
