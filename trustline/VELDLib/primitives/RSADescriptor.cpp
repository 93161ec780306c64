// The RSA descriptors: sizes per identifier, and the adapters that turn the
// record's arguments into the RSA primitives (RSA.h) and their results into
// the interface's codes.
//
// The parsed key lives in the record's key area. Blobs are parsed within
// the real length the step recorded; the descriptor's per-size minimums only
// bound the Init step from below. A blob may carry a key of another size
// than the identifier's: every adapter works with the key's own modulus
// length and refuses to write more than the caller's buffer holds.
#include <cstring>

#include "ECSPDescriptors.h"
#include "RSA.h"
#include "internal/Words.h"

namespace {

static_assert(sizeof(RSAKey) <= ECSP_KEY_CONTEXT_SIZE, "an RSA key fits the record's key area");

enum class KeyGen { kTwoPrimes, kMultiPrime };
enum class Cipher { kV15, kOaep };
enum class Signature { kV15, kPss };
enum class DigestFinal { kDigestInfo, kHashOnly };

struct RsaDescriptor {
  int algorithm;
  int keyBits;
  int publicKeyMinLength;
  int privateKeyMinLength;
  int blockSize;
  int outputBlockSize;
  KeyGen keyGen;
  int primeCount;
  Cipher cipher;
  Signature signature;
  DigestFinal digestFinal;
};

constexpr KeyGen kTwo = KeyGen::kTwoPrimes;
constexpr KeyGen kMulti = KeyGen::kMultiPrime;
constexpr Cipher kV15C = Cipher::kV15;
constexpr Cipher kOaep = Cipher::kOaep;
constexpr Signature kV15S = Signature::kV15;
constexpr Signature kPss = Signature::kPss;
constexpr DigestFinal kInfo = DigestFinal::kDigestInfo;
constexpr DigestFinal kHash = DigestFinal::kHashOnly;

constexpr RsaDescriptor kRsa[] = {
    {12000, 512, 71, 208, 53, 64, kTwo, 2, kV15C, kV15S, kInfo},
    {12001, 1024, 136, 100, 117, 128, kTwo, 2, kV15C, kV15S, kInfo},
    {12002, 2048, 265, 500, 245, 256, kTwo, 2, kV15C, kV15S, kInfo},
    {13101, 1024, 136, 100, 86, 128, kMulti, 2, kOaep, kPss, kHash},
    {13102, 2048, 265, 500, 214, 256, kMulti, 2, kOaep, kPss, kHash},
    {120201, 1024, 136, 100, 117, 128, kMulti, 2, kV15C, kV15S, kHash},
    {120202, 2048, 265, 500, 245, 256, kMulti, 2, kV15C, kV15S, kHash},
    {120301, 1024, 136, 100, 117, 128, kMulti, 3, kV15C, kV15S, kHash},
    {120402, 2048, 265, 500, 245, 256, kMulti, 4, kV15C, kV15S, kHash},
    {121200, 512, 71, 208, 53, 64, kTwo, 2, kV15C, kV15S, kInfo},
    {121201, 1024, 136, 100, 117, 128, kTwo, 2, kV15C, kV15S, kInfo},
    {121202, 2048, 265, 500, 245, 256, kTwo, 2, kV15C, kV15S, kInfo},
    {121400, 512, 71, 208, 53, 64, kTwo, 2, kV15C, kV15S, kInfo},
    {121401, 1024, 136, 100, 117, 128, kTwo, 2, kV15C, kV15S, kInfo},
    {121402, 2048, 265, 500, 245, 256, kTwo, 2, kV15C, kV15S, kInfo},
    {121501, 1024, 136, 100, 117, 128, kTwo, 2, kV15C, kV15S, kInfo},
    {121502, 2048, 265, 500, 245, 256, kTwo, 2, kV15C, kV15S, kInfo},
    {131401, 1024, 136, 100, 86, 128, kMulti, 2, kOaep, kPss, kHash},
    {131402, 2048, 265, 500, 214, 256, kMulti, 2, kOaep, kPss, kHash},
};

const RsaDescriptor* Find(int algorithm) {
  for (const auto& d : kRsa) {
    if (d.algorithm == algorithm) return &d;
  }
  return nullptr;
}

RSAKey* KeyOf(void* keyContext) { return static_cast<RSAKey*>(keyContext); }

// Every adapter answers 0 or 1; a failure of its own stores its code first.
int Failed(ECSP_CTX* ctx, int code) { return ECSP_SetError(&ctx->error, code); }

// ---- Key pairs ----

// The wiped key of one generation.
struct GeneratedKey {
  RSAKey key;
  GeneratedKey() { RSA_ClearKey(&key); }
  ~GeneratedKey() { RSA_ClearKey(&key); }
};

// The exponent comes from the parameters (65537 when they are absent or
// not a short INTEGER of a usable exponent); the capacities must take both
// blobs.
template <bool MultiPrime>
int GenerateKeyPair(ECSP_CTX* ctx, uint8_t* publicKey, int* publicLength, uint8_t* privateKey, int* privateLength,
                    const uint8_t* parameters, int parametersLength) {
  uint32_t exponent = 65537;
  RSA_ParseKeyGenParameters(&exponent, parameters, parametersLength);  // a refusal keeps 65537
  GeneratedKey g;
  const int made = MultiPrime ? RSA_GenerateMultiPrimeKey(&g.key, ctx->keyBits, exponent, ctx->primeCount)
                              : RSA_GenerateKey(&g.key, ctx->keyBits, exponent);
  if (made != 1) return Failed(ctx, ECSP_STAGED_OPERATION_FAILED);
  const int publicSize = RSA_PublicKeyBlobSize(&g.key);
  const int privateSize = RSA_PrivateKeyBlobSize(&g.key);
  if (*publicLength < publicSize || *privateLength < privateSize) return Failed(ctx, ECSP_NOT_ENOUGH_BUFFER);
  if (RSA_EncodePublicKey(&g.key, publicKey) != publicSize ||
      RSA_EncodePrivateKey(&g.key, privateKey) != privateSize) {
    return Failed(ctx, ECSP_ASN1_OPERATION_FAILED);
  }
  *publicLength = publicSize;
  *privateLength = privateSize;
  return 0;
}

// ---- Keys ----

template <bool Private>
int LoadKey(ECSP_CTX* ctx, void* keyContext, const uint8_t* blob) {
  RSAKey* key = KeyOf(keyContext);
  RSA_ClearKey(key);
  const int got = Private ? RSA_DecodePrivateKey(key, blob, ctx->keyBlobLength)
                          : RSA_DecodePublicKey(key, blob, ctx->keyBlobLength);
  return got == 1 ? 0 : Failed(ctx, ECSP_ASN1_OPERATION_FAILED);
}

// ---- Ciphers ----

// The key's k must fit the caller's buffer: a blob may carry a larger key
// than the identifier names.
bool OutputFits(ECSP_CTX* ctx, const RSAKey* key, const int* outputLength) {
  const int k = RSA_ModulusBytes(key);
  return k > 0 && k <= *outputLength;
}

template <bool Encrypt>
int V15Blocks(ECSP_CTX* ctx, void* keyContext, int mode, uint8_t* output, int* outputLength, const uint8_t* input,
              int inputLength) {
  const RSAKey* key = KeyOf(keyContext);
  if (mode != ECSP_MODE_PUBLIC_KEY && mode != ECSP_MODE_PRIVATE_KEY) return 1;
  if (!OutputFits(ctx, key, outputLength)) return Failed(ctx, ECSP_NOT_ENOUGH_BUFFER);
  const bool publicKey = mode == ECSP_MODE_PUBLIC_KEY;
  int n;
  if (Encrypt) {
    n = publicKey ? RSA_PublicEncryptPKCS1(key, output, input, inputLength)
                  : RSA_PrivateEncryptPKCS1(key, output, input, inputLength);
  } else {
    n = publicKey ? RSA_PublicDecryptPKCS1(key, output, input, inputLength)
                  : RSA_PrivateDecryptPKCS1(key, output, input, inputLength);
  }
  if (n < 0) return Failed(ctx, ECSP_STAGED_OPERATION_FAILED);
  *outputLength = n;
  return 0;
}

template <bool Encrypt>
int OaepBlocks(ECSP_CTX* ctx, void* keyContext, int mode, uint8_t* output, int* outputLength, const uint8_t* input,
               int inputLength) {
  const RSAKey* key = KeyOf(keyContext);
  if (mode != (Encrypt ? ECSP_MODE_PUBLIC_KEY : ECSP_MODE_PRIVATE_KEY)) return 1;
  if (!OutputFits(ctx, key, outputLength)) return Failed(ctx, ECSP_NOT_ENOUGH_BUFFER);
  const int n = Encrypt ? RSA_EncryptOAEP(key, ctx->hashId, output, input, inputLength, nullptr, 0)
                        : RSA_DecryptOAEP(key, ctx->hashId, output, input, inputLength, nullptr, 0);
  if (n < 0) return Failed(ctx, ECSP_STAGED_OPERATION_FAILED);
  *outputLength = n;
  return 0;
}

// ---- Digests ----

// The DER DigestInfo prefixes of PKCS#1 v1.5 for MD5, SHA-1 and SHA-256:
// the AlgorithmIdentifier with a NULL parameter, then the OCTET STRING
// header of the digest.
struct DigestInfoForm {
  uint8_t prefix[19];
  int prefixLength;
  int digestLength;
};
constexpr DigestInfoForm kDigestInfo[] = {
    {{0x30, 0x20, 0x30, 0x0c, 0x06, 0x08, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10},
     18,
     16},
    {{0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2b, 0x0e, 0x03, 0x02, 0x1a, 0x05, 0x00, 0x04, 0x14}, 15, 20},
    {{0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04,
      0x20},
     19,
     32},
};

int DigestInfoFinal(ECSP_CTX* ctx, uint8_t* output, int* outputLength) {
  if (ctx->hashId < 0 || ctx->hashId > 2) return 1;
  const DigestInfoForm& form = kDigestInfo[ctx->hashId];
  if (*outputLength < form.prefixLength + form.digestLength) return 1;
  uint8_t* digest = output + form.prefixLength;
  switch (ctx->hashId) {
    case 0:
      md5_final(&ctx->hashState.md5, digest);
      break;
    case 1:
      sha1_final(&ctx->hashState.sha1, digest);
      break;
    default:
      sha256_final(&ctx->hashState.sha256, digest);
  }
  std::memcpy(output, form.prefix, size_t(form.prefixLength));
  *outputLength = form.prefixLength + form.digestLength;
  return 0;
}

// ---- Signatures ----

int SignV15(ECSP_CTX* ctx, void* keyContext, uint8_t* signature, int* signatureLength, const uint8_t* digest,
            int digestLength) {
  const RSAKey* key = KeyOf(keyContext);
  if (!OutputFits(ctx, key, signatureLength)) return Failed(ctx, ECSP_NOT_ENOUGH_BUFFER);
  return RSA_SignPKCS1(key, signature, signatureLength, digest, digestLength) == 1
             ? 0
             : Failed(ctx, ECSP_STAGED_OPERATION_FAILED);
}

int VerifyV15(ECSP_CTX* ctx, void* keyContext, const uint8_t* signature, int signatureLength, const uint8_t* digest,
              int digestLength) {
  return RSA_VerifyPKCS1(KeyOf(keyContext), digest, digestLength, signature, signatureLength) == 1
             ? 0
             : Failed(ctx, ECSP_VERIFY_FAIL);
}

// PSS with a salt of length 0: the encoding carries no random salt.
int SignPss(ECSP_CTX* ctx, void* keyContext, uint8_t* signature, int* signatureLength, const uint8_t* digest,
            int digestLength) {
  const RSAKey* key = KeyOf(keyContext);
  if (!OutputFits(ctx, key, signatureLength)) return Failed(ctx, ECSP_NOT_ENOUGH_BUFFER);
  return RSA_SignPSS(key, ctx->hashId, signature, signatureLength, digest, digestLength, 0) == 1
             ? 0
             : Failed(ctx, ECSP_STAGED_OPERATION_FAILED);
}

int VerifyPss(ECSP_CTX* ctx, void* keyContext, const uint8_t* signature, int signatureLength, const uint8_t* digest,
              int digestLength) {
  return RSA_VerifyPSS(KeyOf(keyContext), ctx->hashId, digest, digestLength, signature, signatureLength, 0) == 1
             ? 0
             : Failed(ctx, ECSP_VERIFY_FAIL);
}

}  // namespace

int ECSP_SetupRsaDescriptor(ECSP_CTX* ctx, int algorithm, int) {
  const RsaDescriptor* d = Find(algorithm);
  if (d == nullptr) return Failed(ctx, ECSP_INVALID_ALGORITHM);
  // The OAEP ciphers hash with their identifier's digest.
  if (d->cipher == Cipher::kOaep && ECSP_SetupDigest(ctx, algorithm) != 0) return ECSP_FAIL;
  ctx->kind = ECSP_KIND_PUBLIC_KEY;
  ctx->keyLength = 0;
  ctx->keyBits = d->keyBits;
  ctx->publicKeyMinLength = d->publicKeyMinLength;
  ctx->privateKeyMinLength = d->privateKeyMinLength;
  ctx->blockSize = d->blockSize;
  ctx->outputBlockSize = d->outputBlockSize;
  ctx->primeCount = d->primeCount;
  ctx->generateKeyPair = d->keyGen == KeyGen::kMultiPrime ? GenerateKeyPair<true> : GenerateKeyPair<false>;
  ctx->loadPublicKey = LoadKey<false>;
  ctx->loadPrivateKey = LoadKey<true>;
  if (d->cipher == Cipher::kV15) {
    ctx->encryptBlocks = V15Blocks<true>;
    ctx->decryptBlocks = V15Blocks<false>;
  } else {
    ctx->encryptBlocks = OaepBlocks<true>;
    ctx->decryptBlocks = OaepBlocks<false>;
  }
  if (d->signature == Signature::kV15) {
    ctx->signDigest = SignV15;
    ctx->verifyDigest = VerifyV15;
  } else {
    ctx->signDigest = SignPss;
    ctx->verifyDigest = VerifyPss;
  }
  if (d->digestFinal == DigestFinal::kDigestInfo) ctx->digestFinal = DigestInfoFinal;
  return ECSP_OK;
}
