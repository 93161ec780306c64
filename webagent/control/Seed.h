// The SEED-128 block cipher (KISA; RFC 4269) and CBC over whole blocks. The
// control's own enciphering (string cipher, sealed lists) runs on these.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kSeedBlockSize = 16;
constexpr size_t kSeedKeySize = 16;
constexpr size_t kSeedRoundKeyWords = 32;   // two per round, sixteen rounds

void SeedKeySchedule(uint32_t round_keys[kSeedRoundKeyWords], const unsigned char key[kSeedKeySize]);
void SeedEncryptBlock(const unsigned char in[kSeedBlockSize], unsigned char out[kSeedBlockSize],
                      const uint32_t round_keys[kSeedRoundKeyWords]);
void SeedDecryptBlock(const unsigned char in[kSeedBlockSize], unsigned char out[kSeedBlockSize],
                      const uint32_t round_keys[kSeedRoundKeyWords]);

// CBC over `length` bytes, a multiple of the block size (a partial last block
// is left alone). `in` and `out` may be the same buffer.
void SeedCbcEncryptBlocks(const unsigned char* in, unsigned char* out,
                          const uint32_t round_keys[kSeedRoundKeyWords], size_t length,
                          const unsigned char iv[kSeedBlockSize]);
void SeedCbcDecryptBlocks(const unsigned char* in, unsigned char* out,
                          const uint32_t round_keys[kSeedRoundKeyWords], size_t length,
                          const unsigned char iv[kSeedBlockSize]);
