#include "internal/SignerSignature.h"

#include <memory>

#include "PPrivateKey.h"
#include "PPublicKey.h"
#include "RPrivateKeyInfo.h"
#include "RSA.h"
#include "RSubjectPublicKeyInfo.h"
#include "WQAlgID.h"
#include "internal/PrivateKeyInfoDecode.h"
#include "internal/SignedDataCommon.h"

namespace signer_signature {
namespace {

constexpr const char kRsaEncryption[] = "1 2 840 113549 1 1 1";
constexpr const char kRsassaPss[] = "1 2 840 113549 1 1 10";
constexpr int kSha1Length = 20;
// The codes of verifySignature that refuse the key or its pairing with the
// hash (the key selection, RSA-PSS and RSA hash checks) before any
// signature is looked at.
constexpr int kSelectionFailed = 4, kLastHashCheck = 9;

// An RSA key record that is wiped however the operation ends.
struct KeyRecord {
  KeyRecord() : key(new RSAKey) { RSA_ClearKey(key.get()); }
  ~KeyRecord() { RSA_ClearKey(key.get()); }
  std::unique_ptr<RSAKey> key;
};

bool IsRsaKey(const ByteString& oid) { return oid == kRsaEncryption || oid == kRsassaPss; }

int Sha1(const ByteString& data, ByteString& digest, ByteString& detail) {
  if (signed_data_common::Sha1(data, digest, detail) != 0) return 1;
  return digest.getLength() == kSha1Length ? 0 : 1;
}

int VerifyPss(const ByteString& publicKeyInfo, const ByteString& data, const ByteString& signature,
              ByteString& detail) {
  RSubjectPublicKeyInfo info;
  if (info.fromASN1Object(publicKeyInfo) != 0) {
    detail = info.getErrorMessage();
    return 1;
  }
  if (!IsRsaKey(info.getAlgorithm().getAlgorithm())) {
    detail = "RSA-PSS needs an RSA key.";
    return 1;
  }
  const ByteString bits = info.getSubjectPublicKey();
  KeyRecord record;
  const int decoded = RSA_DecodePublicKey(record.key.get(), bits.getBytes(), bits.getLength());
  if (decoded == RSA_KEY_TOO_LONG) {
    // A modulus longer than the engine takes: no verdict on the signature.
    // The key selection of the other schemes refuses it as well, and its
    // refusal says why, as it does for those schemes.
    PPublicKey selection;
    int algId = 0;
    ByteString blob;
    if (selection.GetPublicKeyAlgorithm(algId, kRsaEncryption, bits, ByteString(), blob, ALGID_SHA1) != 0) {
      detail = selection.getErrorMessage();
      return kSelectionFailed;
    }
  }
  if (decoded != 1) {
    detail = "The RSA public key does not decode.";
    return 1;
  }
  ByteString digest;
  if (Sha1(data, digest, detail) != 0) return 1;
  if (RSA_VerifyPSS(record.key.get(), RSA_HASH_SHA1, digest.getBytes(), digest.getLength(), signature.getBytes(),
                    signature.getLength(), kDefaultPssSaltLength) != 1) {
    detail = "The RSA-PSS signature does not verify.";
    return 1;
  }
  return 0;
}

int SignPss(const ByteString& privateKeyInfo, const ByteString& data, ByteString& signature, ByteString& detail) {
  RPrivateKeyInfo info;
  if (wqprocess_internal::DecodePrivateKeyInfo("SignerSignature", info, privateKeyInfo) != 0) {
    detail = info.getErrorMessage();
    return 1;
  }
  if (!IsRsaKey(info.getPrivateKeyAlgorithm().getAlgorithm())) {
    detail = "RSA-PSS needs an RSA key.";
    return 1;
  }
  ByteString blob = info.getPrivateKey();
  KeyRecord record;
  const int decoded = RSA_DecodePrivateKey(record.key.get(), blob.getBytes(), blob.getLength());
  blob.wipe();
  if (decoded != 1) {
    detail = "The RSA private key does not decode.";
    return 1;
  }
  ByteString digest;
  if (Sha1(data, digest, detail) != 0) return 1;
  unsigned char out[RSA_MAX_MODULUS_BYTES];
  int outLength = 0;
  if (RSA_SignPSS(record.key.get(), RSA_HASH_SHA1, out, &outLength, digest.getBytes(), digest.getLength(),
                  kDefaultPssSaltLength) != 1) {
    detail = "RSA-PSS signing failed.";
    return 1;
  }
  signature.setData(out, outLength);
  return 0;
}

}  // namespace

int Verify(const ByteString& publicKeyInfo, const ByteString& data, const ByteString& signature, int hashAlg,
           bool pss, ByteString& detail) {
  if (pss) {
    if (hashAlg != ALGID_SHA1) {
      detail = "Only sha1 with RSA-PSS is supported.";
      return 1;
    }
    return VerifyPss(publicKeyInfo, data, signature, detail);
  }
  PPublicKey key;
  const int code = key.verifySignature(publicKeyInfo, data, signature, hashAlg, 0);
  if (code != 0) detail = key.getErrorMessage();
  return code;
}

Failure Classify(const ByteString& publicKeyInfo, int code) {
  if (code < kSelectionFailed || code > kLastHashCheck) return Failure::kBadSignature;
  RSubjectPublicKeyInfo info;
  if (info.fromASN1Object(publicKeyInfo) != 0) return Failure::kBadSignature;
  // The key selection again, with the one hash every key family takes: it
  // passes when only the digest is the trouble. Its codes for a key
  // algorithm, RSA size, KCDSA size or hash, or curve it does not know;
  // the others are keys that do not decode.
  PPublicKey probe;
  int algId = -1;
  ByteString blob;
  const ByteString keyAlgorithm = info.getAlgorithm().getAlgorithm();
  const ByteString bits = info.getSubjectPublicKey();
  const int selection =
      probe.GetPublicKeyAlgorithm(algId, keyAlgorithm, bits, info.getAlgorithm().getParameters(), blob, ALGID_SHA1);
  if (selection == 0) return Failure::kDigestNotSupported;
  for (int unknown : {2, 6, 7, 9, 33, 34, 35, 38, 42}) {
    if (selection == unknown) return Failure::kKeyNotSupported;
  }
  return Failure::kBadSignature;
}

int Sign(const ByteString& privateKeyInfo, int hashAlg, const ByteString& data, const ByteString& publicKey,
         unsigned char isCert, bool pss, ByteString& signature, ByteString& detail) {
  if (pss) {
    if (hashAlg != ALGID_SHA1) {
      detail = "The SHA256, MD5 With RSA-PSS is not supported.";
      return 1;
    }
    return SignPss(privateKeyInfo, data, signature, detail);
  }
  PPrivateKey key;
  const int code = key.genSignature(privateKeyInfo, hashAlg, data, signature, &publicKey, isCert, 0);
  if (code != 0) detail = key.getErrorMessage();
  return code;
}

}  // namespace signer_signature
