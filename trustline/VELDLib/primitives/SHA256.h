// SHA-256 (FIPS 180-2).
#pragma once

#include <cstdint>

struct SHA256_CTX {
  uint32_t count[2];    // message length in bits, low word first
  uint32_t buffer[16];  // the block being filled, converted to big-endian words when complete
  uint32_t state[8];    // H0..H7
};

void sha256_init(SHA256_CTX* ctx);
void sha256_update(SHA256_CTX* ctx, const uint8_t* data, uint32_t length);
// Writes the 32-byte digest; the context is spent and must be initialised again.
void sha256_final(SHA256_CTX* ctx, uint8_t digest[32]);
void sha256_digest(uint8_t digest[32], const uint8_t* data, uint32_t length);
