// What SHA-1 and SHA-256 share between their portable code and the code on
// the x86 SHA extensions: the block functions of the extensions, the
// SHA-256 round constants, and the one run-time choice between the two.
//
// A block function compresses whole 64-byte blocks of message bytes (read
// big-endian, no alignment needed) into the state words.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The extension code is built on x86-64 only; everywhere else the portable
// code is all there is.
#if defined(__x86_64__) && defined(__GNUC__)
#define PRIMITIVES_SHA_EXTENSIONS 1
#else
#define PRIMITIVES_SHA_EXTENSIONS 0
#endif

namespace primitives_internal {

// FIPS 180-2, section 4.2.2.
inline constexpr uint32_t kSha256RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

#if PRIMITIVES_SHA_EXTENSIONS
// Only to be called when ShaExtensionsSupported() said yes.
void Sha1BlocksWithExtensions(uint32_t state[5], const uint8_t* data, size_t blocks);
void Sha256BlocksWithExtensions(uint32_t state[8], const uint8_t* data, size_t blocks);
#endif

// Whole SHA-1 blocks on the engine in use (SHA1.cpp): the digest's own
// compression, for code that runs it on states of its own (HMAC's rounds).
void Sha1Compress(uint32_t state[5], const uint8_t* data, size_t blocks);

// Whether this processor has the SHA extensions and the SSSE3/SSE4.1
// shuffles they are used with.
bool ShaExtensionsSupported();

// -1 until the first hash (or an explicit choice) settles it, then 1 for the
// extensions and 0 for the portable code.
extern std::atomic<int> gShaExtensionsInUse;
bool ChooseShaEngineOnce();

// Read once per update or final: both kinds of code give the same state, so
// a choice changed between two calls takes effect without harm.
inline bool ShaExtensionsInUse() {
  int inUse = gShaExtensionsInUse.load(std::memory_order_relaxed);
  return inUse < 0 ? ChooseShaEngineOnce() : inUse != 0;
}

}  // namespace primitives_internal
