// MD5 (RFC 1321).
#pragma once

#include <cstdint>

struct MD5_CTX {
  uint32_t count[2];   // message length in bits, low word first
  uint32_t state[4];   // A, B, C, D
  uint8_t buffer[64];  // the block being filled
};

void md5_init(MD5_CTX* ctx);
void md5_update(MD5_CTX* ctx, const uint8_t* data, uint32_t length);
// Writes the 16-byte digest; the context must be initialised again before reuse.
void md5_final(MD5_CTX* ctx, uint8_t digest[16]);
void md5_digest(uint8_t digest[16], const uint8_t* data, uint32_t length);
