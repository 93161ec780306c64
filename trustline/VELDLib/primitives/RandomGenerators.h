// The engine's sources of random bytes and numbers.
//
// - The shared pool: 1023 bytes used as a ring with a running digest, stirred
//   with MD5 (or SHA-1). randpool_bytes_md5 is generator 3410 of the crypto
//   interface, randpool_bytes_md5_internal the library's own source (padding,
//   salts, seeds, random_bigint); randpool_bytes_sha1 is the SHA-1 twin.
// - localpool_bytes_sha1 (generator 3420): a fresh pool per call, chained to
//   the others only through the shared digest.
// - x917_bytes (generator 3400): a DES generator in the manner of ANSI X9.17.
// - random_bigint: a random number of an exact bit length.
//
// Every generator seeds itself on its first call from the operating
// system's entropy source (getrandom), and the fresh pool of 3420 does so on
// every call. The pool generators also hash the output buffer's previous
// content into each chunk: a caller that wants a seed to count fills the
// buffer with it first, and a caller without one passes an initialised
// buffer.
//
// Generators return 1, or 0 when the entropy source failed (the output
// buffer is then zeroed): randomness that could not be seeded is never
// handed out. Lengths of 0 or less produce nothing.
//
// One process-wide recursive mutex serialises everything that touches the
// shared pool; a thread that holds it may call any generator.
//
// The generators seed themselves from getrandom(2) on first use (the fresh
// SHA-1 pool on every call) and report a failed entropy source instead of
// handing out bytes. The DES generator's two keys are the setting
// `TRUSTLINE_X917_KEYS` (32 hex digits, first key then second; absent: the
// built-in pair); a malformed or weak key makes that generator fail.
#pragma once

#include <cstdint>

#include "BigInt.h"

enum : int {
  RANDPOOL_SIZE = 1023,  // ring size of the shared pool and of the fresh pool
};

// Stir bytes into the shared pool. They take no lock: the caller holds the
// generators' lock (rng_lock) around them.
void randpool_add_md5(const uint8_t* bytes, int n);

int randpool_bytes_md5(uint8_t* out, int n);
int randpool_bytes_md5_internal(uint8_t* out, int n);
int randpool_bytes_sha1(uint8_t* out, int n);

// The working record of localpool_bytes_sha1, made fresh on every call.
struct LocalPool {
  int filled;
  int position;
  int outputCounter;
  uint8_t digest[20];
  uint8_t pool[RANDPOOL_SIZE];
};

void localpool_add_sha1(LocalPool* pool, const uint8_t* bytes, int n);
int localpool_bytes_sha1(uint8_t* out, int n);

// The DES generator's two keys come from the setting TRUSTLINE_X917_KEYS
// (32 hex digits: the first key, then the second), read on its first call;
// without it the built-in pair is used. A malformed setting, or a weak key,
// makes the generator fail rather than fall back silently.
int x917_bytes(uint8_t* out, unsigned n);

// out := a random non-negative number of exactly `bits` bits (1 to 4800).
// top != 0 sets the two highest bits (so products of two such numbers have
// exactly twice the bits; a one-bit number is simply 1), bottom != 0 makes it
// odd. Returns 1, or 0 (out
// untouched) for a bit count out of range or a failed entropy source.
int random_bigint(BigInt* out, int bits, int top, int bottom);

// The generators' process-wide lock (recursive).
void rng_lock();
void rng_unlock();
