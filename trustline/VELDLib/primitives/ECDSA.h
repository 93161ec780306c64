// Elliptic-curve public-key algorithms on the engine's three curves:
// key-pair generation, ECDSA signing and verification of a digest, cofactor
// Diffie-Hellman key agreement, and the DER blobs in which keys and
// signature values travel.
//
//   public key   BIT STRING (0 unused bits) holding the point: 04 || x || y
//                as written here; 02 / 03 || x also read
//   private key  OCTET STRING holding d, minimal big-endian
//   signature    SEQUENCE { INTEGER r, INTEGER s }
//   secret       raw x of the agreed point, left-padded to L = (m + 7) / 8
//
// Decoders never read past the length they are given and bound what they
// take: a point of at most 2 x 21 + 1 octets, signature INTEGERs of at most
// 22 content octets, never a negative INTEGER. Public points whose
// abscissa is 0 on a binary curve (the point of order two) are refused by
// verification and agreement.
//
// Results: encoders give a length (0 for a missing argument); decoders and
// the checks 1 or -1. Nothing here keeps state; the functions are
// reentrant, the random generator serialising itself.
//
// Key pairs, ECDSA signing and verification of a digest and cofactor
// Diffie-Hellman on sect163k1, c2pnb163v1 and secp160r1, with their DER
// blobs (public key a BIT STRING holding the point, private key an OCTET
// STRING holding d, signature SEQUENCE { r, s }, secret the raw x in 21 or
// 20 bytes). Decoders bound what they read (points of at most 43 octets, r
// and s of at most 22) and refuse negative INTEGERs; verification and
// agreement refuse a binary-curve point whose x is 0 (it has order two),
// and verification also refuses a key outside the subgroup of prime order
// (n Q not infinity, such as Q plus the point of order two on the binary
// curves, under which half of Q's signatures would verify). Agreement takes
// such a point: its cofactor multiplication clears the part of order two. A
// failing random source makes signing give (0, 0) rather than spin.
//
// Agreement doubles the peer's public point before the private scalar
// multiplies it (h (d Q) = d (h Q)), so the general addition never runs on
// a secret point.
#pragma once

#include <cstdint>

#include "BigInt.h"
#include "ECCurve.h"

// The working key of both algorithms. A public-key blob read from outside
// fills only `encoded`; the point is decoded from it when it is used.
struct ECKey {
  BigInt d;        // private scalar
  ECPoint Q;       // public point d G
  BigInt encoded;  // the point's octet string as a big-endian number
};

// d in [1, n - 1], Q = d G, encoded = the uncompressed form of Q; d and
// encoded zero when the random source keeps failing.
void ECDSA_GenerateKey(const ECCurve* curve, ECKey* key);

int ECDSA_PublicKeyBlobSize(const ECKey* key);
// Writes the blob when out is given; its length either way, 0 for a null
// key or an empty point.
int ECDSA_EncodePublicKey(const ECKey* key, uint8_t* out);
// The BIT STRING of a point, primitive and of the universal class; 1, or
// -1.
int ECDSA_DecodePublicKey(ECKey* key, const uint8_t* blob, long length);
// A capacity for the private blob: one more than the encoder writes when
// the bit length of d is a multiple of 8.
int ECDSA_PrivateKeyBlobSize(const ECKey* key);
int ECDSA_EncodePrivateKey(const ECKey* key, uint8_t* out);
int ECDSA_DecodePrivateKey(ECKey* key, const uint8_t* blob, long length);

// (r, s) over the digest read as one big-endian number. Draws a new nonce
// until r and s are both non-zero; leaves (0, 0) when the random source
// keeps failing.
void ECDSA_Sign(const ECCurve* curve, const BigInt* d, BigInt* r, BigInt* s, const uint8_t* digest,
                int digestLength);
// 1 when (r, s) is a valid signature of the digest under the key's encoded
// point, else -1.
int ECDSA_Verify(const ECCurve* curve, const ECKey* key, const uint8_t* digest, int digestLength, const BigInt* r,
                 const BigInt* s);

// SEQUENCE { INTEGER ... } of the listed non-negative values.
int ECDSA_EncodeSignature(BigInt* const* values, int count, uint8_t* out);
// Reads exactly `count` INTEGERs of a SEQUENCE filling the whole length;
// 1, or -1. The blob must be in its one DER form (universal tags, the
// SEQUENCE constructed and the INTEGERs primitive, definite lengths).
int ECDSA_DecodeSignature(BigInt* const* values, int count, const uint8_t* blob, long length);
// SEQUENCE { INTEGER value } of a 32-bit value.
int ECDSA_WordSequenceSize(uint32_t value);
int ECDSA_EncodeWordSequence(uint32_t value, int unused, uint8_t* out);
// Stores the low 32 bits of the one non-negative INTEGER.
int ECDSA_DecodeWordSequence(uint32_t* value, const uint8_t* blob, long length);

// ECDH keys are ECDSA keys: same generation, same blobs.
void ECDH_GenerateKey(const ECCurve* curve, ECKey* key);
int ECDH_PublicKeyBlobSize(const ECKey* key);
int ECDH_EncodePublicKey(const ECKey* key, uint8_t* out);
int ECDH_DecodePublicKey(ECKey* key, const uint8_t* blob, long length);
// R := h d Q for the peer's point Q (its `encoded`): 1, or -1 for a point
// that does not decode, a refused point, or a product at infinity.
int ECDH_SharedSecret(const ECCurve* curve, const BigInt* d, const ECKey* peer, ECPoint* R);
