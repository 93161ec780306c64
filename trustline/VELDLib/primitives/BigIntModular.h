// Modular arithmetic on the BigInt record: reduction, modular products,
// Barrett and Montgomery reduction, inverses, GCD and LCM, the sliding-window
// exponentiations and the field operations modulo P160 = 2^160 - 2^31 - 1,
// the prime of the 160-bit prime curve.
//
// Like the record itself, these are plain functions on caller-owned values:
// nothing allocates, nothing keeps state. Unless a function says otherwise,
// its output may be the same record as any input.
//
// Moduli are positive. Products are formed in full before they are reduced,
// so moduli (and the operands of the products) may have at most
// BIGINT_MODULUS_WORDS words, half the record: a 2048-bit RSA modulus or
// KCDSA prime and its products fit with room to spare. A function handed a
// zero or negative modulus, or values whose products do not fit, returns 0
// and leaves its output as it was (unless stated otherwise).
//
// Moduli and the operands of modular products have at most 2400 bits (half
// the big-integer record), enough for 2048-bit RSA and KCDSA; a longer or a
// non-positive modulus is refused with 0. `BigInt_ModExp` takes any base,
// reducing it first when it is negative or not below the modulus; it walks
// its exponent in sliding windows and serves public exponents. Secret
// exponents (RSA's CRT exponents, KCDSA's nonce and key inverse) go through
// `BigInt_ModExpSecret`: fixed windows over a length the caller names (the
// prime's or the group order's), a product for every window, zero or not,
// and a table read that touches every entry, in Montgomery form for any odd
// modulus with a masked final subtraction. `BigInt_ModExpSecretPair` takes
// two such powers (an RSA key's CRT halves) at once. On processors with
// AVX-512 IFMA (chosen at run time from CPUID), 1024- and 2048-bit moduli
// go through Montgomery products in 52-bit digits, four to a 256-bit
// vector, whose values stay below 2N between products so that none needs a
// subtraction; the two halves of a pair then run side by side. Elsewhere,
// and for other lengths, the 64-bit rows (MULX or portable C++) serve; the
// tests run every kernel by name (`internal/MontgomeryKernel.h`).
// `BigInt_ModInverseSecret` inverts modulo a prime as a^(p - 2) through it
// (the ECDSA and KCDSA nonces and keys), `BigInt_ModInverseSecretOdd`
// modulo any odd number by divsteps in a number fixed by the modulus's
// length (RSA's blinding value); `BigInt_ModInverse` remains Euclid's,
// whose steps follow its operands.
//
// `BigInt_ModAddSecret` and `BigInt_ModMulSecret` add and multiply secrets
// modulo a public modulus (the signing steps' d r, k^-1 (e + d r) and x (k
// - e)). All of these take secrets at the modulus's width, never their own:
// conversions, copies and bit reads go over the modulus's words with the
// words past a value's length masked, so the time does not show how many
// words a secret has. RSA key generation computes on its primes the same
// way: d as (1 + m (e - u)) / e with u = m^-1 mod e a power modulo the
// public exponent, gcd(p - 1, e) = 1 as (p - 1)^phi(e) = 1 mod e, the
// coefficients as `BigInt_ModInverseSecret`, and Miller-Rabin's power
// through `BigInt_ModExpSecret`.
#pragma once

#include <cstdint>

#include "BigInt.h"

enum : uint32_t { BIGINT_MODULUS_WORDS = BIGINT_WORDS / 2 };

// ---- Reduction and modular operations (1 = done, 0 = refused) ----

// out := a mod m, in [0, m): a remainder that came out negative gets m
// added, and a zero remainder is +0 whatever the sign of a.
int BigInt_Mod(BigInt* out, const BigInt* a, const BigInt* m);
// out := (a - b) mod m, in [0, m).
int BigInt_ModSub(BigInt* out, const BigInt* a, const BigInt* b, const BigInt* m);
// out := a x b mod m and out := a^2 mod m, in [0, m). The product of a
// record with itself is formed as a square.
int BigInt_ModMul(BigInt* out, const BigInt* a, const BigInt* b, const BigInt* m);
int BigInt_ModSquare(BigInt* out, const BigInt* a, const BigInt* m);

// Barrett reduction. The setup writes mu := floor(2^(2k) / m) and returns
// k, the bit length of m (0 when m is zero, negative or too long).
int BigInt_BarrettSetup(BigInt* mu, const BigInt* m);
// out := a x b mod m for 0 <= a, b < m, with mu and k from the setup.
// Returns 1; -1 when three corrective subtractions did not bring the result
// below m (out then holds the value after the third); 0 when the product
// does not fit.
int BigInt_BarrettModMul(BigInt* out, const BigInt* a, const BigInt* b, const BigInt* m, const BigInt* mu, int k);

// out := a^-1 mod m (extended Euclid). Returns 1; -1 with out := 0 when
// gcd(a, m) is not 1; -1 with out untouched when a or m is negative or m is
// zero. The inverse modulo 1 is 0.
int BigInt_ModInverse(BigInt* out, const BigInt* a, const BigInt* m);
// The same result by the binary method (for an odd m; an even m is handed
// to BigInt_ModInverse).
int BigInt_ModInverseBinary(BigInt* out, const BigInt* a, const BigInt* m);

// out := gcd(|a|, |b|) by the binary algorithm (gcd(0, 0) = 0). Both names
// are the same function.
int BigInt_Gcd(BigInt* out, const BigInt* a, const BigInt* b);
int BigInt_BinaryGcd(BigInt* out, const BigInt* a, const BigInt* b);
// out := |a x b| / gcd(a, b); 0 when either is zero. Returns 0 when the
// product does not fit.
int BigInt_Lcm(BigInt* out, const BigInt* a, const BigInt* b);

// ---- Exponentiation ----

// out := base^e mod m, in [0, m), for a non-negative exponent (its sign is
// ignored). e = 0 gives 1, or 0 when m is 1. An odd modulus whose bit length
// is a whole number of words goes through Montgomery reduction, any other
// through division. Any base is accepted: one that is negative or not below
// m is reduced first. out may be any of the records.
int BigInt_ModExp(BigInt* out, const BigInt* base, const BigInt* e, const BigInt* m);
// The same, the base first reduced modulo m.
int BigInt_ModExpReduced(BigInt* out, const BigInt* base, const BigInt* e, const BigInt* m);
// The two methods on their own. Montgomery refuses (0) a modulus that is
// even or whose bit length is not a multiple of 32.
int BigInt_ModExpMontgomery(BigInt* out, const BigInt* base, const BigInt* e, const BigInt* m);
int BigInt_ModExpPlain(BigInt* out, const BigInt* base, const BigInt* e, const BigInt* m);

// For secret exponents and bases (private keys, nonces): out := base^e mod
// m with the same sequence of products and the same memory reads for every
// e below 2^max(exponentBits, bitlength(e)) and every base: fixed windows
// over that many bits, each product taken whether its window is zero or
// not, each table entry read whichever one is needed. Any odd modulus goes
// through Montgomery reduction (an even one through BigInt_ModExp). 1, or 0
// as for BigInt_ModExp.
int BigInt_ModExpSecret(BigInt* out, const BigInt* base, const BigInt* e, const BigInt* m, int exponentBits);
// One power of BigInt_ModExpSecretPair: out := base^e mod m over
// exponentBits, as BigInt_ModExpSecret.
struct BigIntSecretPower {
  BigInt* out;
  const BigInt* base;
  const BigInt* e;
  const BigInt* m;
  int exponentBits;
};
// Two independent secret powers (the CRT halves of a private key), each
// with the result BigInt_ModExpSecret gives. Where the processor allows (two
// moduli of the same length served by its vector kernel) they run side by
// side, both over the longer of their lengths; otherwise one after the
// other. 1, or 0 when either is refused. An output may be any input record.
int BigInt_ModExpSecretPair(const BigIntSecretPower* first, const BigIntSecretPower* second);
// out := a^-1 mod p for a prime p, as a^(p - 2) through BigInt_ModExpSecret,
// so that the time does not depend on a (extended Euclid's steps follow
// the value). 1; -1 with out := 0 when a is a multiple of p; 0 when p is
// not positive and odd or the modulus is refused. The result is wrong for
// a p that is not prime: callers pass a group order they know to be prime.
int BigInt_ModInverseSecret(BigInt* out, const BigInt* a, const BigInt* p);

// out := a^-1 mod m for any odd m, with the results and codes of
// BigInt_ModInverse, by Bernstein and Yang's divsteps: their number and
// their operations depend on m's length alone, not on a's value or length
// (RSA's blinding value, inverted modulo the composite n). A value not
// below m is reduced through division first. An even modulus, or one of
// more than BIGINT_MODULUS_WORDS words, is handed to BigInt_ModInverse.
int BigInt_ModInverseSecretOdd(BigInt* out, const BigInt* a, const BigInt* m);

// For secret operands (private keys, nonces) modulo a public modulus:
// out := a + b mod m and out := a x b mod m, with the same steps and memory
// reads whatever the operands' values and lengths in words (each taken at
// m's width; the product through Montgomery reduction for an odd m, through
// BigInt_ModMul for an even one). An operand that is negative or not below
// m is reduced through division first, whose steps follow its value:
// callers pass reduced secrets. 1, or 0 when m is not positive or too long.
int BigInt_ModAddSecret(BigInt* out, const BigInt* a, const BigInt* b, const BigInt* m);
int BigInt_ModMulSecret(BigInt* out, const BigInt* a, const BigInt* b, const BigInt* m);

// Montgomery arithmetic modulo an odd N whose bit length is a multiple of
// 32, with R = 2^bits. Rebuilt for every exponentiation, never kept.
struct MontgomeryContext {
  int bits;         // bit length of N, a multiple of 32
  BigInt rr;        // R^2 mod N
  BigInt nPrime;    // N' = -N^-1 mod 2^32, one word
  BigInt n;         // N
  uint32_t factor;  // the low word of N'
};

// 1, or 0 when N is even, not a whole number of words or longer than
// BIGINT_MODULUS_WORDS words.
int Montgomery_Setup(MontgomeryContext* ctx, const BigInt* n);
// out := T x R^-1 mod N, in [0, N), for 0 <= T < R^2 (so also for every
// T < N x R, the products of reduced values). 0 when T is negative or longer.
int Montgomery_Reduce(BigInt* out, const BigInt* t, const MontgomeryContext* ctx);
// out := a x b x R^-1 mod N for non-negative a, b with a x b < R^2.
int Montgomery_Mul(BigInt* out, const BigInt* a, const BigInt* b, const MontgomeryContext* ctx);

// ---- The field of the 160-bit prime curve ----

// P160 = 2^160 - 2^31 - 1.
const BigInt* P160_Modulus();
// out := a x b, a^2, a^-1 and a, each modulo P160 and in [0, P160).
// Non-negative inputs of any length are folded at word level; a negative
// one is reduced by division. The inverse returns as BigInt_ModInverse (0
// has no inverse); the others return 1, or 0 when a product does not fit.
int P160_ModMul(BigInt* out, const BigInt* a, const BigInt* b);
int P160_ModSquare(BigInt* out, const BigInt* a);
int P160_ModInverse(BigInt* out, const BigInt* a);
int P160_Reduce(BigInt* out, const BigInt* a);
