// The ECSP descriptors of KCDSA, ECDSA and ECDH: their setups and the
// adapters that turn the record's arguments into calls of KCDSA.h and
// ECDSA.h. The parsed key lives in the record's key area, the curve in its
// curve area.
#include "internal/ECSPKeyFamilies.h"

#include <cstring>

#include "DerCodec.h"
#include "ECCurve.h"
#include "ECDSA.h"
#include "HAS160.h"
#include "KCDSA.h"
#include "SHA1.h"
#include "internal/KeyBlobSupport.h"
#include "internal/Words.h"

using key_blob_support::Wiped;
using primitives_internal::Wipe;

namespace {

// The setups and adapters cast the record's key area and curve area to these types, so these
// checks stop the build if a key or curve type outgrows its area.
static_assert(sizeof(ECKey) <= ECSP_KEY_CONTEXT_SIZE, "an EC key fits the record's key area");
static_assert(sizeof(KCDSAKey) <= ECSP_KEY_CONTEXT_SIZE, "a KCDSA key fits the record's key area");
static_assert(sizeof(ECCurve) <= ECSP_CURVE_AREA_SIZE, "a curve fits the record's curve area");
// The casts in EcKey, KcdsaKey and Curve rely on the types needing no more than 16-byte alignment.
static_assert(alignof(ECCurve) <= 16 && alignof(ECKey) <= 16 && alignof(KCDSAKey) <= 16, "areas are aligned");

// The length of the DER element at the start of a key blob, header
// included, in any length form; capped at the bytes the caller handed over,
// so that no parse reads past them. A header that does not read leaves the
// whole length to the decoder, which then refuses it.
int ElementLength(const ECSP_CTX* ctx, const uint8_t* blob) {
  // keyBlobLength is the caller's byte count for the blob now being loaded; a null blob or a count
  // of zero or below gives 0 without reading anything.
  const long avail = ctx->keyBlobLength;
  if (blob == nullptr || avail <= 0) return 0;
  const uint8_t* cursor = blob;
  long length = 0;
  int tag = 0, tagClass = 0;
  // der_get_header moves cursor past the tag and length octets and stores the content length;
  // avail bounds how far it may read.
  const int flags = der_get_header(&cursor, &length, &tag, &tagClass, avail);
  if (flags == DER_HEADER_ERROR || (flags & DER_INDEFINITE) != 0) return int(avail);
  // Example: a 2-octet header stating 20 content bytes gives 22. With 30 bytes handed over, 22 is
  // returned; with 15, only 15 is returned and the decoder gets 15.
  const long total = long(cursor - blob) + length;
  return int(total < avail ? total : avail);
}

// Both blobs of a new key pair, after checking the caller's capacities.
template <class Key>
int WriteKeyPair(ECSP_CTX* ctx, const Key* key, int (*pubSize)(const Key*), int (*writePub)(const Key*, uint8_t*),
                 int (*privSize)(const Key*), int (*writePriv)(const Key*, uint8_t*), uint8_t* publicKey,
                 int* publicLength, uint8_t* privateKey, int* privateLength) {
  // Both sizes are asked before anything is written, so a short buffer fails with
  // ECSP_NOT_ENOUGH_BUFFER before either blob or length is touched.
  const int pub = pubSize(key);
  const int priv = privSize(key);
  if (pub <= 0 || priv <= 0) return ECSP_SetError(&ctx->error, ECSP_ASN1_OPERATION_FAILED);
  if (*publicLength < pub || *privateLength < priv) return ECSP_SetError(&ctx->error, ECSP_NOT_ENOUGH_BUFFER);
  // The caller's lengths are replaced only after both encodings succeed. If an encoding fails, the
  // lengths keep their input capacities.
  const int wrotePub = writePub(key, publicKey);
  const int wrotePriv = writePriv(key, privateKey);
  if (wrotePub <= 0 || wrotePriv <= 0) return ECSP_SetError(&ctx->error, ECSP_ASN1_OPERATION_FAILED);
  *publicLength = wrotePub;
  *privateLength = wrotePriv;
  return ECSP_OK;
}

// ---- ECDSA and ECDH ----

ECKey* EcKey(void* keyContext) { return static_cast<ECKey*>(keyContext); }
// ctx->curve is the raw curve area that SetupCurve's init function filled.
const ECCurve* Curve(const ECSP_CTX* ctx) { return reinterpret_cast<const ECCurve*>(ctx->curve); }

// The trailing parameter arguments are ignored, because EC keys are generated on the curve already
// set up in the record.
int EcGenerateKeyPair(ECSP_CTX* ctx, uint8_t* publicKey, int* publicLength, uint8_t* privateKey, int* privateLength,
                      const uint8_t*, int) {
  Wiped<ECKey> key;
  ECDSA_GenerateKey(Curve(ctx), &key);
  // A zero private scalar d is taken as a failed generation.
  if (BigInt_BitLength(&key.v.d) == 0) return ECSP_SetError(&ctx->error, ECSP_STAGED_OPERATION_FAILED);
  return WriteKeyPair<ECKey>(ctx, &key, ECDSA_PublicKeyBlobSize, ECDSA_EncodePublicKey, ECDSA_PrivateKeyBlobSize,
                             ECDSA_EncodePrivateKey, publicKey, publicLength, privateKey, privateLength);
}

// Both EC loaders share this. The key area is cleared first, so no field of an earlier key
// survives a failed decode. The element's capped length is stored through bound before decoding.
int EcLoad(ECSP_CTX* ctx, void* keyContext, const uint8_t* blob, int (*decode)(ECKey*, const uint8_t*, long),
           int* bound) {
  Wipe(keyContext, sizeof(ECKey));
  *bound = ElementLength(ctx, blob);
  if (decode(EcKey(keyContext), blob, *bound) != 1) return ECSP_SetError(&ctx->error, ECSP_ASN1_OPERATION_FAILED);
  return ECSP_OK;
}

// bound is local here, so publicKeyMinLength changes only in the uncompressed case below.
// Otherwise it keeps the value from SetupCurve.
int EcLoadPublic(ECSP_CTX* ctx, void* keyContext, const uint8_t* blob) {
  int bound = 0;
  const int result = EcLoad(ctx, keyContext, blob, ECDSA_DecodePublicKey, &bound);
  // An uncompressed point states the blob's length; a compressed one keeps
  // the descriptor's least length.
  if (ctx->keyBlobLength >= 4 && blob[3] == 0x04) ctx->publicKeyMinLength = bound;
  return result;
}

// Unlike the public loader, the decoded element's length always becomes privateKeyMinLength.
int EcLoadPrivate(ECSP_CTX* ctx, void* keyContext, const uint8_t* blob) {
  return EcLoad(ctx, keyContext, blob, ECDSA_DecodePrivateKey, &ctx->privateKeyMinLength);
}

// Only the private scalar d of the record's key is used. An r or s of zero is reported as a failed
// step instead of being encoded.
int EcSignDigest(ECSP_CTX* ctx, void* keyContext, uint8_t* signature, int* signatureLength, const uint8_t* digest,
                 int digestLength) {
  BigInt r, s;
  ECDSA_Sign(Curve(ctx), &EcKey(keyContext)->d, &r, &s, digest, digestLength);
  if (BigInt_BitLength(&r) == 0 || BigInt_BitLength(&s) == 0) {
    return ECSP_SetError(&ctx->error, ECSP_STAGED_OPERATION_FAILED);
  }
  BigInt* list[2] = {&r, &s};
  // The first call, with a null output, only measures the encoding, so the caller's capacity is
  // checked before the second call writes.
  const int size = ECDSA_EncodeSignature(list, 2, nullptr);
  if (size <= 0) return ECSP_SetError(&ctx->error, ECSP_ASN1_OPERATION_FAILED);
  if (*signatureLength < size) return ECSP_SetError(&ctx->error, ECSP_NOT_ENOUGH_BUFFER);
  *signatureLength = ECDSA_EncodeSignature(list, 2, signature);
  return ECSP_OK;
}

// A signature that does not decode into r and s reports ECSP_INVALID_SIGNATURE. One that decodes
// but fails the check reports ECSP_VERIFY_FAIL.
int EcVerifyDigest(ECSP_CTX* ctx, void* keyContext, const uint8_t* signature, int signatureLength,
                   const uint8_t* digest, int digestLength) {
  BigInt r, s;
  BigInt* list[2] = {&r, &s};
  if (ECDSA_DecodeSignature(list, 2, signature, signatureLength) != 1) {
    return ECSP_SetError(&ctx->error, ECSP_INVALID_SIGNATURE);
  }
  if (ECDSA_Verify(Curve(ctx), EcKey(keyContext), digest, digestLength, &r, &s) != 1) {
    return ECSP_SetError(&ctx->error, ECSP_VERIFY_FAIL);
  }
  return ECSP_OK;
}

int EcdhDeriveSharedKey(ECSP_CTX* ctx, void* keyContext, uint8_t* output, int* outputLength,
                        const uint8_t* peerPublicKey, int peerLength) {
  const ECCurve* curve = Curve(ctx);
  // The peer key is decoded into a local key, so the record's key area keeps the private d.
  ECKey peer{};
  if (ECDH_DecodePublicKey(&peer, peerPublicKey, peerLength) != 1) {
    return ECSP_SetError(&ctx->error, ECSP_ASN1_OPERATION_FAILED);
  }
  // L is the field size in bytes, rounded up: 163 field bits give (163 + 7) / 8 = 21, and 160 give
  // 20.
  const int L = (curve->fieldBits + 7) / 8;
  // The caller's room is checked against the secret itself, not only
  // against the private key's least length.
  if (*outputLength < L) return ECSP_SetError(&ctx->error, ECSP_NOT_ENOUGH_BUFFER);
  Wiped<ECPoint> R;
  // The secret is the x coordinate of the shared point, written as exactly L bytes. A failure of
  // either call leaves outputLength unchanged.
  if (ECDH_SharedSecret(curve, &EcKey(keyContext)->d, &peer, &R) != 1 ||
      BigInt_ToBytesFixed(output, &R.v.x, size_t(L)) != 0) {
    return ECSP_SetError(&ctx->error, ECSP_STAGED_OPERATION_FAILED);
  }
  *outputLength = L;
  return ECSP_OK;
}

// Each row holds a curve identifier, its curve's init function, and the public-key least length
// that SetupCurve stores.
struct CurveRow {
  int algorithm;
  ECCurve* (*init)(ECCurve*);
  int publicKeyMinLength;
};

// Each init function appears twice: once under the identifiers ECSP_SetupEcdsa accepts and once
// under those ECSP_SetupEcdh accepts.
constexpr CurveRow kCurves[] = {
    {171401, ECCurve_InitSect163k1, 25}, {171402, ECCurve_InitSecp160r1, 24}, {171404, ECCurve_InitC2pnb163v1, 25},
    {42001, ECCurve_InitSect163k1, 25},  {42002, ECCurve_InitSecp160r1, 24},  {42004, ECCurve_InitC2pnb163v1, 25},
};

// The ECDSA and ECDH setups share this. The first matching row initialises the curve in the
// record's curve area and binds key generation and private-key loading. An unmatched identifier
// sets ECSP_INVALID_ALGORITHM.
int SetupCurve(ECSP_CTX* ctx, int algorithm) {
  for (const CurveRow& row : kCurves) {
    if (row.algorithm != algorithm) continue;
    ECCurve* curve = row.init(reinterpret_cast<ECCurve*>(ctx->curve));
    ctx->publicKeyMinLength = row.publicKeyMinLength;
    // This least length of 3 stays until EcLoadPrivate replaces it with the decoded element's
    // length.
    ctx->privateKeyMinLength = 3;
    ctx->keyLength = 0;
    // keyBits is read from the curve after init has filled it.
    ctx->keyBits = curve->fieldBits;
    ctx->generateKeyPair = EcGenerateKeyPair;
    ctx->loadPrivateKey = EcLoadPrivate;
    return ECSP_OK;
  }
  return ECSP_SetError(&ctx->error, ECSP_INVALID_ALGORITHM);
}

// ---- KCDSA ----

KCDSAKey* KcdsaKey(void* keyContext) { return static_cast<KCDSAKey*>(keyContext); }

// q of 128 bits for a 512-bit p, 256 for a 2048-bit one, else 160.
int QBits(int pBits) { return pBits == 512 ? 128 : pBits == 2048 ? 256 : 160; }

// With keyBits 0, which identifier 140000 sets, the domain parameters must come from the caller.
// Otherwise they are generated with keyBits for p and QBits for q, for example 2048 and 256.
int KcdsaGenerateKeyPair(ECSP_CTX* ctx, uint8_t* publicKey, int* publicLength, uint8_t* privateKey,
                         int* privateLength, const uint8_t* parameters, int parametersLength) {
  Wiped<KCDSAKey> key;
  if (ctx->keyBits == 0) {
    // On the caller's domain parameters.
    if (parameters == nullptr || KCDSA_DecodeParameters(&key, parameters, parametersLength) != 1) {
      return ECSP_SetError(&ctx->error, ECSP_ASN1_OPERATION_FAILED);
    }
    if (KCDSA_GenerateKey(&key) != 1) return ECSP_SetError(&ctx->error, ECSP_STAGED_OPERATION_FAILED);
  } else if (KCDSA_GenerateKeyAndParameters(&key, ctx->keyBits, QBits(ctx->keyBits)) != 1) {
    return ECSP_SetError(&ctx->error, ECSP_STAGED_OPERATION_FAILED);
  }
  return WriteKeyPair<KCDSAKey>(ctx, &key, KCDSA_PublicKeyBlobSize, KCDSA_EncodePublicKey, KCDSA_PrivateKeyBlobSize,
                                KCDSA_EncodePrivateKey, publicKey, publicLength, privateKey, privateLength);
}

// This works like EcLoad: the area is cleared, the key is decoded within the element's capped
// length, and that length becomes the matching least length.
int KcdsaLoad(ECSP_CTX* ctx, void* keyContext, const uint8_t* blob, int (*decode)(KCDSAKey*, const uint8_t*, long),
              int* bound) {
  Wipe(keyContext, sizeof(KCDSAKey));
  *bound = ElementLength(ctx, blob);
  if (decode(KcdsaKey(keyContext), blob, *bound) != 1) return ECSP_SetError(&ctx->error, ECSP_ASN1_OPERATION_FAILED);
  return ECSP_OK;
}

// Unlike EcLoadPublic, the element's length always becomes publicKeyMinLength.
int KcdsaLoadPublic(ECSP_CTX* ctx, void* keyContext, const uint8_t* blob) {
  return KcdsaLoad(ctx, keyContext, blob, KCDSA_DecodePublicKey, &ctx->publicKeyMinLength);
}

int KcdsaLoadPrivate(ECSP_CTX* ctx, void* keyContext, const uint8_t* blob) {
  return KcdsaLoad(ctx, keyContext, blob, KCDSA_DecodePrivateKey, &ctx->privateKeyMinLength);
}

// The digest is H(z || M): z is the last 64 bytes of y (zeros in front
// of a shorter y), fed before the message.
int KcdsaDigestInit(ECSP_CTX* ctx) {
  // The key is read from the record's key area, so a key must be loaded there before the digest
  // starts.
  const BigInt* y = &KcdsaKey(&ctx->keyContext)->y;
  uint8_t z[64] = {};
  const size_t n = BigInt_ByteLength(y);
  // Example: a 128-byte y takes the else branch and keeps bytes 64 to 127. A 40-byte y is written
  // with 24 leading zeros.
  if (n <= sizeof z) {
    BigInt_ToBytesFixed(z, y, sizeof z);
  } else {
    // y is serialised whole into a buffer that holds any BigInt, and only its last 64 bytes are
    // kept.
    Wiped<uint8_t[BIGINT_WORDS * 4]> bytes;
    BigInt_ToBytes(bytes.v, y);
    std::memcpy(z, bytes.v + n - sizeof z, sizeof z);
  }
  // Any hashId other than KCDSA_HASH_SHA1 selects HAS-160.
  if (ctx->hashId == KCDSA_HASH_SHA1) {
    sha1_init(&ctx->hashState.sha1);
    sha1_update(&ctx->hashState.sha1, z, sizeof z);
  } else {
    has160_init(&ctx->hashState.has160);
    has160_update(&ctx->hashState.has160, z, sizeof z);
  }
  return 0;
}

// r is written as KCDSA_DIGEST_LENGTH bytes with a stated bit length of 8 * digestLength. s is
// written in its own bytes, with its actual bit length.
int KcdsaSignDigest(ECSP_CTX* ctx, void* keyContext, uint8_t* signature, int* signatureLength, const uint8_t* digest,
                    int digestLength) {
  BigInt r;
  Wiped<BigInt> s;
  if (KCDSA_Sign(KcdsaKey(keyContext), ctx->hashId, &r, &s, digest, digestLength) != 1) {
    return ECSP_SetError(&ctx->error, ECSP_STAGED_OPERATION_FAILED);
  }
  uint8_t rBytes[KCDSA_DIGEST_LENGTH];
  uint8_t sBytes[BIGINT_WORDS * 4];
  const int sBits = BigInt_BitLength(&s.v);
  BigInt_ToBytesFixed(rBytes, &r, sizeof rBytes);
  BigInt_ToBytes(sBytes, &s.v);
  const KCDSASignature value{rBytes, 8 * digestLength, sBytes, sBits};
  // As in EcSignDigest, the first call only measures, so the capacity is checked before anything
  // is written.
  const int size = KCDSA_EncodeSignature(&value, nullptr);
  if (size <= 0) return ECSP_SetError(&ctx->error, ECSP_ASN1_OPERATION_FAILED);
  if (*signatureLength < size) return ECSP_SetError(&ctx->error, ECSP_NOT_ENOUGH_BUFFER);
  *signatureLength = KCDSA_EncodeSignature(&value, signature);
  return ECSP_OK;
}

int KcdsaVerifyDigest(ECSP_CTX* ctx, void* keyContext, const uint8_t* signature, int signatureLength,
                      const uint8_t* digest, int digestLength) {
  BigInt r, s;
  if (KCDSA_DecodeSignature(&r, &s, signature, signatureLength) != 1) {
    return ECSP_SetError(&ctx->error, ECSP_INVALID_SIGNATURE);
  }
  if (KCDSA_Verify(KcdsaKey(keyContext), ctx->hashId, digest, digestLength, &r, &s) != 1) {
    return ECSP_SetError(&ctx->error, ECSP_VERIFY_FAIL);
  }
  return ECSP_OK;
}

}  // namespace

// Identifier 140000 leaves bits at 0, which sends key generation to the caller's parameters. The
// other two groups fix p at 1024 or 2048 bits.
int ECSP_SetupKcdsa(ECSP_CTX* ctx, int algorithm, int) {
  int bits = 0;
  switch (algorithm) {
    case 140000:
      break;
    case 141401:
    case 141501:
    case 141801:
      bits = 1024;
      break;
    case 141402:
    case 141502:
    case 141802:
      bits = 2048;
      break;
    default:
      return ECSP_SetError(&ctx->error, ECSP_INVALID_ALGORITHM);
  }
  ctx->keyBits = bits;
  ctx->keyLength = 0;
  // With bits 0 the test for 1024 fails, so identifier 140000 gets the 2048-bit least lengths 799
  // and 821.
  ctx->publicKeyMinLength = bits == 1024 ? 412 : 799;
  ctx->privateKeyMinLength = bits == 1024 ? 434 : 821;
  // The longest signature value: r's 23 octets and s with a sign octet,
  // 48 bytes for a 160-bit q, 60 for a 256-bit one.
  if (bits != 0) ctx->outputBlockSize = 2 + 23 + 2 + 1 + QBits(bits) / 8;
  ctx->generateKeyPair = KcdsaGenerateKeyPair;
  ctx->loadPublicKey = KcdsaLoadPublic;
  ctx->loadPrivateKey = KcdsaLoadPrivate;
  ctx->signDigest = KcdsaSignDigest;
  ctx->verifyDigest = KcdsaVerifyDigest;
  // Signature records start the digest with z; a key-pair record has no
  // digest to start.
  if (ctx->digestInit != nullptr) ctx->digestInit = KcdsaDigestInit;
  return ECSP_OK;
}

// Only the three ECDSA identifiers pass. SetupCurve binds generation and private loading, and this
// setup adds public loading, signing and verifying.
int ECSP_SetupEcdsa(ECSP_CTX* ctx, int algorithm, int) {
  if (algorithm != 171401 && algorithm != 171402 && algorithm != 171404) {
    return ECSP_SetError(&ctx->error, ECSP_INVALID_ALGORITHM);
  }
  // SetupCurve has already recorded the error, so only ECSP_FAIL is returned here.
  if (SetupCurve(ctx, algorithm) != ECSP_OK) return ECSP_FAIL;
  ctx->blockSize = 16;
  ctx->outputBlockSize = 48;
  ctx->loadPublicKey = EcLoadPublic;
  ctx->signDigest = EcSignDigest;
  ctx->verifyDigest = EcVerifyDigest;
  return ECSP_OK;
}

// ECDH binds no public-key loader and no signing steps. The peer's public key comes in each derive
// call.
int ECSP_SetupEcdh(ECSP_CTX* ctx, int algorithm, int) {
  if (algorithm != 42001 && algorithm != 42002 && algorithm != 42004) {
    return ECSP_SetError(&ctx->error, ECSP_INVALID_ALGORITHM);
  }
  if (SetupCurve(ctx, algorithm) != ECSP_OK) return ECSP_FAIL;
  ctx->deriveSharedKey = EcdhDeriveSharedKey;
  return ECSP_OK;
}
