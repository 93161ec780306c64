// KCDSA, the Korean certificate-based signature (p = 2 J q + 1, y =
// g^(x^-1 mod q) mod p, r = H(g^k mod p), s = x (k - (r xor H(z || M)))
// mod q): the key record and its DER blobs, domain-parameter and key
// generation, signing and verification with SHA-1 or HAS-160.
//
//   parameters   SEQUENCE { p, q, g }                     (INTEGERs)
//   private key  SEQUENCE { p, q, g, x, y }
//   public key   SEQUENCE { p, q, g, y }, or a bare INTEGER y
//   signature    SEQUENCE { r BIT STRING (20 octets, 0 unused bits), s INTEGER }
//
// The digest handed to signing and verification is H(z || M), formed by the
// caller. Hash selectors: KCDSA_HASH_SHA1 and KCDSA_HASH_HAS160 only.
// Nonces and private keys are uniform in [1, q - 1]: 64 more random bits
// than q has, reduced, so that no bias is left for a lattice to find.
//
// Decoders read within the length given, refuse negative INTEGERs and values
// beyond a BigInt's capacity; they return 1 or -1 and keep what they read
// before a failure. Encoders give the length (0 for a missing argument).
// Nothing here keeps state.
//
// The key record, the parameter, key and signature blobs, domain parameters
// with the prime J (p = 2Jq + 1) from a HAS-160 expansion of a seed, key
// generation on new or given parameters (q, p and J prime, 1 < g < p, g^q =
// 1), signing and verification of H(z || M) with SHA-1 or HAS-160 (no other
// hash). Nonces and private keys are uniform in [1, q - 1] (64 extra random
// bits, reduced), never short or with fixed top bits.
#pragma once

#include <cstdint>

#include "BigInt.h"

enum : int {
  KCDSA_HASH_SHA1 = 1,
  KCDSA_HASH_HAS160 = 3,
  KCDSA_DIGEST_LENGTH = 20,
};

struct KCDSAKey {
  BigInt x;  // private key, 0 < x < q
  BigInt y;  // public key
  BigInt p;  // prime modulus
  BigInt q;  // prime divisor of p - 1
  BigInt g;  // generator of the subgroup of order q
};

// The signature as the encoder takes it: r and s as big-endian bytes with
// their lengths in bits (r: 8 x the digest length).
struct KCDSASignature {
  const uint8_t* r;
  int rBits;
  const uint8_t* s;
  int sBits;
};

// ---- Blobs ----

int KCDSA_ParametersBlobSize(const KCDSAKey* key);
int KCDSA_EncodeParameters(const KCDSAKey* key, uint8_t* out);
int KCDSA_DecodeParameters(KCDSAKey* key, const uint8_t* blob, long length);
int KCDSA_PrivateKeyBlobSize(const KCDSAKey* key);
int KCDSA_EncodePrivateKey(const KCDSAKey* key, uint8_t* out);
int KCDSA_DecodePrivateKey(KCDSAKey* key, const uint8_t* blob, long length);
int KCDSA_PublicKeyBlobSize(const KCDSAKey* key);
int KCDSA_EncodePublicKey(const KCDSAKey* key, uint8_t* out);
// A blob starting with an INTEGER tag is a bare y, which must fill the
// whole length; anything else is read as the SEQUENCE.
int KCDSA_DecodePublicKey(KCDSAKey* key, const uint8_t* blob, long length);
int KCDSA_EncodeSignature(const KCDSASignature* signature, uint8_t* out);
// r as the integer of the BIT STRING's octets, s non-negative; 1, or -1.
// The blob must be in its one DER form (universal tags, the SEQUENCE
// constructed, the BIT STRING and the INTEGER primitive, definite lengths).
int KCDSA_DecodeSignature(BigInt* r, BigInt* s, const uint8_t* blob, long length);

// ---- Parameters and keys ----

// New domain parameters with a p of `a` bits and a q of `b` bits: the seed
// and the prime J (p = 2 J q + 1) and counter by which they were found, and
// g of order q. 1, or 0 for sizes out of range or a failing random source.
int KCDSA_GenerateParameters(BigInt* seed, BigInt* p, BigInt* q, BigInt* J, uint32_t* count, BigInt* g, int a,
                             int b);
// New parameters, then x and y on them: 1 or 0 as above.
int KCDSA_GenerateKeyAndParameters(KCDSAKey* key, int a, int b);
// x and y on the parameters in the key, once they pass the checks: 1; -1 q
// or p not prime; -2 g not in (1, p) or g^q mod p not 1; -3 (p - 1) / 2q
// not a whole prime J; 0 when the random source fails.
int KCDSA_GenerateKey(KCDSAKey* key);

// ---- Signatures over a 20-byte digest H(z || M) ----

// r (the 20 digest octets as an integer) and s: 1, or -1 for a refused
// selector, digest or key, or a failing random source.
int KCDSA_Sign(const KCDSAKey* key, int hash, BigInt* r, BigInt* s, const uint8_t* digest, int digestLength);
// 1 when (r, s) holds under y, p, q, g; -1 otherwise.
int KCDSA_Verify(const KCDSAKey* key, int hash, const uint8_t* digest, int digestLength, const BigInt* r,
                 const BigInt* s);
// Variants that hash W in its minimal length: signing draws again until W
// has the full length of p, verification accepts only such signatures.
int KCDSA_SignFullLength(const KCDSAKey* key, int hash, BigInt* r, BigInt* s, const uint8_t* digest,
                         int digestLength);
int KCDSA_VerifyMinimal(const KCDSAKey* key, int hash, const uint8_t* digest, int digestLength, const BigInt* r,
                        const BigInt* s);
