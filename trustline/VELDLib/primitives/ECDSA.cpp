#include "ECDSA.h"

#include "BigIntModular.h"
#include "DerCodec.h"
#include "ECPoint.h"
#include "FIPS186Random.h"
#include "internal/ECSupport.h"
#include "internal/KeyBlobSupport.h"
#include "internal/ModularSupport.h"
#include "internal/SignatureNonce.h"

using bigint_modular::IsZero;
using ec_support::IsInfinity;
using ec_support::SetInfinity;
using key_blob_support::SequenceReader;
using key_blob_support::StringOwner;
using key_blob_support::Wiped;
using key_blob_support::WipedBytes;
using key_blob_support::WipedInt;

namespace {

// The longest coordinate of the three curves, and what a decoder takes.
constexpr int kMaxCoordinate = 21;
constexpr int kMaxPointOctets = 2 * kMaxCoordinate + 1;
constexpr int kMaxSignatureInteger = kMaxCoordinate + 1;
// Draws of a scalar before giving up: a working generator fails a draw
// (r or s zero) with a chance near 2^-160, so only a failing entropy
// source ever uses up this bound, and then nothing is signed or generated
// rather than the thread spinning for ever.
constexpr int kMaxDraws = 64;

bool IsBinary(const ECCurve* curve) { return curve->decodePoint == EC2m_DecodePoint; }

// The point of a public key, refused when it does not decode, and on a
// binary curve when its abscissa is 0: that point has order two, and the
// product with it leaks the lowest bit of the scalar.
bool PublicPoint(const ECCurve* curve, const ECKey* key, ECPoint* Q) {
  if (curve->decodePoint(curve, Q, &key->encoded) != 1) return false;
  return !(IsBinary(curve) && IsZero(&Q->x));
}

// A verification key must lie in the subgroup of prime order n (n Q is
// infinity). On a curve with cofactor 2, Q + T for the point T of order two
// is on the curve too, and u1 G + u2 (Q + T) equals u1 G + u2 Q whenever u2
// is even: half of Q's signatures would pass under a key that is not Q.
// Agreement needs no such check: the cofactor it multiplies by clears T.
bool InPrimeOrderSubgroup(const ECCurve* curve, const ECPoint* Q) {
  if (curve->cofactor <= 1) return true;
  ECPoint nQ;
  curve->scalarMul(curve, &nQ, &curve->order, Q);
  return IsInfinity(&nQ);
}

// e: the digest as one big-endian number, neither truncated nor reduced.
bool DigestNumber(BigInt* e, const uint8_t* digest, int digestLength) {
  if (digestLength < 0 || (digestLength > 0 && digest == nullptr)) return false;
  return BigInt_FromBytes(e, digest, size_t(digestLength)) == 1;
}

// The element fills the given length exactly.
bool UsedUp(const uint8_t* cursor, const uint8_t* blob, long length) { return cursor == blob + length; }

}  // namespace

namespace signature_nonce {

int ECDSASignWith(const ECCurve* curve, const BigInt* d, const BigInt* k, BigInt* r, BigInt* s,
                  const uint8_t* digest, int digestLength) {
  Wiped<ECPoint> R;
  WipedInt e, kInv, t;
  if (IsZero(k) || !DigestNumber(&e, digest, digestLength)) return 0;
  curve->fixedBaseMul(curve, &R, k, &curve->G);
  BigInt x;
  BigInt_Copy(&x, &R.v.x);
  x.sign = 0;
  BigInt_Mod(r, &x, &curve->order);
  if (IsZero(r)) return 0;
  // The order is prime: k^(n - 2) through the fixed-window power, whose
  // steps do not follow k as Euclid's do.
  if (BigInt_ModInverseSecret(&kInv, k, &curve->order) != 1) return 0;
  // s = k^-1 (e + d r) with d and k^-1 taken at the order's width: products
  // and reductions at their own lengths would show how many words they have.
  BigInt_Mod(&e, &e, &curve->order);
  if (!BigInt_ModMulSecret(&t, d, r, &curve->order) || !BigInt_ModAddSecret(&t, &t, &e, &curve->order) ||
      !BigInt_ModMulSecret(s, &kInv, &t, &curve->order)) {
    return 0;
  }
  return IsZero(s) ? 0 : 1;
}

}  // namespace signature_nonce

void ECDSA_GenerateKey(const ECCurve* curve, ECKey* key) {
  if (curve == nullptr || key == nullptr) return;
  for (int i = 0; fips186_range(&key->d, 1, &curve->order) != 1; ++i) {
    if (i == kMaxDraws) {
      // A zero key: the loaders and the descriptor refuse it.
      BigInt_SetWord(&key->d, 0);
      BigInt_SetWord(&key->encoded, 0);
      return;
    }
  }
  curve->fixedBaseMul(curve, &key->Q, &key->d, &curve->G);
  curve->encodePoint(curve, &key->encoded, &key->Q);
}

// ---- Public key ----

int ECDSA_PublicKeyBlobSize(const ECKey* key) { return ECDSA_EncodePublicKey(key, nullptr); }

int ECDSA_EncodePublicKey(const ECKey* key, uint8_t* out) {
  if (key == nullptr || IsZero(&key->encoded)) return 0;
  WipedBytes<BIGINT_WORDS * 4 + 4> buffer;
  DerString s{};
  s.type = DER_BIT_STRING;
  s.data = buffer.v;
  s.length = int(BigInt_ToBytes(buffer.v, &key->encoded));
  // The count is given: a point ending in zero bytes keeps them.
  s.flags = DER_FLAG_UNUSED_BITS;
  uint8_t* cursor = out;
  // The writer's size counts one octet more than it writes.
  const int size = der_write_bit_string(&s, out != nullptr ? &cursor : nullptr);
  return size > 0 ? size - 1 : 0;
}

int ECDSA_DecodePublicKey(ECKey* key, const uint8_t* blob, long length) {
  if (key == nullptr || blob == nullptr || length <= 0 || der_check_universal_form(blob, length) != 1) return -1;
  const uint8_t* cursor = blob;
  StringOwner holder;
  if (der_read_bit_string(&holder.s, &cursor, length) == nullptr || !UsedUp(cursor, blob, length)) return -1;
  const DerString* s = holder.s;
  // A point starts with its marker: a leading zero octet would vanish in
  // the number and let a malformed string pass.
  if ((s->flags & 7) != 0 || s->length < 1 || s->length > kMaxPointOctets ||
      (s->data[0] != 2 && s->data[0] != 3 && s->data[0] != 4)) {
    return -1;
  }
  return BigInt_FromBytes(&key->encoded, s->data, size_t(s->length)) == 1 ? 1 : -1;
}

// ---- Private key ----

int ECDSA_PrivateKeyBlobSize(const ECKey* key) {
  if (key == nullptr) return 0;
  return 2 + BigInt_BitLength(&key->d) / 8 + 1;
}

int ECDSA_EncodePrivateKey(const ECKey* key, uint8_t* out) {
  if (key == nullptr) return 0;
  WipedBytes<BIGINT_WORDS * 4 + 4> buffer;
  DerString s{};
  s.type = DER_OCTET_STRING;
  s.data = buffer.v;
  s.length = int(BigInt_ToBytes(buffer.v, &key->d));
  uint8_t* cursor = out;
  return der_write_string(&s, out != nullptr ? &cursor : nullptr, DER_OCTET_STRING, 0);
}

int ECDSA_DecodePrivateKey(ECKey* key, const uint8_t* blob, long length) {
  if (key == nullptr || blob == nullptr || length <= 0) return -1;
  const uint8_t* cursor = blob;
  StringOwner holder;
  if (der_read_string(&holder.s, &cursor, length, DER_OCTET_STRING, 0) == nullptr || !UsedUp(cursor, blob, length)) {
    return -1;
  }
  return BigInt_FromBytes(&key->d, holder.s->data, size_t(holder.s->length)) == 1 ? 1 : -1;
}

// ---- Signing and verification ----

void ECDSA_Sign(const ECCurve* curve, const BigInt* d, BigInt* r, BigInt* s, const uint8_t* digest,
                int digestLength) {
  if (curve == nullptr || d == nullptr || r == nullptr || s == nullptr) return;
  BigInt_SetWord(r, 0);
  BigInt_SetWord(s, 0);
  WipedInt e;
  if (!DigestNumber(&e, digest, digestLength)) return;
  WipedInt k;
  for (int i = 0; i < kMaxDraws; ++i) {
    if (fips186_range(&k, 1, &curve->order) == 1 &&
        signature_nonce::ECDSASignWith(curve, d, &k, r, s, digest, digestLength) == 1) {
      return;
    }
  }
  // No usable nonce: (0, 0), which no verifier accepts and the descriptor
  // reports as a failed signature.
  BigInt_SetWord(r, 0);
  BigInt_SetWord(s, 0);
}

int ECDSA_Verify(const ECCurve* curve, const ECKey* key, const uint8_t* digest, int digestLength, const BigInt* r,
                 const BigInt* s) {
  if (curve == nullptr || key == nullptr || r == nullptr || s == nullptr) return -1;
  const BigInt* n = &curve->order;
  if (IsZero(r) || IsZero(s) || r->sign != 0 || s->sign != 0) return -1;
  if (BigInt_GreaterOrEqual(r, n) || BigInt_GreaterOrEqual(s, n)) return -1;
  ECPoint Q;
  if (!PublicPoint(curve, key, &Q) || !InPrimeOrderSubgroup(curve, &Q)) return -1;
  BigInt e, w, u1, u2;
  if (!DigestNumber(&e, digest, digestLength)) return -1;
  if (!BigInt_ModInverse(&w, s, n)) return -1;
  BigInt_Mod(&e, &e, n);
  BigInt_ModMul(&u1, &e, &w, n);
  BigInt_ModMul(&u2, r, &w, n);
  ECPoint R1, R2;
  curve->fixedBaseMul(curve, &R1, &u1, &curve->G);
  curve->scalarMul(curve, &R2, &u2, &Q);
  curve->add(curve, &R1, &R1, &R2);
  if (IsInfinity(&R1)) return -1;
  BigInt v;
  R1.x.sign = 0;
  BigInt_Mod(&v, &R1.x, n);
  return BigInt_CompareMagnitude(&v, r) == 0 ? 1 : -1;
}

// ---- Sequences of INTEGERs ----

int ECDSA_EncodeSignature(BigInt* const* values, int count, uint8_t* out) {
  return key_blob_support::WriteIntegerSequence(values, count, out);
}

int ECDSA_DecodeSignature(BigInt* const* values, int count, const uint8_t* blob, long length) {
  if (values == nullptr || count <= 0) return -1;
  // One form only: a value that verifies under a changed class or
  // constructed bit would be a second signature of the same message.
  if (der_check_universal_form(blob, length) != 1) return -1;
  SequenceReader reader(blob, length);
  if (!reader.Open()) return -1;
  for (int i = 0; i < count; ++i) {
    if (values[i] == nullptr) return -1;
    DerString** holder = reader.Holder();
    if (der_read_integer(holder, &reader.Sequence()->cursor, der_seq_remaining(reader.Sequence())) != 1) return -1;
    // A negative value is no signature, and r and s never exceed the order.
    if ((*holder)->type != DER_INTEGER || (*holder)->length > kMaxSignatureInteger) return -1;
    if (der_integer_to_bigint(*holder, values[i]) != DER_INTEGER) return -1;
  }
  // A signature value is the sequence alone: nothing may follow it.
  if (!reader.Finish() || !UsedUp(reader.End(), blob, length)) return -1;
  // And in its one DER form: a long length where a short one does, or an
  // INTEGER with an octet it does not need, reads as the same r and s.
  auto write = [values, count](uint8_t* out) { return ECDSA_EncodeSignature(values, count, out); };
  if (!key_blob_support::WritesBackTo(blob, length, write)) return -1;
  return 1;
}

int ECDSA_WordSequenceSize(uint32_t value) {
  BigInt v;
  BigInt_SetWord(&v, value);
  BigInt* list[1] = {&v};
  return ECDSA_EncodeSignature(list, 1, nullptr);
}

int ECDSA_EncodeWordSequence(uint32_t value, int /*unused*/, uint8_t* out) {
  BigInt v;
  BigInt_SetWord(&v, value);
  BigInt* list[1] = {&v};
  return ECDSA_EncodeSignature(list, 1, out);
}

int ECDSA_DecodeWordSequence(uint32_t* value, const uint8_t* blob, long length) {
  if (value == nullptr) return -1;
  SequenceReader reader(blob, length);
  BigInt v;
  if (!reader.Open() || !reader.Read(&v) || !reader.Finish() || !UsedUp(reader.End(), blob, length)) return -1;
  *value = v.length > 0 ? v.magnitude[0] : 0;
  return 1;
}

// ---- ECDH ----

void ECDH_GenerateKey(const ECCurve* curve, ECKey* key) { ECDSA_GenerateKey(curve, key); }
int ECDH_PublicKeyBlobSize(const ECKey* key) { return ECDSA_PublicKeyBlobSize(key); }
int ECDH_EncodePublicKey(const ECKey* key, uint8_t* out) { return ECDSA_EncodePublicKey(key, out); }
int ECDH_DecodePublicKey(ECKey* key, const uint8_t* blob, long length) {
  return ECDSA_DecodePublicKey(key, blob, length);
}

int ECDH_SharedSecret(const ECCurve* curve, const BigInt* d, const ECKey* peer, ECPoint* R) {
  if (curve == nullptr || d == nullptr || peer == nullptr || R == nullptr) return -1;
  ECPoint Q;
  if (!PublicPoint(curve, peer, &Q)) return -1;
  // The cofactor (1 or 2 here) clears any small-order part of the point.
  // It multiplies the peer's public point before the secret scalar does (h
  // (d Q) = d (h Q)): the general addition's steps follow its operands, and
  // d Q is as secret as d.
  for (int i = 1; i < curve->cofactor; ++i) curve->add(curve, &Q, &Q, &Q);
  if (IsInfinity(&Q)) {
    SetInfinity(R);
    return -1;
  }
  curve->scalarMul(curve, R, d, &Q);
  return IsInfinity(R) ? -1 : 1;
}
