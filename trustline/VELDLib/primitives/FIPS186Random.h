// Random generators after FIPS 186-2 with its change notice 1: the general
// purpose form (seeds for KCDSA parameter generation and random scalars
// below a curve order) and the form that reduces each output modulo a
// random 160-bit prime q.
//
// Each call starts from a fresh 160-bit XKEY and adds a fresh XSEED to every
// G output, both drawn with random_bigint, so the generators keep no state
// and take no lock of their own. They return 1, or 0 when random_bigint
// failed or the arguments are out of range (the output then holds nothing
// usable).
#pragma once

#include "BigInt.h"

// Fills out with n bytes: each G output's 20 bytes, most significant first,
// the last one cut to what remains.
int fips186_bytes(uint8_t* out, int n);
// r[0..count) := values in [1, n-1], each made of as many G outputs as cover
// the byte length of n. n must be at least 2; count < 1 produces nothing.
int fips186_range(BigInt r[], int count, const BigInt* n);
// out := a random number below 2^bits from fips186_bytes (1 to 4800 bits);
// top != 0 sets bit bits-1, bottom != 0 sets bit 0.
int fips186_bigint(BigInt* out, int bits, int top, int bottom);

// The same generator with every G output reduced modulo q, a fresh random
// 160-bit prime drawn per call: XKEY is carried on with the reduced output.
int fips186_bytes_modq(uint8_t* out, int n);
// fips186_bytes_modq that also hands out, as big-endian bytes, the initial
// XKEY (20 bytes), every XSEED (20 bytes per G output: 20 x ceil(n / 20)
// bytes) and q (20 bytes); each of the three may be null.
int fips186_bytes_modq_trace(uint8_t* out, int n, uint8_t* xkeyOut, uint8_t* xseedOut, uint8_t* qOut);
// out := a random number below 2^bits from fips186_bytes_modq, as
// fips186_bigint does from fips186_bytes.
int fips186_bigint_modq(BigInt* out, int bits, int top, int bottom);
