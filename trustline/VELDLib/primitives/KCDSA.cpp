#include "KCDSA.h"

#include "BigIntModular.h"
#include "DerCodec.h"
#include "HAS160.h"
#include "Primes.h"
#include "RandomGenerators.h"
#include "SHA1.h"
#include "internal/KeyBlobSupport.h"
#include "internal/ModularSupport.h"
#include "internal/SignatureNonce.h"
#include "internal/Words.h"

using bigint_modular::IsZero;
using key_blob_support::IntegerWriter;
using key_blob_support::SequenceReader;
using key_blob_support::StringOwner;
using key_blob_support::WipedBytes;
using key_blob_support::WipedInt;

namespace {

// The largest p whose products the modular layer still forms in full.
constexpr int kMaxPrimeBits = int(32 * BIGINT_MODULUS_WORDS);
constexpr int kMaxPrimeBytes = kMaxPrimeBits / 8;
// Draws of a nonce or key before giving up: only a failing random source
// (or a W that keeps coming out short in the full-length variant, which
// needs some 2^8 draws on average at worst) reaches it.
constexpr int kMaxDraws = 4096;
// Counters tried per seed in parameter generation.
constexpr uint32_t kMaxCount = 1u << 24;

bool KnownHash(int hash) { return hash == KCDSA_HASH_SHA1 || hash == KCDSA_HASH_HAS160; }

void Hash(int hash, const uint8_t* data, int length, uint8_t out[KCDSA_DIGEST_LENGTH]) {
  if (hash == KCDSA_HASH_SHA1) {
    sha1_digest(out, data, uint32_t(length));
  } else {
    has160_digest(out, data, uint32_t(length));
  }
}

// p odd and of a size the arithmetic takes, 2 <= q < p: what signing and
// verification compute with. Any other key is refused, never worked on.
bool UsableDomain(const KCDSAKey* key) {
  const int pBits = BigInt_BitLength(&key->p);
  return key->p.sign == 0 && pBits >= 3 && pBits <= kMaxPrimeBits && BigInt_TestBit(&key->p, 0) &&
         key->q.sign == 0 && BigInt_BitLength(&key->q) >= 2 && BigInt_Greater(&key->p, &key->q) &&
         key->g.sign == 0 && key->y.sign == 0;
}

// A number uniform in [1, q - 1] (up to 2^-64): 64 more random bits than q
// has, reduced modulo q - 1, plus one.
bool DrawBelow(BigInt* out, const BigInt* q) {
  WipedInt t, qm1;
  if (!random_bigint(&t, BigInt_BitLength(q) + 64, 0, 0)) return false;
  BigInt_SubWord(&qm1, q, 1);
  if (!BigInt_Mod(&t, &t, &qm1)) return false;
  return BigInt_AddWord(out, &t, 1) == 1;
}

// The bytes of W that are hashed: the full length of p, or the minimal one.
// Their count, or 0 when W does not fit.
int WBytes(const BigInt* W, const BigInt* p, bool minimal, uint8_t* out) {
  const int full = (BigInt_BitLength(p) + 7) / 8;
  if (minimal) return int(BigInt_ToBytes(out, W));
  return BigInt_ToBytesFixed(out, W, size_t(full)) == 0 ? full : 0;
}

// e := (r xor H) mod q.
bool Challenge(BigInt* e, const BigInt* r, const uint8_t* digest, const BigInt* q) {
  BigInt h;
  if (!BigInt_FromBytes(&h, digest, KCDSA_DIGEST_LENGTH)) return false;
  BigInt_Xor(e, r, &h);
  return BigInt_Mod(e, e, q) == 1;
}

int Sign(const KCDSAKey* key, int hash, BigInt* r, BigInt* s, const uint8_t* digest, int digestLength,
         bool fullLength) {
  if (key == nullptr || r == nullptr || s == nullptr || !UsableDomain(key)) return -1;
  WipedInt k;
  for (int i = 0; i < kMaxDraws; ++i) {
    if (!DrawBelow(&k, &key->q)) return -1;
    const int done = signature_nonce::KCDSASignWith(key, hash, &k, r, s, digest, digestLength, fullLength);
    if (done != 0) return done;
  }
  return -1;
}

int Verify(const KCDSAKey* key, int hash, const uint8_t* digest, int digestLength, const BigInt* r, const BigInt* s,
           bool minimal) {
  if (key == nullptr || r == nullptr || s == nullptr || digest == nullptr || !KnownHash(hash) ||
      digestLength != KCDSA_DIGEST_LENGTH || !UsableDomain(key)) {
    return -1;
  }
  if (IsZero(s) || s->sign != 0 || r->sign != 0 || BigInt_GreaterOrEqual(s, &key->q)) return -1;
  BigInt e, a, b;
  if (!Challenge(&e, r, digest, &key->q)) return -1;
  if (!BigInt_ModExp(&a, &key->y, s, &key->p) || !BigInt_ModExp(&b, &key->g, &e, &key->p) ||
      !BigInt_ModMul(&a, &a, &b, &key->p)) {
    return -1;
  }
  uint8_t w[kMaxPrimeBytes];
  const int n = WBytes(&a, &key->p, minimal, w);
  uint8_t h[KCDSA_DIGEST_LENGTH];
  Hash(hash, w, n, h);
  BigInt rPrime;
  BigInt_FromBytes(&rPrime, h, sizeof h);
  return BigInt_CompareMagnitude(&rPrime, r) == 0 ? 1 : -1;
}

// y := g^(x^-1 mod q) mod p for a fresh x.
int NewKeyPair(KCDSAKey* key) {
  WipedInt xInv;
  for (int i = 0; i < kMaxDraws; ++i) {
    if (!DrawBelow(&key->x, &key->q)) return 0;
    // q is prime (the parameters were checked): x^(q - 2) and the power of
    // g through the constant-time paths.
    if (BigInt_ModInverseSecret(&xInv, &key->x, &key->q) == 1 && !IsZero(&xInv)) {
      return BigInt_ModExpSecret(&key->y, &key->g, &xInv, &key->p, BigInt_BitLength(&key->q)) == 1 ? 1 : 0;
    }
  }
  return 0;
}

// The INTEGERs of a blob, in their order.
int WriteValues(const BigInt* const* values, int count, uint8_t* out) {
  return key_blob_support::WriteIntegerSequence(values, count, out);
}

int ReadValues(BigInt* const* values, int count, const uint8_t* blob, long length) {
  SequenceReader reader(blob, length);
  if (!reader.Open()) return -1;
  for (int i = 0; i < count; ++i) {
    if (!reader.Read(values[i])) return -1;
  }
  return reader.Finish() ? 1 : -1;
}

}  // namespace

namespace signature_nonce {

int KCDSASignWith(const KCDSAKey* key, int hash, const BigInt* k, BigInt* r, BigInt* s, const uint8_t* digest,
                  int digestLength, bool fullLength) {
  if (key == nullptr || k == nullptr || r == nullptr || s == nullptr || digest == nullptr || !KnownHash(hash) ||
      digestLength != KCDSA_DIGEST_LENGTH || !UsableDomain(key)) {
    return -1;
  }
  WipedInt W, e, t;
  // The nonce is as secret as the key (s and k give x): its power runs in
  // fixed windows over the length of q whatever k's length and bits.
  if (!BigInt_ModExpSecret(&W, &key->g, k, &key->p, BigInt_BitLength(&key->q))) return -1;
  WipedBytes<kMaxPrimeBytes> w;
  const int n = WBytes(&W, &key->p, fullLength, w.v);
  if (fullLength && n != (BigInt_BitLength(&key->p) + 7) / 8) return 0;
  uint8_t h[KCDSA_DIGEST_LENGTH];
  Hash(hash, w.v, n, h);
  BigInt_FromBytes(r, h, sizeof h);
  // s = x (k - e) mod q, as x (k + (q - e)) with x and k taken at q's
  // width: steps at their own lengths would show how many words they have.
  BigInt zero;
  BigInt_SetWord(&zero, 0);
  if (!Challenge(&e, r, digest, &key->q) || !BigInt_ModSub(&e, &zero, &e, &key->q) ||
      !BigInt_ModAddSecret(&t, k, &e, &key->q) || !BigInt_ModMulSecret(s, &key->x, &t, &key->q)) {
    return -1;
  }
  return IsZero(s) ? 0 : 1;
}

}  // namespace signature_nonce

// ---- Blobs ----

int KCDSA_ParametersBlobSize(const KCDSAKey* key) { return KCDSA_EncodeParameters(key, nullptr); }

int KCDSA_EncodeParameters(const KCDSAKey* key, uint8_t* out) {
  if (key == nullptr) return 0;
  const BigInt* v[] = {&key->p, &key->q, &key->g};
  return WriteValues(v, 3, out);
}

int KCDSA_DecodeParameters(KCDSAKey* key, const uint8_t* blob, long length) {
  if (key == nullptr) return -1;
  BigInt* v[] = {&key->p, &key->q, &key->g};
  return ReadValues(v, 3, blob, length);
}

int KCDSA_PrivateKeyBlobSize(const KCDSAKey* key) { return KCDSA_EncodePrivateKey(key, nullptr); }

int KCDSA_EncodePrivateKey(const KCDSAKey* key, uint8_t* out) {
  if (key == nullptr) return 0;
  const BigInt* v[] = {&key->p, &key->q, &key->g, &key->x, &key->y};
  return WriteValues(v, 5, out);
}

int KCDSA_DecodePrivateKey(KCDSAKey* key, const uint8_t* blob, long length) {
  if (key == nullptr) return -1;
  BigInt* v[] = {&key->p, &key->q, &key->g, &key->x, &key->y};
  return ReadValues(v, 5, blob, length);
}

int KCDSA_PublicKeyBlobSize(const KCDSAKey* key) { return KCDSA_EncodePublicKey(key, nullptr); }

int KCDSA_EncodePublicKey(const KCDSAKey* key, uint8_t* out) {
  if (key == nullptr) return 0;
  const BigInt* v[] = {&key->p, &key->q, &key->g, &key->y};
  return WriteValues(v, 4, out);
}

int KCDSA_DecodePublicKey(KCDSAKey* key, const uint8_t* blob, long length) {
  if (key == nullptr || blob == nullptr || length <= 0) return -1;
  if (blob[0] == 0x02 || blob[0] == 0x22) {
    // A bare y: the INTEGER is the whole blob.
    const uint8_t* cursor = blob;
    StringOwner holder;
    if (der_read_integer(&holder.s, &cursor, length) != 1 || cursor != blob + length) return -1;
    return der_integer_to_bigint(holder.s, &key->y) == DER_INTEGER ? 1 : -1;
  }
  BigInt* v[] = {&key->p, &key->q, &key->g, &key->y};
  return ReadValues(v, 4, blob, length);
}

int KCDSA_EncodeSignature(const KCDSASignature* signature, uint8_t* out) {
  if (signature == nullptr || signature->r == nullptr || signature->s == nullptr || signature->rBits < 0 ||
      signature->sBits < 0) {
    return 0;
  }
  DerString r{};
  r.type = DER_BIT_STRING;
  r.data = const_cast<uint8_t*>(signature->r);
  r.length = (signature->rBits + 7) / 8;
  // The count is given, so that a digest ending in zero octets keeps them.
  r.flags = DER_FLAG_UNUSED_BITS;
  DerString s{};
  s.type = DER_INTEGER;
  s.data = const_cast<uint8_t*>(signature->s);
  s.length = (signature->sBits + 7) / 8;
  // The writer's size of a BIT STRING counts one octet more than it writes.
  const int rSize = der_write_bit_string(&r, nullptr) - 1;
  const int sSize = der_write_integer(&s, nullptr);
  if (rSize <= 0 || sSize <= 0) return 0;
  const int size = der_object_size(1, rSize + sSize, DER_SEQUENCE);
  if (out == nullptr) return size;
  uint8_t* cursor = out;
  der_put_header(&cursor, 1, rSize + sSize, DER_SEQUENCE, 0);
  der_write_bit_string(&r, &cursor);
  cursor += rSize;
  der_write_integer(&s, &cursor);
  return size;
}

int KCDSA_DecodeSignature(BigInt* r, BigInt* s, const uint8_t* blob, long length) {
  if (r == nullptr || s == nullptr) return -1;
  // One form only: a value that verifies under a changed class or
  // constructed bit would be a second signature of the same message.
  if (der_check_universal_form(blob, length) != 1) return -1;
  SequenceReader reader(blob, length);
  if (!reader.Open()) return -1;
  DerSeqContext* seq = reader.Sequence();
  StringOwner bits;
  // r is a whole digest: verification compares it as a number, so an r with
  // an octet more or less in front would pass for the same signature.
  if (der_read_bit_string(&bits.s, &seq->cursor, der_seq_remaining(seq)) == nullptr || (bits.s->flags & 7) != 0 ||
      bits.s->length != KCDSA_DIGEST_LENGTH || !BigInt_FromBytes(r, bits.s->data, size_t(bits.s->length))) {
    return -1;
  }
  // A signature value is the sequence alone: nothing may follow it.
  if (!reader.Read(s) || !reader.Finish() || reader.End() != blob + length) return -1;
  // And in its one DER form: no long length where a short one does, no
  // INTEGER octet s does not need.
  uint8_t sBytes[BIGINT_WORDS * 4];
  BigInt_ToBytes(sBytes, s);
  const KCDSASignature value{bits.s->data, 8 * KCDSA_DIGEST_LENGTH, sBytes, BigInt_BitLength(s)};
  auto write = [&value](uint8_t* out) { return KCDSA_EncodeSignature(&value, out); };
  if (!key_blob_support::WritesBackTo(blob, length, write)) return -1;
  return 1;
}

// ---- Parameters and keys ----

int KCDSA_GenerateParameters(BigInt* seedOut, BigInt* p, BigInt* q, BigInt* J, uint32_t* count, BigInt* g, int a,
                             int b) {
  if (seedOut == nullptr || p == nullptr || q == nullptr || J == nullptr || count == nullptr || g == nullptr ||
      b < 16 || a < b + 16 || a > kMaxPrimeBits) {
    return 0;
  }
  const int seedLength = (b + 7) / 8;
  uint8_t seed[kMaxPrimeBytes + 4];
  uint8_t u[kMaxPrimeBytes];
  BigInt top, t;
  while (true) {
    if (!random_bigint(&t, 8 * seedLength, 0, 0) || BigInt_ToBytesFixed(seed, &t, size_t(seedLength)) != 0) return 0;
    // J := U | 2^(a-b-1) | 1, a prime of exactly a - b bits.
    const int jBytes = has160_expand(u, a - b - 4, seed, seedLength);
    BigInt_FromBytes(J, u, size_t(jBytes));
    BigInt_SetWord(&top, 1);
    BigInt_ShiftLeft(&top, &top, unsigned(a - b - 1));
    BigInt_Xor(J, J, &top);  // U has fewer bits: the xor sets the top bit
    if (!BigInt_TestBit(J, 0)) BigInt_AddWord(J, J, 1);
    if (!BigInt_IsProbablePrime(J)) continue;
    BigInt twoJ;
    BigInt_ShiftLeft1(&twoJ, J);
    for (uint32_t c = 1; c <= kMaxCount; ++c) {
      primitives_internal::StoreBE32(seed + seedLength, c);
      const int qBytes = has160_expand(u, b, seed, seedLength + 4);
      BigInt_FromBytes(q, u, size_t(qBytes));
      BigInt_SetWord(&top, 1);
      BigInt_ShiftLeft(&top, &top, unsigned(b - 1));
      if (!BigInt_TestBit(q, b - 1)) BigInt_Add(q, q, &top);
      if (!BigInt_TestBit(q, 0)) BigInt_AddWord(q, q, 1);
      BigInt_Mul(p, &twoJ, q);
      BigInt_AddWord(p, p, 1);
      if (BigInt_BitLength(p) > a || !BigInt_IsProbablePrime(q) || !BigInt_IsProbablePrime(p)) continue;
      BigInt_FromBytes(seedOut, seed, size_t(seedLength));
      *count = c;
      // g := h^(2J) mod p for a random h, until it is not 1.
      BigInt h;
      do {
        if (!random_bigint(&h, a, 0, 0)) return 0;
        BigInt_Mod(&h, &h, p);
        BigInt_ModExp(g, &h, &twoJ, p);
      } while (BigInt_BitLength(g) <= 1);
      return 1;
    }
  }
}

int KCDSA_GenerateKeyAndParameters(KCDSAKey* key, int a, int b) {
  if (key == nullptr) return 0;
  BigInt seed, J;
  uint32_t count = 0;
  if (!KCDSA_GenerateParameters(&seed, &key->p, &key->q, &J, &count, &key->g, a, b)) return 0;
  return NewKeyPair(key);
}

int KCDSA_GenerateKey(KCDSAKey* key) {
  if (key == nullptr) return -1;
  if (key->q.sign != 0 || key->p.sign != 0 || !BigInt_IsProbablePrime(&key->q) || !BigInt_IsProbablePrime(&key->p) ||
      BigInt_BitLength(&key->p) > kMaxPrimeBits) {
    return -1;
  }
  // g = 1 would make every signature verify: 1 < g < p.
  BigInt t;
  if (key->g.sign != 0 || BigInt_BitLength(&key->g) <= 1 || BigInt_GreaterOrEqual(&key->g, &key->p) ||
      !BigInt_ModExpReduced(&t, &key->g, &key->q, &key->p) || !(t.length >= 1 && BigInt_BitLength(&t) == 1)) {
    return -2;
  }
  BigInt twoQ, J, rem, pm1;
  BigInt_ShiftLeft1(&twoQ, &key->q);
  BigInt_SubWord(&pm1, &key->p, 1);
  if (!BigInt_Divide(&J, &rem, &pm1, &twoQ) || !IsZero(&rem) || !BigInt_IsProbablePrime(&J)) return -3;
  return NewKeyPair(key);
}

// ---- Signatures ----

int KCDSA_Sign(const KCDSAKey* key, int hash, BigInt* r, BigInt* s, const uint8_t* digest, int digestLength) {
  return Sign(key, hash, r, s, digest, digestLength, false);
}

int KCDSA_Verify(const KCDSAKey* key, int hash, const uint8_t* digest, int digestLength, const BigInt* r,
                 const BigInt* s) {
  return Verify(key, hash, digest, digestLength, r, s, false);
}

int KCDSA_SignFullLength(const KCDSAKey* key, int hash, BigInt* r, BigInt* s, const uint8_t* digest,
                         int digestLength) {
  return Sign(key, hash, r, s, digest, digestLength, true);
}

int KCDSA_VerifyMinimal(const KCDSAKey* key, int hash, const uint8_t* digest, int digestLength, const BigInt* r,
                        const BigInt* s) {
  return Verify(key, hash, digest, digestLength, r, s, true);
}
