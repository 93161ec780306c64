/*
 * Public-key operations on a DER SubjectPublicKeyInfo or a certificate: RSA encryption and the
 * public-key operation, signature and WTLS signature checks, the issuer check of a certificate,
 * and reading the X coordinate of an EC point. Every SPKI method goes through openKey, which
 * decodes the key and runs the shared key_selection::SelectKey with PublicKeyForms for the KCDSA
 * and EC steps, giving the AlgID and key blob that WQEncrypt, WQSign and WQHash take. Each
 * certificate method first turns the certificate into an SPKI with getPublicKeyInfoFromCert and
 * then calls its SPKI twin. When an inner call fails, the outer method passes on m_bsErrorMsg, so
 * the inner call must have set the trace first.
 */
#include "PPublicKey.h"

#include "ASN1BitString.h"
#include "ASN1Sequence.h"
#include "KeySelection.h"
#include "PAlgorithmUtil.h"
#include "RAlgorithmIdentifier.h"
#include "RCertificate.h"
#include "RDSAPublicKey.h"
#include "RECDSA_Sig_Value.h"
#include "RRSAPublicKey.h"
#include "RSubjectPublicKeyInfo.h"
#include "WCertUtil.h"
#include "WQAlgID.h"
#include "WQEncrypt.h"
#include "WQHash.h"
#include "WQSign.h"

using namespace key_selection;

namespace {

// Class name that every SET_ERROR trace in this file begins with.
constexpr const char kClass[] = "PPublicKey";

// The texts callers see, word for word as they have always read them.
constexpr const char kRsaBits[] = "nLen(%d) is not proper RSA public key length.";
constexpr const char kKcdsaHash[] = "The %d with KCDSA is not supported.";
constexpr const char kCurve[] = "The named curve(%s) is not supported.";
constexpr const char kUnknown[] = "bsPublicKeyAlgorithm(%s) is unknwon algorithm.";
constexpr const char kOaepBits[] = "The RSA OAEP supported only 1024, 2048bit";
constexpr const char kPssHash[] = "The SHA256, MD5 With RSA-PSS is not supported.";
constexpr const char kPssBits[] = "The PSS only supported 1024, 2048bit.";
constexpr const char kHashOther[] = "The Hash algorithm (%d) does not suppoted for RSA signature.";
constexpr const char kWrongCert[] = "The TBVCert is wrong certifcate.";
constexpr const char kHashDiffers[] = "The hash value is different.";
constexpr const char kSignatureLength[] = "The signature length is wrong.";
constexpr const char kPointType[] = "ucFlag(%d) is unknwon ECPublicKeyType.";
constexpr const char kCertKind[] = "Unknown certificate type.";
constexpr const char kWtlsKeyForm[] = "The WTLS certificate's key has no SubjectPublicKeyInfo form.";

}  // namespace

// What openKey gives back: the key algorithm's OID text, the selected AlgID (-1 until selection
// succeeds) and the key blob for the crypto classes.
struct PPublicKey::OpenedKey {
  ByteString oid;
  int algId = -1;
  ByteString blob;
};

PPublicKey::PPublicKey() = default;
PPublicKey::~PPublicKey() = default;

namespace {

// What a public key does at the KCDSA and EC steps of the selection; the
// checks of the families are key_selection::SelectKey's.
struct PublicKeyForms {
  using RsaKey = RRSAPublicKey;
  // The member names and failure codes that the shared selection reports at each of its steps for
  // a public key; the SelectionSites layout fixes what each position means.
  static const SelectionSites kSites;

  // A nonzero `read` means an earlier step could not read the key, so the refusal carries that
  // step's detail under code 10. Otherwise the parameters and the key go into an RDSAPublicKey,
  // and the DER it encodes becomes the blob. A parameter failure shares code 10, a key failure
  // gives 11 and an encoding failure gives 12.
  int kcdsaKey(const ByteString& key, int read, const ByteString& dssParms, const ByteString& detail, ByteString& der,
               Refusal& refusal) const {
    if (read != 0) return Refuse(refusal, "dsaPublicKey", 10, detail);
    RDSAPublicKey dsa;
    if (dsa.setParam(dssParms) != 0) return Refuse(refusal, "dsaPublicKey", 10, dsa.getErrorMessage());
    if (dsa.setKey(key) != 0) return Refuse(refusal, "dsaPublicKey", 11, dsa.getErrorMessage());
    const ByteString& encoded = dsa.toASN1Object();
    if (dsa.getError() != 0) return Refuse(refusal, "dsaPublicKey", 12, dsa.getErrorMessage());
    der = encoded;
    return 0;
  }

  // The engine takes an EC public key as the BIT STRING of its point.
  int ecKey(const ByteString& key, ByteString& der, Refusal& refusal) const {
    // The point octets are wrapped as a BIT STRING and the DER of that BIT STRING is the blob. A
    // failure to set the bits gives code 39 and a failure to encode gives 40.
    ASN1BitString point;
    if (point.setBitString(key, 0) != 0) return Refuse(refusal, "asnBitStr", 39, point.getErrorMessage());
    // The error check comes after toASN1Object because the encoder reports through getError rather
    // than through a return code.
    const ByteString& encoded = point.toASN1Object();
    if (point.getError() != 0) return Refuse(refusal, "asnBitStr", 40, point.getErrorMessage());
    der = encoded;
    return 0;
  }
};

const SelectionSites PublicKeyForms::kSites = {
    "rsaPublicKey", 2, kRsaBits, 3,  // RSA
    5, 9, kKcdsaHash, 6, 7,          // KCDSA
    {30, 31, 38, 34, 35, 33, "bsPublicKeyAlgorithm", "nHashAlgorithm", kCurve},
    "bsPublicKeyAlgorithm", 42, kUnknown,
};

}  // namespace

// The shared selection itself checks the RSA modulus, the KCDSA p size and hash, and the named
// curve. On a refusal, the Refusal supplies the member, code and detail for the trace.
int PPublicKey::GetPublicKeyAlgorithm(int& algId, const ByteString& keyAlgorithm, const ByteString& publicKey,
                                      const ByteString& parameters, ByteString& keyBlob, int hashAlg) {
  PublicKeyForms forms;
  Refusal refusal;
  // A public key has always read a missing hash as SHA-1.
  if (SelectKey(forms, keyAlgorithm, publicKey, parameters, hashAlg == 0 ? ALGID_SHA1 : hashAlg, algId, keyBlob,
                refusal) != 0) {
    // The refusal may name its own method, for example a step inside the selection; when it names
    // none, this method's name is used.
    return SET_ERROR(kClass, refusal.methodOr("GetPublicKeyAlgorithm"), refusal.member, refusal.code, refusal.detail);
  }
  return 0;
}

// codes: the SubjectPublicKeyInfo does not decode, its algorithm or its
// key cannot be read, the selection failed.
int PPublicKey::openKey(const char* method, const ByteString& publicKeyInfo, int hashAlg, const int (&codes)[4],
                        OpenedKey& key) {
  // The codes array gives the four failure codes in this order: decode, algorithm read, key read,
  // selection. A caller may give two slots the same value; verifySignature, for example, passes
  // {2,3,2,4}.
  RSubjectPublicKeyInfo info;
  if (info.fromASN1Object(publicKeyInfo) != 0) {
    return SET_ERROR(kClass, method, "subjectPublicKeyInfo", codes[0], info.getErrorMessage());
  }
  RAlgorithmIdentifier& algorithm = info.getAlgorithm();
  key.oid = algorithm.getAlgorithm();
  if (algorithm.getError() != 0) {
    return SET_ERROR(kClass, method, "pAlgorithmId", codes[1], algorithm.getErrorMessage());
  }
  const ByteString bits = info.getSubjectPublicKey();
  if (info.getError() != 0) return SET_ERROR(kClass, method, "subjectPublicKeyInfo", codes[2], info.getErrorMessage());
  // hashAlg goes into the selection, so KCDSA and EC keys come out with an AlgID that already
  // includes the hash. A hashAlg of 0 is read as SHA-1 there.
  if (GetPublicKeyAlgorithm(key.algId, key.oid, bits, algorithm.getParameters(), key.blob, hashAlg) != 0) {
    // GetPublicKeyAlgorithm has already written its own trace to m_bsErrorMsg, and this line
    // chains it under the caller's method name.
    return SET_ERROR(kClass, method, "this", codes[3], m_bsErrorMsg);
  }
  return 0;
}

int PPublicKey::encrypt(const ByteString& publicKeyInfo, const ByteString& data, ByteString& out, int oaep) {
  static const char kMethod[] = "encrypt";
  if (data.getLength() == 0) return SET_ERROR(kClass, kMethod, "bsData", 1, "data length error");
  OpenedKey key;
  // Encryption needs no hash, so 0 is passed and the selection reads it as SHA-1.
  const int code = openKey(kMethod, publicKeyInfo, 0, {2, 3, 4, 5}, key);
  if (code != 0) return code;
  // OAEP switches a 1024- or 2048-bit RSA AlgID to its OAEP form. A 512-bit key is refused, using
  // the same code 5 as a failed selection or a failed encryption. Non-RSA AlgIDs pass through
  // unchanged.
  if (oaep == 1) {
    if (key.algId == ALGID_RSA512) return SET_ERROR(kClass, kMethod, "this", 5, kOaepBits);
    if (key.algId == ALGID_RSA1024) key.algId = ALGID_RSA1024_OAEP;
    if (key.algId == ALGID_RSA2048) key.algId = ALGID_RSA2048_OAEP;
  }
  // A key that is no RSA key goes on with its signature code, which the
  // crypto class refuses for encryption.
  WQEncrypt cipher;
  if (cipher.EncryptData(key.algId, ENCMODE_RSA_PUBLIC, key.blob, ByteString(), data, out, PADDING_PKCS5) != 0) {
    return SET_ERROR(kClass, kMethod, "encrypt.EncryptData", 5, cipher.getErrorMessage());
  }
  return 0;
}

// This method has no data-length check of its own; an empty input is refused by encrypt with code
// 1 after the certificate has been parsed.
int PPublicKey::encryptWithCert(const ByteString& certificate, const ByteString& data, ByteString& out, int oaep) {
  static const char kMethod[] = "encryptWithCert";
  ByteString publicKeyInfo;
  if (getPublicKeyInfoFromCert(certificate, publicKeyInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "this", 1, m_bsErrorMsg);
  }
  if (encrypt(publicKeyInfo, data, out, oaep) != 0) return SET_ERROR(kClass, kMethod, "this", 2, m_bsErrorMsg);
  return 0;
}

int PPublicKey::decrypt(const ByteString& publicKeyInfo, const ByteString& data, ByteString& out) {
  static const char kMethod[] = "decrypt";
  if (data.getLength() == 0) return SET_ERROR(kClass, kMethod, "bsData", 1, "Data length error.");
  OpenedKey key;
  const int code = openKey(kMethod, publicKeyInfo, 0, {2, 3, 4, 5}, key);
  if (code != 0) return code;
  WQEncrypt cipher;
  if (cipher.DecryptData(key.algId, ENCMODE_RSA_PUBLIC, key.blob, ByteString(), data, out, PADDING_PKCS5) != 0) {
    return SET_ERROR(kClass, kMethod, "encrypt.DecryptData", 6, cipher.getErrorMessage());
  }
  return 0;
}

// Unlike encryptWithCert, this method refuses empty data before parsing the certificate.
int PPublicKey::decryptWithCert(const ByteString& certificate, const ByteString& data, ByteString& out) {
  static const char kMethod[] = "decryptWithCert";
  if (data.getLength() == 0) return SET_ERROR(kClass, kMethod, "bsData", 1, "Data length error.");
  ByteString publicKeyInfo;
  if (getPublicKeyInfoFromCert(certificate, publicKeyInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "this", 2, m_bsErrorMsg);
  }
  if (decrypt(publicKeyInfo, data, out) != 0) return SET_ERROR(kClass, kMethod, "this", 3, m_bsErrorMsg);
  return 0;
}

int PPublicKey::verifySignature(const ByteString& publicKeyInfo, const ByteString& data, const ByteString& signature,
                                int hashAlg, int pss) {
  static const char kMethod[] = "verifySignature";
  if (signature.getLength() == 0) return SET_ERROR(kClass, kMethod, "bsSignature", 1, "signature length error.");
  OpenedKey key;
  // The data is not checked for emptiness here; only an empty signature is refused up front.
  const int code = openKey(kMethod, publicKeyInfo, hashAlg, {2, 3, 2, 4}, key);
  if (code != 0) return code;
  int algId = key.algId;
  // Only RSA needs its signature AlgID chosen here, from the key size, the hash and PSS. KCDSA and
  // EC keys keep the AlgID the selection gave them.
  if (IsRsa(algId)) {
    // Verifying has always read a missing hash as SHA-1.
    const int hash = hashAlg == 0 ? ALGID_SHA1 : hashAlg;
    if (pss == 1 && (hash == ALGID_MD5 || hash == ALGID_SHA256)) {
      return SET_ERROR(kClass, kMethod, "nHashAlgo", 5, kPssHash);
    }
    // RsaSignatureAlgID returns 0 for a combination it has no AlgID for. A 512-bit key with PSS
    // then gives code 6; any other failure gives 7, 8 or 9 by key size (512, 1024, other).
    algId = RsaSignatureAlgID(key.algId, hash, pss == 1);
    if (algId == 0) {
      if (key.algId == ALGID_RSA512 && pss == 1) return SET_ERROR(kClass, kMethod, "nHashAlgo", 6, kPssBits);
      const int failure = key.algId == ALGID_RSA512 ? 7 : key.algId == ALGID_RSA1024 ? 8 : 9;
      return SET_ERROR(kClass, kMethod, "nHashAlgo", failure, FormatText(kHashOther, hashAlg));
    }
  }
  WQSign sign;
  if (sign.VerifyData(algId, key.blob, data, signature) != 0) {
    return SET_ERROR(kClass, kMethod, "sign.VerifyData", 12, sign.getErrorMessage());
  }
  return 0;
}

int PPublicKey::verifySignatureWithCert(const ByteString& certificate, const ByteString& data,
                                        const ByteString& signature, int hashAlg, int pss) {
  static const char kMethod[] = "verifySignatureWithCert";
  ByteString publicKeyInfo;
  if (getPublicKeyInfoFromCert(certificate, publicKeyInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "this", 1, m_bsErrorMsg);
  }
  if (verifySignature(publicKeyInfo, data, signature, hashAlg, pss) != 0) {
    return SET_ERROR(kClass, kMethod, "this", 2, m_bsErrorMsg);
  }
  return 0;
}

int PPublicKey::isIssuerCert(const ByteString& issuer, const ByteString& certificate, unsigned char isPublicKeyInfo) {
  static const char kMethod[] = "isIssuerCert";
  ASN1Sequence cert;
  if (cert.fromASN1Object(certificate) != 0) return SET_ERROR(kClass, kMethod, "cert", 1, cert.getErrorMessage());
  // An X.509 certificate is a SEQUENCE of exactly three parts: the TBSCertificate, the signature
  // algorithm and the signature BIT STRING.
  if (cert.getComponentCount() != 3) return SET_ERROR(kClass, kMethod, "cert", 2, kWrongCert);
  // The TBSCertificate is what the issuer signed, exactly as it was encoded.
  const ByteString tbs = cert.getComponent(0);
  RAlgorithmIdentifier signatureAlgorithm;
  if (signatureAlgorithm.fromASN1Object(cert.getComponent(1)) != 0) {
    return SET_ERROR(kClass, kMethod, "cert", 3, kWrongCert);
  }
  PAlgorithmUtil algUtil;
  int hashAlg = 0;
  // The hash is taken from the certificate's own signature algorithm, and the check always uses
  // PKCS#1 v1.5 (pss 0).
  if (algUtil.getHashAlgFromSignAlg(signatureAlgorithm, &hashAlg) != 0) {
    return SET_ERROR(kClass, kMethod, "algUtil", 4, algUtil.getErrorMessage());
  }
  ASN1BitString bits;
  if (bits.fromASN1Object(cert.getComponent(2)) != 0) return SET_ERROR(kClass, kMethod, "cert", 5, kWrongCert);
  int unused = 0;
  const ByteString signature = bits.getBitString(unused);
  if (bits.getError() != 0) return SET_ERROR(kClass, kMethod, "cert", 6, kWrongCert);
  // With isPublicKeyInfo 1, `issuer` is read as a SubjectPublicKeyInfo; with any other value it is
  // read as a certificate and its key is extracted first.
  if (isPublicKeyInfo == 1) {
    if (verifySignature(issuer, tbs, signature, hashAlg, 0) != 0) {
      return SET_ERROR(kClass, kMethod, "this", 7, m_bsErrorMsg);
    }
  } else if (verifySignatureWithCert(issuer, tbs, signature, hashAlg, 0) != 0) {
    return SET_ERROR(kClass, kMethod, "this", 8, m_bsErrorMsg);
  }
  return 0;
}

int PPublicKey::verifyWTLSSignature(const ByteString& publicKeyInfo, const ByteString& data,
                                    const ByteString& signature, int hashAlg) {
  static const char kMethod[] = "verifyWTLSSignature";
  if (signature.getLength() == 0) return SET_ERROR(kClass, kMethod, "bsSignature", 1, "Signature length error.");
  OpenedKey key;
  // Selection runs with hash 0 (read as SHA-1); hashAlg is used only for the RSA digest below.
  const int code = openKey(kMethod, publicKeyInfo, 0, {2, 3, 2, 4}, key);
  if (code != 0) return code;

  if (IsRsa(key.algId)) {
    // The WTLS form carries the bare digest, without a DigestInfo.
    WQHash hash;
    ByteString digest;
    // A hashAlg of 0 digests with SHA-1. A digest failure gives code 5 when the hash was left
    // unset and 6 when it was given.
    if (hash.DigestData(hashAlg == 0 ? ALGID_SHA1 : hashAlg, data, digest, 1) != 0) {
      return SET_ERROR(kClass, kMethod, "hash", hashAlg == 0 ? 5 : 6, hash.getErrorMessage());
    }
    WQEncrypt cipher;
    ByteString recovered;
    // The RSA public operation removes the padding and recovers the signed octets. These must
    // equal the bare digest octet for octet; otherwise the result is code 8.
    if (cipher.DecryptData(key.algId, ENCMODE_RSA_PUBLIC, key.blob, ByteString(), signature, recovered,
                           PADDING_PKCS5) != 0) {
      return SET_ERROR(kClass, kMethod, "encrypt", 7, cipher.getErrorMessage());
    }
    if (recovered != digest) return SET_ERROR(kClass, kMethod, "encrypt", 8, kHashDiffers);
    return 0;
  }

  ByteString der = signature;
  // Only EC keys may carry the fixed-width WTLS form. Other keys, such as KCDSA keys, pass the
  // signature on unchanged, and an ECDSA value that already decodes as DER is also used as given.
  if (key.oid == kEcPublicKeyOid) {
    RECDSA_Sig_Value value;
    if (value.fromASN1Object(signature) != 0) {
      // Not DER: r and s side by side, each exactly the curve's width. Any
      // other length has no halves to read.
      const int width = WtlsHalfWidth(key.algId);
      // With a width w, the value must be exactly 2w octets: r is the first w and s the rest. For
      // example, a 40-octet value of width 20 splits at octet 20.
      if (signature.getLength() != 2 * width) return SET_ERROR(kClass, kMethod, "bsSignature", 13, kSignatureLength);
      RECDSA_Sig_Value fixed;
      // Leading zero octets are stripped before each half is set as an INTEGER, so the DER value
      // is written with the shortest integers.
      if (fixed.setParam_r(StripLeadingZeros(signature.subString(0, width))) != 0) {
        return SET_ERROR(kClass, kMethod, "ecdsaSignValue", 10, fixed.getErrorMessage());
      }
      if (fixed.setParam_s(StripLeadingZeros(signature.subString(width, width))) != 0) {
        return SET_ERROR(kClass, kMethod, "ecdsaSignValue", 11, fixed.getErrorMessage());
      }
      const ByteString& encoded = fixed.toASN1Object();
      if (fixed.getError() != 0) return SET_ERROR(kClass, kMethod, "ecdsaSignValue", 12, fixed.getErrorMessage());
      der = encoded;
    }
  }
  WQSign sign;
  if (sign.VerifyData(key.algId, key.blob, data, der) != 0) {
    return SET_ERROR(kClass, kMethod, "pSing->VerifyData", 14, sign.getErrorMessage());
  }
  return 0;
}

int PPublicKey::verifyWTLSSignatureWithCert(const ByteString& certificate, const ByteString& data,
                                            const ByteString& signature, int hashAlg) {
  static const char kMethod[] = "verifyWTLSSignatureWithCert";
  // This method refuses empty data; verifyWTLSSignature itself checks only the signature's length.
  if (data.getLength() == 0) return SET_ERROR(kClass, kMethod, "bsData", 1, "Data length error.");
  ByteString publicKeyInfo;
  if (getPublicKeyInfoFromCert(certificate, publicKeyInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "this", 2, m_bsErrorMsg);
  }
  if (verifyWTLSSignature(publicKeyInfo, data, signature, hashAlg) != 0) {
    return SET_ERROR(kClass, kMethod, "this", 3, m_bsErrorMsg);
  }
  return 0;
}

// Returns the X coordinate of an EC point from its first octet. With 0x02 or 0x03 (compressed),
// everything after that octet is X, so a 21-octet point gives 20 octets. With 0x04 (uncompressed),
// X is the first half of the rest, so a 41-octet point gives octets 1 to 20.
int PPublicKey::GetECCPubXCoordinate(const ByteString& point, ByteString& x) {
  // An empty point is treated as flag 0 and so falls through to the error for an unknown point
  // type.
  const int first = point.getLength() == 0 ? 0 : point.getBytes()[0];
  const int rest = point.getLength() - 1;
  if (first == 0x02 || first == 0x03) {
    x = point.subString(1, rest);
    return 0;
  }
  if (first == 0x04) {
    x = point.subString(1, rest / 2);
    return 0;
  }
  return SET_ERROR(kClass, "GetECCPubXCoordinate", "bsPublicKeyAlgorithm", 1, FormatText(kPointType, first));
}

int PPublicKey::getPublicKeyInfoFromCert(const ByteString& certificate, ByteString& publicKeyInfo) {
  static const char kMethod[] = "getPublicKeyInfoFromCert";
  // The first octet picks the format: 0x30 (a DER SEQUENCE) is an X.509 certificate, 0x01 is a
  // WTLS certificate, and an empty input (-1) or any other value is refused with code 6.
  const int kind = certificate.getLength() == 0 ? -1 : certificate.getBytes()[0];
  if (kind == 0x30) {
    RCertificate cert;
    if (cert.fromASN1Object(certificate) != 0) return SET_ERROR(kClass, kMethod, "cert", 1, cert.getErrorMessage());
    // The SubjectPublicKeyInfo is encoded again from the parsed certificate rather than copied out
    // of its bytes.
    RSubjectPublicKeyInfo& info = cert.getTBSCertificate().getSubjectPublicKeyInfo();
    const ByteString& der = info.toASN1Object();
    if (info.getError() != 0) return SET_ERROR(kClass, kMethod, "pSubjectPublicKeyInfo", 2, info.getErrorMessage());
    publicKeyInfo = der;
    return 0;
  }
  if (kind == 0x01) {
    WCertUtil wtls;
    if (wtls.parseWTLSCertificate(certificate) != 0) {
      return SET_ERROR(kClass, kMethod, "certUtil", 3, wtls.getErrorMessage());
    }
    // A key type the WTLS reader cannot give as DER leaves its output empty.
    ByteString der;
    if (wtls.getPublicKeyInfo(der, 0) != 0) return SET_ERROR(kClass, kMethod, "certUtil", 4, wtls.getErrorMessage());
    // An empty output means the WTLS key has no SPKI form. It gets the same code 4 as a failed
    // read, but with its own text.
    if (der.getLength() == 0) return SET_ERROR(kClass, kMethod, "certUtil", 4, kWtlsKeyForm);
    publicKeyInfo = der;
    return 0;
  }
  return SET_ERROR(kClass, kMethod, "unCertKind", 6, kCertKind);
}
