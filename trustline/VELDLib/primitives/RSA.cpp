#include "RSA.h"

#include <cstring>

#include "BigIntModular.h"
#include "DerCodec.h"
#include "MD5.h"
#include "Primes.h"
#include "RandomGenerators.h"
#include "SHA1.h"
#include "internal/KeyBlobSupport.h"
#include "internal/ModularSupport.h"
#include "internal/Words.h"

using key_blob_support::IntegerWriter;
using key_blob_support::ReadValue;
using key_blob_support::SequenceReader;
using key_blob_support::WipedBytes;
using key_blob_support::WipedInt;
using primitives_internal::Wipe;

namespace {

constexpr int kMaxK = RSA_MAX_MODULUS_BYTES;
// Draws allowed for each prime before key generation gives up; a prime
// that fails gcd(p - 1, e) = 1 for e = 65537 is rare, so this bound only
// stops searches that cannot succeed.
constexpr int kPrimeDraws = 64;
// Draws for one non-zero padding byte of a type-2 block.
constexpr int kNonZeroDraws = 256;

// ---- Hashes ----

int DigestLength(int hash) {
  if (hash == RSA_HASH_MD5) return 16;
  if (hash == RSA_HASH_SHA1) return 20;
  return 0;
}

class Digest {
 public:
  explicit Digest(int hash) : hash_(hash) {
    if (hash_ == RSA_HASH_MD5) {
      md5_init(&state_.md5);
    } else {
      sha1_init(&state_.sha1);
    }
  }
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;
  ~Digest() { Wipe(&state_, sizeof state_); }
  void Update(const uint8_t* data, size_t n) {
    if (n == 0) return;
    if (hash_ == RSA_HASH_MD5) {
      md5_update(&state_.md5, data, uint32_t(n));
    } else {
      sha1_update(&state_.sha1, data, uint32_t(n));
    }
  }
  void Final(uint8_t* out) {
    if (hash_ == RSA_HASH_MD5) {
      md5_final(&state_.md5, out);
    } else {
      sha1_final(&state_.sha1, out);
    }
  }

 private:
  int hash_;
  union {
    MD5_CTX md5;
    SHA1_CTX sha1;
  } state_;
};

// out[0..n) ^= MGF1(seed)[0..n); the hash is known to be valid.
void MaskWithMgf1(int hash, uint8_t* out, size_t n, const uint8_t* seed, size_t seedLength) {
  const size_t hLen = size_t(DigestLength(hash));
  uint8_t block[20];
  uint8_t counter[4];
  for (uint32_t c = 0; n > 0; ++c) {
    primitives_internal::StoreBE32(counter, c);
    Digest d(hash);
    d.Update(seed, seedLength);
    d.Update(counter, 4);
    d.Final(block);
    const size_t take = n < hLen ? n : hLen;
    for (size_t i = 0; i < take; ++i) out[i] ^= block[i];
    out += take;
    n -= take;
  }
  Wipe(block, sizeof block);
}

// ---- Branch-free byte tests, for the checks on decrypted blocks ----

// All ones when x is zero, else zero.
inline uint32_t IsZeroMask(uint32_t x) { return uint32_t((uint64_t(x) - 1) >> 32); }
inline uint32_t EqualMask(uint32_t a, uint32_t b) { return IsZeroMask(a ^ b); }
inline uint32_t Select(uint32_t mask, uint32_t a, uint32_t b) { return (mask & a) | (~mask & b); }

// ---- Keys and the two operations ----

bool IsZero(const BigInt* a) { return bigint_modular::IsZero(a); }

// k, or 0 when the modulus is zero, negative or beyond what the operations
// take.
int OperationBytes(const RSAKey* key) {
  if (key == nullptr || !bigint_modular::IsPositive(&key->n)) return 0;
  const int k = RSA_ModulusBytes(key);
  return k <= kMaxK ? k : 0;
}

// A representative must lie below n; a larger one would be the same value
// modulo n under a second encoding (s + n passing for s).
bool BelowModulus(const RSAKey* key, const BigInt* x) { return BigInt_Greater(&key->n, x) == 1; }

// e = 1 makes the public operation the identity (every padded block its
// own signature) and e = 0 a constant; an even e has no inverse modulo
// (p - 1)(q - 1), so no private key belongs to it.
bool UsableExponent(const BigInt* e) {
  return e->sign == 0 && BigInt_TestBit(e, 0) && BigInt_BitLength(e) >= 2;
}

bool PublicOperation(const RSAKey* key, BigInt* out, const BigInt* in) {
  return UsableExponent(&key->e) && BelowModulus(key, in) && BigInt_ModExp(out, in, &key->e, &key->n) == 1;
}

bool PrivateOperation(const RSAKey* key, BigInt* out, const BigInt* in) {
  return BelowModulus(key, in) && RSA_PrivateCRT(key, out, in) == 1;
}

bool InputInteger(BigInt* out, const uint8_t* in, int length, int k) {
  return in != nullptr && length >= 0 && length <= k && BigInt_FromBytes(out, in, size_t(length)) == 1;
}

// ---- Key generation ----

bool DifferentFromAll(const BigInt* p, const BigInt* const* others, int count) {
  for (int i = 0; i < count; ++i) {
    if (BigInt_EqualMagnitude(p, others[i])) return false;
  }
  return true;
}

// The primes of a key being made are secrets: what is computed from them
// goes through powers and products whose steps do not follow their values,
// not through Euclid's algorithm or the binary one.

// phi(e) for the public exponent, from its factors by trial division.
uint32_t Totient(uint32_t e) {
  uint64_t phi = e;
  uint32_t rest = e;
  for (uint32_t f = 2; uint64_t(f) * f <= rest; ++f) {
    if (rest % f != 0) continue;
    while (rest % f == 0) rest /= f;
    phi -= phi / f;
  }
  if (rest > 1) phi -= phi / rest;
  return uint32_t(phi);
}

// (m mod e)^x mod e for a secret m, through the fixed-window power.
bool PowerModExponent(uint32_t* out, const BigInt* m, uint32_t x, uint32_t e) {
  WipedInt base, exponent, modulus, r;
  BigInt_SetWord(&base, BigInt_ModWord(m, e));
  BigInt_SetWord(&exponent, x);
  BigInt_SetWord(&modulus, e);
  if (BigInt_ModExpSecret(&r, &base, &exponent, &modulus, 32) != 1) return false;
  *out = bigint_modular::WordOrZero(&r, 0);
  return true;
}

// gcd(m, e) = 1 for a secret m and the public one-word e: then, and only
// then, m^phi(e) = 1 modulo e (no power of a number sharing a factor with
// e is 1 modulo e).
bool CoprimeToExponent(const BigInt* m, const BigInt* e) {
  if (e->length != 1 || e->magnitude[0] < 3) {
    WipedInt g;
    return BigInt_Gcd(&g, m, e) && bigint_modular::IsOne(&g);
  }
  uint32_t r = 0;
  return PowerModExponent(&r, m, Totient(e->magnitude[0]), e->magnitude[0]) && r == 1;
}

// d := e^-1 mod m for the public one-word e and the secret m (the product
// or the lcm of the primes less one): with u = m^-1 mod e, a power modulo
// e, d = (1 + m (e - u)) / e, below m. The division is exact and is taken
// word by word from the bottom with e^-1 mod 2^32. false when gcd(e, m) is
// not 1.
bool PrivateExponent(BigInt* d, const BigInt* eValue, const BigInt* m) {
  if (eValue->length != 1 || eValue->magnitude[0] < 3 || (eValue->magnitude[0] & 1) == 0) {
    return BigInt_ModInverse(d, eValue, m) == 1;
  }
  const uint32_t e = eValue->magnitude[0];
  uint32_t u = 0;
  if (!PowerModExponent(&u, m, Totient(e) - 1, e) || uint64_t(u) * BigInt_ModWord(m, e) % e != 1) return false;
  WipedInt factor, t;
  BigInt_SetWord(&factor, e - u);
  if (!BigInt_Mul(&t, m, &factor) || !BigInt_AddWord(&t, &t, 1)) return false;
  uint32_t inverse = e;  // e^-1 mod 2^32 by Newton's iteration
  for (int i = 0; i < 4; ++i) inverse *= 2 - e * inverse;
  uint32_t borrow = 0;
  for (uint32_t i = 0; i < t.v.length; ++i) {
    const uint32_t word = t.v.magnitude[i];
    const uint32_t below = uint32_t(word < borrow);
    const uint32_t q = (word - borrow) * inverse;
    d->magnitude[i] = q;
    borrow = uint32_t((uint64_t(q) * e) >> 32) + below;
  }
  d->sign = 0;
  bigint_modular::NormaliseWords(d, t.v.length);
  return borrow == 0;
}

// A prime of `bits` bits with gcd(p - 1, e) = 1, different from the primes
// already drawn.
bool DrawPrime(BigInt* out, int bits, const BigInt* e, bool safe, const BigInt* const* others, int count) {
  WipedInt pMinus1;
  for (int attempt = 0; attempt < kPrimeDraws; ++attempt) {
    const int made = safe ? BigInt_GenerateSafePrime(out, bits) : BigInt_GeneratePrime(out, bits);
    if (!made) return false;
    BigInt_SubWord(&pMinus1, out, 1);
    if (CoprimeToExponent(&pMinus1, e) && DifferentFromAll(out, others, count)) return true;
  }
  return false;
}

bool ValidExponent(uint32_t e) { return e >= 3 && (e & 1) != 0; }

bool ValidSize(int bits) { return bits >= 32 && bits <= 8 * kMaxK; }

// dP, dQ, qInv and the further primes' values from the primes and d, or
// from e when d came modulo the lcm. Every value here is e^-1 modulo
// (prime - 1), which equals d mod (prime - 1) for either form of d.
bool FillCrtValues(RSAKey* key) {
  WipedInt pm1, qm1, product;
  BigInt_SubWord(&pm1, &key->p, 1);
  BigInt_SubWord(&qm1, &key->q, 1);
  if (!BigInt_Mod(&key->dP, &key->d, &pm1) || !BigInt_Mod(&key->dQ, &key->d, &qm1)) return false;
  // The primes were just drawn: their inverses are powers.
  if (BigInt_ModInverseSecret(&key->qInv, &key->q, &key->p) != 1) return false;
  if (!BigInt_Mul(&product, &key->p, &key->q)) return false;
  for (int i = 0; i + 2 < key->numPrimes; ++i) {
    WipedInt rm1;
    BigInt_SubWord(&rm1, &key->otherPrime[i], 1);
    if (!BigInt_Mod(&key->otherExponent[i], &key->d, &rm1)) return false;
    if (BigInt_ModInverseSecret(&key->otherCoefficient[i], &product, &key->otherPrime[i]) != 1) return false;
    if (!BigInt_Mul(&product, &product, &key->otherPrime[i])) return false;
  }
  return true;
}

int GenerateTwoPrimes(RSAKey* key, int bits, uint32_t exponent, bool safe) {
  if (key == nullptr || !ValidExponent(exponent) || !ValidSize(bits)) return -1;
  RSA_ClearKey(key);
  key->numPrimes = 2;
  BigInt_SetWord(&key->e, exponent);
  const BigInt* drawn[1] = {&key->p};
  if (!DrawPrime(&key->p, bits / 2, &key->e, safe, nullptr, 0) ||
      !DrawPrime(&key->q, bits - bits / 2, &key->e, safe, drawn, 1)) {
    RSA_ClearKey(key);
    return -1;
  }
  if (BigInt_Greater(&key->q, &key->p)) {
    WipedInt t;
    BigInt_Copy(&t, &key->p);
    BigInt_Copy(&key->p, &key->q);
    BigInt_Copy(&key->q, &t);
  }
  WipedInt pm1, qm1, phi;
  BigInt_SubWord(&pm1, &key->p, 1);
  BigInt_SubWord(&qm1, &key->q, 1);
  const bool ok = BigInt_Mul(&key->n, &key->p, &key->q) && BigInt_Mul(&phi, &pm1, &qm1) &&
                  PrivateExponent(&key->d, &key->e, &phi) && FillCrtValues(key);
  if (!ok) {
    RSA_ClearKey(key);
    return -1;
  }
  return 1;
}

// ---- Blob writing ----

int OtherPrimes(const RSAKey* key) {
  return key->numPrimes >= 3 && key->numPrimes <= RSA_MAX_PRIMES ? key->numPrimes - 2 : 0;
}

// The private blob's INTEGERs after the version, in their order.
template <typename Key, typename Value>
void PrivateFields(Key* key, Value* (&f)[8]) {
  Value* list[8] = {&key->n, &key->e, &key->d, &key->p, &key->q, &key->dP, &key->dQ, &key->qInv};
  for (int i = 0; i < 8; ++i) f[i] = list[i];
}

// Content sizes of the private blob's parts: the other-prime entries and
// their SEQUENCE OF, and the outer content.
struct PrivateLayout {
  int entryContent[RSA_MAX_OTHER_PRIMES];
  int othersContent;
  int outerContent;
};

PrivateLayout LayoutPrivate(const RSAKey* key, IntegerWriter* w) {
  PrivateLayout l{};
  BigInt version;
  const int others = OtherPrimes(key);
  BigInt_SetWord(&version, others > 0 ? 1 : 0);
  const BigInt* fields[8];
  PrivateFields(key, fields);
  l.outerContent = w->Size(&version);
  for (const BigInt* f : fields) l.outerContent += w->Size(f);
  for (int i = 0; i < others; ++i) {
    l.entryContent[i] = w->Size(&key->otherPrime[i]) + w->Size(&key->otherExponent[i]) +
                        w->Size(&key->otherCoefficient[i]);
    l.othersContent += der_object_size(1, l.entryContent[i], DER_SEQUENCE);
  }
  if (others > 0) l.outerContent += der_object_size(1, l.othersContent, DER_SEQUENCE);
  return l;
}

// ---- Blob reading ----

// A public exponent that needs more bits than the modulus cannot belong to
// it.
bool ExponentFits(const RSAKey* key) { return BigInt_BitLength(&key->e) <= BigInt_BitLength(&key->n); }

bool EqualValues(const BigInt* a, const BigInt* b) { return BigInt_EqualMagnitude(a, b) != 0; }

// x == d mod (prime - 1).
bool ExponentMatches(const BigInt* x, const BigInt* d, const BigInt* prime) {
  WipedInt pm1, r;
  BigInt_SubWord(&pm1, prime, 1);
  return !IsZero(&pm1) && BigInt_Mod(&r, d, &pm1) && EqualValues(&r, x);
}

// c x product == 1 mod prime.
bool CoefficientMatches(const BigInt* c, const BigInt* product, const BigInt* prime) {
  WipedInt r;
  return BigInt_ModMul(&r, c, product, prime) && bigint_modular::IsOne(&r);
}

// The fields of a key with its primes agree with each other: the primes
// multiply to n, every CRT exponent is d modulo its prime less one and every
// coefficient inverts the product of the primes before it. A key with one
// wrong field would sign wrongly through that prime alone, and such a
// signature gives the modulus' factors away; a key without a coefficient
// uses n and d and is checked by its results alone.
bool FieldsAgree(const RSAKey* key) {
  if (IsZero(&key->qInv)) return true;
  WipedInt product;
  bool ok = BigInt_Mul(&product, &key->p, &key->q) && ExponentMatches(&key->dP, &key->d, &key->p) &&
            ExponentMatches(&key->dQ, &key->d, &key->q) && CoefficientMatches(&key->qInv, &key->q, &key->p);
  for (int i = 0; ok && i < OtherPrimes(key); ++i) {
    const BigInt* r = &key->otherPrime[i];
    ok = ExponentMatches(&key->otherExponent[i], &key->d, r) &&
         CoefficientMatches(&key->otherCoefficient[i], &product, r) && BigInt_Mul(&product, &product, r);
  }
  return ok && EqualValues(&product, &key->n);
}

// What a decoded blob's values allow: 1, or the decoders' refusal codes for
// keys that read well but cannot serve.
int UsableKey(const RSAKey* key, bool withPrivate) {
  if (!UsableExponent(&key->e)) return RSA_KEY_WEAK_EXPONENT;
  if (BigInt_BitLength(&key->n) > 8 * kMaxK) return RSA_KEY_TOO_LONG;
  if (withPrivate && !BigInt_TestBit(&key->n, 0)) return RSA_KEY_EVEN_MODULUS;
  if (withPrivate && !FieldsAgree(key)) return RSA_KEY_INCONSISTENT;
  return 1;
}

bool ReadOtherPrimes(DerSeqContext* outer, DerString** holder, RSAKey* key) {
  DerSeqContext list;
  long avail = der_seq_remaining(outer);
  der_seq_init(&list, &outer->cursor, avail);
  if (!der_get_sequence(&list, &avail)) return false;
  int count = 0;
  while (true) {
    const long left = der_seq_remaining(&list);
    if ((list.headerFlags & DER_INDEFINITE) ? der_check_eoc(&list, left) && list.eocSeen : left <= 0) break;
    if (count == RSA_MAX_OTHER_PRIMES) return false;
    DerSeqContext entry;
    long entryAvail = left;
    der_seq_init(&entry, &list.cursor, entryAvail);
    if (!der_get_sequence(&entry, &entryAvail)) return false;
    if (!ReadValue(&entry, holder, &key->otherPrime[count]) || !ReadValue(&entry, holder, &key->otherExponent[count]) ||
        !ReadValue(&entry, holder, &key->otherCoefficient[count])) {
      return false;
    }
    if (!der_finish(&entry)) return false;
    ++count;
  }
  if (count == 0 || !der_finish(&list)) return false;
  key->numPrimes = 2 + count;
  return true;
}

// ---- Block building and removal ----

// The integer of a block, through the operation, written as k bytes.
bool ApplyToBlock(const RSAKey* key, bool usePrivate, uint8_t* out, const uint8_t* block, size_t blockLength,
                  int k) {
  WipedInt x, y;
  if (!BigInt_FromBytes(&x, block, blockLength)) return false;
  const bool ok = usePrivate ? PrivateOperation(key, &y, &x) : PublicOperation(key, &y, &x);
  return ok && BigInt_ToBytesFixed(out, &y, size_t(k)) == 0;
}

int EncryptBlock(const RSAKey* key, bool usePrivate, uint8_t* out, const uint8_t* in, int length) {
  const int k = OperationBytes(key);
  if (k == 0 || out == nullptr || length < 0 || length > k - 11 || (length > 0 && in == nullptr)) return -1;
  WipedBytes<kMaxK> block;
  const int padLength = k - length - 3;
  uint8_t* pad = block.v + 2;
  block.v[0] = 0x00;
  if (usePrivate) {
    block.v[1] = 0x01;
    std::memset(pad, 0xFF, size_t(padLength));
  } else {
    block.v[1] = 0x02;
    if (!randpool_bytes_md5_internal(pad, padLength)) return -1;
    // A zero would end the padding early: such a byte is drawn again.
    for (int i = 0; i < padLength; ++i) {
      for (int draw = 0; pad[i] == 0; ++draw) {
        if (draw == kNonZeroDraws || !randpool_bytes_md5_internal(pad + i, 1)) return -1;
      }
    }
  }
  block.v[2 + padLength] = 0x00;
  if (length > 0) std::memcpy(block.v + 3 + padLength, in, size_t(length));
  return ApplyToBlock(key, usePrivate, out, block.v, size_t(k), k) ? k : -1;
}

// Type 1 carries public data: a plain scan. Type 2 is the decryption of a
// ciphertext anyone may send, so its check reads every byte the same way
// whatever they hold, and gives one answer for every kind of bad block.
int RemoveBlock(const RSAKey* key, bool usePrivate, uint8_t* out, const uint8_t* in, int length) {
  const int k = OperationBytes(key);
  if (k == 0 || out == nullptr || in == nullptr || length != k) return -1;
  WipedInt x, y;
  WipedBytes<kMaxK> block;
  if (!BigInt_FromBytes(&x, in, size_t(length))) return -1;
  const bool ok = usePrivate ? PrivateOperation(key, &y, &x) : PublicOperation(key, &y, &x);
  if (!ok || BigInt_ToBytesFixed(block.v, &y, size_t(k)) != 0) return -1;
  const uint8_t* b = block.v;
  if (!usePrivate) {
    if (b[0] != 0x00 || b[1] != 0x01) return -1;
    int i = 2;
    while (i < k && b[i] == 0xFF) ++i;
    if (i == k || b[i] != 0x00 || i - 2 < 8) return -1;
    const int messageLength = k - i - 1;
    std::memcpy(out, b + i + 1, size_t(messageLength));
    return messageLength;
  }
  uint32_t good = EqualMask(b[0], 0) & EqualMask(b[1], 2);
  uint32_t found = 0;
  uint32_t zeroIndex = 0;
  for (int i = 2; i < k; ++i) {
    const uint32_t isZero = IsZeroMask(b[i]);
    zeroIndex = Select(~found & isZero, uint32_t(i), zeroIndex);
    found |= isZero;
  }
  good &= found;
  // At least eight padding bytes: the zero lies at index 10 or later.
  const uint32_t tooShort = 0u - uint32_t((uint64_t(zeroIndex) - 10) >> 63);
  good &= ~tooShort;
  if (!good) return -1;
  const int messageLength = k - int(zeroIndex) - 1;
  std::memcpy(out, b + zeroIndex + 1, size_t(messageLength));
  return messageLength;
}

// emBits and emLen of PSS for the key's modulus.
struct PssSizes {
  int emBits;
  int emLen;
};

PssSizes PssLayout(const RSAKey* key) {
  const int emBits = BigInt_BitLength(&key->n) - 1;
  return {emBits, (emBits + 7) / 8};
}

void PssHash(int hash, uint8_t* out, const uint8_t* mHash, int hLen, const uint8_t* salt, int saltLength) {
  static const uint8_t kZeros[8] = {0};
  Digest d(hash);
  d.Update(kZeros, sizeof kZeros);
  d.Update(mHash, size_t(hLen));
  if (saltLength > 0) d.Update(salt, size_t(saltLength));
  d.Final(out);
}

// The common argument checks of PSS: 1 when they pass.
bool PssArguments(const RSAKey* key, int hash, const uint8_t* mHash, int hLen, int saltLength, PssSizes* sizes) {
  if (OperationBytes(key) == 0 || mHash == nullptr || DigestLength(hash) == 0 || hLen != DigestLength(hash) ||
      saltLength < 0 || saltLength > kMaxK) {
    return false;
  }
  *sizes = PssLayout(key);
  return sizes->emLen >= hLen + saltLength + 2;
}

}  // namespace

// ---- Record ----

void RSA_ClearKey(RSAKey* key) {
  if (key != nullptr) Wipe(key, sizeof *key);
}

int RSA_ModulusBytes(const RSAKey* key) {
  return key == nullptr ? 0 : (BigInt_BitLength(&key->n) + 7) / 8;
}

// ---- Blobs ----

int RSA_PublicKeyBlobSize(const RSAKey* key) {
  if (key == nullptr) return 0;
  IntegerWriter w;
  return der_object_size(1, w.Size(&key->n) + w.Size(&key->e), DER_SEQUENCE);
}

int RSA_EncodePublicKey(const RSAKey* key, uint8_t* out) {
  if (key == nullptr) return 0;
  IntegerWriter w;
  const int content = w.Size(&key->n) + w.Size(&key->e);
  const int size = der_object_size(1, content, DER_SEQUENCE);
  if (out == nullptr) return size;
  uint8_t* p = out;
  der_put_header(&p, 1, content, DER_SEQUENCE, 0);
  w.Write(&key->n, &p);
  w.Write(&key->e, &p);
  return size;
}

int RSA_PrivateKeyBlobSize(const RSAKey* key) {
  if (key == nullptr) return 0;
  IntegerWriter w;
  return der_object_size(1, LayoutPrivate(key, &w).outerContent, DER_SEQUENCE);
}

int RSA_EncodePrivateKey(const RSAKey* key, uint8_t* out) {
  if (key == nullptr) return 0;
  IntegerWriter w;
  const PrivateLayout l = LayoutPrivate(key, &w);
  const int size = der_object_size(1, l.outerContent, DER_SEQUENCE);
  if (out == nullptr) return size;
  const int others = OtherPrimes(key);
  uint8_t* p = out;
  der_put_header(&p, 1, l.outerContent, DER_SEQUENCE, 0);
  BigInt version;
  BigInt_SetWord(&version, others > 0 ? 1 : 0);
  w.Write(&version, &p);
  const BigInt* fields[8];
  PrivateFields(key, fields);
  for (const BigInt* f : fields) w.Write(f, &p);
  if (others > 0) {
    der_put_header(&p, 1, l.othersContent, DER_SEQUENCE, 0);
    for (int i = 0; i < others; ++i) {
      der_put_header(&p, 1, l.entryContent[i], DER_SEQUENCE, 0);
      w.Write(&key->otherPrime[i], &p);
      w.Write(&key->otherExponent[i], &p);
      w.Write(&key->otherCoefficient[i], &p);
    }
  }
  return size;
}

int RSA_DecodePublicKey(RSAKey* key, const uint8_t* der, long length) {
  if (key == nullptr) return -1;
  SequenceReader r(der, length);
  if (!r.Open() || !r.Read(&key->n) || !r.Read(&key->e) || !r.Finish() || !ExponentFits(key)) return -1;
  return UsableKey(key, false);
}

int RSA_DecodePrivateKey(RSAKey* key, const uint8_t* der, long length) {
  if (key == nullptr) return -1;
  SequenceReader r(der, length);
  if (!r.Open()) return -1;
  DerSeqContext* seq = r.Sequence();
  DerString** holder = r.Holder();
  // The version is not checked beyond zero or not: a non-zero one announces
  // the further primes.
  if (der_read_integer(holder, &seq->cursor, der_seq_remaining(seq)) != 1) return -1;
  bool multi = false;
  for (int i = 0; i < (*holder)->length; ++i) multi = multi || (*holder)->data[i] != 0;
  BigInt* fields[8];
  PrivateFields(key, fields);
  for (BigInt* f : fields) {
    if (!r.Read(f)) return -1;
  }
  key->numPrimes = 2;
  if (multi && !ReadOtherPrimes(seq, holder, key)) return -1;
  if (!r.Finish() || !ExponentFits(key)) return -1;
  return UsableKey(key, true);
}

int RSA_ParseKeyGenParameters(uint32_t* exponent, const uint8_t* parameters, int length) {
  if (exponent == nullptr) return -1;
  if (parameters == nullptr || length <= 0) {
    *exponent = 65537;
    return 1;
  }
  if (length < 2 || parameters[0] != 0x02 || parameters[1] > 4 || length != parameters[1] + 2) return -1;
  uint32_t value = 0;
  for (int i = 0; i < parameters[1]; ++i) value = value << 8 | parameters[2 + i];
  if (!ValidExponent(value)) return -1;
  *exponent = value;
  return 1;
}

// ---- Generation ----

int RSA_GenerateKey(RSAKey* key, int bits, uint32_t e) { return GenerateTwoPrimes(key, bits, e, false); }

int RSA_GenerateKeySafePrimes(RSAKey* key, int bits, uint32_t e) { return GenerateTwoPrimes(key, bits, e, true); }

int RSA_GenerateMultiPrimeKey(RSAKey* key, int bits, uint32_t exponent, int count) {
  if (count < 3 || count > RSA_MAX_PRIMES) count = 2;
  if (key == nullptr || !ValidExponent(exponent) || !ValidSize(bits)) return -1;
  const int firstBits = (bits + count - 1) / count;
  const int otherBits = bits / count;
  const int secondBits = bits - firstBits - (count - 2) * otherBits;
  if (secondBits < BIGINT_PRIME_MIN_BITS || otherBits < BIGINT_PRIME_MIN_BITS) return -1;
  RSA_ClearKey(key);
  key->numPrimes = count;
  BigInt_SetWord(&key->e, exponent);
  const BigInt* drawn[RSA_MAX_PRIMES] = {&key->p, &key->q, &key->otherPrime[0], &key->otherPrime[1]};
  bool ok = DrawPrime(&key->p, firstBits, &key->e, false, nullptr, 0) &&
            DrawPrime(&key->q, secondBits, &key->e, false, drawn, 1);
  // With more than two primes the product may come out a bit short; only
  // the further primes are drawn again.
  for (int round = 0; ok; ++round) {
    if (round == kPrimeDraws) {
      ok = false;
      break;
    }
    for (int i = 0; ok && i + 2 < count; ++i) {
      ok = DrawPrime(&key->otherPrime[i], otherBits, &key->e, false, drawn, 2 + i);
    }
    if (!ok) break;
    if (BigInt_Greater(&key->q, &key->p)) {
      WipedInt t;
      BigInt_Copy(&t, &key->p);
      BigInt_Copy(&key->p, &key->q);
      BigInt_Copy(&key->q, &t);
    }
    ok = BigInt_Mul(&key->n, &key->p, &key->q) == 1;
    for (int i = 0; ok && i + 2 < count; ++i) ok = BigInt_Mul(&key->n, &key->n, &key->otherPrime[i]) == 1;
    if (ok && BigInt_BitLength(&key->n) == bits) break;
  }
  if (ok) {
    WipedInt lambda, m1;
    BigInt_SubWord(&lambda, &key->p, 1);
    for (int i = 1; ok && i < count; ++i) {
      BigInt_SubWord(&m1, drawn[i], 1);
      ok = BigInt_Lcm(&lambda, &lambda, &m1) == 1;
    }
    ok = ok && PrivateExponent(&key->d, &key->e, &lambda) && FillCrtValues(key);
  }
  if (!ok) {
    RSA_ClearKey(key);
    return -1;
  }
  return 1;
}

// ---- Raw private operation ----

namespace {

// Draws of a blinding value before the private operation gives up; a
// random value shares a factor with n with a chance near 2^-500.
constexpr int kBlindingDraws = 8;
// Random bytes of u: 128 bits keep c u^e (a full-length value, since u^e
// far exceeds n) out of an attacker's reach.
constexpr int kBlindingBytes = 16;

// A random u with its inverse: *blind := u^e mod n, *unblind := u^-1 mod n.
// The private operation then works on c u^e, whose power is m u, so its
// timing and its intermediate values have nothing to do with c. The
// inverse runs divsteps in a number fixed by n's length: Euclid's steps
// would follow u and show it.
bool DrawBlinding(const RSAKey* key, BigInt* blind, BigInt* unblind) {
  WipedBytes<kBlindingBytes> bytes;
  WipedInt u;
  for (int draw = 0; draw < kBlindingDraws; ++draw) {
    // A fresh pool of its own: the blinding takes nothing from the stream
    // that padding and salts are drawn from.
    if (!localpool_bytes_sha1(bytes.v, kBlindingBytes) || !BigInt_FromBytes(&u, bytes.v, kBlindingBytes) ||
        !BigInt_Mod(&u, &u, &key->n)) {
      return false;
    }
    if (BigInt_BitLength(&u) < 2) continue;
    if (BigInt_ModInverseSecretOdd(unblind, &u, &key->n) == 1) return BigInt_ModExp(blind, &u, &key->e, &key->n) == 1;
  }
  return false;
}

// out := x^d mod n: through the primes when the key has its coefficient,
// each power with the fixed-window exponentiation over the length of its
// prime (the CRT exponents' own lengths and bits do not show), or with d
// over the length of n.
bool SecretPower(const RSAKey* key, BigInt* out, const BigInt* x) {
  if (IsZero(&key->qInv)) return BigInt_ModExpSecret(out, x, &key->d, &key->n, BigInt_BitLength(&key->n)) == 1;
  WipedInt m1, m2, h, m, r, t, xr;
  auto power = [&](BigInt* y, const BigInt* exponent, const BigInt* prime) {
    return BigInt_Mod(&xr, x, prime) && BigInt_ModExpSecret(y, &xr, exponent, prime, BigInt_BitLength(prime)) == 1;
  };
  // The two primes' powers together: side by side where the vector kernel
  // takes both.
  const BigIntSecretPower first{&m1, x, &key->dP, &key->p, BigInt_BitLength(&key->p)};
  const BigIntSecretPower second{&m2, x, &key->dQ, &key->q, BigInt_BitLength(&key->q)};
  bool ok = BigInt_ModExpSecretPair(&first, &second) == 1 && BigInt_ModSub(&h, &m1, &m2, &key->p) &&
            BigInt_ModMul(&h, &h, &key->qInv, &key->p) && BigInt_Mul(&t, &h, &key->q) && BigInt_Add(&m, &m2, &t) &&
            BigInt_Mul(&r, &key->p, &key->q);
  for (int i = 0; ok && i < OtherPrimes(key); ++i) {
    const BigInt* ri = &key->otherPrime[i];
    ok = power(&m1, &key->otherExponent[i], ri) && BigInt_ModSub(&h, &m1, &m, ri) &&
         BigInt_ModMul(&h, &h, &key->otherCoefficient[i], ri) && BigInt_Mul(&t, &r, &h) && BigInt_Add(&m, &m, &t) &&
         BigInt_Mul(&r, &r, ri);
  }
  // A key whose fields disagree may leave m at or above n; the check after
  // the power refuses it.
  ok = ok && BigInt_Mod(&m, &m, &key->n);
  if (ok) BigInt_Copy(out, &m);
  return ok;
}

}  // namespace

int RSA_PrivateCRT(const RSAKey* key, BigInt* out, const BigInt* c) {
  if (key == nullptr || out == nullptr || c == nullptr) return -1;
  if (!UsableExponent(&key->e) || !bigint_modular::IsPositive(&key->n)) return -1;
  WipedInt blind, unblind, x, m;
  if (!DrawBlinding(key, &blind, &unblind) || !BigInt_ModMul(&x, c, &blind, &key->n)) return -1;
  if (!SecretPower(key, &m, &x) || !BigInt_ModMul(&m, &m, &unblind, &key->n)) return -1;
  // The result goes out only when the public exponent takes it back to the
  // input: a wrong field or a fault in one half would otherwise release a
  // value congruent to the answer modulo one prime only, and the gcd of
  // its difference with n is that prime.
  WipedInt check, reduced;
  if (!BigInt_Mod(&reduced, c, &key->n) || BigInt_ModExp(&check, &m, &key->e, &key->n) != 1 ||
      !EqualValues(&check, &reduced)) {
    return RSA_RESULT_UNCHECKED;
  }
  BigInt_Copy(out, &m);
  return 1;
}

// ---- PKCS#1 v1.5 ----

int RSA_PublicEncryptPKCS1(const RSAKey* key, uint8_t* out, const uint8_t* in, int length) {
  return EncryptBlock(key, false, out, in, length);
}

int RSA_PrivateEncryptPKCS1(const RSAKey* key, uint8_t* out, const uint8_t* in, int length) {
  return EncryptBlock(key, true, out, in, length);
}

int RSA_PublicDecryptPKCS1(const RSAKey* key, uint8_t* out, const uint8_t* in, int length) {
  return RemoveBlock(key, false, out, in, length);
}

int RSA_PrivateDecryptPKCS1(const RSAKey* key, uint8_t* out, const uint8_t* in, int length) {
  return RemoveBlock(key, true, out, in, length);
}

int RSA_SignPKCS1(const RSAKey* key, uint8_t* signature, int* signatureLength, const uint8_t* data, int length) {
  if (signatureLength == nullptr) return -1;
  const int k = RSA_PrivateEncryptPKCS1(key, signature, data, length);
  if (k < 0) return -1;
  *signatureLength = k;
  return 1;
}

int RSA_VerifyPKCS1(const RSAKey* key, const uint8_t* expected, int expectedLength, const uint8_t* signature,
                    int signatureLength) {
  if (expected == nullptr || expectedLength < 0) return -1;
  // A key no operation can serve is not a forged signature.
  if (key == nullptr || OperationBytes(key) == 0 || !UsableExponent(&key->e)) return RSA_KEY_UNUSABLE;
  uint8_t message[kMaxK];
  const int got = RSA_PublicDecryptPKCS1(key, message, signature, signatureLength);
  if (got < 0) return -1;
  if (got == expectedLength && std::memcmp(message, expected, size_t(got)) == 0) return 1;
  // Signatures over the bare digest are still accepted when the caller
  // expects its DigestInfo: signers that leave the DigestInfo out exist
  // among our peers. The digest sits after the two SEQUENCE headers, the
  // AlgorithmIdentifier content (its length in the fourth byte) and the
  // OCTET STRING header. Whatever the signature carries must equal that
  // digest whole; a message that only begins with it is refused.
  if (expectedLength >= 4) {
    const int offset = expected[3] + 6;
    const int digestLength = expectedLength - offset;
    if (digestLength > 0 && got == digestLength && std::memcmp(message, expected + offset, size_t(got)) == 0) {
      return 1;
    }
  }
  return -1;
}

// ---- OAEP ----

int RSA_EncryptOAEP(const RSAKey* key, int hash, uint8_t* out, const uint8_t* message, int length,
                    const uint8_t* label, int labelLength) {
  const int k = OperationBytes(key);
  const int hLen = DigestLength(hash);
  if (k == 0 || hLen == 0 || out == nullptr || length < 0 || (length > 0 && message == nullptr) || labelLength < 0 ||
      (labelLength > 0 && label == nullptr)) {
    return -1;
  }
  if (length > k - 2 * hLen - 2) return -1;
  // EM of k - 1 bytes: seed, then DB = lHash || zeros || 01 || M.
  WipedBytes<kMaxK> em;
  uint8_t* seed = em.v;
  uint8_t* db = em.v + hLen;
  const size_t dbLength = size_t(k - 1 - hLen);
  Digest lh(hash);
  lh.Update(label, size_t(labelLength));
  lh.Final(db);
  db[dbLength - size_t(length) - 1] = 0x01;
  if (length > 0) std::memcpy(db + dbLength - size_t(length), message, size_t(length));
  if (!randpool_bytes_md5_internal(seed, hLen)) return -2;
  MaskWithMgf1(hash, db, dbLength, seed, size_t(hLen));
  MaskWithMgf1(hash, seed, size_t(hLen), db, dbLength);
  return ApplyToBlock(key, false, out, em.v, size_t(k - 1), k) ? k : -2;
}

int RSA_DecryptOAEP(const RSAKey* key, int hash, uint8_t* out, const uint8_t* ciphertext, int length,
                    const uint8_t* label, int labelLength) {
  const int k = OperationBytes(key);
  const int hLen = DigestLength(hash);
  if (k == 0 || hLen == 0 || out == nullptr || labelLength < 0 || (labelLength > 0 && label == nullptr)) return -1;
  if (length < 2 * hLen + 1) return -1;
  WipedInt c, m;
  if (!InputInteger(&c, ciphertext, length, k) || !BelowModulus(key, &c)) return -1;
  if (!PrivateOperation(key, &m, &c)) return -2;
  WipedBytes<kMaxK> em;
  if (BigInt_ToBytesFixed(em.v, &m, size_t(k - 1)) != 0) return -2;
  uint8_t* seed = em.v;
  uint8_t* db = em.v + hLen;
  const size_t dbLength = size_t(k - 1 - hLen);
  MaskWithMgf1(hash, seed, size_t(hLen), db, dbLength);
  MaskWithMgf1(hash, db, dbLength, seed, size_t(hLen));
  uint8_t lHash[20];
  Digest lh(hash);
  lh.Update(label, size_t(labelLength));
  lh.Final(lHash);
  // Every byte is read the same way, whatever it holds, and every kind of
  // bad block gets the one answer: the outcome and its timing tell an
  // attacker nothing about which check failed.
  uint32_t good = ~0u;
  for (int i = 0; i < hLen; ++i) good &= EqualMask(db[i], lHash[i]);
  uint32_t found = 0, bad = 0, oneIndex = 0;
  for (size_t i = size_t(hLen); i < dbLength; ++i) {
    const uint32_t isZero = IsZeroMask(db[i]);
    const uint32_t isOne = EqualMask(db[i], 1);
    oneIndex = Select(~found & isOne, uint32_t(i), oneIndex);
    bad |= ~found & ~isZero & ~isOne;
    found |= isOne;
  }
  good &= found & ~bad;
  Wipe(lHash, sizeof lHash);
  if (!good) return -3;
  const int messageLength = int(dbLength) - int(oneIndex) - 1;
  std::memcpy(out, db + oneIndex + 1, size_t(messageLength));
  return messageLength;
}

// ---- PSS ----

int RSA_SignPSS(const RSAKey* key, int hash, uint8_t* out, int* outLength, const uint8_t* mHash, int hLen,
                int saltLength) {
  PssSizes s{};
  if (out == nullptr || outLength == nullptr || !PssArguments(key, hash, mHash, hLen, saltLength, &s)) return -1;
  const int k = OperationBytes(key);
  WipedBytes<kMaxK> em;
  uint8_t* db = em.v;
  const int dbLength = s.emLen - hLen - 1;
  uint8_t* h = em.v + dbLength;
  uint8_t* salt = db + dbLength - saltLength;
  if (saltLength > 0 && !randpool_bytes_md5_internal(salt, saltLength)) return -2;
  PssHash(hash, h, mHash, hLen, salt, saltLength);
  db[dbLength - saltLength - 1] = 0x01;
  MaskWithMgf1(hash, db, size_t(dbLength), h, size_t(hLen));
  db[0] &= uint8_t(0xFF >> (8 * s.emLen - s.emBits));
  em.v[s.emLen - 1] = 0xBC;
  if (!ApplyToBlock(key, true, out, em.v, size_t(s.emLen), k)) return -2;
  *outLength = k;
  return 1;
}

int RSA_VerifyPSS(const RSAKey* key, int hash, const uint8_t* mHash, int hLen, const uint8_t* signature,
                  int signatureLength, int saltLength) {
  PssSizes s{};
  if (!PssArguments(key, hash, mHash, hLen, saltLength, &s)) return -1;
  const int k = OperationBytes(key);
  BigInt x, y;
  if (!InputInteger(&x, signature, signatureLength, k) || !PublicOperation(key, &y, &x)) return -5;
  uint8_t em[kMaxK];
  if (BigInt_ToBytesFixed(em, &y, size_t(s.emLen)) != 0) return -5;
  const uint8_t topMask = uint8_t(0xFF >> (8 * s.emLen - s.emBits));
  if (em[s.emLen - 1] != 0xBC || (em[0] & ~topMask) != 0) return -5;
  uint8_t* db = em;
  const int dbLength = s.emLen - hLen - 1;
  const uint8_t* h = em + dbLength;
  MaskWithMgf1(hash, db, size_t(dbLength), h, size_t(hLen));
  db[0] &= topMask;
  const int zeros = dbLength - saltLength - 1;
  for (int i = 0; i < zeros; ++i) {
    if (db[i] != 0) return -5;
  }
  if (db[zeros] != 0x01) return -5;
  uint8_t h2[20];
  PssHash(hash, h2, mHash, hLen, db + zeros + 1, saltLength);
  return std::memcmp(h, h2, size_t(hLen)) == 0 ? 1 : -5;
}

int RSA_MGF1(int hash, uint8_t* out, int outLength, const uint8_t* seed, int seedLength) {
  if (DigestLength(hash) == 0 || outLength < 0 || seedLength < 0 || (outLength > 0 && out == nullptr) ||
      (seedLength > 0 && seed == nullptr)) {
    return -1;
  }
  if (outLength == 0) return 1;
  std::memset(out, 0, size_t(outLength));
  MaskWithMgf1(hash, out, size_t(outLength), seed, size_t(seedLength));
  return 1;
}
