/*
 * Works on DER PrivateKeyInfo values. openKey decodes one and copies out its algorithm OID and
 * parameters; selectKey then hands the key octets to key_selection::SelectKey, through
 * PrivateKeyForms, to get an engine algorithm id and key blob. Each operation passes that blob to
 * WQEncrypt (RSA private-key encryption and decryption), WQKey (EC agreement) or WQSign
 * (signatures), so openKey must run before selectKey, and both before the engine call. Other
 * methods read or rewrite a random-number attribute in the PrivateKeyInfo, and build or split
 * KCDSA and ECDSA signature values. Every failure is recorded through SET_ERROR with class,
 * method, member and code, and that code is returned.
 */
#include "PPrivateKey.h"

#include "ASN1BitString.h"
#include "ASN1OctetString.h"
#include "KeySelection.h"
#include "PPublicKey.h"
#include "RAlgorithmIdentifier.h"
#include "RAttribute.h"
#include "RCertificate.h"
#include "RDSAPrivateKey.h"
#include "RECDSA_Sig_Value.h"
#include "RECPrivateKey.h"
#include "RKCDSASignatureValue.h"
#include "RPKCS12Attributes.h"
#include "RPrivateKeyInfo.h"
#include "RRSAPrivateKey.h"
#include "RSubjectPublicKeyInfo.h"
#include "WQAlgID.h"
#include "WQEncrypt.h"
#include "WQHash.h"
#include "WQKey.h"
#include "WQSign.h"

using namespace key_selection;

namespace {

constexpr const char kClass[] = "PPrivateKey";
// The random-number getter reports as the identity-data class whose
// attribute it reads, as its callers have always matched it.
constexpr const char kRandomClass[] = "PIdentifyDataUtil";
// The attribute type that getRandomNumber and setRandomNumber match. It is compared with
// getAttrType's result and passed to setAttrType in this spaced form.
constexpr const char kRandomNumOid[] = "1 2 410 200004 10 1 1 3";

// The texts callers see, word for word as they have always read them.
constexpr const char kRsaBits[] = "The RSA %d bit is not supported.";
constexpr const char kKcdsaHash[] = "Only support sha1WithKCDSA, has160WithKCDSA.";
constexpr const char kNoPublicKey[] = "The pPubKey data is NULL.";
constexpr const char kCurve[] = "The ECC curve \"%s\" is not supported.";
constexpr const char kUnknown[] = "bsPrivateKeyAlgorithm(%s) is unknwon algorithm.";
constexpr const char kRsaOnly[] = "The privateKey encryption only supported for RSA key.";
constexpr const char kEncryptFailed[] = "Data encryption is failed.";
constexpr const char kDataLength[] = "Data length error";
constexpr const char kOaepBits[] = "The RSA OAEP supported only for 1024, 2048bit";
constexpr const char kNeedPublicKey[] = "You must set certificate or PublicKeyInfo.";
constexpr const char kPssHash[] = "The SHA256, MD5 With RSA-PSS is not supported.";
constexpr const char kPssBits[] = "The RSA-PSS only supported for 1024, 2048bit.";
constexpr const char kHash512[] = "The Hash algorithm (%d) is not suppoted for RSA signature.";
constexpr const char kHashOther[] = "The Hash algorithm (%d) does not suppoted for RSA signature.";
constexpr const char kEmptyData[] = "The bsData is empty.";
constexpr const char kNoRandom[] = "PrivateKeyInfo does not have randomNumber Attrs.";
constexpr const char kNotEcAgreement[] = "Key agreement needs an EC key on both sides.";
constexpr const char kOtherCurve[] = "The other public key is on another curve than the private key.";

}  // namespace

// Carries one key from openKey to selectKey to the engine call. openKey fills info, oid and
// parameters. selectKey fills algId, which stays -1 until a selection succeeds, and blob.
struct PPrivateKey::OpenedKey {
  RPrivateKeyInfo info;
  ByteString oid;
  ByteString parameters;
  int algId = -1;
  ByteString blob;  // wiped when it goes
};

PPrivateKey::PPrivateKey() = default;
PPrivateKey::~PPrivateKey() = default;

namespace {

// What a private key does at the KCDSA and EC steps of the selection; the
// checks of the families are key_selection::SelectKey's.
struct PrivateKeyForms {
  using RsaKey = RRSAPrivateKey;
  // The member names, codes and texts SelectKey reports at each family's checks, so refusals carry
  // this class's codes.
  static const SelectionSites kSites;
  const ByteString* publicKey;  // KCDSA's y, which the key record holds beside x

  // Builds the DER DSA private key record from x (key) and the y held in publicKey. Every refusal
  // names dsaPrivateKey. A nonzero read is refused with detail as its text (16), but only after
  // setKey has accepted the pair.
  int kcdsaKey(const ByteString& key, int read, const ByteString& dssParms, const ByteString& detail, ByteString& der,
               Refusal& refusal) const {
    // Without y no record can be built, so a missing publicKey is refused before any decoding.
    if (publicKey == nullptr) return Refuse(refusal, "dsaPrivateKey", 13, kNoPublicKey);
    RDSAPrivateKey dsa;
    if (dsa.setKey(key, *publicKey) != 0) return Refuse(refusal, "dsaPrivateKey", 14, dsa.getErrorMessage());
    if (read != 0) return Refuse(refusal, "dsaPrivateKey", 16, detail);
    if (dsa.setParam(dssParms) != 0) return Refuse(refusal, "dsaPrivateKey", 16, dsa.getErrorMessage());
    // encoded belongs to dsa and is copied into der only after the error check, so der is
    // untouched on every refusal.
    const ByteString& encoded = dsa.toASN1Object();
    if (dsa.getError() != 0) return Refuse(refusal, "dsaPrivateKey", 17, dsa.getErrorMessage());
    der = encoded;
    return 0;
  }

  // The engine takes an EC private key as the OCTET STRING of its scalar.
  int ecKey(const ByteString& key, ByteString& der, Refusal& refusal) const {
    // Decodes the ECPrivateKey structure and takes its scalar d, which is then wrapped as the
    // OCTET STRING the engine takes.
    RECPrivateKey ecKey;
    if (ecKey.fromASN1Object(key) != 0) return Refuse(refusal, "ecPrivateKey", 44, ecKey.getErrorMessage());
    ByteString d = ecKey.getPrivateKey();
    if (ecKey.getError() != 0) return Refuse(refusal, "ecPrivateKey", 45, ecKey.getErrorMessage());
    ASN1OctetString octets;
    octets.setValue(d);
    // The local copy of the scalar is wiped as soon as setValue has been given it, before encoding
    // can fail.
    d.wipe();
    const ByteString& encoded = octets.toASN1Object();
    if (octets.getError() != 0) return Refuse(refusal, "asnOct", 46, octets.getErrorMessage());
    der = encoded;
    return 0;
  }
};

const SelectionSites PrivateKeyForms::kSites = {
    "rsaPrivateKey", 5, kRsaBits, 6,  // RSA
    8, 9, kKcdsaHash, 12, 12,         // KCDSA
    {35, 36, 43, 40, 41, 39, "bsPrivateKeyAlgorithm", "nHashAlg", kCurve},
    "bsPrivateKeyAlgorithm", 50, kUnknown,
};

}  // namespace

// Runs SelectKey with forms that carry the optional y. On a refusal the error is recorded under
// the method SelectKey named, or under GetPrivateKeyAlgorithm when it named none, with SelectKey's
// member, code and detail.
int PPrivateKey::GetPrivateKeyAlgorithm(int& algId, const ByteString& keyAlgorithm, const ByteString& privateKey,
                                        const ByteString& parameters, ByteString& keyBlob, int hashAlg,
                                        const ByteString* publicKey) {
  PrivateKeyForms forms{publicKey};
  Refusal refusal;
  if (SelectKey(forms, keyAlgorithm, privateKey, parameters, hashAlg, algId, keyBlob, refusal) != 0) {
    return SET_ERROR(kClass, refusal.methodOr("GetPrivateKeyAlgorithm"), refusal.member, refusal.code, refusal.detail);
  }
  return 0;
}

// Decodes privateKeyInfo into key.info and copies out the OID and parameters. Each caller passes
// its own two codes: encrypt gives POBJECT_BAD_PRIVATE_KEY_INFO and 1, sharedKeyWithInfo gives 3
// and 4, so the same step reports differently per method.
int PPrivateKey::openKey(const char* method, const ByteString& privateKeyInfo, int decodeCode, int algorithmCode,
                         OpenedKey& key) {
  if (key.info.fromASN1Object(privateKeyInfo) != 0) {
    return SET_ERROR(kClass, method, "privateKeyInfo", decodeCode, key.info.getErrorMessage());
  }
  // algorithm is a reference into key.info. Its error flag is read only after getAlgorithm,
  // because that call is what sets it.
  RAlgorithmIdentifier& algorithm = key.info.getPrivateKeyAlgorithm();
  key.oid = algorithm.getAlgorithm();
  if (algorithm.getError() != 0) {
    return SET_ERROR(kClass, method, "pAlgorithmId", algorithmCode, algorithm.getErrorMessage());
  }
  key.parameters = algorithm.getParameters();
  return 0;
}

// Needs openKey first, since it reads key.oid and key.parameters. A selection failure is recorded
// again as member this with the caller's code, carrying the text GetPrivateKeyAlgorithm left in
// m_bsErrorMsg.
int PPrivateKey::selectKey(const char* method, OpenedKey& key, int hashAlg, const ByteString* publicKey, int code) {
  ByteString octets = key.info.getPrivateKey();
  const int selected = GetPrivateKeyAlgorithm(key.algId, key.oid, octets, key.parameters, key.blob, hashAlg, publicKey);
  // Wiped before the result is checked, so the key octets do not outlive a failed selection.
  octets.wipe();
  if (selected != 0) return SET_ERROR(kClass, method, "this", code, m_bsErrorMsg);
  return 0;
}

// The RSA private-key operation over data with the key's selected RSA id. Unlike decrypt, empty
// data is not refused here.
int PPrivateKey::encrypt(const ByteString& privateKeyInfo, const ByteString& data, ByteString& out) {
  static const char kMethod[] = "encrypt";
  OpenedKey key;
  int code = openKey(kMethod, privateKeyInfo, POBJECT_BAD_PRIVATE_KEY_INFO, 1, key);
  if (code != 0) return code;
  // Only the RSA OID gets through, and it is checked before selection, so other keys are refused
  // with code 2 before their key octets are read.
  if (key.oid != kRsaOid) return SET_ERROR(kClass, kMethod, "pAlgorithmId", 2, kRsaOnly);
  if ((code = selectKey(kMethod, key, 0, nullptr, 3)) != 0) return code;
  WQEncrypt cipher;
  if (cipher.EncryptData(key.algId, ENCMODE_RSA_PRIVATE, key.blob, ByteString(), data, out, PADDING_PKCS5) != 0) {
    return SET_ERROR(kClass, kMethod, "encrypt.EncryptData", 4, kEncryptFailed);
  }
  return 0;
}

// Refuses empty data (code 1) before any decoding. With oaep 1, the selected RSA id is swapped for
// its OAEP variant before the engine call.
int PPrivateKey::decrypt(const ByteString& privateKeyInfo, const ByteString& data, ByteString& out, int oaep) {
  static const char kMethod[] = "decrypt";
  if (data.getLength() == 0) return SET_ERROR(kClass, kMethod, "bsData", 1, kDataLength);
  OpenedKey key;
  int code = openKey(kMethod, privateKeyInfo, POBJECT_BAD_PRIVATE_KEY_INFO, 3, key);
  if (code != 0) return code;
  if ((code = selectKey(kMethod, key, 0, nullptr, 4)) != 0) return code;
  if (oaep == 1) {
    // 512-bit keys have no OAEP form and are refused; 1024 and 2048 map to their OAEP ids.
    if (key.algId == ALGID_RSA512) return SET_ERROR(kClass, kMethod, "this", 5, kOaepBits);
    if (key.algId == ALGID_RSA1024) key.algId = ALGID_RSA1024_OAEP;
    if (key.algId == ALGID_RSA2048) key.algId = ALGID_RSA2048_OAEP;
  }
  WQEncrypt cipher;
  if (cipher.DecryptData(key.algId, ENCMODE_RSA_PRIVATE, key.blob, ByteString(), data, out, PADDING_PKCS5) != 0) {
    // The engine's own message is passed on with POBJECT_RSA_DECRYPT under member encrypt.
    return SET_ERROR(kClass, kMethod, "encrypt", POBJECT_RSA_DECRYPT, cipher.getErrorMessage());
  }
  return 0;
}

// Empty inputs fail with 1 and 2. The private key is opened (3, 4) and selected (6), and the peer
// SubjectPublicKeyInfo is decoded (7, 8) and selected through PPublicKey (10). Both ids must then
// be agreement ids and equal (11) before WQKey derives the secret into sharedKey.
int PPrivateKey::sharedKeyWithInfo(const ByteString& privateKeyInfo, const ByteString& otherPublicKeyInfo,
                                   ByteString& sharedKey) {
  static const char kMethod[] = "sharedKeyWithInfo";
  static const char kAgreement[] = "pKey->GenerateSharedKey";
  if (privateKeyInfo.getLength() == 0) {
    return SET_ERROR(kClass, kMethod, "bsPrivateKeyInfo", 1, "bsPrivateKeyInfo length error");
  }
  if (otherPublicKeyInfo.getLength() == 0) {
    return SET_ERROR(kClass, kMethod, "bsOtherPublicKeyInfo", 2, "bsOtherPublicKeyInfo length error");
  }
  OpenedKey key;
  int code = openKey(kMethod, privateKeyInfo, 3, 4, key);
  if (code != 0) return code;
  if ((code = selectKey(kMethod, key, 0, nullptr, 6)) != 0) return code;

  RSubjectPublicKeyInfo peer;
  if (peer.fromASN1Object(otherPublicKeyInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "subjectPublicKeyInfo", 7, peer.getErrorMessage());
  }
  RAlgorithmIdentifier& peerAlgorithm = peer.getAlgorithm();
  const ByteString peerOid = peerAlgorithm.getAlgorithm();
  if (peerAlgorithm.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "pPublicKeyAlgorithmId", 8, peerAlgorithm.getErrorMessage());
  }
  const ByteString peerKey = peer.getSubjectPublicKey();
  // The peer's key bits are read before its error flag, which getSubjectPublicKey sets; the same
  // code 8 is used as for a failing algorithm.
  if (peer.getError() != 0) return SET_ERROR(kClass, kMethod, "pPublicKeyAlgorithmId", 8, peer.getErrorMessage());
  PPublicKey publicKey;
  int peerAlgId = -1;
  ByteString peerBlob;
  // As on the private side, no hash algorithm takes part in selecting the peer key.
  if (publicKey.GetPublicKeyAlgorithm(peerAlgId, peerOid, peerKey, peerAlgorithm.getParameters(), peerBlob, 0) != 0) {
    return SET_ERROR(kClass, kMethod, "publicKey", 10, publicKey.getErrorMessage());
  }
  // A secret from keys of two families or two curves would mean nothing,
  // and the engine would not say so: such pairs stop here.
  const int agreement = AgreementAlgID(peerAlgId);
  // AgreementAlgID returns 0 for an id that has no agreement form; both sides are checked, so an
  // RSA key on either side stops here.
  if (agreement == 0 || AgreementAlgID(key.algId) == 0) {
    return SET_ERROR(kClass, kMethod, kAgreement, 11, kNotEcAgreement);
  }
  // Two EC ids that both passed but differ mean two curves, hence the separate text under the same
  // code.
  if (peerAlgId != key.algId) return SET_ERROR(kClass, kMethod, kAgreement, 11, kOtherCurve);
  WQKey agree;
  // The agreement id comes from the peer's id, which equals the private key's once the check above
  // has passed.
  if (agree.GenerateSharedKey(agreement, key.blob, peerBlob, sharedKey) != 0) {
    return SET_ERROR(kClass, kMethod, kAgreement, 11, agree.getErrorMessage());
  }
  return 0;
}

// Takes the certificate's SubjectPublicKeyInfo, encodes it again and hands it to
// sharedKeyWithInfo. An inner failure is recorded once more as code 4 under member this, carrying
// the inner text.
int PPrivateKey::sharedKeyWithCert(const ByteString& privateKeyInfo, const ByteString& certificate,
                                   ByteString& sharedKey) {
  static const char kMethod[] = "sharedKeyWithCert";
  RCertificate cert;
  if (cert.fromASN1Object(certificate) != 0) return SET_ERROR(kClass, kMethod, "cert", 1, cert.getErrorMessage());
  RSubjectPublicKeyInfo& info = cert.getTBSCertificate().getSubjectPublicKeyInfo();
  const ByteString& der = info.toASN1Object();
  if (info.getError() != 0) return SET_ERROR(kClass, kMethod, "pSubjectPublicKeyInfo", 3, info.getErrorMessage());
  // der refers into cert's data. This copy gives sharedKeyWithInfo a value of its own.
  const ByteString peer = der;
  if (sharedKeyWithInfo(privateKeyInfo, peer, sharedKey) != 0) {
    return SET_ERROR(kClass, kMethod, "this", 4, m_bsErrorMsg);
  }
  return 0;
}

// KCDSA and DSA keys need y, read from a certificate when isCert is 1 and from a
// SubjectPublicKeyInfo for any other isCert value. RSA ids are mapped, with hashAlg and pss, to a
// signature id; other keys sign with their selected id.
int PPrivateKey::genSignature(const ByteString& privateKeyInfo, int hashAlg, const ByteString& data,
                              ByteString& signature, const ByteString* publicKey, unsigned char isCert, int pss) {
  static const char kMethod[] = "genSignature";
  OpenedKey key;
  int code = openKey(kMethod, privateKeyInfo, POBJECT_BAD_PRIVATE_KEY_INFO, 3, key);
  if (code != 0) return code;

  ByteString y;
  const bool needsPublicKey = IsKcdsa(key.oid) || key.oid == kDsaOid;
  if (needsPublicKey) {
    // Refused before anything is parsed when the key family needs y and no publicKey came.
    if (publicKey == nullptr) return SET_ERROR(kClass, kMethod, "bsPrivateKeyAlgorithm", 5, kNeedPublicKey);
    if (isCert == 1) {
      RCertificate cert;
      if (cert.fromASN1Object(*publicKey) != 0) return SET_ERROR(kClass, kMethod, "cert", 6, cert.getErrorMessage());
      RSubjectPublicKeyInfo& info = cert.getTBSCertificate().getSubjectPublicKeyInfo();
      y = info.getSubjectPublicKey();
      if (info.getError() != 0) return SET_ERROR(kClass, kMethod, "pPubKeyInfo", 7, info.getErrorMessage());
    } else {
      RSubjectPublicKeyInfo info;
      if (info.fromASN1Object(*publicKey) != 0) {
        return SET_ERROR(kClass, kMethod, "pubKeyInfo", 8, info.getErrorMessage());
      }
      y = info.getSubjectPublicKey();
      if (info.getError() != 0) return SET_ERROR(kClass, kMethod, "pubKeyInfo", 9, info.getErrorMessage());
    }
  }
  // Only here is hashAlg given to selection, so SelectKey's family checks of the hash apply to
  // signing. y goes in only for the families that need it.
  if ((code = selectKey(kMethod, key, hashAlg, needsPublicKey ? &y : nullptr, 10)) != 0) return code;

  int algId = key.algId;
  if (IsRsa(algId)) {
    // PSS over MD5 or SHA-256 is refused before any mapping is tried, with the same code 11 used
    // for 512-bit keys below.
    if (pss == 1 && (hashAlg == ALGID_MD5 || hashAlg == ALGID_SHA256)) {
      return SET_ERROR(kClass, kMethod, "nHashAlgo", 11, kPssHash);
    }
    // A result of 0 means no signature id fits this key size, hash and pss. The switch picks code
    // and text by key size: a 512-bit key gives 11, with kPssBits for PSS over SHA-1 and kHash512
    // otherwise; 1024 gives 12; every other size gives 13.
    algId = RsaSignatureAlgID(key.algId, hashAlg, pss == 1);
    if (algId == 0) {
      switch (key.algId) {
        case ALGID_RSA512:
          return SET_ERROR(kClass, kMethod, "nHashAlgo", 11,
                           pss == 1 && hashAlg == ALGID_SHA1 ? ByteString(kPssBits) : FormatText(kHash512, hashAlg));
        case ALGID_RSA1024:
          return SET_ERROR(kClass, kMethod, "nHashAlgo", 12, FormatText(kHashOther, hashAlg));
        default:
          return SET_ERROR(kClass, kMethod, "nHashAlgo", 13, FormatText(kHashOther, hashAlg));
      }
    }
  }
  WQSign sign;
  if (sign.SignData(algId, key.blob, data, signature) != 0) {
    return SET_ERROR(kClass, kMethod, "sign.SignData()", 30, sign.getErrorMessage());
  }
  return 0;
}

// Empty data fails first (1). An RSA key signs its digest by raw private-key encryption. Any other
// key's WQSign output is decoded as an ECDSA-Sig-Value and turned into fixed-width r and s.
// hashAlg is used only on the RSA path; selection gets 0.
int PPrivateKey::genWTLSSignature(const ByteString& privateKeyInfo, int hashAlg, const ByteString& data,
                                  ByteString& signature) {
  static const char kMethod[] = "genWTLSSignature";
  if (data.getLength() == 0) return SET_ERROR(kClass, kMethod, "bsData", 1, kEmptyData);
  OpenedKey key;
  int code = openKey(kMethod, privateKeyInfo, 2, 3, key);
  if (code != 0) return code;
  if ((code = selectKey(kMethod, key, 0, nullptr, 5)) != 0) return code;

  if (IsRsa(key.algId)) {
    // The WTLS form signs the bare digest, without a DigestInfo around it.
    WQHash hash;
    ByteString digest;
    // hashAlg 0 falls back to SHA-1. A digest failure reports 6 for the fallback and 7 for a
    // caller's hash, so the two cases can be told apart.
    if (hash.DigestData(hashAlg == 0 ? ALGID_SHA1 : hashAlg, data, digest, 1) != 0) {
      return SET_ERROR(kClass, kMethod, "hash", hashAlg == 0 ? 6 : 7, hash.getErrorMessage());
    }
    WQEncrypt cipher;
    if (cipher.EncryptData(key.algId, ENCMODE_RSA_PRIVATE, key.blob, ByteString(), digest, signature, PADDING_PKCS5) !=
        0) {
      return SET_ERROR(kClass, kMethod, "encrypt", 8, cipher.getErrorMessage());
    }
    return 0;
  }

  WQSign sign;
  ByteString der;
  if (sign.SignData(key.algId, key.blob, data, der) != 0) {
    return SET_ERROR(kClass, kMethod, "sign", 9, sign.getErrorMessage());
  }
  RECDSA_Sig_Value value;
  // A non-RSA signature that is not an ECDSA-Sig-Value stops here with code 10.
  if (value.fromASN1Object(der) != 0) return SET_ERROR(kClass, kMethod, "ecdsaSignValue", 10, value.getErrorMessage());
  const ByteString r = value.getParam_r();
  if (value.getError() != 0) return SET_ERROR(kClass, kMethod, "ecdsaSignValue", 11, value.getErrorMessage());
  const ByteString s = value.getParam_s();
  if (value.getError() != 0) return SET_ERROR(kClass, kMethod, "ecdsaSignValue", 12, value.getErrorMessage());
  const int width = WtlsHalfWidth(key.algId);
  // r then s, each brought to WtlsHalfWidth(algId) by PadLeft, so the two halves sit at fixed
  // widths in the result.
  signature = PadLeft(r, width) + PadLeft(s, width);
  return 0;
}

// Takes the random number from the attribute of type kRandomNumOid; every other attribute is kept
// in order. With keep 0, privateKeyInfo is written again without that attribute. A decoding
// failure is reported under this class as getRandomInfo, later ones under kRandomClass.
int PPrivateKey::getRandomNumber(ByteString& privateKeyInfo, ByteString& randomNumber, unsigned char keep) {
  // Cleared first, so a key without the attribute yields an empty output and the length check
  // below reflects only this call.
  randomNumber.clear();
  RPrivateKeyInfo info;
  if (info.fromASN1Object(privateKeyInfo) != 0) {
    return SET_ERROR(kClass, "getRandomInfo", "priKeyInfo", POBJECT_BAD_PRIVATE_KEY_INFO, info.getErrorMessage());
  }
  RPKCS12Attributes& attributes = info.getAttributes();
  RPKCS12Attributes kept;
  for (int i = 0; i < attributes.getCount(); ++i) {
    const ByteString der = attributes.get(i);
    RAttribute attribute;
    if (attribute.fromASN1Object(der) != 0) {
      return SET_ERROR(kRandomClass, "getRandomNumber", "attribute", 2, attribute.getErrorMessage());
    }
    const ByteString type = attribute.getAttrType();
    if (attribute.getError() != 0) {
      return SET_ERROR(kRandomClass, "getRandomNumber", "attribute", 3, attribute.getErrorMessage());
    }
    // When several attributes carry this type, each overwrites randomNumber, so the last one wins.
    // The unused-bit count is read and then discarded.
    if (type == kRandomNumOid) {
      ASN1BitString bits;
      if (bits.fromASN1Object(attribute.getAttrValue(0)) != 0) {
        return SET_ERROR(kRandomClass, "getRandomNumber", "asnBitString", 4, bits.getErrorMessage());
      }
      int unused = 0;
      randomNumber = bits.getBitString(unused);
      if (bits.getError() != 0) {
        return SET_ERROR(kRandomClass, "getRandomNumber", "asnBitString", 5, bits.getErrorMessage());
      }
    } else if (kept.add(der) != 0) {
      return SET_ERROR(kRandomClass, "getRandomNumber", "newAttributes", 6, kept.getErrorMessage());
    }
  }
  // An attribute whose bit string is empty counts as absent too.
  if (randomNumber.getLength() == 0) {
    return SET_ERROR(kRandomClass, "getRandomNumber", "randomNumber", POBJECT_ABSENT, kNoRandom);
  }
  // A nonzero keep returns before privateKeyInfo is touched.
  if (keep != 0) return 0;

  if (kept.getCount() > 0) {
    if (info.setAttributes(kept) != 0) {
      return SET_ERROR(kRandomClass, "getRandomNumber", "priKeyInfo", 7, info.getErrorMessage());
    }
    const ByteString& der = info.toASN1Object();
    if (info.getError() != 0) {
      return SET_ERROR(kRandomClass, "getRandomNumber", "priKeyInfo", 8, info.getErrorMessage());
    }
    privateKeyInfo = der;
    return 0;
  }
  // Nothing else was there: the key is written again without the field.
  RPrivateKeyInfo removed;
  removed.setVersion(info.getVersion());
  if (removed.setPrivateKeyAlgorithm(info.getPrivateKeyAlgorithm()) != 0) {
    return SET_ERROR(kRandomClass, "getRandomNumber", "removedPriKeyInfo", 9, removed.getErrorMessage());
  }
  // The key octets are copied into the rebuilt info and the local copy is wiped before the result
  // is checked.
  ByteString octets = info.getPrivateKey();
  const int set = removed.setPrivateKey(octets);
  octets.wipe();
  if (set != 0) return SET_ERROR(kRandomClass, "getRandomNumber", "removedPriKeyInfo", 10, removed.getErrorMessage());
  const ByteString& der = removed.toASN1Object();
  if (removed.getError() != 0) {
    return SET_ERROR(kRandomClass, "getRandomNumber", "removedPriKeyInfo", 11, removed.getErrorMessage());
  }
  privateKeyInfo = der;
  return 0;
}

// Drops every attribute of type kRandomNumOid and appends one new attribute holding randomNumber
// as a BIT STRING. privateKeyInfo is replaced only when every step has succeeded; on failure it
// keeps its old value.
int PPrivateKey::setRandomNumber(ByteString& privateKeyInfo, const ByteString& randomNumber) {
  static const char kMethod[] = "setRandomNumber";
  RPrivateKeyInfo info;
  if (info.fromASN1Object(privateKeyInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "priKeyInfo", 1, info.getErrorMessage());
  }
  RPKCS12Attributes& attributes = info.getAttributes();
  RPKCS12Attributes kept;
  for (int i = 0; i < attributes.getCount(); ++i) {
    const ByteString der = attributes.get(i);
    RAttribute attribute;
    if (attribute.fromASN1Object(der) != 0) {
      return SET_ERROR(kClass, kMethod, "attribute", 2, attribute.getErrorMessage());
    }
    const ByteString type = attribute.getAttrType();
    if (attribute.getError() != 0) return SET_ERROR(kClass, kMethod, "attribute", 3, attribute.getErrorMessage());
    if (type != kRandomNumOid) kept.add(der);
  }
  RAttribute randomAttribute;
  if (randomAttribute.setAttrType(kRandomNumOid) != 0) {
    return SET_ERROR(kClass, kMethod, "randomNumAttr", 4, randomAttribute.getErrorMessage());
  }
  ASN1BitString bits;
  if (bits.setBitString(randomNumber, 0) != 0) {
    return SET_ERROR(kClass, kMethod, "randomNum", 5, bits.getErrorMessage());
  }
  const ByteString& bitsDer = bits.toASN1Object();
  if (bits.getError() != 0) return SET_ERROR(kClass, kMethod, "randomNum", 6, bits.getErrorMessage());
  randomAttribute.addAttrValue(bitsDer);
  const ByteString& attributeDer = randomAttribute.toASN1Object();
  if (randomAttribute.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "randomNumAttr", 7, randomAttribute.getErrorMessage());
  }
  // The new attribute goes after all the kept ones, whatever position an old one had.
  kept.add(attributeDer);
  if (info.setAttributes(kept) != 0) return SET_ERROR(kClass, kMethod, "priKeyInfo", 8, info.getErrorMessage());
  const ByteString& der = info.toASN1Object();
  if (info.getError() != 0) return SET_ERROR(kClass, kMethod, "priKeyInfo", 9, info.getErrorMessage());
  privateKeyInfo = der;
  return 0;
}

// Returns m_bsResult, which is empty on failure with m_nErrorCode set; the reference stays valid
// until the next call overwrites it. r is taken as given, and only s loses its leading zeros.
ByteString& PPrivateKey::makeKCDSASignValue(const ByteString& r, const ByteString& s) {
  m_bsResult.clear();
  RKCDSASignatureValue value;
  value.setR(r);
  // DER wants the shortest INTEGER: zeros a caller padded with go.
  value.setS(StripLeadingZeros(s));
  const ByteString& der = value.toASN1Object();
  if (value.getError() != 0) {
    m_nErrorCode = SET_ERROR(kClass, "makeKCDSASignValue", "kcdsaSign", 1, value.getErrorMessage());
    return m_bsResult;
  }
  m_bsResult = der;
  return m_bsResult;
}

// Both r and s lose their leading zeros. The three steps fail with 1, 2 and 3, each leaving
// m_bsResult empty and m_nErrorCode set.
ByteString& PPrivateKey::makeECDSASignValue(const ByteString& r, const ByteString& s) {
  static const char kMethod[] = "makeECDSASignValue";
  m_bsResult.clear();
  RECDSA_Sig_Value value;
  // DER wants the shortest INTEGERs: zeros a caller padded with go.
  if (value.setParam_r(StripLeadingZeros(r)) != 0) {
    m_nErrorCode = SET_ERROR(kClass, kMethod, "ecdsaSign", 1, value.getErrorMessage());
    return m_bsResult;
  }
  if (value.setParam_s(StripLeadingZeros(s)) != 0) {
    m_nErrorCode = SET_ERROR(kClass, kMethod, "ecdsaSign", 2, value.getErrorMessage());
    return m_bsResult;
  }
  const ByteString& der = value.toASN1Object();
  if (value.getError() != 0) {
    m_nErrorCode = SET_ERROR(kClass, kMethod, "ecdsaSign", 3, value.getErrorMessage());
    return m_bsResult;
  }
  m_bsResult = der;
  return m_bsResult;
}

// Only a decoding failure is reported. r and s come back as stored, with no padding put back.
int PPrivateKey::parseKCDSASignValue(const ByteString& value, ByteString& r, ByteString& s) {
  RKCDSASignatureValue parsed;
  if (parsed.fromASN1Object(value) != 0) {
    return SET_ERROR(kClass, "parseKCDSASignValue", "kcdsaSign", 1, parsed.getErrorMessage());
  }
  r = parsed.getR();
  s = parsed.getS();
  return 0;
}

// Every step reports code 1, so only the message tells a decoding failure from a failed read of r
// or s.
int PPrivateKey::parseECDSASignValue(const ByteString& value, ByteString& r, ByteString& s) {
  static const char kMethod[] = "parseECDSASignValue";
  RECDSA_Sig_Value parsed;
  if (parsed.fromASN1Object(value) != 0) return SET_ERROR(kClass, kMethod, "ecdsaSign", 1, parsed.getErrorMessage());
  r = parsed.getParam_r();
  if (parsed.getError() != 0) return SET_ERROR(kClass, kMethod, "ecdsaSign", 1, parsed.getErrorMessage());
  s = parsed.getParam_s();
  if (parsed.getError() != 0) return SET_ERROR(kClass, kMethod, "ecdsaSign", 1, parsed.getErrorMessage());
  return 0;
}
