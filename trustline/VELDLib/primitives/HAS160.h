// HAS-160 (TTAS.KO-12.0011/R2) and the expansion function that KCDSA
// parameter generation draws its candidates from.
#pragma once

#include <cstdint>

struct HAS160_CTX {
  uint32_t count[2];   // message length in bits, low word first
  uint32_t state[5];   // H0..H4
  uint8_t buffer[64];  // the block being filled
};

void has160_init(HAS160_CTX* ctx);
void has160_update(HAS160_CTX* ctx, const uint8_t* data, uint32_t length);
// Writes the 20-byte digest; the context must be initialised again before reuse.
void has160_final(HAS160_CTX* ctx, uint8_t digest[20]);
void has160_digest(uint8_t digest[20], const uint8_t* data, uint32_t length);

// Fills ceil(bits / 8) bytes of `out` with a big-endian number of `bits`
// bits: T_i = HAS-160(seed || i) for i = 0, 1, ... (i as one byte) fill the
// output from its end, T_0 last; the first byte is masked to its low
// bits % 8 bits when bits is not a multiple of 8. Returns the byte count
// (0 when bits <= 0). Needs no memory beyond the output.
int has160_expand(uint8_t* out, int bits, const uint8_t* seed, int seedLength);
