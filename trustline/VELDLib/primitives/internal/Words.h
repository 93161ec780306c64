// Word helpers shared by the crypto primitives: byte-order loads and stores,
// rotations, and the wipe used for buffers that held key material.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ByteIO.h"
#include "SecureWipe.h"

// Compression functions are built twice on x86-64: for the baseline and for
// processors with BMI2 and AVX2 (three-operand rotations, and-not), picked
// once at load time. Not under ThreadSanitizer: it instruments the
// resolvers, which the loader runs before the sanitizer's runtime is up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define PRIMITIVES_CPU_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define PRIMITIVES_CPU_CLONES
#endif

namespace primitives_internal {

inline uint32_t RotateLeft(uint32_t x, unsigned n) { return (x << (n & 31)) | (x >> ((32 - n) & 31)); }
inline uint32_t RotateRight(uint32_t x, unsigned n) { return (x >> (n & 31)) | (x << ((32 - n) & 31)); }

// Byte-wise assembly; compilers turn these into single loads and stores, and
// the buffers need no alignment.
inline uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// The big-endian pair is the platform's (byteio), named here beside the
// little-endian one.
inline uint32_t LoadBE32(const uint8_t* p) { return byteio::LoadU32(p); }
inline void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void StoreBE32(uint8_t* p, uint32_t v) { byteio::StoreU32(p, v); }

// Key material must not outlive its use; the primitives clear it through
// the bundle's one wipe under this short name.
inline void Wipe(void* p, size_t n) { SecureWipe(p, n); }

}  // namespace primitives_internal
