/*
 * Builds a CMS EnvelopedData, optionally wrapped in a ContentInfo. A PEnvelopedData gathers
 * settings through its setters: the recipient kind, the identifier choices, the originator, the
 * content cipher and key, the content and the options. Each addRecipientByCert call then encrypts
 * or wraps the content key for one recipient and appends a RecipientInfo to m_pRecipientInfos.
 * makeEnvelopedData assembles the recipients, encrypts the content and encodes the result. Bits of
 * m_ucVersionFlags, set along the way, decide which optional parts are written and pick version 2
 * over 0. The cipher should therefore be chosen before the first recipient is added, because that
 * call draws the key.
 */
#include "PEnvelopedData.h"

#include "ASN1OctetString.h"
#include "ASN1Texts.h"
#include "PAlgorithmUtil.h"
#include "PKEKAlgorithm.h"
#include "PPublicKey.h"
#include "RAttribute.h"
#include "RAttributes.h"
#include "RCertificate.h"
#include "RCertificateRevocationLists.h"
#include "RCertificateSet.h"
#include "RContentInfo.h"
#include "REncryptedContentInfo.h"
#include "REnvelopedData.h"
#include "RIssuerAndSerialNumber.h"
#include "RKEKIdentifier.h"
#include "RKEKRecipientInfo.h"
#include "RKeyAgreeRecipientIdentifier.h"
#include "RKeyAgreeRecipientInfo.h"
#include "RKeyTransRecipientInfo.h"
#include "ROriginatorIdentifierOrKey.h"
#include "ROriginatorInfo.h"
#include "ROriginatorPublicKey.h"
#include "RRSAES_OAEP_params.h"
#include "RRecipientEncryptedKey.h"
#include "RRecipientEncryptedKeys.h"
#include "RRecipientIdentifier.h"
#include "RRecipientInfo.h"
#include "RRecipientInfos.h"
#include "RRecipientKeyIdentifier.h"
#include "RSubjectPublicKeyInfo.h"
#include "RTBSCertificate.h"
#include "WQAlgID.h"
#include "WQEncrypt.h"
#include "WQRandom.h"
#include "internal/EnvelopedDataCommon.h"

namespace env = veld::envelope;

namespace {

// The class label every error report in this file carries.
constexpr const char kClass[] = "PEnvelopedData";
// Shared by the key-transport and key-agreement paths, which both refuse to run without a content
// key.
constexpr const char kKeyNotSet[] = "Symmetric key is not set!";

// Key and IV lengths of the content ciphers a key can be drawn for; IV 0
// leaves the IV as it was (RC4 has none). 3200 is a 128-bit cipher code
// callers pass that has no content identifier: its key is drawn, and the
// assembly refuses it.
struct KeyShape {
  // Compared with the algId passed to makeSymetricKey; keyLength and ivLength are byte counts for
  // draw.
  int alg;
  int keyLength;
  int ivLength;
};
// makeSymetricKey scans the whole table and keeps the last entry whose alg matches, so an id
// missing from it is refused with 1. For example, ALGID_DES_EDE3 draws a 24-byte key and an 8-byte
// IV.
constexpr KeyShape kKeyShapes[] = {
    {ALGID_DES, 8, 8},       {ALGID_DES_EDE2, 16, 8}, {ALGID_DES_EDE3, 24, 8}, {ALGID_SEED, 16, 16},
    {ALGID_ARIA, 16, 16},    {ALGID_ARIA128, 16, 16}, {3200, 16, 16},          {ALGID_RC2_40, 5, 8},
    {ALGID_RC2_64, 8, 8},    {ALGID_RC2_128, 16, 8},  {ALGID_RC4, 16, 0},
};

// Draws `length` bytes from a WQRandom generator seeded by ALGID_RANDOM_SHA1. A short or long
// result counts as failure just like a nonzero return; `out` is written only on success, and on
// failure `trace` takes the generator's message.
int draw(int length, ByteString& out, ByteString& trace) {
  WQRandom generator;
  ByteString bytes;
  if (generator.GenerateRandom(ALGID_RANDOM_SHA1, length, bytes) != 0 || bytes.getLength() != length) {
    trace = generator.getErrorMessage();
    return 1;
  }
  out = bytes;
  return 0;
}

}  // namespace

// Defaults: the recipient is named by subject key identifier, the recipient kind is key transport,
// the cipher is DES in CBC, and the content type is the data OID. The recipient and originator
// records are allocated here, while the unprotected attributes are made only on first use by
// appendAttribute.
PEnvelopedData::PEnvelopedData()
    : m_ucVersionFlags(0),
      m_ucMakeOption(0),
      m_nRecIdentifier(SUBJECT_KEY_IDENTIFIER),
      m_nRecipientType(KEY_TRANS_RECIPIENT_INFO),
      m_nOriginatorIdentifierorKey(ORIGINATOR_SUBJECT_KEY_IDENTIFIER),
      m_nSymmetricAlgorithmId(ALGID_DES),
      m_nEncMode(ENCMODE_CBC),
      m_pRecipientInfos(new RRecipientInfos()),
      m_bsContentType(env::kDataOid),
      m_pOriginatorInfo(new ROriginatorInfo()) {}

PEnvelopedData::~PEnvelopedData() = default;

namespace {

// One of the choice setters' checks: `choice` within [low, high] lands in
// `member`; another value leaves it and gives 1 with the setter's text.
int setChoice(PObject& object, const char* method, const char* memberName, const char* text, int low, int high,
              int choice, int& member) {
  // The bounds are inclusive, so every value between the two named constants passes, not only the
  // constants themselves.
  if (choice < low || choice > high) {
    return object.setError(__FILE__, __LINE__, kClass, method, memberName, 1, text);
  }
  member = choice;
  return 0;
}

// The IssuerAndSerialNumber naming a certificate, reported under `method`:
// `code` when the serial does not read (member `tbsLabel`), code + 1 when
// the record refuses a part. The serial goes in as the certificate holds
// it, sign octet included, so it is written back unchanged.
int issuerAndSerialOf(PObject& object, const char* method, const char* tbsLabel, int code, RTBSCertificate& tbs,
                      RIssuerAndSerialNumber& issuerAndSerial) {
  // The argument true keeps the serial exactly as encoded, so a leading sign octet survives into
  // IssuerAndSerialNumber. The error is read afterwards because the getter reports through the
  // record's error state.
  const ByteString serial = tbs.getSerialNumberByteString(true);
  if (tbs.getError() != 0) {
    return object.setError(__FILE__, __LINE__, kClass, method, tbsLabel, code, tbs.getErrorMessage().getString());
  }
  // Short-circuits: when the issuer is refused, the serial is never set, and both cases report
  // code + 1.
  if (issuerAndSerial.setIssuer(tbs.getIssuer()) != 0 || issuerAndSerial.setSerialNumber(serial) != 0) {
    return object.setError(__FILE__, __LINE__, kClass, method, "issuerAndSerialNum", code + 1,
                           issuerAndSerial.getErrorMessage().getString());
  }
  return 0;
}

// Where one kind of recipient reports a key-wrap algorithm it cannot make.
struct WrapSites {
  // The codes are per caller. The KEK recipient uses 7/3/5/9 and the key-agreement recipient uses
  // 32/29/30/33, so one failing step is told apart by its number.
  int parameter;            // "asnInt": the RC2 parameter does not encode
  const char* oidLabel;     // the identifier is refused: tripleDesOid for
  int tripleDesOid;         // Triple-DES, otherOid for the RC2 ciphers
  int otherOid;
  const char* unknownLabel;  // a content cipher that has no key wrap
  int unknown;
  const char* unknownText;   // may name the cipher, "%d"
};

// The key-wrap AlgorithmIdentifier for the content cipher `algId`, reported
// under `method` at the sites `sites` names. `wrapAlgorithm` holds it on
// success.
int wrapAlgorithmOf(PObject& object, const char* method, const WrapSites& sites, int algId,
                    RAlgorithmIdentifier& wrapAlgorithm) {
  // `trace` carries the lower layer's message into the error text of whichever site fails.
  ByteString trace;
  switch (env::makeWrapAlgorithm(algId, wrapAlgorithm, trace)) {
    case env::WrapStep::kOk:
      return 0;
    case env::WrapStep::kParameter:
      return object.SET_ERROR(kClass, method, "asnInt", sites.parameter, trace.getString());
    case env::WrapStep::kOid: {
      // An identifier failure is split by cipher. In the KEK path, for example, Triple-DES reports
      // 3 and any other cipher reports 5.
      const int code = algId == ALGID_DES_EDE3 ? sites.tripleDesOid : sites.otherOid;
      return object.SET_ERROR(kClass, method, sites.oidLabel, code, trace.getString());
    }
    // Also catches any step value not listed above. The text is formatted with the cipher id, so
    // "m_nSymmetricAlgorithmId(%d) is not supported." names the cipher.
    default:
      return object.SET_ERROR(kClass, method, sites.unknownLabel, sites.unknown,
                              veld::textf(sites.unknownText, algId).c_str());
  }
}

// The RecipientInfo DER around one kind's record, reported under `method`:
// `code` when the choice refuses the record, code + 1 when it does not
// encode. `recipientInfo` is written only on success.
template <typename Record>
int recipientInfoDer(PObject& object, const char* method, int code, int (RRecipientInfo::*choose)(Record&),
                     Record& record, ByteString& recipientInfo) {
  // `choose` is the RRecipientInfo setter for the record's kind, for example
  // setKeyTransRecipientInfo. It selects which CHOICE arm the record fills.
  RRecipientInfo recipient;
  if ((recipient.*choose)(record) != 0) {
    return object.setError(__FILE__, __LINE__, kClass, method, "recipientInfo", code,
                           recipient.getErrorMessage().getString());
  }
  // toASN1Object reports failure only through getError, so the check must follow the call, and the
  // output stays untouched until it passes.
  const ByteString der = recipient.toASN1Object();
  if (recipient.getError() != 0) {
    return object.setError(__FILE__, __LINE__, kClass, method, "recipientInfo", code + 1,
                           recipient.getErrorMessage().getString());
  }
  recipientInfo = der;
  return 0;
}

}  // namespace

// Accepts ISSUERANDSERIALNUMBER through SUBJECT_KEY_IDENTIFIER. The value is read by the
// key-transport and key-agreement recipient builders.
int PEnvelopedData::choiceRecipientIdentifier(int choice) {
  return setChoice(*this, "choiceRecipientIdentifier", "m_nRecIdentifier",
                   "input error(input ISSUERANDSERIALNUMBER or SUBJECT_KEY_IDENTIFIER)", ISSUERANDSERIALNUMBER,
                   SUBJECT_KEY_IDENTIFIER, choice, m_nRecIdentifier);
}

// The value picks which builder addRecipientByCert runs for every later recipient, until it is
// changed again.
int PEnvelopedData::choiceRecipientType(int choice) {
  return setChoice(*this, "choiceRecipientType", "m_nRecipientType",
                   "input error(input KEY_TRANS_RECIPIENT_INFO or KEY_AGREE_RECIPIENT_INFO or KEK_RECIPIENT_INFO)",
                   KEY_TRANS_RECIPIENT_INFO, KEK_RECIPIENT_INFO, choice, m_nRecipientType);
}

// Read only on the key-agreement path, where it chooses between a certificate-based originator and
// a bare public key.
int PEnvelopedData::choiceOriginatorIdentifierorKey(int choice) {
  return setChoice(*this, "choiceOriginatorIdentifierorKey", "m_nOriginatorIdentifierorKey",
                   "input error(input ISSUER_ANDSERIAL_NUMBER or SUBJECT_KEY_IDENTIFIER or ORIGINATOR_PUBLIC_KEY)",
                   ISSUER_ANDSERIAL_NUMBER, ORIGINATOR_PUBLIC_KEY, choice, m_nOriginatorIdentifierorKey);
}

// Nothing is checked here. recipientInfoIsKARI refuses to run unless both values are non-empty,
// and which form the first one must take depends on choiceOriginatorIdentifierorKey.
void PEnvelopedData::setOriginatorCertAndKey(const ByteString& certOrPublicKeyInfo, const ByteString& privateKeyInfo) {
  m_bsOriginatorCertOrPubKeyInfo = certOrPublicKeyInfo;
  m_bsOriginatorPrivateKeyInfo = privateKeyInfo;
}

// Mode 0 stands for CBC. Any other mode is stored as given and is checked only when
// makeEnvelopedData asks PAlgorithmUtil for the identifier.
void PEnvelopedData::setSymmetricAlgorithm(int algId, int encMode) {
  m_nSymmetricAlgorithmId = algId;
  m_nEncMode = encMode == 0 ? ENCMODE_CBC : encMode;
}

// A non-empty key set here stops addRecipientByCert from drawing one. Its length and the IV are
// not checked against the cipher at this point.
void PEnvelopedData::setSymmetricKey(const ByteString& key, const ByteString& iv) {
  m_bsKey = key;
  m_bsIv = iv;
}

void PEnvelopedData::setContentType(const ByteString& oid) { m_bsContentType = oid; }

// The plaintext that makeEnvelopedData encrypts, unless the detached option is set.
void PEnvelopedData::setTobeEnvelopedData(const ByteString& content) { m_bsTobeEnvelopedData = content; }

// Options are ORed in, so they accumulate across calls and this setter cannot clear one.
void PEnvelopedData::setMakeOption(unsigned char option) { m_ucMakeOption |= option; }

void PEnvelopedData::getSymmetricKey(ByteString& key, ByteString& iv) {
  key = m_bsKey;
  iv = m_bsIv;
}

// Drawing both values into locals first means a failed IV draw leaves the caller's key untouched.
// Both outputs are written only after every draw succeeds.
int PEnvelopedData::makeSymetricKey(ByteString& key, ByteString& iv, int algId) {
  static constexpr char kMethod[] = "makeSymetricKey";
  const KeyShape* shape = nullptr;
  for (const KeyShape& s : kKeyShapes) {
    if (s.alg == algId) shape = &s;
  }
  if (shape == nullptr) return SET_ERROR(kClass, kMethod, "nEncAlg", 1, "Unknown symmetric algoritm.");
  ByteString trace;
  ByteString drawnKey, drawnIv;
  if (draw(shape->keyLength, drawnKey, trace) != 0 ||
      (shape->ivLength > 0 && draw(shape->ivLength, drawnIv, trace) != 0)) {
    return SET_ERROR(kClass, kMethod, "random", 2, trace.getString());
  }
  key = drawnKey;
  // Ciphers with IV length 0, such as RC4, leave the caller's IV as it was.
  if (shape->ivLength > 0) iv = drawnIv;
  return 0;
}

// Passes no key-encryption key. In KEK_RECIPIENT_INFO mode the inner call therefore fails with 2,
// which is reported here as 1.
int PEnvelopedData::addRecipientByCert(const ByteString& cert) {
  if (addRecipientByCert(cert, nullptr) != 0) {
    return SET_ERROR(kClass, "addRecipientByCert", "this", 1, m_bsErrorMsg.getString());
  }
  return 0;
}

// For one recipient: make sure a content key exists, build that recipient's RecipientInfo DER with
// the builder for m_nRecipientType, then decode it and append it. A failure part-way can still
// leave a drawn key and version-flag bits set.
int PEnvelopedData::addRecipientByCert(const ByteString& cert, const ByteString* keyEncryptionKey) {
  static constexpr char kMethod[] = "addRecipientByCert";
  // The key is drawn only while m_bsKey is empty, so every later recipient shares the first one's
  // key. A cipher changed after the first add leaves a key of the earlier cipher's size.
  if (m_bsKey.getLength() == 0 && makeSymetricKey(m_bsKey, m_bsIv, m_nSymmetricAlgorithmId) != 0) {
    return SET_ERROR(kClass, kMethod, "this", 1, m_bsErrorMsg.getString());
  }
  ByteString recipientDer;
  // In KEK mode `cert` is not decoded as a certificate. It is handed over unread as the KEK
  // identifier.
  if (m_nRecipientType == KEK_RECIPIENT_INFO) {
    if (keyEncryptionKey == nullptr) {
      return SET_ERROR(kClass, kMethod, "pKeyEncryptionKey", 2, "KeyEncrytionKey does not set.");
    }
    if (recipientInfoIsKEKRI(cert, *keyEncryptionKey, recipientDer) != 0) {
      return SET_ERROR(kClass, kMethod, "this", 3, m_bsErrorMsg.getString());
    }
  } else {
    RCertificate certificate;
    if (certificate.fromASN1Object(cert) != 0) {
      return SET_ERROR(kClass, kMethod, "cert", 4, certificate.getErrorMessage().getString());
    }
    RTBSCertificate& tbs = certificate.getTBSCertificate();
    if (m_nRecipientType == KEY_TRANS_RECIPIENT_INFO) {
      const ByteString keyAlgorithm = tbs.getSubjectPublicKeyInfo().getAlgorithm().getAlgorithm();
      // DSA and KCDSA keys cannot encrypt the content key, so such certificates are refused with 5
      // before any record is built.
      if (keyAlgorithm == env::kDsaOid || keyAlgorithm == env::kKcdsaOid) {
        return SET_ERROR(kClass, kMethod, "cert", 5, "Can't encrypt key by dsa or kcdsa algorithm.");
      }
      if (recipientInfoIsKTRI(tbs, recipientDer, keyAlgorithm) != 0) {
        return SET_ERROR(kClass, kMethod, "this", 10, m_bsErrorMsg.getString());
      }
    } else if (recipientInfoIsKARI(tbs, recipientDer) != 0) {
      return SET_ERROR(kClass, kMethod, "this", 12, m_bsErrorMsg.getString());
    }
  }
  // The builders return DER, while addRecipientInfo takes a record, so the DER is decoded back
  // first.
  RRecipientInfo recipient;
  if (recipient.fromASN1Object(recipientDer) != 0) {
    return SET_ERROR(kClass, kMethod, "recipientInfo", 14, recipient.getErrorMessage().getString());
  }
  if (m_pRecipientInfos->addRecipientInfo(recipient) != 0) {
    return SET_ERROR(kClass, kMethod, "m_pRecipientInfos", 15, m_pRecipientInfos->getErrorMessage().getString());
  }
  return 0;
}

// Builds one KeyTransRecipientInfo. The recipient is named by subject key identifier (version 2)
// or by issuer and serial (version 0), and the content key is encrypted with the certificate's
// public key.
int PEnvelopedData::recipientInfoIsKTRI(RTBSCertificate& tbsCert, ByteString& recipientInfo,
                                        const ByteString& keyAlgorithm) {
  static constexpr char kMethod[] = "recipientInfoIsKTRI";
  if (tbsCert.getError() != 0) return SET_ERROR(kClass, kMethod, "tbsCert", 1, tbsCert.getErrorMessage().getString());
  RSubjectPublicKeyInfo& publicKeyInfo = tbsCert.getSubjectPublicKeyInfo();
  const ByteString publicKey = publicKeyInfo.getSubjectPublicKey();
  if (publicKeyInfo.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "subjectPublicKeyInfo", 2, publicKeyInfo.getErrorMessage().getString());
  }
  RKeyTransRecipientInfo ktri;
  RRecipientIdentifier rid;
  // Version 2 recipient infos set bit 0x04, which makes makeEnvelopedData write EnvelopedData
  // version 2.
  if (m_nRecIdentifier == SUBJECT_KEY_IDENTIFIER) {
    ktri.setVersion(2);
    m_ucVersionFlags |= 0x04;
    ByteString keyId, trace;
    if (env::keyIdentifier(publicKey, keyId, trace) != 0) {
      return SET_ERROR(kClass, kMethod, "hash", 3, trace.getString());
    }
    if (rid.setSubjectKeyIdentifier(keyId) != 0) {
      return SET_ERROR(kClass, kMethod, "recipientId", 4, rid.getErrorMessage().getString());
    }
  } else {
    ktri.setVersion(0);
    RIssuerAndSerialNumber issuerAndSerial;
    // The codes here are 6 when the serial cannot be read and 7 when IssuerAndSerialNumber refuses
    // a part.
    if (const int code = issuerAndSerialOf(*this, kMethod, "tbsCert", 6, tbsCert, issuerAndSerial)) return code;
    if (rid.setIssuerAndSerialNumber(issuerAndSerial) != 0) {
      return SET_ERROR(kClass, kMethod, "recipientId", 8, rid.getErrorMessage().getString());
    }
  }
  if (ktri.setRid(rid) != 0) return SET_ERROR(kClass, kMethod, "ktri", 9, ktri.getErrorMessage().getString());
  // The OAEP choice also travels to the encrypt call, even for a key that is not RSA.
  const int oaep = (m_ucMakeOption & ENVELOP_OPTION_OAEP) != 0 ? 1 : 0;
  RAlgorithmIdentifier keyEncryption;
  // OAEP with all-default parameters is named only for RSA keys. Any other key algorithm is named
  // by its own OID.
  if (keyAlgorithm == env::kRsaOid && oaep != 0) {
    // All defaults (SHA-1, MGF1 with SHA-1, empty label): the empty SEQUENCE.
    RRSAES_OAEP_params defaults;
    if (keyEncryption.setAlgorithm(env::kOaepOid, true) != 0) {
      return SET_ERROR(kClass, kMethod, "keyEncAlgId", 10, keyEncryption.getErrorMessage().getString());
    }
    keyEncryption.setParameters(defaults.toASN1Object());
  } else {
    if (keyEncryption.setAlgorithm(keyAlgorithm, true) != 0) {
      return SET_ERROR(kClass, kMethod, "keyEncAlgId", 11, keyEncryption.getErrorMessage().getString());
    }
    // Plain RSA carries DER NULL (05 00) as its parameters. Other key algorithms get no parameters
    // set here.
    if (keyAlgorithm == env::kRsaOid) keyEncryption.setParameters(ByteString("\x05\x00", 2));
  }
  if (ktri.setKeyEncryptionAlgorithm(keyEncryption) != 0) {
    return SET_ERROR(kClass, kMethod, "ktri", 13, ktri.getErrorMessage().getString());
  }
  // The content key is checked only after the identifier and algorithm are built, so a missing key
  // reports 14.
  if (m_bsKey.getLength() == 0) return SET_ERROR(kClass, kMethod, "m_bsKey", 14, kKeyNotSet);
  const ByteString publicKeyInfoDer = publicKeyInfo.toASN1Object();
  if (publicKeyInfo.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "subjectPublicKeyInfo", 15, publicKeyInfo.getErrorMessage().getString());
  }
  PPublicKey publicKeyOps;
  ByteString encryptedKey;
  if (publicKeyOps.encrypt(publicKeyInfoDer, m_bsKey, encryptedKey, oaep) != 0) {
    // The encryption failure is split by padding: 16 with OAEP, 17 without.
    const int code = oaep != 0 ? 16 : 17;
    return SET_ERROR(kClass, kMethod, "bsPublickeyInfo", code, publicKeyOps.getErrorMessage().getString());
  }
  if (ktri.setEncryptedKey(encryptedKey) != 0) {
    return SET_ERROR(kClass, kMethod, "ktri", 18, ktri.getErrorMessage().getString());
  }
  return recipientInfoDer(*this, kMethod, 19, &RRecipientInfo::setKeyTransRecipientInfo, ktri, recipientInfo);
}

// Builds a KEKRecipientInfo. The content key is wrapped under a key the caller supplies, and
// `keyId` is the caller's identifier for that key.
int PEnvelopedData::recipientInfoIsKEKRI(const ByteString& keyId, const ByteString& keyEncryptionKey,
                                         ByteString& recipientInfo) {
  static constexpr char kMethod[] = "recipientInfoIsKEKRI";
  RKEKRecipientInfo kekri;
  // KEK recipients are always version 4 and set bit 0x04.
  kekri.setVersion(4);
  m_ucVersionFlags |= 0x04;
  RKEKIdentifier kekid;
  kekid.setKeyIdentifier(keyId);
  if (kekri.setKekid(kekid) != 0) return SET_ERROR(kClass, kMethod, "kekri", 1, kekri.getErrorMessage().getString());
  if (m_bsKey.getLength() == 0) return SET_ERROR(kClass, kMethod, "m_bsKey", 2, "Content encryption key does not set.");
  // The identifier is made first, so a cipher with no key wrap is refused before the KEK is used.
  static constexpr WrapSites kWrapSites = {7, "keyEncAlgId", 3, 5, "nKeyAlgo", 9,
                                           "Not supported key encrtyption algorithm."};
  RAlgorithmIdentifier wrapAlgorithm;
  if (const int code = wrapAlgorithmOf(*this, kMethod, kWrapSites, m_nSymmetricAlgorithmId, wrapAlgorithm)) {
    return code;
  }
  PKEKAlgorithm wrap;
  wrap.setKEK(keyEncryptionKey);
  ByteString encryptedKey;
  const bool tripleDes = m_nSymmetricAlgorithmId == ALGID_DES_EDE3;
  // Triple-DES keys go to the Triple-DES wrap. Any other cipher that got past wrapAlgorithmOf goes
  // to the RC2 wrap, and failures are reported as 4 or 8 to match.
  const int wrapped = tripleDes ? wrap.wrapTripleDESKey(m_bsKey, encryptedKey)
                                : wrap.wrapRC2Key(m_bsKey, m_nSymmetricAlgorithmId, encryptedKey);
  if (wrapped != 0) {
    const int code = tripleDes ? 4 : 8;
    return SET_ERROR(kClass, kMethod, "kekAlgo", code, wrap.getErrorMessage().getString());
  }
  if (kekri.setKeyEncryptionAlgorithm(wrapAlgorithm) != 0) {
    return SET_ERROR(kClass, kMethod, "kekri", 10, kekri.getErrorMessage().getString());
  }
  if (kekri.setEncryptedKey(encryptedKey) != 0) {
    return SET_ERROR(kClass, kMethod, "kekri", 11, kekri.getErrorMessage().getString());
  }
  return recipientInfoDer(*this, kMethod, 12, &RRecipientInfo::setKEKRecipientInfo, kekri, recipientInfo);
}

namespace {

// One part of the OriginatorInfo read from its DER, reported under `method`:
// 1 when the DER does not decode (member `label`), 2 when the OriginatorInfo
// refuses the part.
template <typename Part>
int setOriginatorPart(PObject& object, const char* method, const char* label, const ByteString& der,
                      ROriginatorInfo& info, int (ROriginatorInfo::*set)(Part&)) {
  // Decodes one part (the certificate set or the CRLs) and hands it to the OriginatorInfo setter.
  Part part;
  if (part.fromASN1Object(der) != 0) {
    return object.SET_ERROR(kClass, method, label, 1, part.getErrorMessage().getString());
  }
  if ((info.*set)(part) != 0) {
    return object.SET_ERROR(kClass, method, "m_pOriginatorInfo", 2, info.getErrorMessage().getString());
  }
  return 0;
}

}  // namespace

// The flag is set only on success. Bit 0x01 makes makeEnvelopedData attach the originator info and
// choose version 2.
int PEnvelopedData::setOriginatorCertset(const ByteString& certSet) {
  if (const int code = setOriginatorPart(*this, "setOriginatorCertset", "certSet", certSet, *m_pOriginatorInfo,
                                         &ROriginatorInfo::setCerts)) {
    return code;
  }
  m_ucVersionFlags |= 0x01;
  return 0;
}

int PEnvelopedData::setOriginatorCrls(const ByteString& crls) {
  if (const int code = setOriginatorPart(*this, "setOriginatorCrls", "certificateRevocationLists", crls,
                                         *m_pOriginatorInfo, &ROriginatorInfo::setCrls)) {
    return code;
  }
  m_ucVersionFlags |= 0x01;
  return 0;
}

namespace {

// Appends an attribute to the unprotected ones, made on first use; 0, 2
// (encoding) or 3 (appending) with the failing record's trace.
int appendAttribute(std::unique_ptr<RAttributes>& attributes, RAttribute& attribute, ByteString& trace) {
  // The attribute list is made on the first append, so the list exists whenever bit 0x02 is set.
  if (!attributes) attributes.reset(new RAttributes());
  const ByteString der = attribute.toASN1Object();
  if (attribute.getError() != 0) {
    trace = attribute.getErrorMessage();
    return 2;
  }
  if (attributes->add(der) != 0) {
    trace = attributes->getErrorMessage();
    return 3;
  }
  return 0;
}

}  // namespace

// Takes a whole Attribute DER. On success bit 0x02 makes makeEnvelopedData write the unprotected
// attributes and version 2.
int PEnvelopedData::addUnProtectedAttr(const ByteString& attribute) {
  static constexpr char kMethod[] = "addUnProtectedAttr";
  RAttribute attr;
  if (attr.fromASN1Object(attribute) != 0) {
    return SET_ERROR(kClass, kMethod, "attr", 1, attr.getErrorMessage().getString());
  }
  ByteString trace;
  if (const int code = appendAttribute(m_pUnprotectedAttrs, attr, trace)) {
    return SET_ERROR(kClass, kMethod, code == 2 ? "attr" : "m_pUnprotectedAttrs", code, trace.getString());
  }
  m_ucVersionFlags |= 0x02;
  return 0;
}

// Builds an attribute with one value from a type and a value, then appends it as the DER form
// does.
int PEnvelopedData::addUnProtectedAttr(const ByteString& type, const ByteString& value) {
  static constexpr char kMethod[] = "addUnProtectedAttr";
  RAttribute attr;
  if (attr.setAttrType(type) != 0) {
    return SET_ERROR(kClass, kMethod, "attribute", 1, attr.getErrorMessage().getString());
  }
  attr.addAttrValue(value);
  ByteString trace;
  if (const int code = appendAttribute(m_pUnprotectedAttrs, attr, trace)) {
    return SET_ERROR(kClass, kMethod, code == 2 ? "attribute" : "m_pUnprotectedAttrs", code, trace.getString());
  }
  m_ucVersionFlags |= 0x02;
  return 0;
}

// Assembles EnvelopedData from everything collected so far. The version, originator info,
// recipients and content algorithm are set before any encryption, and `out` is written only when
// every step succeeds.
int PEnvelopedData::makeEnvelopedData(ByteString& out) {
  static constexpr char kMethod[] = "makeEnvelopedData";
  REnvelopedData enveloped;
  // Any of the bits 0x01 (originator info), 0x02 (unprotected attributes) or 0x04 (a version 2, 3
  // or 4 recipient) selects version 2; with none of them the version is 0.
  if (enveloped.setVersion(m_ucVersionFlags != 0 ? 2 : 0) != 0) {
    return SET_ERROR(kClass, kMethod, "m_nCMSVersion", 1, enveloped.getErrorMessage().getString());
  }
  if ((m_ucVersionFlags & 0x01) != 0 && enveloped.setOriginatorInfo(*m_pOriginatorInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "m_pOriginatorInfo", 2, enveloped.getErrorMessage().getString());
  }
  // An EnvelopedData nobody can open is refused rather than written.
  if (m_pRecipientInfos->getCount() == 0) {
    return SET_ERROR(kClass, kMethod, "m_pRecipientInfos", 3, "No recipient has been added.");
  }
  if (enveloped.setRecipientInfos(*m_pRecipientInfos) != 0) {
    return SET_ERROR(kClass, kMethod, "m_pRecipientInfos", 3, enveloped.getErrorMessage().getString());
  }
  REncryptedContentInfo contentInfo;
  if (contentInfo.setContentType(m_bsContentType) != 0) {
    return SET_ERROR(kClass, kMethod, "m_bsContentType", 4, contentInfo.getErrorMessage().getString());
  }
  // The identifier comes first: a cipher or mode it cannot name truthfully
  // stops here, before anything is encrypted.
  PAlgorithmUtil algorithms;
  RAlgorithmIdentifier contentAlgorithm;
  // The IV goes into the algorithm's parameters, so it must be the IV the encryption below uses.
  if (algorithms.makeSymmetricAlgID(m_nSymmetricAlgorithmId, m_nEncMode, m_bsIv, contentAlgorithm) != 0) {
    return SET_ERROR(kClass, kMethod, "findSymetricAlgOid", 5, algorithms.getErrorMessage().getString());
  }
  if (contentInfo.setContentEncryptionAlgorithm(contentAlgorithm) != 0) {
    return SET_ERROR(kClass, kMethod, "encryptedContentInfo", 13, contentInfo.getErrorMessage().getString());
  }
  // In detached mode the EncryptedContentInfo carries only the content type and algorithm, and the
  // ciphertext is left out.
  if ((m_ucMakeOption & ENVELOP_OPTION_DETACHED) == 0) {
    WQEncrypt cipher;
    ByteString encrypted;
    // The content is padded with PKCS#5 and encrypted under the same key and IV the recipients
    // received.
    if (cipher.EncryptData(m_nSymmetricAlgorithmId, m_nEncMode, m_bsKey, m_bsIv, m_bsTobeEnvelopedData, encrypted,
                           PADDING_PKCS5) != 0) {
      return SET_ERROR(kClass, kMethod, "encrypt", 14, "Encryption Error");
    }
    if (contentInfo.setEncryptedContent(encrypted) != 0) {
      return SET_ERROR(kClass, kMethod, "encryptedContentInfo", 15, contentInfo.getErrorMessage().getString());
    }
  }
  if (enveloped.setEncryptedContentInfo(contentInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "envelopedData", 16, enveloped.getErrorMessage().getString());
  }
  // Dereferencing m_pUnprotectedAttrs is sound here because bit 0x02 is set only after
  // appendAttribute has created the list.
  if ((m_ucVersionFlags & 0x02) != 0 && enveloped.setUnprotectedAttrs(*m_pUnprotectedAttrs) != 0) {
    return SET_ERROR(kClass, kMethod, "envelopedData", 17, enveloped.getErrorMessage().getString());
  }
  ByteString result = enveloped.toASN1Object();
  if (enveloped.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "envelopedData", 18, enveloped.getErrorMessage().getString());
  }
  // With the ContentInfo option the EnvelopedData DER becomes the content of a ContentInfo typed
  // as enveloped data.
  if ((m_ucMakeOption & ENVELOP_OPTION_CONTENT_INFO) != 0) {
    RContentInfo wrapper;
    if (wrapper.setContentType(env::kEnvelopedDataOid) != 0) {
      return SET_ERROR(kClass, kMethod, "contentInfo", 19, wrapper.getErrorMessage().getString());
    }
    wrapper.setContent(result);
    result = wrapper.toASN1Object();
    if (wrapper.getError() != 0) {
      return SET_ERROR(kClass, kMethod, "contentInfo", 20, wrapper.getErrorMessage().getString());
    }
  }
  out = result;
  return 0;
}

// Builds a KeyAgreeRecipientInfo, always version 3, in three steps. The originator step runs first
// because it yields the agreement key's OID, which the two later steps need.
int PEnvelopedData::recipientInfoIsKARI(RTBSCertificate& tbsCert, ByteString& recipientInfo) {
  static constexpr char kMethod[] = "recipientInfoIsKARI";
  if (m_bsOriginatorCertOrPubKeyInfo.getLength() == 0 || m_bsOriginatorPrivateKeyInfo.getLength() == 0) {
    return SET_ERROR(kClass, kMethod, "m_bsOriginatorCertOrPubKeyInfo", 1,
                     "You must set originator certificate(or publicKeyInfo) and PrivateKeyInfo.");
  }
  RKeyAgreeRecipientInfo kari;
  kari.setVersion(3);
  m_ucVersionFlags |= 0x04;
  ByteString agreementKey;
  if (const int code = kariOriginator(kari, agreementKey)) return code;
  if (const int code = kariKeyEncryption(kari, agreementKey)) return code;
  if (const int code = kariEncryptedKey(kari, tbsCert, agreementKey)) return code;
  return recipientInfoDer(*this, kMethod, 49, &RRecipientInfo::setKeyAgreeRecipientInfo, kari, recipientInfo);
}

// Names the key agreement scheme and nests the key-wrap algorithm in its parameters. For a DH
// originator given as a bare public key this is ESDH (24 on failure); with a certificate it is
// SSDH (25). An EC key uses standard ECDH (26), and any other key is refused with 28.
int PEnvelopedData::kariKeyEncryption(RKeyAgreeRecipientInfo& kari, const ByteString& agreementKey) {
  static constexpr char kMethod[] = "recipientInfoIsKARI";
  RAlgorithmIdentifier keyEncryption;
  const bool dh = agreementKey == env::kDhOid;
  const bool byKey = m_nOriginatorIdentifierorKey == ORIGINATOR_PUBLIC_KEY;
  int oidCode = 0;
  const char* agreementOid = nullptr;
  if (dh) {
    agreementOid = byKey ? env::kEsdhOid : env::kSsdhOid;
    oidCode = byKey ? 24 : 25;
  } else if (agreementKey == env::kEcPublicKeyOid) {
    agreementOid = env::kEcdhStdOid;
    oidCode = 26;
  } else {
    return SET_ERROR(kClass, kMethod, "keyEncAlgId", 28, "Unknown Key Agreement algorithm.");
  }
  if (keyEncryption.setAlgorithm(agreementOid, true) != 0) {
    return SET_ERROR(kClass, kMethod, "keyEncAlgId", oidCode, keyEncryption.getErrorMessage().getString());
  }
  static constexpr WrapSites kWrapSites = {32, "keyWrapAlgorithm", 29, 30, "keyEncAlgId", 33,
                                           "m_nSymmetricAlgorithmId(%d) is not supported."};
  RAlgorithmIdentifier wrapAlgorithm;
  if (const int code = wrapAlgorithmOf(*this, kMethod, kWrapSites, m_nSymmetricAlgorithmId, wrapAlgorithm)) {
    return code;
  }
  // The wrap identifier is encoded and becomes the agreement algorithm's parameters, as
  // KeyAgreeRecipientInfo nests it.
  const ByteString wrapDer = wrapAlgorithm.toASN1Object();
  if (wrapAlgorithm.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "keyWrapAlgorithm", 34, wrapAlgorithm.getErrorMessage().getString());
  }
  keyEncryption.setParameters(wrapDer);
  if (kari.setKeyEncryptionAlgorithm(keyEncryption) != 0) {
    return SET_ERROR(kClass, kMethod, "kari", 35, kari.getErrorMessage().getString());
  }
  return 0;
}

// Names the recipient and encrypts the content key through key agreement between the originator's
// private key and the recipient certificate's public key. The result goes in as the only
// RecipientEncryptedKey of this record.
int PEnvelopedData::kariEncryptedKey(RKeyAgreeRecipientInfo& kari, RTBSCertificate& tbsCert,
                                     const ByteString& agreementKey) {
  static constexpr char kMethod[] = "recipientInfoIsKARI";
  RSubjectPublicKeyInfo& recipientKey = tbsCert.getSubjectPublicKeyInfo();
  RKeyAgreeRecipientIdentifier rid;
  // Only ISSUERANDSERIALNUMBER picks issuer and serial (36 or 37 on failure). Any other value
  // names the recipient by a key identifier made from its public key bits.
  if (m_nRecIdentifier == ISSUERANDSERIALNUMBER) {
    RIssuerAndSerialNumber issuerAndSerial;
    if (const int code = issuerAndSerialOf(*this, kMethod, "tbsCert", 36, tbsCert, issuerAndSerial)) return code;
    if (rid.setIssuerAndSerialNumber(issuerAndSerial) != 0) {
      return SET_ERROR(kClass, kMethod, "keyAgreeRecipientIdentifier", 38, rid.getErrorMessage().getString());
    }
  } else {
    const ByteString bits = recipientKey.getSubjectPublicKey();
    if (recipientKey.getError() != 0) {
      return SET_ERROR(kClass, kMethod, "pSubjectPublicKeyInfo", 39, recipientKey.getErrorMessage().getString());
    }
    ByteString keyId, trace;
    if (env::keyIdentifier(bits, keyId, trace) != 0) return SET_ERROR(kClass, kMethod, "hash", 40, trace.getString());
    RRecipientKeyIdentifier recipientKeyId;
    recipientKeyId.setSubjectKeyIdentifier(keyId);
    if (rid.setRecipientKeyIdentifier(recipientKeyId) != 0) {
      return SET_ERROR(kClass, kMethod, "keyAgreeRecipientIdentifier", 41, rid.getErrorMessage().getString());
    }
  }
  RRecipientEncryptedKey encryptedKeyRecord;
  if (encryptedKeyRecord.setRid(rid) != 0) {
    return SET_ERROR(kClass, kMethod, "recipientEncryptedKey", 43, encryptedKeyRecord.getErrorMessage().getString());
  }
  if (m_bsKey.getLength() == 0) return SET_ERROR(kClass, kMethod, "m_bsKey", 44, kKeyNotSet);
  const ByteString recipientKeyDer = recipientKey.toASN1Object();
  if (recipientKey.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "pSubjectPublicKeyInfo", 45, recipientKey.getErrorMessage().getString());
  }
  // The label is the standard scheme's, so the key operation's cofactor
  // ECDH is given the scalar that makes it agree with the standard one.
  ByteString originatorKey = m_bsOriginatorPrivateKeyInfo;
  if (agreementKey == env::kEcPublicKeyOid && !env::standardDhPrivateKey(m_bsOriginatorPrivateKeyInfo, originatorKey)) {
    return SET_ERROR(kClass, kMethod, "bsPublickeyInfo", 46, "The originator's PrivateKeyInfo is not readable.");
  }
  PPublicKey agreement;
  ByteString wrapped;
  // Takes the cipher id and m_bsUKM as well as both keys. The UKM is whatever the originator step
  // left in m_bsUKM, which may be empty.
  if (agreement.encrypt(recipientKeyDer, originatorKey, m_nSymmetricAlgorithmId, m_bsUKM, m_bsKey, wrapped) != 0) {
    return SET_ERROR(kClass, kMethod, "bsPublickeyInfo", 46, agreement.getErrorMessage().getString());
  }
  encryptedKeyRecord.setEncryptedKey(wrapped);
  RRecipientEncryptedKeys encryptedKeys;
  if (encryptedKeys.addRecipientEncryptedKey(encryptedKeyRecord) != 0) {
    return SET_ERROR(kClass, kMethod, "recipientEncyptedKeys", 47, encryptedKeys.getErrorMessage().getString());
  }
  if (kari.setRecipientEncryptedKeys(encryptedKeys) != 0) {
    return SET_ERROR(kClass, kMethod, "kari", 48, kari.getErrorMessage().getString());
  }
  return 0;
}

// Certificate-based originator: `agreementKey` takes the certificate's public-key algorithm OID.
// The originator is then named by issuer and serial or by key identifier, and the user keying
// material is set.
int PEnvelopedData::kariOriginator(RKeyAgreeRecipientInfo& kari, ByteString& agreementKey) {
  static constexpr char kMethod[] = "recipientInfoIsKARI";
  // A bare originator public key takes a separate path, which also sets `agreementKey`.
  if (m_nOriginatorIdentifierorKey == ORIGINATOR_PUBLIC_KEY) return kariOriginatorPublicKey(kari, agreementKey);
  RCertificate cert;
  if (cert.fromASN1Object(m_bsOriginatorCertOrPubKeyInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "cert", 2, cert.getErrorMessage().getString());
  }
  RTBSCertificate& tbs = cert.getTBSCertificate();
  RAlgorithmIdentifier& keyAlgorithm = tbs.getSubjectPublicKeyInfo().getAlgorithm();
  agreementKey = keyAlgorithm.getAlgorithm();
  if (keyAlgorithm.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "pAlgorithmId", 3, keyAlgorithm.getErrorMessage().getString());
  }
  ROriginatorIdentifierOrKey originator;
  if (m_nOriginatorIdentifierorKey == ISSUER_ANDSERIAL_NUMBER) {
    RIssuerAndSerialNumber issuerAndSerial;
    if (const int code = issuerAndSerialOf(*this, kMethod, "pOriginatorTBSCert", 4, tbs, issuerAndSerial)) {
      return code;
    }
    if (originator.setIssuerAndSerialNumber(issuerAndSerial) != 0) {
      return SET_ERROR(kClass, kMethod, "originatorIdentifierOrKey", 6, originator.getErrorMessage().getString());
    }
  } else {
    RSubjectPublicKeyInfo& info = tbs.getSubjectPublicKeyInfo();
    const ByteString bits = info.getSubjectPublicKey();
    if (info.getError() != 0) {
      return SET_ERROR(kClass, kMethod, "pOriginatorPublicKeyInfo", 7, info.getErrorMessage().getString());
    }
    ByteString keyId, trace;
    if (env::keyIdentifier(bits, keyId, trace) != 0) return SET_ERROR(kClass, kMethod, "hash", 8, trace.getString());
    if (originator.setSubjectKeyIdentifier(keyId) != 0) {
      return SET_ERROR(kClass, kMethod, "originatorIdentifierOrKey", 9, originator.getErrorMessage().getString());
    }
  }
  if (kari.setOriginator(originator) != 0) {
    return SET_ERROR(kClass, kMethod, "kari", 11, kari.getErrorMessage().getString());
  }
  // Each certificate-based DH recipient draws a fresh 64-byte UKM into m_bsUKM. It replaces the
  // previous UKM and stays there for any later recipient.
  if (agreementKey == env::kDhOid) {
    // Static-static DH: fresh keying material, kept for later recipients.
    ByteString trace;
    if (draw(64, m_bsUKM, trace) != 0) return SET_ERROR(kClass, kMethod, "random", 12, trace.getString());
  } else if (agreementKey == env::kEcPublicKeyOid) {
    // A certificate-based EC originator is refused with 13, so EC key agreement needs the
    // originator given as a public key.
    return SET_ERROR(kClass, kMethod, "keyEncAlgId", 13, "1-Pass ECMQV Algorithm is not supported.");
  }
  // For a key that is neither DH nor EC, the previous m_bsUKM, possibly empty, is set.
  // kariKeyEncryption then refuses such a key with 28.
  if (kari.setUserKeyingMaterial(m_bsUKM) != 0) {
    return SET_ERROR(kClass, kMethod, "kari", 14, kari.getErrorMessage().getString());
  }
  return 0;
}

// Originator given as a SubjectPublicKeyInfo. `agreementKey` comes from its algorithm, and the key
// is sent as an OriginatorPublicKey.
int PEnvelopedData::kariOriginatorPublicKey(RKeyAgreeRecipientInfo& kari, ByteString& agreementKey) {
  static constexpr char kMethod[] = "recipientInfoIsKARI";
  ROriginatorIdentifierOrKey originator;
  RSubjectPublicKeyInfo info;
  if (info.fromASN1Object(m_bsOriginatorCertOrPubKeyInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "pubKeyInfo", 15, info.getErrorMessage().getString());
  }
  agreementKey = info.getAlgorithm().getAlgorithm();
  if (info.getAlgorithm().getError() != 0) {
    return SET_ERROR(kClass, kMethod, "pAlgorithmId", 16, info.getAlgorithm().getErrorMessage().getString());
  }
  ROriginatorPublicKey publicKey;
  // EC keys are re-sent with the EC public-key OID, NULL parameters and the original key bits. Any
  // other key's DER is decoded directly as the OriginatorPublicKey.
  if (agreementKey == env::kEcPublicKeyOid) {
    // The curve is not sent: the recipient's own key names it.
    RAlgorithmIdentifier algorithm;
    if (algorithm.setAlgorithm(env::kEcPublicKeyOid, true) != 0) {
      return SET_ERROR(kClass, kMethod, "originatorPublicKey", 17, algorithm.getErrorMessage().getString());
    }
    algorithm.setParameters(ByteString("\x05\x00", 2));
    if (publicKey.setAlgorithm(algorithm) != 0) {
      return SET_ERROR(kClass, kMethod, "originatorPublicKey", 18, publicKey.getErrorMessage().getString());
    }
    const ByteString bits = info.getSubjectPublicKey();
    if (info.getError() != 0 || publicKey.setPublicKey(bits) != 0) {
      return SET_ERROR(kClass, kMethod, "originatorPublicKey", 19, publicKey.getErrorMessage().getString());
    }
  } else if (publicKey.fromASN1Object(m_bsOriginatorCertOrPubKeyInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "originatorPublicKey", 20, publicKey.getErrorMessage().getString());
  }
  if (originator.setOriginatorPublicKey(publicKey) != 0) {
    return SET_ERROR(kClass, kMethod, "originatorIdentifierOrKey", 21, originator.getErrorMessage().getString());
  }
  if (kari.setOriginator(originator) != 0) {
    return SET_ERROR(kClass, kMethod, "kari", 22, kari.getErrorMessage().getString());
  }
  // The UKM is attached only when non-empty, which happens only after an earlier certificate-based
  // DH recipient drew one.
  if (m_bsUKM.getLength() > 0 && kari.setUserKeyingMaterial(m_bsUKM) != 0) {
    return SET_ERROR(kClass, kMethod, "kari", 23, kari.getErrorMessage().getString());
  }
  return 0;
}
