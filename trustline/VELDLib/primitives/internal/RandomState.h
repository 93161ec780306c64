// The shared state of the random generators, and the seam through which the
// library's own tests fix their inputs. Nothing outside the library reaches
// these: the shared library exports none of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "DES.h"
#include "RandomGenerators.h"

namespace rng_internal {

// Which generator a first-use flag belongs to.
enum FirstUse : int { kFirstMd5 = 0, kFirstSha1 = 1, kFirstX917 = 2, kFirstMd5Internal = 3 };

// One record for the process, guarded by rng_lock.
struct RandPool {
  uint8_t pool[RANDPOOL_SIZE];  // ring; positions are taken modulo its size
  uint8_t digest[20];           // running digest: MD5 uses the first 16 bytes
  int filled;                   // pool bytes in use; grows to the ring size
  int position;                 // next position for stirring and output
  uint32_t outputCounter;       // completed output requests
  int firstUse[4];              // set until that generator has seeded itself
  // The DES generator: its expanded keys and its two 64-bit blocks.
  DES_KeyContext x917Key1;
  DES_KeyContext x917Key2;
  uint32_t x917R[2];
  uint32_t x917S[2];
};

// Fills out with n bytes of fresh entropy; 1 on success, 0 on failure.
using EntropyFunction = int (*)(void* context, uint8_t* out, size_t n);
// Supplies, most significant byte first, the 160-bit XKEY or XSEED that the
// FIPS 186-2 generators would otherwise draw with random_bigint.
using Fips186InputFunction = void (*)(void* context, bool isKey, uint8_t out[20]);
// Supplies exactly the bytes randpool_bytes_md5_internal hands out (padding,
// OAEP seeds, PSS salts), so that published examples can be reproduced.
using LibraryBytesFunction = void (*)(void* context, uint8_t* out, int n);

struct Seam {
  EntropyFunction entropy;             // null: the operating system
  Fips186InputFunction fips186Input;   // null: random_bigint
  void* context;
  LibraryBytesFunction libraryBytes;  // null: the shared pool
};

// Installs the seam (null removes it). The seam must outlive its use.
void SetSeamForTesting(const Seam* seam);
// The shared state back to the start of the process: pool and digest zero,
// every first-use flag set, so the next calls seed again through the seam.
void ResetForTesting();
// A copy of the shared state, taken under the lock.
RandPool SnapshotForTesting();

// Entropy through the seam or from getrandom; 1 on success.
int Entropy(uint8_t* out, size_t n);
// The installed seam, or null.
const Seam* CurrentSeam();

}  // namespace rng_internal
