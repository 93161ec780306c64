// Primality tests and the generators of random primes for RSA and KCDSA
// key and parameter generation.
//
// Two test families: Miller-Rabin (BigInt_MillerRabin, with a round count
// chosen by size) and the single-base witness test behind the safe-prime and
// congruent searches. Bases come from random_bigint. A test that cannot draw
// its random bases reports "not shown prime" (0): a number is never taken
// for prime untested.
//
// Every search is bounded. Prime sizes run from BIGINT_PRIME_MIN_BITS (so
// that a candidate always lies above the sieve's table of small primes) to
// BIGINT_MODULUS_WORDS words; a candidate whose bit length changed while it
// was moved to the next sieve survivor is dropped; the generators give up
// with 0 after 100 candidates per bit, or at once when the random source
// fails. On 0 the output holds nothing usable.
//
// Prime generation takes 16 to 2400 bits and gives up with 0 after 100
// candidates per bit, or at once when the entropy source fails or the
// request cannot be met (a residue class sharing a factor with its modulus,
// an even public exponent for a strong prime).
#pragma once

#include <cstdint>

#include "BigInt.h"
#include "BigIntModular.h"

enum : int {
  BIGINT_PRIME_MIN_BITS = 16,
  BIGINT_PRIME_MAX_BITS = int(32 * BIGINT_MODULUS_WORDS),
  BIGINT_SMALL_PRIMES = 2048,  // 2, 3, 5, ... 17863
};

// The first BIGINT_SMALL_PRIMES primes in increasing order.
const uint32_t* BigInt_SmallPrimes();

// ---- Tests ----

// Miller-Rabin with `rounds` random bases (0: 4 from 1000 bits, 6 from 640,
// 8 from 512, 17 from 256, 27 from 101, 40 up to 100 bits). 1 = probable
// prime, 0 = composite or not tested. Meant for odd n >= 3; 2 passes, and 0,
// 1, negative and other even numbers do not.
int BigInt_MillerRabin(const BigInt* n, int rounds);
int BigInt_IsProbablePrime(const BigInt* n);
// 1 when a proves n composite (a Fermat or square-root witness), else 0;
// for 0 < a < n, n odd and at least 3.
int BigInt_IsWitness(const BigInt* a, const BigInt* n);
// 1 when none of `count` random bases proves n composite; 0 at the first
// that does (or when no base could be drawn, or n is below 3 or even).
int BigInt_WitnessRounds(const BigInt* n, int count);
// 1 when p and (p - 1) / 2 both pass five single-base rounds.
int BigInt_IsSafePrime(const BigInt* p);

// ---- Generators (1 = done, 0 = gave up or bad arguments) ----

// A random probable prime of exactly `bits` bits with its two top bits set,
// never congruent to 0 or 1 modulo an odd table prime (so p - 1 has no small
// odd factor either).
int BigInt_GeneratePrime(BigInt* out, int bits);
// One candidate of that search: the first sieve survivor from a random
// start. 0 when none lies close enough or the bit length would change.
int BigInt_SieveCandidate(BigInt* out, int bits);
// A random p of `bits` bits with p and (p - 1) / 2 passing five single-base
// rounds each.
int BigInt_GenerateSafePrime(BigInt* out, int bits);
// A probable prime congruent to r modulo m (to 1 when r is null), of at
// most `bits` bits. 0 at once when gcd(r, m) is not 1: no such number is
// prime.
int BigInt_GeneratePrimeCongruent(BigInt* out, int bits, const BigInt* m, const BigInt* r);
// The safe-prime form of the above, for an even m: n = 2t + 1 with t moved
// in steps of m / 2.
int BigInt_GenerateSafePrimeCongruent(BigInt* out, int bits, const BigInt* m, const BigInt* r);
// A prime after ANSI X9.31: p - 1 and p + 1 each have a 101-bit prime
// factor (p1, p2), and gcd(p - 1, e) = 1 for the odd e given. bits from 256.
int BigInt_GenerateStrongPrime(BigInt* out, int bits, const BigInt* e);
int BigInt_GenerateStrongPrimeWithAux(BigInt* out, int bits, const BigInt* e, BigInt* p1, BigInt* p2);
