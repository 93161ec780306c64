// RSA: the key record and its two DER blobs, key generation with two to four
// primes, the public and private operations (the private one through the
// primes), PKCS#1 v1.5 block types 1 and 2, RSAES-OAEP and RSASSA-PSS with
// MGF1.
//
// Terms: k is the modulus length in bytes, ceil(bitlength(n) / 8). A hash
// selector of 0 means MD5 and 1 SHA-1; any other value is refused (-1)
// rather than quietly taken for one of them.
//
// Inputs that come from outside (blobs, ciphertexts, signatures) are read
// within the lengths given: a ciphertext or signature longer than k, or
// whose value is not below n, is refused. Output buffers of the data
// operations hold k bytes. Private values and padding blocks live in work
// areas that are wiped before a function returns. Nothing keeps state;
// random bytes come from randpool_bytes_md5_internal under its lock.
//
// The key record, the PKCS#1 RSAPrivateKey (two to four primes) and
// RSAPublicKey blobs, key generation, the private operation through the
// primes, v1.5 block types 1 and 2, OAEP and PSS with MGF1 over MD5
// (selector 0) or SHA-1 (selector 1; any other selector is refused). Moduli
// up to 2400 bits are served; a blob may carry a longer key (up to the
// big-integer record): the decoders read it whole but refuse it with
// `RSA_KEY_TOO_LONG` (-3), and every operation refuses it
// (`RSA_VerifyPKCS1` with `RSA_KEY_UNUSABLE`, -2, not the -1 of a forged
// signature). The blob decoders read within the real blob length and refuse
// negative or oversized INTEGERs and an e longer than n (-1); a public
// exponent that is even or below 3 with `RSA_KEY_WEAK_EXPONENT` (-2; no
// operation takes it: with e = 1 every padded block would be its own
// signature); and a private key with its coefficient whose fields disagree
// (p q r3 r4 = n, dP = d mod (p - 1), dQ = d mod (q - 1), qInv q = 1 mod p,
// and the further primes' values) with `RSA_KEY_INCONSISTENT` (-4). The
// engine's interface reports all of them as `ECSP_INVALID_KEY`. The private
// operation blinds its input with u^e for a fresh random 128-bit u (drawn
// from a fresh pool, apart from the padding and salt stream), runs its
// powers in fixed windows, and releases its result only when e takes it
// back to the input: a key corrupted in memory or a fault in one half gives
// `RSA_RESULT_UNCHECKED` (-2) and no signature, never a value right modulo
// one prime only. Ciphertexts and signatures longer than the modulus, or
// not below it, are refused. Key generation refuses an even public exponent
// or one below 3 (the key-generation parameters then fall back to 65537)
// and gives up after a bounded number of prime draws. `RSA_VerifyPKCS1`
// still accepts a signature over the bare digest when it expects the
// DigestInfo, as older signers produce. Type-2 and OAEP removal check the
// block without branches on its bytes. Private values and padding blocks
// are wiped after use. Through the engine's interface a key blob is read
// within the length the caller gives (the per-size minimums only bound it
// from below), a blob may carry a key of another size than its identifier
// names, and no operation writes more than the caller's buffer holds (103
// instead).
#pragma once

#include <cstddef>
#include <cstdint>

#include "BigInt.h"

enum : int {
  RSA_MAX_PRIMES = 4,
  RSA_MAX_OTHER_PRIMES = RSA_MAX_PRIMES - 2,
  RSA_HASH_MD5 = 0,
  RSA_HASH_SHA1 = 1,
  // The largest modulus the operations take: the modular layer's limit.
  RSA_MAX_MODULUS_BYTES = 300,
};

// Refusals of keys that read well but cannot serve, given by the blob
// decoders, and of results that do not check.
enum : int {
  // The public exponent is even or below 3.
  RSA_KEY_WEAK_EXPONENT = -2,
  // The modulus is longer than RSA_MAX_MODULUS_BYTES.
  RSA_KEY_TOO_LONG = -3,
  // The private fields disagree: the primes do not multiply to n, a CRT
  // exponent is not d modulo its prime less one, or a coefficient is not
  // the inverse it stands for.
  RSA_KEY_INCONSISTENT = -4,
  // A private key whose modulus is even: one of its primes is 2 (which the
  // other checks let pass, d mod 1 being 0 for any d), or it is no RSA key
  // at all. Such a key leaks its factor in every result.
  RSA_KEY_EVEN_MODULUS = -5,
  // RSA_VerifyPKCS1 given a key no operation serves (null, zero or
  // oversized modulus, weak exponent), apart from -1 for a signature that
  // does not verify.
  RSA_KEY_UNUSABLE = -2,
  // RSA_PrivateCRT: the result did not give the input back under e.
  RSA_RESULT_UNCHECKED = -2,
};

struct RSAKey {
  BigInt n;     // modulus
  BigInt e;     // public exponent
  BigInt d;     // private exponent
  BigInt p;     // first prime, the larger of the first two
  BigInt q;     // second prime
  BigInt dP;    // d mod (p - 1)
  BigInt dQ;    // d mod (q - 1)
  BigInt qInv;  // q^-1 mod p; zero: the private operation uses n and d
  int numPrimes;
  BigInt otherPrime[RSA_MAX_OTHER_PRIMES];        // r3, r4
  BigInt otherExponent[RSA_MAX_OTHER_PRIMES];     // d mod (r_i - 1)
  BigInt otherCoefficient[RSA_MAX_OTHER_PRIMES];  // (p q)^-1 mod r3, (p q r3)^-1 mod r4
};

// Clears the whole record (all words zero), as before a blob is decoded
// into it, and wipes a record that held a private key.
void RSA_ClearKey(RSAKey* key);

// k for the key's modulus.
int RSA_ModulusBytes(const RSAKey* key);

// ---- Key blobs ----
// RSAPrivateKey (PKCS#1 v2.1, with otherPrimeInfos for three or four
// primes) and RSAPublicKey, minimal DER INTEGERs.

// DER length of the blob; 0 for a null key.
int RSA_PrivateKeyBlobSize(const RSAKey* key);
int RSA_PublicKeyBlobSize(const RSAKey* key);
// Writes the blob (a null out asks for the length only) and returns its
// length; 0 for a null key. Values are written as their magnitudes, through
// one fixed work buffer that holds the longest value a record can carry.
int RSA_EncodePrivateKey(const RSAKey* key, uint8_t* out);
int RSA_EncodePublicKey(const RSAKey* key, uint8_t* out);
// Read a blob of `length` bytes (the real length; nothing past it is read)
// into the fields it carries; the caller clears the record first. 1, or -1
// for a missing, malformed, negative or oversized element, an e longer than
// n, other primes in a version-0 blob, more than two further primes or
// bytes left inside the outer SEQUENCE. A key that reads well but cannot
// serve is refused with its own code (the fields stay filled):
// RSA_KEY_WEAK_EXPONENT (-2) for an e that is even or below 3,
// RSA_KEY_TOO_LONG (-3) for a modulus over RSA_MAX_MODULUS_BYTES and, from
// the private decoder, RSA_KEY_INCONSISTENT (-4) when a key with its CRT
// coefficient has fields that disagree (p q r3 r4 = n, dP = d mod (p - 1),
// dQ = d mod (q - 1), qInv q = 1 mod p and likewise for further primes),
// RSA_KEY_EVEN_MODULUS (-5) for a private key with an even n, with or
// without its primes. Small keys that are otherwise sound read well.
int RSA_DecodePrivateKey(RSAKey* key, const uint8_t* der, long length);
int RSA_DecodePublicKey(RSAKey* key, const uint8_t* der, long length);

// The public exponent of the key-generation parameters: no bytes give
// 65537 and 1; otherwise the DER of an INTEGER with at most four content
// octets (02, count, big-endian value) gives its value and 1. Anything else,
// and an exponent that is even, 0 or 1 (no key can be made with it), gives
// -1 and leaves *exponent as it was; callers then take 65537.
int RSA_ParseKeyGenParameters(uint32_t* exponent, const uint8_t* parameters, int length);

// ---- Key generation (1, or -1) ----
// Refuse an exponent that is even or below 3 and a size outside
// 32..8 x RSA_MAX_MODULUS_BYTES bits; give up (-1) when the prime search
// does, or when no fitting prime turns up within a bounded number of draws.

// Two primes, p of floor(bits/2) bits and q of the rest, p > q; d modulo
// (p - 1)(q - 1).
int RSA_GenerateKey(RSAKey* key, int bits, uint32_t e);
// `count` primes (2 when count is outside 3..4): the first ceil(bits/count)
// bits, each further one floor(bits/count) bits, the second the rest; d
// modulo lcm of the (prime - 1); n of exactly `bits` bits.
int RSA_GenerateMultiPrimeKey(RSAKey* key, int bits, uint32_t e, int count);
// As RSA_GenerateKey with safe primes.
int RSA_GenerateKeySafePrimes(RSAKey* key, int bits, uint32_t e);

// ---- The raw operations ----

// out := c^d mod n through the primes (n and d when qInv is zero). 1, or -1
// when the key's values cannot serve (a zero or oversized prime or modulus,
// a public exponent that is even or below 3, or no blinding value drawn),
// or RSA_RESULT_UNCHECKED (-2) when out^e mod n is not c mod n: a key whose
// fields disagree or a fault during the computation; out is then left as it
// was. The input is blinded by u^e for a fresh random 128-bit u, and the
// powers run through BigInt_ModExpSecret, so the time taken does not follow
// the private values.
int RSA_PrivateCRT(const RSAKey* key, BigInt* out, const BigInt* c);

// ---- PKCS#1 v1.5 ----

// Block type 2 with the public key / type 1 with the private key, k bytes
// out. k, or -1 when the message exceeds k - 11 bytes or the operation
// fails.
int RSA_PublicEncryptPKCS1(const RSAKey* key, uint8_t* out, const uint8_t* in, int length);
int RSA_PrivateEncryptPKCS1(const RSAKey* key, uint8_t* out, const uint8_t* in, int length);
// Remove block type 1 (public key) / type 2 (private key) from an input of
// exactly k bytes; the message length, or -1. The type-2 check runs
// without branches on the block's bytes.
int RSA_PublicDecryptPKCS1(const RSAKey* key, uint8_t* out, const uint8_t* in, int length);
int RSA_PrivateDecryptPKCS1(const RSAKey* key, uint8_t* out, const uint8_t* in, int length);
// The signature primitive over `data` (the caller's DigestInfo): 1 with
// *signatureLength := k, or -1.
int RSA_SignPKCS1(const RSAKey* key, uint8_t* signature, int* signatureLength, const uint8_t* data, int length);
// 1 when the signature's block type 1 carries exactly the expected bytes, or
// exactly the bare digest inside them (the expected bytes being a
// DigestInfo); RSA_KEY_UNUSABLE (-2) for a key no operation serves; else -1.
int RSA_VerifyPKCS1(const RSAKey* key, const uint8_t* expected, int expectedLength, const uint8_t* signature,
                    int signatureLength);

// ---- OAEP, PSS, MGF1 ----

// RSAES-OAEP with the selector's hash for the label and MGF1. Encryption:
// k, or -1 when the message exceeds k - 2 hLen - 2 bytes (or the hash is
// unknown, or the operation fails). Decryption: the message length; -1 for
// a ciphertext shorter than 2 hLen + 1 bytes or longer than k, or not below
// n (or an unknown hash); -2 when the decrypted value needs more than k - 1
// bytes; -3 when the padding or the label does not check. The decoding
// runs without branches on the decrypted bytes.
int RSA_EncryptOAEP(const RSAKey* key, int hash, uint8_t* out, const uint8_t* message, int length,
                    const uint8_t* label, int labelLength);
int RSA_DecryptOAEP(const RSAKey* key, int hash, uint8_t* out, const uint8_t* ciphertext, int length,
                    const uint8_t* label, int labelLength);

// RSASSA-PSS over a digest mHash of hLen bytes (the selector's digest
// length) with a salt of saltLength random bytes. Signing: 1 with
// *outLength := k; -1 when emLen < hLen + saltLength + 2 or an argument is
// wrong, -2 when the operation fails. Verification: 1; -1 as for signing;
// -5 when the signature does not verify (also when it is longer than k).
int RSA_SignPSS(const RSAKey* key, int hash, uint8_t* out, int* outLength, const uint8_t* mHash, int hLen,
                int saltLength);
int RSA_VerifyPSS(const RSAKey* key, int hash, const uint8_t* mHash, int hLen, const uint8_t* signature,
                  int signatureLength, int saltLength);

// MGF1 with the selector's hash: `outLength` bytes of Hash(seed || C) for
// C = 0, 1, ... as four big-endian bytes. 1, or -1 for an unknown hash.
int RSA_MGF1(int hash, uint8_t* out, int outLength, const uint8_t* seed, int seedLength);
