/*
 * Reads an EnvelopedData, bare or inside a ContentInfo, finds the RecipientInfo meant for the
 * caller, recovers its content-encryption key and decrypts the content. The caller first names
 * itself with setRecipientIdentifier (issuer and serial number, key identifier, private key)
 * and/or setKeyEncryptionKey, then calls parseEnvelopedData and finally getContent. Parsing walks
 * the recipients by their first octet and tries key transport (RSA decryption), key agreement
 * (originator key from the message's certificates or from the originatorKey field) and KEK key
 * unwrap. getRecipientCnt and the getRecipientInfo family inspect recipients on their own copy,
 * with no parse needed. The int methods return 0 or a step's code through SET_ERROR.
 */
#include "PEnvelopedDataProcess.h"

#include <cstring>

#include "ASN1OctetString.h"
#include "ASN1Sequence.h"
#include "ASN1Texts.h"
#include "PAlgorithmUtil.h"
#include "PKEKAlgorithm.h"
#include "PPrivateKey.h"
#include "RCertificate.h"
#include "RCertificateChoices.h"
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
#include "RPrivateKeyInfo.h"
#include "RRC2_CBC_Parameter.h"
#include "RRSAES_OAEP_params.h"
#include "RRecipientEncryptedKey.h"
#include "RRecipientEncryptedKeys.h"
#include "RRecipientIdentifier.h"
#include "RRecipientInfo.h"
#include "RRecipientInfos.h"
#include "RRecipientKeyIdentifier.h"
#include "RSubjectPublicKeyInfo.h"
#include "RTBSCertificate.h"
#include "UDNSettings.h"
#include "WQAlgID.h"
#include "WQEncrypt.h"
#include "internal/EnvelopedDataCommon.h"

namespace env = veld::envelope;

namespace {

constexpr const char kClass[] = "PEnvelopedDataProcess";
// Used both when the message has no recipients and when the walk ends without a match.
constexpr const char kNotMine[] = "Your information does not exist in RecipientInfos";
constexpr const char kDnFailed[] = "Make DN String failed.";
// A content identifier of an older SEED profile, read without an IV.
constexpr const char kIvLessOid[] = "1 2 410 100001 1 3";

// The content identifiers the builder writes that the algorithm table does
// not read back: OFB, which has no parameter beyond its IV.
struct OfbCipher {
  // Dotted OID text, compared with == against the content algorithm's OID.
  const char* oid;
  // The algorithm id stored with ENCMODE_OFB when the OID matches.
  int alg;
};
// Checked before PAlgorithmUtil::oid2code, so a match here sets OFB directly and never reaches the
// table.
constexpr OfbCipher kOfbCiphers[] = {
    {"1 3 14 3 2 8", ALGID_DES},
    {"1 2 410 200004 1 5", ALGID_SEED},
};

}  // namespace

// Only the cipher id and mode need a start value; the byte strings and pointers start empty.
PEnvelopedDataProcess::PEnvelopedDataProcess() : m_nSymmetricAlgorithmId(0), m_nEncMode(0) {}

PEnvelopedDataProcess::~PEnvelopedDataProcess() = default;

// Stores both namings of the caller, so a recipient named by issuer and serial or by key
// identifier can match. The issuer DN is kept as the string UDNSettings::RDN2Str gives, for
// CompareDN later. The key identifier is derived by env::keyIdentifier from the subject public key
// bits, the same derivation findOriginaterPubKey applies to certificates. Codes 1 to 5.
int PEnvelopedDataProcess::setRecipientIdentifier(const ByteString& certificate, const ByteString& privateKeyInfo) {
  static constexpr char kMethod[] = "setRecipientIdentifier";
  RCertificate cert;
  if (cert.fromASN1Object(certificate) != 0) {
    return SET_ERROR(kClass, kMethod, "certificate", 1, cert.getErrorMessage().getString());
  }
  RTBSCertificate& tbs = cert.getTBSCertificate();
  // Assigned before the error check, so a failure at step 2 or later leaves the serial (and later
  // the DN) already replaced while the private key stays as it was.
  m_bsSerialNumber = tbs.getSerialNumberByteString(false);
  if (tbs.getError() != 0) return SET_ERROR(kClass, kMethod, "pTBSCert", 2, tbs.getErrorMessage().getString());
  if (UDNSettings::RDN2Str(tbs.getIssuer(), m_bsIssuerDN) != 0) {
    return SET_ERROR(kClass, kMethod, "UDNSettings::RDN2Str", 3, kDnFailed);
  }
  RSubjectPublicKeyInfo& publicKeyInfo = tbs.getSubjectPublicKeyInfo();
  const ByteString publicKey = publicKeyInfo.getSubjectPublicKey();
  if (publicKeyInfo.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "pSubjectPubKeyInfo", 4, publicKeyInfo.getErrorMessage().getString());
  }
  ByteString trace;
  if (env::keyIdentifier(publicKey, m_bsSubjectKeyId, trace) != 0) {
    return SET_ERROR(kClass, kMethod, "pHash", 5, trace.getString());
  }
  // Set only when every earlier step succeeded. An empty PrivateKeyInfo is allowed: a matching
  // key-transport recipient then keeps only its encrypted key.
  m_bsPrivateKeyInfo = privateKeyInfo;
  return 0;
}

// Takes the values as given, with no parsing, and always returns 0. The key identifier is cleared,
// so from now on only recipients named by issuer and serial can match.
int PEnvelopedDataProcess::setRecipientIdentifier(const ByteString& issuerDN, const ByteString& serialNumber,
                                                  const ByteString& privateKeyInfo) {
  m_bsIssuerDN = issuerDN;
  m_bsSerialNumber = serialNumber;
  m_bsPrivateKeyInfo = privateKeyInfo;
  m_bsSubjectKeyId.clear();
  return 0;
}

// An empty identifier never matches a kekri, because findInKEKRecipientInfo requires a non-empty
// m_bsKEKId.
void PEnvelopedDataProcess::setKeyEncryptionKey(const ByteString& keyId, const ByteString& keyEncryptionKey) {
  m_bsKEKId = keyId;
  m_bsKEK = keyEncryptionKey;
}

// Filled only by a matching key-transport recipient, and cleared at the start of each parse.
void PEnvelopedDataProcess::getEncryptedKey(ByteString& out) { out = m_bsEncryptedKey; }

// parseEnvelopedData clears m_bsKey, so a key recovered by the caller (for example from
// getEncryptedKey) must be set after the parse and before getContent.
void PEnvelopedDataProcess::setContentEncryptionKey(const ByteString& key) { m_bsKey = key; }

void PEnvelopedDataProcess::getSymmetricKey(ByteString& key, ByteString& iv) {
  key = m_bsKey;
  iv = m_bsIv;
}

// Either pointer may be null; that output is then skipped.
void PEnvelopedDataProcess::getSymmetricAlgorithm(int* algId, int* encMode, ByteString& key, ByteString& iv) {
  if (algId != nullptr) *algId = m_nSymmetricAlgorithmId;
  if (encMode != nullptr) *encMode = m_nEncMode;
  key = m_bsKey;
  iv = m_bsIv;
}

// Empty before any successful parse, and after a parse that failed before the content type was
// read: code 1.
int PEnvelopedDataProcess::getContentType(ByteString& out) {
  if (m_bsContentType.getLength() == 0) {
    return SET_ERROR(kClass, "getContentType", "m_bsContentType", 1, "ContentType is empty.");
  }
  out = m_bsContentType;
  return 0;
}

// Shared by three callers. `codes` gives each caller its own step numbers for parse, DN conversion
// and serial read; for example, findInKeyTransRecipientInfo passes {3, 4, 5}, so a failed DN
// conversion is reported there as 4.
int PEnvelopedDataProcess::readIssuerAndSerial(const char* method, const char* label, const int (&codes)[3],
                                               const char* dnText, const ByteString& der, ByteString& issuerDN,
                                               ByteString& serial) {
  RIssuerAndSerialNumber issuerAndSerial;
  if (issuerAndSerial.fromASN1Object(der) != 0) {
    return SET_ERROR(kClass, method, label, codes[0], issuerAndSerial.getErrorMessage().getString());
  }
  if (UDNSettings::RDN2Str(issuerAndSerial.getIssuer(), issuerDN) != 0) {
    return SET_ERROR(kClass, method, "UDNSettings::RDN2Str", codes[1], dnText);
  }
  serial = issuerAndSerial.getSerialNumber();
  if (issuerAndSerial.getError() != 0) {
    return SET_ERROR(kClass, method, label, codes[2], issuerAndSerial.getErrorMessage().getString());
  }
  return 0;
}

// A caller with no stored DN never matches, even against an empty DN. The DN is compared by
// CompareDN (0 means equal), the serial octet by octet.
bool PEnvelopedDataProcess::isCallersIssuerAndSerial(const ByteString& issuerDN, const ByteString& serial) {
  return m_bsIssuerDN.getLength() > 0 && UDNSettings::CompareDN(issuerDN, m_bsIssuerDN) == 0 &&
         serial == m_bsSerialNumber;
}

// Clears only what belongs to the last message. The caller's identity, private key, KEK and the
// m_pRecInfos copy survive, so one identity can parse several messages in turn.
void PEnvelopedDataProcess::resetMessage() {
  m_bsEncryptedKey.clear();
  m_bsKey.clear();
  m_bsIv.clear();
  m_nSymmetricAlgorithmId = 0;
  m_nEncMode = 0;
  m_bsContentType.clear();
  m_bsEncryptedContent.clear();
  m_pCertSet.reset();
}

int PEnvelopedDataProcess::getPureEnvData(const ByteString& input, ByteString& out) {
  static constexpr char kMethod[] = "getPureEnvData";
  ASN1Sequence sequence;
  if (sequence.fromASN1Object(input) != 0) {
    return SET_ERROR(kClass, kMethod, "asnSeq", 1, sequence.getErrorMessage().getString());
  }
  // An EnvelopedData has at least three components, a ContentInfo two.
  if (sequence.getComponentCount() != 2) {
    // Anything whose component count is not 2 is passed on as an EnvelopedData;
    // REnvelopedData::fromASN1Object in the caller is what rejects it if it is not one.
    out = input;
    return 0;
  }
  RContentInfo contentInfo;
  if (contentInfo.fromASN1Object(input) != 0) {
    return SET_ERROR(kClass, kMethod, "asnSeq", 2, contentInfo.getErrorMessage().getString());
  }
  const ByteString type = contentInfo.getContentType();
  if (contentInfo.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "contentInfo", 3, contentInfo.getErrorMessage().getString());
  }
  // A ContentInfo of any other type is refused with 4 rather than passed on.
  if (type != env::kEnvelopedDataOid) return SET_ERROR(kClass, kMethod, "bsContentType", 4, "It is not envelopedData.");
  out = contentInfo.getContent();
  return 0;
}

// The order matters: the reset comes first, and the originator certificates are copied before the
// recipient walk, because findOriginaterPubKey reads them from m_pCertSet when a kari names its
// originator. A failure leaves whatever had already been stored, for example the certificate set.
int PEnvelopedDataProcess::parseEnvelopedData(const ByteString& input) {
  static constexpr char kMethod[] = "parseEnvelopedData";
  resetMessage();
  ByteString pure;
  if (const int code = getPureEnvData(input, pure)) {
    // getPureEnvData's own code (1 to 4) becomes this method's code.
    return SET_ERROR(kClass, kMethod, "this", code, m_bsErrorMsg.getString());
  }
  REnvelopedData enveloped;
  if (enveloped.fromASN1Object(pure) != 0) {
    return SET_ERROR(kClass, kMethod, "envelopedData", 2, enveloped.getErrorMessage().getString());
  }
  if ((enveloped.getBitMask() & REnvelopedData::kOriginatorInfo) != 0 &&
      (enveloped.getOriginatorInfo().getBitMask() & ROriginatorInfo::kCerts) != 0) {
    RCertificateSet& certs = enveloped.getOriginatorInfo().getCerts();
    // `enveloped` is local, so the certificates are re-encoded and parsed into a set this object
    // owns, which outlives the call.
    const ByteString certsDer = certs.toASN1Object();
    if (certs.getError() != 0) {
      return SET_ERROR(kClass, kMethod, "envelopedData", 3, certs.getErrorMessage().getString());
    }
    std::unique_ptr<RCertificateSet> set(new RCertificateSet());
    if (set->fromASN1Object(certsDer) != 0) {
      return SET_ERROR(kClass, kMethod, "envelopedData", 4, set->getErrorMessage().getString());
    }
    m_pCertSet = std::move(set);
  }
  RRecipientInfos& recipients = enveloped.getRecipientInfos();
  if (recipients.getCount() == 0) return SET_ERROR(kClass, kMethod, "pRecipientInfos", 5, kNotMine);
  // Passes on the walk's code: 1, 3, 4, 5 or POBJECT_NO_RECIPIENT.
  if (const int code = findMyRecipientInfo(recipients)) {
    return SET_ERROR(kClass, kMethod, "this", code, m_bsErrorMsg.getString());
  }
  REncryptedContentInfo& content = enveloped.getEncryptedContentInfo();
  const ByteString contentType = content.getContentType();
  if (content.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "pEncryptedContentInfo", 7, content.getErrorMessage().getString());
  }
  m_bsContentType = contentType;
  // Its codes, 8 to 16, are traced under this method's name.
  if (const int code = readContentAlgorithm(content.getContentEncryptionAlgorithm())) return code;
  // Detached content has no encryptedContent; m_bsEncryptedContent then stays empty and getContent
  // fails with 1.
  if ((content.getBitMask() & REncryptedContentInfo::kEncryptedContent) != 0) {
    const ByteString encrypted = content.getEncryptedContent();
    if (content.getError() != 0) {
      return SET_ERROR(kClass, kMethod, "pEncryptedContentInfo", 17, content.getErrorMessage().getString());
    }
    m_bsEncryptedContent = encrypted;
  }
  return 0;
}

// Takes the IV from the parameters first and then maps the OID to an algorithm id and mode; m_bsIv
// stays empty on the kIvLessOid path.
int PEnvelopedDataProcess::readContentAlgorithm(RAlgorithmIdentifier& algorithm) {
  static constexpr char kMethod[] = "parseEnvelopedData";
  const ByteString oid = algorithm.getAlgorithm();
  if (algorithm.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "pContentEncryptionAlgId", 8, algorithm.getErrorMessage().getString());
  }
  // Stays 0 unless the RC2 parameters carry a version; the value is handed to oid2code to choose
  // the RC2 variant.
  int rc2Version = 0;
  if (oid == env::kRc2CbcOid) {
    RRC2_CBC_Parameter parameter;
    if (parameter.fromASN1Object(algorithm.getParameters()) != 0) {
      return SET_ERROR(kClass, kMethod, "rc2CBCParameter", 9, parameter.getErrorMessage().getString());
    }
    if ((parameter.getBitMask() & RRC2_CBC_Parameter::kRC2ParameterVersion) != 0) {
      rc2Version = parameter.getRC2ParameterVersion();
      if (parameter.getError() != 0) {
        return SET_ERROR(kClass, kMethod, "rc2CBCParameter", 10, parameter.getErrorMessage().getString());
      }
    }
    m_bsIv = parameter.getIV();
    if (parameter.getError() != 0) {
      return SET_ERROR(kClass, kMethod, "rc2CBCParameter", 11, parameter.getErrorMessage().getString());
    }
  } else if (oid == kIvLessOid) {
    // Let through without an IV; the algorithm table refuses it below.
  } else if (algorithm.getParameters().getLength() == 0) {
    // Every other cipher must carry parameters holding its IV; absent ones give 13.
    return SET_ERROR(kClass, kMethod, "m_bsIv", 13, "IV does not exist.");
  } else {
    // The parameters must be an OCTET STRING, whose value is the IV.
    ASN1OctetString iv;
    if (iv.fromASN1Object(algorithm.getParameters()) != 0) {
      return SET_ERROR(kClass, kMethod, "asnParam", 14, iv.getErrorMessage().getString());
    }
    m_bsIv = iv.getValue();
    if (iv.getError() != 0) return SET_ERROR(kClass, kMethod, "asnParam", 15, iv.getErrorMessage().getString());
  }
  const OfbCipher* ofb = nullptr;
  for (const OfbCipher& c : kOfbCiphers) {
    // The two OIDs differ, so at most one entry can match.
    if (oid == c.oid) ofb = &c;
  }
  if (ofb != nullptr) {
    m_nSymmetricAlgorithmId = ofb->alg;
    m_nEncMode = ENCMODE_OFB;
  } else {
    PAlgorithmUtil algorithms;
    // OIDs the table does not know fail here with 16.
    if (algorithms.oid2code(oid.getString(), &m_nSymmetricAlgorithmId, &m_nEncMode, rc2Version) != 0) {
      return SET_ERROR(kClass, kMethod, "algUtil", 16, algorithms.getErrorMessage().getString());
    }
  }
  return 0;
}

// Walks the RecipientInfos in order and stops at the first one that is the caller's. The first
// octet selects the kind: 0x30 is a key-transport SEQUENCE, 0xA1 the [1] kari and 0xA2 the [2]
// kekri. An element that cannot be read, or any other tag, is skipped.
int PEnvelopedDataProcess::findMyRecipientInfo(RRecipientInfos& recipients) {
  static constexpr char kMethod[] = "findMyRecipientInfo";
  for (int i = 0; i < recipients.getCount(); ++i) {
    const ByteString recipient = recipients.getRecipientInfo(i);
    if (recipients.getError() != 0) {
      return SET_ERROR(kClass, kMethod, "pRecipientInfos", 1, recipients.getErrorMessage().getString());
    }
    unsigned char kind = 0;
    if (recipient.getAt(0, kind) != 0) continue;
    bool found = false;
    int code = 0;
    int walkCode = 0;
    if (kind == 0x30) {
      code = findInKeyTransRecipientInfo(recipient, found);
      walkCode = 3;
    } else if (kind == 0xA1) {
      code = findInKeyAgreeRecipientInfo(recipient, found);
      walkCode = 4;
    } else if (kind == 0xA2) {
      code = findInKEKRecipientInfo(recipient, found);
      walkCode = 5;
    } else {
      continue;  // a kind of recipient this side does not know: not the caller's
    }
    // A recipient that fails before it is known to be the caller's is
    // someone else's business; the caller's own failure ends the walk.
    if (found && code != 0) return SET_ERROR(kClass, kMethod, "this", walkCode, m_bsErrorMsg.getString());
    // Success means only that the caller was found. A key-transport match without a private key
    // returns here with the encrypted key stored and no content key.
    if (found) return 0;
  }
  // Reached when no element matched, including when every element failed before it was known to be
  // the caller's.
  return SET_ERROR(kClass, kMethod, "pRecipientInfos", POBJECT_NO_RECIPIENT, kNotMine);
}

// Sets `found` only after the identifier matched. Every error before that point leaves it false,
// so findMyRecipientInfo passes over that recipient.
int PEnvelopedDataProcess::findInKeyTransRecipientInfo(const ByteString& recipientInfo, bool& found) {
  static constexpr char kMethod[] = "findInKeyTransRecipientInfo";
  found = false;
  RKeyTransRecipientInfo ktri;
  if (ktri.fromASN1Object(recipientInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "keyTransRecipientInfo", 1, ktri.getErrorMessage().getString());
  }
  RRecipientIdentifier& rid = ktri.getRid();
  // The bit mask is compared with ==, so it must name exactly one choice.
  if (rid.getBitMask() == RRecipientIdentifier::kIssuerAndSerialNumber) {
    ByteString issuerDN, serial;
    if (const int code = readIssuerAndSerial(kMethod, "issuerAndSerialNum", {3, 4, 5}, kDnFailed,
                                             rid.getIssuerAndSerialNumber(), issuerDN, serial)) {
      return code;
    }
    found = isCallersIssuerAndSerial(issuerDN, serial);
  } else if (rid.getBitMask() == RRecipientIdentifier::kSubjectKeyIdentifier) {
    ASN1OctetString keyId;
    if (keyId.fromASN1Object(rid.getSubjectKeyIdentifier()) != 0) {
      return SET_ERROR(kClass, kMethod, "asnSubjectKeyId", 7, keyId.getErrorMessage().getString());
    }
    // Requires a stored key identifier, which only the certificate form of setRecipientIdentifier
    // provides.
    found = m_bsSubjectKeyId.getLength() > 0 && keyId.getValue() == m_bsSubjectKeyId;
  } else {
    return SET_ERROR(kClass, kMethod, "pRecipientId", 8, "Unknown recipient identifier.");
  }
  // Not the caller's: returns 0 with `found` false, so the walk moves on.
  if (!found) return 0;
  const ByteString encryptedKey = ktri.getEncryptedKey();
  if (ktri.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "keyTransRecipientInfo", 9, ktri.getErrorMessage().getString());
  }
  m_bsEncryptedKey = encryptedKey;
  // Without a private key the content key is the caller's to recover.
  if (m_bsPrivateKeyInfo.getLength() == 0) return 0;
  RAlgorithmIdentifier& keyEncryption = ktri.getKeyEncryptionAlgorithm();
  const bool oaep = keyEncryption.getAlgorithm() == env::kOaepOid;
  if (oaep) {
    // Only the defaults (SHA-1, MGF1 with SHA-1, empty label) are served;
    // absent parameters mean the defaults as well.
    RRSAES_OAEP_params params;
    const ByteString& der = keyEncryption.getParameters();
    if (der.getLength() > 0 && params.fromASN1Object(der) != 0) {
      return SET_ERROR(kClass, kMethod, "keyTransRecipientInfo", 10, params.getErrorMessage().getString());
    }
    // Any field the parameters record explicitly is refused with 11, even if its value is the
    // default.
    if (params.getBitMask() != 0) {
      return SET_ERROR(kClass, kMethod, "keyTransRecipientInfo", 11, "Only sha1 with RSA-OAEP is supported.");
    }
  }
  PPrivateKey privateKey;
  ByteString key;
  // The last argument picks the padding: 1 for OAEP, 0 for PKCS#1 v1.5. PPrivateKey's own code
  // becomes this method's code.
  if (const int code = privateKey.decrypt(m_bsPrivateKeyInfo, m_bsEncryptedKey, key, oaep ? 1 : 0)) {
    return SET_ERROR(kClass, kMethod, "privateKey", code, privateKey.getErrorMessage().getString());
  }
  m_bsKey = key;
  return 0;
}

// The [2] tag is stripped by env::untagged before the record reads the SEQUENCE. Anything but
// version 4 fails with 2.
int PEnvelopedDataProcess::findInKEKRecipientInfo(const ByteString& recipientInfo, bool& found) {
  static constexpr char kMethod[] = "findInKEKRecipientInfo";
  found = false;
  ByteString sequence;
  RKEKRecipientInfo kekri;
  if (!env::untagged(recipientInfo, sequence) || kekri.fromASN1Object(sequence) != 0) {
    return SET_ERROR(kClass, kMethod, "kekRecipientInfo", 1, kekri.getErrorMessage().getString());
  }
  if (kekri.getVersion() != 4) {
    return SET_ERROR(kClass, kMethod, "kekRecipientInfo", 2, "kekRecipientInfo version must be 4.");
  }
  // Date and other of the KEKIdentifier do not take part.
  found = m_bsKEKId.getLength() > 0 && kekri.getKekid().getKeyIdentifier() == m_bsKEKId;
  if (!found) return 0;
  RAlgorithmIdentifier& wrapAlgorithm = kekri.getKeyEncryptionAlgorithm();
  // Each outcome of env::readWrapAlgorithm has its own code here: 3, 6, 7, or 10 for any other
  // outcome.
  const env::WrapRead wrap = env::readWrapAlgorithm(wrapAlgorithm);
  switch (wrap.step) {
    case env::WrapStep::kOk:
      break;
    case env::WrapStep::kOid:
      return SET_ERROR(kClass, kMethod, "pAlgorithmId", 3, wrap.failedText);
    case env::WrapStep::kParameter:
      return SET_ERROR(kClass, kMethod, "asnInt", 6, wrap.failedText);
    case env::WrapStep::kUnsupported:
      return SET_ERROR(kClass, kMethod, "lRC2Version", 7,
                       veld::textf("lRC2Version(%d) is not supported.", wrap.rc2Version).c_str());
    default:
      return SET_ERROR(kClass, kMethod, "this", 10, "Unknown Key encryption algorithm.");
  }
  const ByteString encryptedKey = kekri.getencryptedKey();
  if (kekri.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "kekRecipientInfo", 4, kekri.getErrorMessage().getString());
  }
  PKEKAlgorithm unwrap;
  unwrap.setKEK(m_bsKEK);
  ByteString key;
  // Triple DES is unwrapped by its own routine; every other wrap algorithm id goes to the RC2
  // unwrap with that id. A failure gives 4 for Triple DES and 8 for RC2.
  const bool tripleDes = wrap.algId == ALGID_DES_EDE3;
  const int unwrapped =
      tripleDes ? unwrap.unwrapTripleDESKey(encryptedKey, key) : unwrap.unwrapRC2Key(encryptedKey, wrap.algId, key);
  if (unwrapped != 0) {
    const int code = tripleDes ? 4 : 8;
    return SET_ERROR(kClass, kMethod, "kekAlgo", code, unwrap.getErrorMessage().getString());
  }
  m_bsKey = key;
  return 0;
}

// Strips the [1] tag, converts the originatorKey into the form the records parse, and requires
// version 3. Then it finds the caller among the encrypted keys, checks the agreement OID, gets the
// originator's public key, reads the key wrap and the optional UKM, and lets PPrivateKey derive
// and unwrap the content key.
int PEnvelopedDataProcess::findInKeyAgreeRecipientInfo(const ByteString& recipientInfo, bool& found) {
  static constexpr char kMethod[] = "findInKeyAgreeRecipientInfo";
  found = false;
  ByteString sequence, recordForm;
  RKeyAgreeRecipientInfo kari;
  if (!env::untagged(recipientInfo, sequence) || !env::originatorKeyForRecords(sequence, recordForm) ||
      kari.fromASN1Object(recordForm) != 0) {
    return SET_ERROR(kClass, kMethod, "keyAgreeRecipientInfo", 1, kari.getErrorMessage().getString());
  }
  if (kari.getVersion() != 3) {
    return SET_ERROR(kClass, kMethod, "keyAgreeRecipientInfo", 2, "keyAgreementRecipientInfo version must be 3.");
  }
  // The recipient comes first: a kari for someone else is passed over
  // before its originator is looked for.
  ByteString encryptedKey;
  if (const int code = findKariRecipient(kari.getRecipientEncryptedKeys(), found, encryptedKey)) return code;
  if (!found) return 0;

  RAlgorithmIdentifier& keyEncryption = kari.getKeyEncryptionAlgorithm();
  const ByteString agreementOid = keyEncryption.getAlgorithm();
  if (keyEncryption.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "pAlgorithmIdentifier", 8, keyEncryption.getErrorMessage().getString());
  }
  // Only ephemeral-static DH, static-static DH and the standard ECDH scheme are accepted; any
  // other OID gives 19.
  if (agreementOid != env::kEsdhOid && agreementOid != env::kSsdhOid && agreementOid != env::kEcdhStdOid) {
    return SET_ERROR(kClass, kMethod, "bsAlgorithm", 19,
                     veld::textf("bsAlgorithm(%s) is unknown algorithm.", agreementOid.getString()).c_str());
  }
  ByteString originatorKey;
  // For the standard ECDH scheme an originatorKey sent without its curve is completed from the
  // caller's own key.
  if (const int code = kariOriginatorKey(kari.getOriginator(), agreementOid == env::kEcdhStdOid, originatorKey)) {
    return code;
  }
  int algId = 0;
  if (const int code = kariWrapAlgorithm(keyEncryption, algId)) return code;
  // The UKM is optional and is passed empty when absent.
  const ByteString ukm =
      (kari.getBitMask() & RKeyAgreeRecipientInfo::kUkm) != 0 ? kari.getUserKeyingMaterial() : ByteString();
  // The standard scheme's Z through the key operation's cofactor ECDH.
  ByteString ownKey = m_bsPrivateKeyInfo;
  // ownKey starts as m_bsPrivateKeyInfo and is replaced by env::standardDhPrivateKey's conversion
  // only for the standard ECDH scheme.
  if (agreementOid == env::kEcdhStdOid && !env::standardDhPrivateKey(m_bsPrivateKeyInfo, ownKey)) {
    return SET_ERROR(kClass, kMethod, "priKeyInfo", 20, "PrivateKeyInfo is not readable.");
  }
  PPrivateKey privateKey;
  ByteString key;
  if (privateKey.decrypt(ownKey, originatorKey, algId, ukm, encryptedKey, key) != 0) {
    return SET_ERROR(kClass, kMethod, "privateKey", 29, privateKey.getErrorMessage().getString());
  }
  m_bsKey = key;
  return 0;
}

// Traced under findInKeyAgreeRecipientInfo. The loop stops at the first element that names the
// caller and copies that element's encrypted key. An error on any earlier element returns with
// `found` still false.
int PEnvelopedDataProcess::findKariRecipient(RRecipientEncryptedKeys& encryptedKeys, bool& found,
                                             ByteString& encryptedKey) {
  static constexpr char kMethod[] = "findInKeyAgreeRecipientInfo";
  for (int i = 0; i < encryptedKeys.getCount() && !found; ++i) {
    const ByteString element = encryptedKeys.getRecipientEncryptedKey(i);
    if (encryptedKeys.getError() != 0) {
      return SET_ERROR(kClass, kMethod, "pRecipientEncryptedKeys", 9, encryptedKeys.getErrorMessage().getString());
    }
    RRecipientEncryptedKey record;
    if (record.fromASN1Object(element) != 0) {
      return SET_ERROR(kClass, kMethod, "recipientEncryptedKey", 10, record.getErrorMessage().getString());
    }
    RKeyAgreeRecipientIdentifier& rid = record.getRid();
    if (rid.getBitMask() == RKeyAgreeRecipientIdentifier::kIssuerAndSerialNumber) {
      ByteString issuerDN, serial;
      if (const int code = readIssuerAndSerial(kMethod, "issuerAndSerialNumber", {12, 13, 14}, kDnFailed,
                                               rid.getIssuerAndSerialNumber(), issuerDN, serial)) {
        return code;
      }
      found = isCallersIssuerAndSerial(issuerDN, serial);
    } else if (rid.getBitMask() == RKeyAgreeRecipientIdentifier::kRecipientKeyIdentifier) {
      // [0] IMPLICIT in the SEQUENCE's place: read with the SEQUENCE tag.
      ByteString untaggedId = rid.getRecipientKeyIdentifier();
      RRecipientKeyIdentifier keyId;
      // Works on a copy: only the first octet, the [0] tag, is replaced by 0x30, so
      // RRecipientKeyIdentifier can parse the rest unchanged as a SEQUENCE.
      if (untaggedId.setAt(0, 0x30) != 0 || keyId.fromASN1Object(untaggedId) != 0) {
        return SET_ERROR(kClass, kMethod, "rKeyId", 16, keyId.getErrorMessage().getString());
      }
      found = m_bsSubjectKeyId.getLength() > 0 && keyId.getSubjectKeyIdentifier() == m_bsSubjectKeyId;
    } else {
      return SET_ERROR(kClass, kMethod, "pRid", 18, "Unknown KeyAgreeRecipientIdentifier type.");
    }
    if (found) encryptedKey = record.getEncryptedKey();
  }
  return 0;
}

// An originator named by issuer and serial (kind 1) or by key identifier (kind 2) is looked up in
// the certificates parseEnvelopedData kept. An originatorKey is untagged into a
// SubjectPublicKeyInfo.
int PEnvelopedDataProcess::kariOriginatorKey(ROriginatorIdentifierOrKey& originator, bool standardEcdh,
                                             ByteString& originatorKey) {
  static constexpr char kMethod[] = "findInKeyAgreeRecipientInfo";
  switch (originator.getBitMask()) {
    case ROriginatorIdentifierOrKey::kIssuerAndSerialNumber:
      if (findOriginaterPubKey(1, originator.getIssuerAndSerialNumber(), originatorKey) != 0) {
        return SET_ERROR(kClass, kMethod, "this", 4, m_bsErrorMsg.getString());
      }
      return 0;
    case ROriginatorIdentifierOrKey::kSubjectKeyIdentifier:
      if (findOriginaterPubKey(2, originator.getSubjectKeyIdentifier(), originatorKey) != 0) {
        return SET_ERROR(kClass, kMethod, "this", 6, m_bsErrorMsg.getString());
      }
      return 0;
    case ROriginatorIdentifierOrKey::kOriginatorKey:
      if (!env::untagged(originator.getOriginatorPublicKey(), originatorKey)) {
        return SET_ERROR(kClass, kMethod, "pOriginatorIdentifierOrKey", 5, "originatorKey is not readable.");
      }
      // The same string is both input and output; completeOriginatorKey parses the input into
      // `info` before it writes the output.
      return standardEcdh ? completeOriginatorKey(originatorKey, originatorKey) : 0;
    default:
      return SET_ERROR(kClass, kMethod, "pOriginatorIdentifierOrKey", 7, "Unknown originatorIdentifierOrKey type.");
  }
}

// The key agreement algorithm's parameters are themselves an AlgorithmIdentifier that names the
// key wrap. Its algorithm id is written to `algId` only on success.
int PEnvelopedDataProcess::kariWrapAlgorithm(RAlgorithmIdentifier& keyEncryption, int& algId) {
  static constexpr char kMethod[] = "findInKeyAgreeRecipientInfo";
  RAlgorithmIdentifier wrapAlgorithm;
  if (wrapAlgorithm.fromASN1Object(keyEncryption.getParameters()) != 0) {
    return SET_ERROR(kClass, kMethod, "keyWrapAlgorithm", 23, wrapAlgorithm.getErrorMessage().getString());
  }
  const env::WrapRead wrap = env::readWrapAlgorithm(wrapAlgorithm);
  switch (wrap.step) {
    case env::WrapStep::kOk:
      algId = wrap.algId;
      return 0;
    case env::WrapStep::kOid:
      return SET_ERROR(kClass, kMethod, "keyWrapAlgorithm", 24, wrap.failedText);
    case env::WrapStep::kParameter:
      return SET_ERROR(kClass, kMethod, "asnInt", 25, wrap.failedText);
    case env::WrapStep::kUnsupported:
      return SET_ERROR(kClass, kMethod, "lVersion", 26,
                       veld::textf("lVersion(%d) is not supported.", wrap.rc2Version).c_str());
    default:
      return SET_ERROR(kClass, kMethod, "bsKeyWrapAlgorithm", 28,
                       veld::textf("bsKeyWrapAlgorithm(%s) is unknown algorithm.", wrap.oid.getString()).c_str());
  }
}

// Needs the caller's PrivateKeyInfo, even when the key turns out to need no change. A key that
// names its parameters, or is not ecPublicKey, is passed through as it is. For example, an
// ecPublicKey with absent or NULL parameters is re-encoded with the parameters of the caller's
// private key algorithm.
int PEnvelopedDataProcess::completeOriginatorKey(const ByteString& originatorKey, ByteString& publicKeyInfo) {
  static constexpr char kMethod[] = "findInKeyAgreeRecipientInfo";
  RPrivateKeyInfo own;
  if (own.fromASN1Object(m_bsPrivateKeyInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "priKeyInfo", 20, own.getErrorMessage().getString());
  }
  RSubjectPublicKeyInfo info;
  if (info.fromASN1Object(originatorKey) != 0) {
    return SET_ERROR(kClass, kMethod, "pubKeyInfo", 21, info.getErrorMessage().getString());
  }
  const ByteString parameters = info.getAlgorithm().getParameters();
  // The NULL encoding 05 00 counts as no parameters.
  const bool named = parameters.getLength() > 0 && parameters != ByteString("\x05\x00", 2);
  if (named || info.getAlgorithm().getAlgorithm() != env::kEcPublicKeyOid) {
    publicKeyInfo = originatorKey;
    return 0;
  }
  // Sent without its curve: it is the curve of the key it was agreed with.
  RAlgorithmIdentifier algorithm;
  algorithm.setAlgorithm(env::kEcPublicKeyOid, true);
  algorithm.setParameters(own.getPrivateKeyAlgorithm().getParameters());
  const ByteString completed = info.setAlgorithm(algorithm) == 0 ? info.toASN1Object() : ByteString();
  if (info.getError() != 0 || completed.getLength() == 0) {
    return SET_ERROR(kClass, kMethod, "pubKeyInfo", 22, info.getErrorMessage().getString());
  }
  publicKeyInfo = completed;
  return 0;
}

// Needs the certificate set parseEnvelopedData kept (1 when there is none). kind 1 matches a
// certificate's issuer DN and serial; any other kind matches the key identifier of its public key.
// A set element that is not an X.509 certificate ends the search with 4, even if a later element
// would match.
int PEnvelopedDataProcess::findOriginaterPubKey(int kind, const ByteString& identifier, ByteString& publicKeyInfo) {
  static constexpr char kMethod[] = "findOriginaterPubKey";
  if (!m_pCertSet) return SET_ERROR(kClass, kMethod, "m_pCertSet", 1, "You need Originaotr certificate.");
  ByteString wantedDN, wantedSerial, wantedKeyId;
  if (kind == 1) {
    if (const int code = readIssuerAndSerial(kMethod, "issuerAndSerialNumber", {7, 8, 9}, kDnFailed, identifier,
                                             wantedDN, wantedSerial)) {
      return code;
    }
  } else {
    ASN1OctetString keyId;
    if (keyId.fromASN1Object(identifier) != 0) {
      return SET_ERROR(kClass, kMethod, "asnSubjectKeyId", 13, keyId.getErrorMessage().getString());
    }
    wantedKeyId = keyId.getValue();
  }
  for (int i = 0; i < m_pCertSet->getCount(); ++i) {
    const ByteString choiceDer = m_pCertSet->getCertificateChoices(i);
    if (m_pCertSet->getError() != 0) {
      return SET_ERROR(kClass, kMethod, "m_pCertSet", 2, m_pCertSet->getErrorMessage().getString());
    }
    RCertificateChoices choice;
    if (choice.fromASN1Object(choiceDer) != 0) {
      return SET_ERROR(kClass, kMethod, "certChoices", 3, choice.getErrorMessage().getString());
    }
    if (choice.getBitMask() != RCertificateChoices::kCertificate) {
      return SET_ERROR(kClass, kMethod, "certChoices", 4, "Not support except x509Certficate.");
    }
    RCertificate cert;
    if (cert.fromASN1Object(choice.getCertificate()) != 0) {
      return SET_ERROR(kClass, kMethod, "cert", 6, cert.getErrorMessage().getString());
    }
    RTBSCertificate& tbs = cert.getTBSCertificate();
    RSubjectPublicKeyInfo& info = tbs.getSubjectPublicKeyInfo();
    bool match = false;
    if (kind == 1) {
      ByteString certDN;
      if (UDNSettings::RDN2Str(tbs.getIssuer(), certDN) != 0) {
        return SET_ERROR(kClass, kMethod, "UDNSettings::RDN2Str", 10, kDnFailed);
      }
      if (UDNSettings::CompareDN(certDN, wantedDN) == 0) {
        const ByteString serial = tbs.getSerialNumberByteString(false);
        if (tbs.getError() != 0) return SET_ERROR(kClass, kMethod, "pTBSCert", 11, tbs.getErrorMessage().getString());
        // The serial is read only for certificates whose issuer matched.
        match = serial == wantedSerial;
      }
    } else {
      const ByteString bits = info.getSubjectPublicKey();
      if (info.getError() != 0) {
        return SET_ERROR(kClass, kMethod, "pSubjectPubKeyInfo", 15, info.getErrorMessage().getString());
      }
      ByteString keyId, trace;
      // Same derivation as in setRecipientIdentifier, so both sides compare like with like.
      if (env::keyIdentifier(bits, keyId, trace) != 0) {
        return SET_ERROR(kClass, kMethod, "pHash", 16, trace.getString());
      }
      match = keyId == wantedKeyId;
    }
    if (match) {
      // The result is the matching certificate's whole SubjectPublicKeyInfo, re-encoded.
      const ByteString der = info.toASN1Object();
      if (info.getError() != 0) {
        return SET_ERROR(kClass, kMethod, "pSubjectPubKeyInfo", 12, info.getErrorMessage().getString());
      }
      publicKeyInfo = der;
      return 0;
    }
  }
  // No certificate matched: 17.
  return SET_ERROR(kClass, kMethod, "bExist", 17, "Find Orifinator publickey is failed.");
}

int PEnvelopedDataProcess::getContent(ByteString& out) {
  static constexpr char kMethod[] = "getContent";
  // Empty when the message was detached, was never parsed, or its parse failed before the content
  // was read.
  if (m_bsEncryptedContent.getLength() == 0) {
    return SET_ERROR(kClass, kMethod, "encrypt", 1, "The encrypted content does not exist.");
  }
  WQEncrypt cipher;
  ByteString content;
  // Uses the cipher, mode and IV from the last parse and whatever m_bsKey holds, recovered or set
  // by the caller; PKCS#5 padding is expected.
  if (cipher.DecryptData(m_nSymmetricAlgorithmId, m_nEncMode, m_bsKey, m_bsIv, m_bsEncryptedContent, content,
                         PADDING_PKCS5) != 0) {
    return SET_ERROR(kClass, kMethod, "encrypt", 2, cipher.getErrorMessage().getString());
  }
  out = content;
  return 0;
}

// Works without parseEnvelopedData and leaves its state alone. The recipients are re-encoded into
// m_pRecInfos, which getRecipientInfo reads. `*count` is zeroed first, so it stays 0 on failure.
int PEnvelopedDataProcess::getRecipientCnt(const ByteString& input, int* count) {
  static constexpr char kMethod[] = "getRecipientCnt";
  if (count != nullptr) *count = 0;
  ByteString pure;
  if (const int code = getPureEnvData(input, pure)) {
    return SET_ERROR(kClass, kMethod, "this", code, m_bsErrorMsg.getString());
  }
  REnvelopedData enveloped;
  if (enveloped.fromASN1Object(pure) != 0) {
    return SET_ERROR(kClass, kMethod, "envData", 2, enveloped.getErrorMessage().getString());
  }
  // Created once and refilled on later calls.
  if (!m_pRecInfos) m_pRecInfos.reset(new RRecipientInfos());
  RRecipientInfos& recipients = enveloped.getRecipientInfos();
  const ByteString recipientsDer = recipients.toASN1Object();
  if (recipients.getError() != 0 || m_pRecInfos->fromASN1Object(recipientsDer) != 0) {
    return SET_ERROR(kClass, kMethod, "m_pRecInfos", 4,
                     (recipients.getError() != 0 ? recipients : *m_pRecInfos).getErrorMessage().getString());
  }
  if (count != nullptr) *count = m_pRecInfos->getCount();
  return 0;
}

// `type` works both ways: 0 (or a null pointer) asks for the naming of a key-transport recipient,
// and 1 or 2 asks for its issuer DN and serial, or its key identifier. Only key-transport
// recipients are answered.
int PEnvelopedDataProcess::getRecipientInfo(int index, int* type, ByteString& first, ByteString& second) {
  static constexpr char kMethod[] = "getRecipientInfo";
  if (!m_pRecInfos) return SET_ERROR(kClass, kMethod, "m_pRecInfos", 1, "First use getRecipientCnt.");
  if (index < 0 || index >= m_pRecInfos->getCount()) {
    return SET_ERROR(kClass, kMethod, "nIndex", 2, "The Index exceed the recipient count.");
  }
  // By the first octet, as the walk goes: the record of the other kinds
  // reads only the tag form the records write.
  const ByteString recipient = m_pRecInfos->getRecipientInfo(index);
  unsigned char kind = 0;
  if (recipient.getAt(0, kind) != 0 || (kind != 0x30 && kind != 0xA1 && kind != 0xA2)) {
    return SET_ERROR(kClass, kMethod, "recInfo", 3, veld::textf("RecipientInfo(%d) is not readable.", index).c_str());
  }
  const int wanted = type != nullptr ? *type : 0;
  if (kind != 0x30) {
    // For a kari or kekri, a query fails with 10, while a request for 1 or 2 returns 0 and leaves
    // the outputs untouched.
    if (wanted == 0) return SET_ERROR(kClass, kMethod, "recInfo", 10, "Unsupported recipient info type is used.");
    return 0;
  }
  RKeyTransRecipientInfo ktri;
  if (ktri.fromASN1Object(recipient) != 0) {
    return SET_ERROR(kClass, kMethod, "keyTransInfo", 4, ktri.getErrorMessage().getString());
  }
  RRecipientIdentifier& rid = ktri.getRid();
  if (rid.getBitMask() == RRecipientIdentifier::kIssuerAndSerialNumber) {
    if (wanted == 0) {
      // 1 means issuer and serial number; nothing else is read.
      if (type != nullptr) *type = 1;
      return 0;
    }
    // Asked for a key identifier from a recipient named by issuer and serial: 5.
    if (wanted != 1) return SET_ERROR(kClass, kMethod, "pType", 5, "Use getRecipientInfo_ktri_IssAndSerialNum");
    ByteString issuerDN, serial;
    if (const int code = readIssuerAndSerial(kMethod, "issAndSerialNum", {6, 7, 8}, "RDN2Str is failed.",
                                             rid.getIssuerAndSerialNumber(), issuerDN, serial)) {
      return code;
    }
    first = issuerDN;
    second = serial;
    return 0;
  }
  if (wanted == 0) {
    // 2 means a subject key identifier.
    if (type != nullptr) *type = 2;
    return 0;
  }
  if (wanted != 2) return SET_ERROR(kClass, kMethod, "recInfo", 9, "Use getRecipientInfo_ktri_SubjectKeyID");
  // Gets the identifier as the choice holds it, the OCTET STRING's encoding, not its bare value.
  first = rid.getSubjectKeyIdentifier();
  return 0;
}

// Queries with 0, so a key-transport recipient gives 1 or 2. A kari or kekri fails with 1, and
// `*type` stays 0.
int PEnvelopedDataProcess::getRecipientInfoType(int index, int* type) {
  ByteString first, second;
  int kind = 0;
  if (type != nullptr) *type = 0;
  if (getRecipientInfo(index, &kind, first, second) != 0) {
    return SET_ERROR(kClass, "getRecipientInfoType", "this", 1, m_bsErrorMsg.getString());
  }
  if (type != nullptr) *type = kind;
  return 0;
}

// Asks for 1. A key-identifier recipient fails with 1 (getRecipientInfo's 9); a kari or kekri
// returns 0 with the outputs untouched.
int PEnvelopedDataProcess::getRecipientInfo_ktri_IssAndSerialNum(int index, ByteString& issuerDN,
                                                                 ByteString& serialNumber) {
  int kind = 1;
  if (getRecipientInfo(index, &kind, issuerDN, serialNumber) != 0) {
    return SET_ERROR(kClass, "getRecipientInfo_ktri_IssAndSerialNum", "this", 1, m_bsErrorMsg.getString());
  }
  return 0;
}

// Asks for 2. An issuer-and-serial recipient fails with 1 (getRecipientInfo's 5); a kari or kekri
// returns 0 with `keyId` untouched.
int PEnvelopedDataProcess::getRecipientInfo_ktri_SubjectKeyID(int index, ByteString& keyId) {
  int kind = 2;
  ByteString unused;
  if (getRecipientInfo(index, &kind, keyId, unused) != 0) {
    return SET_ERROR(kClass, "getRecipientInfo_ktri_SubjectKeyID", "this", 1, m_bsErrorMsg.getString());
  }
  return 0;
}
