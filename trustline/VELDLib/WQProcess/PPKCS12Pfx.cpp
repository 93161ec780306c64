// The PFX side of PPKCS12: reading a file into pairs, further certificates
// and CRLs, and writing the pairs out. The password-based steps it calls are
// in PPKCS12.cpp.
#include <cstring>
#include <functional>
#include <utility>

#include "ASN1OctetString.h"
#include "PPKCS12.h"
#include "RAlgorithmIdentifier.h"
#include "RAttribute.h"
#include "RAuthenticatedSafe.h"
#include "RCRLBag.h"
#include "RCertBag.h"
#include "RContentInfo.h"
#include "RDigestInfo.h"
#include "REncryptedContentInfo.h"
#include "REncryptedData.h"
#include "REncryptedPrivateKeyInfo.h"
#include "RMacData.h"
#include "RPBEParameter.h"
#include "RPFX.h"
#include "RPrivateKeyInfo.h"
#include "RSafeBag.h"
#include "RSafeContents.h"
#include "UPem.h"
#include "internal/PrivateKeyInfoDecode.h"

namespace {

// Class and method labels for SET_ERROR, so each trace names where a failure arose. readSafe,
// readBags, fileShroudedKey and checkIntegrity report under kRead because they only run inside
// setPKCS12Data.
constexpr const char* kClass = "PPKCS12";
constexpr const char* kRead = "setPKCS12Data";
constexpr const char* kProcess = "ProcessData";
constexpr const char* kMake = "makePKCS12Data";

// Identifiers in the space-separated form that getContentType, getBagId and getAlgorithm return
// and that the setters take. Every type check below is a ByteString equality against one of these
// strings.
constexpr const char* kData = "1 2 840 113549 1 7 1";
constexpr const char* kEncryptedData = "1 2 840 113549 1 7 6";
constexpr const char* kKeyBag = "1 2 840 113549 1 12 10 1 1";
constexpr const char* kShroudedKeyBag = "1 2 840 113549 1 12 10 1 2";
constexpr const char* kCertBag = "1 2 840 113549 1 12 10 1 3";
constexpr const char* kCrlBag = "1 2 840 113549 1 12 10 1 4";
constexpr const char* kX509Cert = "1 2 840 113549 1 9 22 1";
constexpr const char* kWtlsCert = "1 2 840 113549 1 9 22 2";
constexpr const char* kX509Crl = "1 2 840 113549 1 9 23 1";
constexpr const char* kLocalKeyID = "1 2 840 113549 1 9 21";
constexpr const char* kSha1 = "1 3 14 3 2 26";
constexpr int kPemWtlsCertificate = 2;  // UPem's "WTLS CERTIFICATE" armour

// The six PKCS#12 PBE identifiers that setCertBagEncOID and setPkcs8KeyBagEncOID accept.
const char* const kPkcs12PbeOids[] = {
    "1 2 840 113549 1 12 1 1", "1 2 840 113549 1 12 1 2", "1 2 840 113549 1 12 1 3",
    "1 2 840 113549 1 12 1 4", "1 2 840 113549 1 12 1 5", "1 2 840 113549 1 12 1 6",
};

// A linear strcmp over the six identifiers. Null is refused before strcmp is reached, so the
// setters can report "(null)" in their text.
bool IsPkcs12PbeOid(const char* oid) {
  if (oid == nullptr) return false;
  for (const char* known : kPkcs12PbeOids) {
    if (std::strcmp(oid, known) == 0) return true;
  }
  return false;
}

// Reads an object's error text for SET_ERROR. Each call site uses it inside the SET_ERROR argument
// list, so the text is read while the object is still in scope.
template <class Object>
const char* TraceOf(Object& object) {
  return object.getErrorMessage().getString();
}

}  // namespace

namespace wqprocess_internal {

// Where a plain safe and an encrypted safe report the same step.
struct SafeCodes {
  int contents;       // the SafeContents do not decode
  int take;           // a SafeBag cannot be taken
  int bag;            // a SafeBag does not decode
  int bagType;        // its type cannot be read
  int attribute;      // a bag attribute does not decode
  int attributeType;  // its type cannot be read
  int keyId;          // the localKeyID value cannot be read
  int filedShrouded;  // ProcessData failed for a shrouded key
  int filed;          // ProcessData failed for any other bag
  // Other tools write one localKeyID; where a bag carries several, a plain
  // safe has always taken the first and an encrypted safe the last.
  bool firstKeyIdWins;
};

// Where a pair's certificate and a further certificate report the same step
// of makeCertBag (0: the step has no site of its own for that kind).
struct CertBagCodes {
  int x509Id, x509Value, wtlsId, pemEncode, wtlsValue, unknownType, encode, attributeType, bagId, addAttribute;
};

// The codes of a data safe's OCTET STRING value, its content type and its
// encoding, with the OCTET STRING's member label.
struct DataSafeCodes {
  int value, type, encode;
  const char* octetLabel;
};

}  // namespace wqprocess_internal

namespace {

using wqprocess_internal::CertBagCodes;
using wqprocess_internal::DataSafeCodes;
using wqprocess_internal::SafeCodes;

// Plain safes report 11 to 17, then 20 and 21, and keep the first localKeyID. Encrypted safes
// share codes between steps: 28 for taking and decoding a bag, 30 for an attribute and its type,
// and 32 for both kinds of filing failure. They keep the last localKeyID.
const SafeCodes kPlainSafe = {11, 12, 13, 14, 15, 16, 17, 20, 21, true};
const SafeCodes kEncryptedSafe = {27, 28, 28, 29, 30, 30, 31, 32, 32, false};
// A pair's certificate reports 10 to 19. A further certificate reports 22 to 29, with 0 for
// attributeType and addAttribute, because makeCertBag skips the attribute block when localKeyID is
// null.
const CertBagCodes kPairCert = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
const CertBagCodes kOtherCert = {22, 23, 24, 25, 26, 27, 28, 0, 29, 0};

// Restores the byte-wise password form when a read ends, however it ends:
// a file that verified under the other form says nothing of the next one.
class PasswordFormReset {
 public:
  // The destructor runs the stored reset, so every return path of setPKCS12Data runs it, early
  // error returns included.
  explicit PasswordFormReset(std::function<void()> reset) : m_reset(std::move(reset)) {}
  ~PasswordFormReset() { m_reset(); }

 private:
  std::function<void()> m_reset;
};

}  // namespace

// A null pointer is stored as the empty password, which keyGenAsc derives from an empty P.
void PPKCS12::setPassword(const char* password) { m_bsPassword = password == nullptr ? "" : password; }

void PPKCS12::setPassword(const ByteString& password) { m_bsPassword = password; }

// --- Reading.

int PPKCS12::setPKCS12Data(const ByteString& der) {
  // Declared first, so it is destroyed last on every return below. It puts m_passwordForm back to
  // kByteWise after checkIntegrity may have switched it to kUnicode for the decryptions of this
  // read.
  const PasswordFormReset reset([this] { m_passwordForm = PasswordForm::kByteWise; });
  RPFX pfx;
  // Code 1 carries the decoder's own trace when the input does not decode as a PFX.
  if (pfx.fromASN1Object(der) != 0) return SET_ERROR(kClass, kRead, "pfx", 1, TraceOf(pfx));
  if (pfx.getVersion() != 3) return SET_ERROR(kClass, kRead, "pfx", 2, "pfx version must be 3.");
  RContentInfo& pAuthSafe = pfx.getAuthSafe();
  // getContentType reports failure through the object's error state, not its return value, so the
  // check comes after the call.
  const ByteString authSafeType = pAuthSafe.getContentType();
  if (pAuthSafe.getError() != 0) return SET_ERROR(kClass, kRead, "pAuthSafe", 3, TraceOf(pAuthSafe));
  // The OCTET STRING decoder joins a constructed (BER) value, as some tools
  // write it; the MAC covers the joined content.
  ByteString authenticatedSafeDer;
  // For id-data the content is an OCTET STRING that wraps the AuthenticatedSafe DER. Any other
  // content type is passed on unwrapped to the AuthenticatedSafe decoder.
  if (authSafeType == kData) {
    ASN1OctetString asnSeq;
    if (asnSeq.fromASN1Object(pAuthSafe.getContent()) != 0) {
      return SET_ERROR(kClass, kRead, "asnSeq", 4, TraceOf(asnSeq));
    }
    authenticatedSafeDer = asnSeq.getValue();
  } else {
    authenticatedSafeDer = pAuthSafe.getContent();
  }
  // The MAC is checked over the unwrapped AuthenticatedSafe only for id-data. For other types
  // verifyMac is given an empty input.
  ByteString macData = authSafeType == kData ? authenticatedSafeDer : ByteString();
  // Integrity first: nothing of a file is decrypted before its MAC holds.
  const int integrity = checkIntegrity(pfx, macData);
  // checkIntegrity's code (35 to 38) is returned unchanged. On failure no safe is decoded and no
  // entry is added.
  if (integrity != 0) return integrity;

  RAuthenticatedSafe authenticatedSafe;
  if (authenticatedSafe.fromASN1Object(authenticatedSafeDer) != 0) {
    return SET_ERROR(kClass, kRead, "authenticatedSafe", 6, TraceOf(authenticatedSafe));
  }
  // Safes are read in order, and entries accumulate across them. A key in one safe and its
  // certificate in a later safe meet in the same slot through their localKeyID.
  for (int i = 0; i < authenticatedSafe.getCount(); ++i) {
    const ByteString contentInfo = authenticatedSafe.get(i);
    // get() reports failure through getError, so the check follows it and gives code 7.
    if (authenticatedSafe.getError() != 0) {
      return SET_ERROR(kClass, kRead, "subAuthenticatedSafe", 7, TraceOf(authenticatedSafe));
    }
    const int result = readSafe(contentInfo);
    if (result != 0) return result;
  }
  // The pair check runs only after every safe has been read, because a pair's key and certificate
  // may come from different safes. It also covers entries from earlier calls. Anything filed
  // during this call stays in the object when 34 is returned.
  for (int i = 0; i < m_nKeyCount; ++i) {
    const PKCS12KeyEntry& entry = m_pPKCS12Key[size_t(i)];
    if (entry.m_bsLocalKeyID.getLength() == 0 || entry.m_bsCertificate.getLength() == 0 ||
        entry.m_bsPrivateKeyInfo.getLength() == 0) {
      return SET_ERROR(kClass, "getKeyAndCert", "m_pPKCS12Key", 34, "There is a cert and key pair which is not match.");
    }
  }
  return 0;
}

// Verifies the MAC over authenticatedSafe before anything is decrypted. On success, m_passwordForm
// is left at the form that verified, and decrypt then uses that form for the bags of this read.
int PPKCS12::checkIntegrity(RPFX& pfx, ByteString& authenticatedSafe) {
  // Without MacData, 0 is returned with nothing checked, but only after setAllowNoMac(true).
  // m_passwordForm then stays kByteWise.
  if ((pfx.getBitMask() & RPFX::kMacData) == 0) {
    if (m_bAllowNoMac) return 0;
    return SET_ERROR(kClass, kRead, "macData", 37,
            "The PFX has no MacData: its integrity cannot be checked, and reading it is not allowed.");
  }
  RMacData& macData = pfx.getMacData();
  RAlgorithmIdentifier& pMacAlg = macData.getMac().getDigestAlgorithm();
  const ByteString macAlg = pMacAlg.getAlgorithm();
  // A MacData whose digest algorithm cannot be read gives 35.
  if (pMacAlg.getError() != 0) return SET_ERROR(kClass, kRead, "pMacAlg", 35, TraceOf(pMacAlg));
  // Only SHA-1 is verified. For example, a SHA-256 MacData stops here with 38, and the digest
  // identifier is placed in the text.
  if (!(macAlg == kSha1)) {
    ByteString text;
    text.format("The MAC digest algorithm(%s) is not supported.", macAlg.getString());
    return SET_ERROR(kClass, kRead, "pMacAlg", 38, text.getString());
  }
  const ByteString expected = macData.getMac().getDigest();
  const ByteString salt = macData.getMacSalt();
  const int iterations = macData.getIterations();
  // The byte-wise form first, then RFC 7292's where it differs; the form
  // that verifies decrypts the bags.
  PasswordForm forms[2];
  // readingForms returns 1 or 2 forms, or 0 when the password text cannot be converted. The 0 case
  // is reported as 36 and keeps the conversion trace.
  const int count = readingForms(m_bsPassword, forms);
  if (count == 0) return SET_ERROR(kClass, kRead, "this", 36, m_bsErrorMsg.getString());
  ByteString firstTrace;
  // Example: the empty password gives two forms. If the byte-wise MAC fails and the Unicode one
  // verifies, the method returns 0 with kUnicode set, and every safe and shrouded key of this read
  // is decrypted under it.
  for (int i = 0; i < count; ++i) {
    m_passwordForm = forms[i];
    if (verifyMac(m_bsPassword, salt, iterations, authenticatedSafe, expected) == 0) return 0;
    // The first attempt's trace is saved here. When every form fails it replaces the later
    // attempt's trace, so code 36 carries the byte-wise failure text.
    if (i == 0) firstTrace = m_bsErrorMsg;
  }
  m_passwordForm = PasswordForm::kByteWise;
  m_bsErrorMsg = firstTrace;
  return SET_ERROR(kClass, kRead, "this", 36, m_bsErrorMsg.getString());
}

// Reads one ContentInfo of the AuthenticatedSafe. An id-data safe goes straight to readBags as a
// plain safe. An id-encryptedData safe has its PBE parameters read and its content decrypted with
// the stored password before readBags. Any other type gives 33.
int PPKCS12::readSafe(const ByteString& contentInfo) {
  RContentInfo subAuthenticatedSafe;
  if (subAuthenticatedSafe.fromASN1Object(contentInfo) != 0) {
    return SET_ERROR(kClass, kRead, "subAuthenticatedSafe", 7, TraceOf(subAuthenticatedSafe));
  }
  const ByteString bsSafeContentsType = subAuthenticatedSafe.getContentType();
  if (subAuthenticatedSafe.getError() != 0) {
    return SET_ERROR(kClass, kRead, "subAuthenticatedSafe", 8, TraceOf(subAuthenticatedSafe));
  }
  if (bsSafeContentsType == kData) {
    ASN1OctetString asnSeq;
    if (asnSeq.fromASN1Object(subAuthenticatedSafe.getContent()) != 0) {
      return SET_ERROR(kClass, kRead, "asnSeq", 9, TraceOf(asnSeq));
    }
    // An empty safeOid marks a plain safe, so readBags leaves m_bsCertBagEncOID unchanged.
    return readBags(asnSeq.getValue(), kPlainSafe, ByteString());
  }
  if (!(bsSafeContentsType == kEncryptedData)) {
    ByteString text;
    text.format("bsSafeContentsType(%s) is unknown safe content type.", bsSafeContentsType.getString());
    return SET_ERROR(kClass, kRead, "bsSafeContentsType", 33, text.getString());
  }
  REncryptedData encryptedData;
  if (encryptedData.fromASN1Object(subAuthenticatedSafe.getContent()) != 0) {
    return SET_ERROR(kClass, kRead, "encryptedData", 21, TraceOf(encryptedData));
  }
  REncryptedContentInfo& pEncryptedContentInfo = encryptedData.getEncryptedContentInfo();
  RAlgorithmIdentifier& pAlgorithmId = pEncryptedContentInfo.getContentEncryptionAlgorithm();
  const ByteString oid = pAlgorithmId.getAlgorithm();
  if (pAlgorithmId.getError() != 0) return SET_ERROR(kClass, kRead, "pAlgorithmId", 22, TraceOf(pAlgorithmId));
  RPBEParameter pbeParam;
  // The PBEParameter holds the salt and iteration count that decrypt needs. Code 23 is returned
  // when it does not decode.
  if (pbeParam.fromASN1Object(pAlgorithmId.getParameters()) != 0) {
    return SET_ERROR(kClass, kRead, "pbeParam", 23, TraceOf(pbeParam));
  }
  // The result is discarded. The call only probes whether the content type decodes, and getError
  // then reports 24.
  pEncryptedContentInfo.getContentType();
  if (pEncryptedContentInfo.getError() != 0) {
    return SET_ERROR(kClass, kRead, "pEncryptedContentInfo", 24, TraceOf(pEncryptedContentInfo));
  }
  const ByteString encrypted = pEncryptedContentInfo.getEncryptedContent();
  // Code 25 covers two cases: the read failed, or the optional encrypted content is absent because
  // its bit is clear in the mask. In both cases there is nothing to decrypt.
  if (pEncryptedContentInfo.getError() != 0 ||
      (pEncryptedContentInfo.getBitMask() & REncryptedContentInfo::kEncryptedContent) == 0) {
    return SET_ERROR(kClass, kRead, "pEncryptedContentInfo", 25, "The encrypted content is absent or unreadable.");
  }
  ByteString plain;
  const int result =
      decrypt(oid, m_bsPassword, pbeParam.getSalt(), pbeParam.getIterationCount(), encrypted, plain);
  // decrypt's code becomes setPKCS12Data's code unchanged, with decrypt's trace attached. Codes 1
  // to 5 therefore overlap the PFX-level codes, and only the trace tells them apart.
  if (result != 0) return SET_ERROR(kClass, kRead, "pEncryptedContentInfo", result, m_bsErrorMsg.getString());
  // The safe's identifier is passed on so that certificate bags inside it record it as
  // m_bsCertBagEncOID. A later write then reuses the cipher that was read.
  return readBags(plain, kEncryptedSafe, oid);
}

// Decodes one SafeContents and files each bag in turn. Shrouded keys go through fileShroudedKey.
// Every other bag goes through ProcessData with its localKeyID, which is empty when the bag has
// none. The codes struct lets one loop serve both plain and encrypted safes.
int PPKCS12::readBags(const ByteString& safeContentsDer, const SafeCodes& codes, const ByteString& safeOid) {
  RSafeContents safeContents;
  if (safeContents.fromASN1Object(safeContentsDer) != 0) {
    return SET_ERROR(kClass, kRead, "safeContents", codes.contents, TraceOf(safeContents));
  }
  for (int i = 0; i < safeContents.getCount(); ++i) {
    const ByteString bagDer = safeContents.get(i);
    if (safeContents.getError() != 0) {
      return SET_ERROR(kClass, kRead, "safeContents", codes.take, TraceOf(safeContents));
    }
    RSafeBag safeBag;
    if (safeBag.fromASN1Object(bagDer) != 0) return SET_ERROR(kClass, kRead, "safeBag", codes.bag, TraceOf(safeBag));
    const ByteString bagType = safeBag.getBagId();
    if (safeBag.getError() != 0) return SET_ERROR(kClass, kRead, "safeBag", codes.bagType, TraceOf(safeBag));
    // Only encrypted safes pass a non-empty safeOid. Across several encrypted safes, the last one
    // holding a certificate bag sets the stored identifier.
    if (safeOid.getLength() > 0 && bagType == kCertBag) m_bsCertBagEncOID = safeOid;
    ByteString localKeyID;
    bool found = false;
    // With firstKeyIdWins the loop stops once a localKeyID has been found. Otherwise it runs to
    // the end and each later localKeyID overwrites the earlier one. Example: attributes
    // [localKeyID A, localKeyID B] give A in a plain safe and B in an encrypted one.
    for (int a = 0; a < safeBag.getBagAttributesCount() && !(found && codes.firstKeyIdWins); ++a) {
      RAttribute attribute;
      if (attribute.fromASN1Object(safeBag.getBagAttributes(a)) != 0) {
        return SET_ERROR(kClass, kRead, "attribute", codes.attribute, TraceOf(attribute));
      }
      const ByteString attributeType = attribute.getAttrType();
      if (attribute.getError() != 0) {
        return SET_ERROR(kClass, kRead, "attribute", codes.attributeType, TraceOf(attribute));
      }
      if (!(attributeType == kLocalKeyID)) continue;
      // Only the first value of the attribute is taken. It is kept as DER, and entries are matched
      // on that DER.
      localKeyID = attribute.getAttrValue(0);
      if (attribute.getError() != 0) return SET_ERROR(kClass, kRead, "attribute", codes.keyId, TraceOf(attribute));
      found = true;
    }
    // A shrouded key is decrypted wherever it sits: an EncryptedPrivateKeyInfo
    // filed as a key would pass for a PrivateKeyInfo until someone used it.
    if (bagType == kShroudedKeyBag) {
      const int result = fileShroudedKey(safeBag.getBagValue(), localKeyID, codes.filedShrouded);
      if (result != 0) return result;
    } else if (ProcessData(bagType, safeBag.getBagValue(), localKeyID) != 0) {
      return SET_ERROR(kClass, kRead, "this", codes.filed, m_bsErrorMsg.getString());
    }
  }
  return 0;
}

// Decrypts an EncryptedPrivateKeyInfo with the stored password and the current password form. The
// resulting PrivateKeyInfo is filed under localKeyID through ProcessData, as a shrouded key bag.
int PPKCS12::fileShroudedKey(const ByteString& content, const ByteString& localKeyID, int processCode) {
  REncryptedPrivateKeyInfo encryptedPrivateKeyInfo;
  if (encryptedPrivateKeyInfo.fromASN1Object(content) != 0) {
    // Both decode failures, of the structure and of its algorithm, share code 18.
    return SET_ERROR(kClass, kRead, "pAlgorithmId", 18, TraceOf(encryptedPrivateKeyInfo));
  }
  RAlgorithmIdentifier& pAlgorithmId = encryptedPrivateKeyInfo.getEncryptionAlgorithm();
  const ByteString oid = pAlgorithmId.getAlgorithm();
  if (pAlgorithmId.getError() != 0) return SET_ERROR(kClass, kRead, "pAlgorithmId", 18, TraceOf(pAlgorithmId));
  // The key cipher is remembered, so a later makePKCS12Data encrypts keys under the identifier
  // that was read. With several keys, the last one read decides.
  m_bsPkcs8KeyBagEncOID = oid;
  // A malformed PBEParameter leaves an empty salt and no count, which the
  // decryption refuses.
  RPBEParameter pbeParam(pAlgorithmId.getParameters());
  ByteString plain;
  const int result = decrypt(oid, m_bsPassword, pbeParam.getSalt(), pbeParam.getIterationCount(),
                             encryptedPrivateKeyInfo.getEncryptedData(), plain);
  if (result != 0) return SET_ERROR(kClass, kRead, "this", result, m_bsErrorMsg.getString());
  // ProcessData treats kShroudedKeyBag as a key bag, so the decrypted PrivateKeyInfo lands in the
  // entry's m_bsPrivateKeyInfo.
  if (ProcessData(kShroudedKeyBag, plain, localKeyID) != 0) {
    return SET_ERROR(kClass, kRead, "this", processCode, m_bsErrorMsg.getString());
  }
  return 0;
}

// A linear search by exact DER match. A new localKeyID claims the next slot and stores only the
// ID, so the key and certificate fill in later. Example: IDs A, B, A give slots 0, 1, 0 and leave
// m_nKeyCount at 2.
int PPKCS12::entryFor(const ByteString& localKeyID) {
  for (int i = 0; i < m_nKeyCount; ++i) {
    if (m_pPKCS12Key[size_t(i)].m_bsLocalKeyID == localKeyID) return i;
  }
  // The limit applies only to a new ID. With ten held, an existing ID is still found, but an
  // eleventh distinct one fails.
  if (m_nKeyCount >= kMaxKeyEntries) {
    SET_ERROR(kClass, kProcess, "m_nKeyCount", 15, "There are more than 10 certificates and keys.");
    return -1;
  }
  m_pPKCS12Key[size_t(m_nKeyCount)].m_bsLocalKeyID = localKeyID;
  // The post-increment returns the slot just taken.
  return m_nKeyCount++;
}

int PPKCS12::ProcessData(const ByteString& bagType, const ByteString& content, const ByteString& localKeyID) {
  if (bagType == kKeyBag || bagType == kShroudedKeyBag) {
    // A key cannot be paired without an ID, so it is refused with 1. A certificate without an ID
    // goes to the further certificates instead.
    if (localKeyID.getLength() == 0) {
      return SET_ERROR(kClass, kProcess, "bsID", 1, "Processing error : PrivateKey (not found id)");
    }
    const int entry = entryFor(localKeyID);
    // entryFor has already set the trace, so 15 is returned directly.
    if (entry < 0) return 15;
    // A later key with the same ID replaces the earlier one in that slot.
    m_pPKCS12Key[size_t(entry)].m_bsPrivateKeyInfo = content;
    return 0;
  }
  if (bagType == kCertBag) {
    RCertBag certBag;
    if (certBag.fromASN1Object(content) != 0) return SET_ERROR(kClass, kProcess, "certBag", 3, TraceOf(certBag));
    const ByteString bsCertType = certBag.getCertId();
    ASN1OctetString asnCert;
    if (asnCert.fromASN1Object(certBag.getCertValue()) != 0) {
      return SET_ERROR(kClass, kProcess, "asnCert", 4, TraceOf(asnCert));
    }
    ByteString certificate = asnCert.getValue();
    const bool wtls = bsCertType == kWtlsCert;
    // A WTLS certificate sits PEM-armoured in its bag. It is unarmoured first, so pairs and
    // further certificates hold the certificate itself.
    if (wtls) {
      ByteString decoded;
      if (UPem::PemDecode(kPemWtlsCertificate, certificate, decoded) != 0) {
        return SET_ERROR(kClass, kProcess, "PemDecode", 6, "PEM Decoding is failed.");
      }
      certificate = decoded;
    }
    // With a localKeyID the certificate goes into its pair, and the type checks below are not
    // reached.
    if (localKeyID.getLength() > 0) {
      const int entry = entryFor(localKeyID);
      if (entry < 0) return 15;
      m_pPKCS12Key[size_t(entry)].m_bsCertificate = certificate;
      return 0;
    }
    // Without an ID, an X.509 certificate joins the further certificates as its own DER.
    if (bsCertType == kX509Cert) return addOtherCert(certificate);
    if (!wtls) {
      ByteString text;
      text.format("CertType(%s) is unknown type.", bsCertType.getString());
      return SET_ERROR(kClass, kProcess, "bsCertType", 10, text.getString());
    }
    // A WTLS certificate without an ID is stored wrapped in an OCTET STRING. getCert tells the two
    // kinds apart by the first byte: 0x30 for an X.509 SEQUENCE, anything else unwrapped.
    ASN1OctetString asnWtlsCert;
    asnWtlsCert.setValue(certificate);
    const ByteString wrapped = asnWtlsCert.toASN1Object();
    if (asnWtlsCert.getError() != 0) return SET_ERROR(kClass, kProcess, "asnWtlsCert", 9, TraceOf(asnWtlsCert));
    return addOtherCert(wrapped);
  }
  if (bagType == kCrlBag) {
    RCRLBag crlBag;
    if (crlBag.fromASN1Object(content) != 0) return SET_ERROR(kClass, kProcess, "crlBag", 11, TraceOf(crlBag));
    // Only X.509 CRLs are taken (code 12). The CRL is stored unwrapped from its OCTET STRING.
    if (!(crlBag.getCrlId() == kX509Crl)) return SET_ERROR(kClass, kProcess, "crlBag", 12, "Unknown CRL Bag type.");
    ASN1OctetString asnCrl;
    if (asnCrl.fromASN1Object(crlBag.getCrlValue()) != 0) {
      return SET_ERROR(kClass, kProcess, "asnCrl", 13, TraceOf(asnCrl));
    }
    return addCrl(asnCrl.getValue());
  }
  ByteString text;
  text.format("bsType(%s) is unknown Bag type.", bagType.getString());
  return SET_ERROR(kClass, kProcess, "bsType", 14, text.getString());
}

// Valid indexes run from 0 to m_nKeyCount - 1. For example, with two pairs held, index 2 returns
// 1.
int PPKCS12::getKeyAndCert(int index, ByteString& privateKeyInfo, ByteString& certificate) {
  if (index < 0 || index >= m_nKeyCount) {
    ByteString text;
    text.format("The index(%d) is out of range: %d pairs are held.", index, m_nKeyCount);
    return SET_ERROR(kClass, "getKeyAndCert", "nIndex", 1, text.getString());
  }
  privateKeyInfo = m_pPKCS12Key[size_t(index)].m_bsPrivateKeyInfo;
  certificate = m_pPKCS12Key[size_t(index)].m_bsCertificate;
  return 0;
}

// Returns a reference to m_bsResult, which the next getCert call overwrites, so callers copy it
// first. An element starting with 0x30 is returned as stored. Any other element is unwrapped from
// its OCTET STRING.
ByteString& PPKCS12::getCert(int index) {
  const ByteString element = m_pASNOtherCert->getComponent(index);
  if (m_pASNOtherCert->getError() != 0) {
    // The reference return cannot carry a code, so the failure is kept in m_nErrorCode and an
    // empty result is returned.
    m_nErrorCode = SET_ERROR(kClass, "getKeyAndCert", "m_pASNOtherCert", 1, TraceOf(*m_pASNOtherCert));
    m_bsResult.clear();
    return m_bsResult;
  }
  if (element.getLength() > 0 && element.getBytes()[0] == 0x30) {
    m_bsResult = element;
    return m_bsResult;
  }
  ASN1OctetString asnCert;
  if (asnCert.fromASN1Object(element) != 0) {
    m_nErrorCode = SET_ERROR(kClass, "getKeyAndCert", "asnCert", 1, TraceOf(asnCert));
    // If the OCTET STRING does not decode, the element is returned as stored, with m_nErrorCode
    // set.
    m_bsResult = element;
    return m_bsResult;
  }
  m_bsResult = asnCert.getValue();
  return m_bsResult;
}

ByteString& PPKCS12::getCrl(int index) {
  // With no CRL ever added there is no list, so m_nErrorCode is set and m_bsResult is returned.
  if (!m_pASNCrl) {
    m_nErrorCode = SET_ERROR(kClass, "getCrl", "pfx", 1, "There are not CRLs");
    return m_bsResult;
  }
  return m_pASNCrl->getComponent(index);
}

int PPKCS12::addOtherCert(const ByteString& certificate) { return m_pASNOtherCert->addComponent(certificate, -1); }

int PPKCS12::addCrl(const ByteString& crl) {
  // The CRL list exists only once a CRL is added. getCrlCnt and makePKCS12Data test the pointer to
  // tell that there are none.
  if (!m_pASNCrl) m_pASNCrl.reset(new ASN1Sequence());
  return m_pASNCrl->addComponent(crl, -1);
}

// --- Writing.

int PPKCS12::setKeyAndCert(const ByteString& privateKeyInfo, const ByteString& certificate) {
  // Each call appends a new pair and never merges with pairs read from a file, so read and added
  // pairs share the ten slots.
  if (m_nKeyCount >= kMaxKeyEntries) {
    return SET_ERROR(kClass, "setKeyAndCert", "m_nKeyCount", 1, "You can only set 10 certificates and keys.");
  }
  RPrivateKeyInfo record;
  // The key is decoded only to refuse input that is not a PrivateKeyInfo (code 2). The caller's
  // bytes are stored, not a re-encoding.
  if (wqprocess_internal::DecodePrivateKeyInfo(kClass, record, privateKeyInfo) != 0) {
    return SET_ERROR(kClass, "setKeyAndCert", "privateKeyInfo", 2, TraceOf(record));
  }
  PKCS12KeyEntry& entry = m_pPKCS12Key[size_t(m_nKeyCount)];
  entry.m_bsPrivateKeyInfo = privateKeyInfo;
  entry.m_bsCertificate = certificate;
  // The DER of an OCTET STRING holding the entry's number (1 to 10) as a
  // little-endian 32-bit value.
  const unsigned char id[] = {0x04, 0x04, static_cast<unsigned char>(m_nKeyCount + 1), 0x00, 0x00, 0x00};
  // For example, the third pair, set while m_nKeyCount is 2, gets 04 04 03 00 00 00.
  entry.m_bsLocalKeyID.setData(id, int(sizeof(id)));
  ++m_nKeyCount;
  return 0;
}

// The stored identifier is what makeCertSafe encrypts under. Reading a file with an encrypted
// certificate safe also replaces it.
int PPKCS12::setCertBagEncOID(const char* oid) {
  if (!IsPkcs12PbeOid(oid)) {
    ByteString text;
    text.format("m_bsCertBagEncOID(%s) is unknown cert bag encryption algorithm.", oid == nullptr ? "(null)" : oid);
    return SET_ERROR(kClass, "setCertBagEncOID", "m_bsCertBagEncOID", 1, text.getString());
  }
  m_bsCertBagEncOID = oid;
  return 0;
}

// The stored identifier is what makeKeySafe encrypts each key under. Reading a shrouded key also
// replaces it.
int PPKCS12::setPkcs8KeyBagEncOID(const char* oid) {
  if (!IsPkcs12PbeOid(oid)) {
    ByteString text;
    text.format("bsOID(%s) is unknown PKCS8KeyBag encryption OID.", oid == nullptr ? "(null)" : oid);
    return SET_ERROR(kClass, "setPkcs8KeyBagEncOID", "m_bsCertBagEncOID", 1, text.getString());
  }
  m_bsPkcs8KeyBagEncOID = oid;
  return 0;
}

// Builds the AlgorithmIdentifier with a PBEParameter of the given salt and m_nIteration. The
// callers pass that same m_nIteration to encrypt, so the written count matches the one the key was
// derived with.
int PPKCS12::makePbeAlgorithm(const ByteString& oid, const ByteString& salt, RAlgorithmIdentifier& algorithm,
                              int oidCode, int paramCode, const char* paramLabel) {
  if (algorithm.setAlgorithm(oid, true) != 0) {
    return SET_ERROR(kClass, kMake, "algorithmId", oidCode, TraceOf(algorithm));
  }
  RPBEParameter pbeParam;
  pbeParam.setSalt(salt);
  pbeParam.setIterationCount(m_nIteration);
  const ByteString parameters = pbeParam.toASN1Object();
  if (pbeParam.getError() != 0) return SET_ERROR(kClass, kMake, paramLabel, paramCode, TraceOf(pbeParam));
  algorithm.setParameters(parameters);
  return 0;
}

// Wraps a SafeContents DER in an OCTET STRING inside an id-data ContentInfo. The codes select 40
// to 42 for the key safe and 55 to 57 for the CRL safe.
int PPKCS12::makeDataSafe(const ByteString& safeContents, const DataSafeCodes& codes, ByteString& contentInfo) {
  ASN1OctetString octets;
  if (octets.setValue(safeContents) != 0) {
    return SET_ERROR(kClass, kMake, codes.octetLabel, codes.value, TraceOf(octets));
  }
  RContentInfo info;
  if (info.setContentType(kData) != 0) {
    return SET_ERROR(kClass, kMake, "authenticatedSafeKey", codes.type, TraceOf(info));
  }
  const ByteString octetsDer = octets.toASN1Object();
  if (octets.getError() != 0) return SET_ERROR(kClass, kMake, codes.octetLabel, codes.encode, TraceOf(octets));
  info.setContent(octetsDer);
  contentInfo = info.toASN1Object();
  if (info.getError() != 0) return SET_ERROR(kClass, kMake, codes.octetLabel, codes.encode, TraceOf(info));
  return 0;
}

// Each pair's key goes into a shrouded key bag, encrypted with its own fresh salt and tagged with
// the pair's localKeyID. The bags sit in one id-data safe that is not encrypted as a whole.
int PPKCS12::makeKeySafe(ByteString& contentInfo) {
  RSafeContents safeContentsKey;
  for (int i = 0; i < m_nKeyCount; ++i) {
    const PKCS12KeyEntry& entry = m_pPKCS12Key[size_t(i)];
    RPrivateKeyInfo privateKeyInfo;
    // The stored key is decoded again here only as a check, giving 1. Entries filed by a read were
    // not checked this way when they were filed.
    if (wqprocess_internal::DecodePrivateKeyInfo(kClass, privateKeyInfo, entry.m_bsPrivateKeyInfo) != 0) {
      return SET_ERROR(kClass, kMake, "privateKeyInfo", 1, TraceOf(privateKeyInfo));
    }
    ByteString cipher, salt;
    // encrypt draws the salt. It is written into the PBEParameter below, so a reader can derive
    // the same key.
    if (encrypt(m_bsPkcs8KeyBagEncOID, m_bsPassword, m_nIteration, entry.m_bsPrivateKeyInfo, cipher, salt) != 0) {
      return SET_ERROR(kClass, kMake, "this", 2, m_bsErrorMsg.getString());
    }
    RAlgorithmIdentifier algorithmId;
    const int pbe = makePbeAlgorithm(m_bsPkcs8KeyBagEncOID, salt, algorithmId, 3, 3, "algorithmId");
    if (pbe != 0) return pbe;
    REncryptedPrivateKeyInfo encryptedPrivateKeyInfo;
    if (encryptedPrivateKeyInfo.setEncryptionAlgorithm(algorithmId) != 0) {
      return SET_ERROR(kClass, kMake, "encryptedPrivateKeyInfo", 4, TraceOf(encryptedPrivateKeyInfo));
    }
    if (encryptedPrivateKeyInfo.setEncryptedData(cipher) != 0) {
      return SET_ERROR(kClass, kMake, "encryptedPrivateKeyInfo", 5, TraceOf(encryptedPrivateKeyInfo));
    }
    RAttribute attributeKey;
    if (attributeKey.setAttrType(kLocalKeyID) != 0 || attributeKey.addAttrValue(entry.m_bsLocalKeyID) != 0) {
      return SET_ERROR(kClass, kMake, "attributeKey", 6, TraceOf(attributeKey));
    }
    RSafeBag safeBagKey;
    if (safeBagKey.setBagId(kShroudedKeyBag) != 0) {
      return SET_ERROR(kClass, kMake, "safeBagKey", 7, TraceOf(safeBagKey));
    }
    // The EncryptedPrivateKeyInfo encoding error is checked after setBagValue, together with the
    // attribute add, and both report 8.
    safeBagKey.setBagValue(encryptedPrivateKeyInfo.toASN1Object());
    if (encryptedPrivateKeyInfo.getError() != 0 || safeBagKey.addBagAttributes(attributeKey) != 0) {
      return SET_ERROR(kClass, kMake, "safeBagKey", 8, TraceOf(safeBagKey));
    }
    if (safeContentsKey.add(safeBagKey) != 0) {
      return SET_ERROR(kClass, kMake, "safeContentsKey", 9, TraceOf(safeContentsKey));
    }
  }
  const ByteString safeContents = safeContentsKey.toASN1Object();
  if (safeContentsKey.getError() != 0) return SET_ERROR(kClass, kMake, "safeContentsKey", 39, TraceOf(safeContentsKey));
  return makeDataSafe(safeContents, DataSafeCodes{40, 41, 42, "asnKey"}, contentInfo);
}

// The first byte picks the bag type. 0x30, a DER SEQUENCE, gives an X.509 bag that holds the
// certificate in an OCTET STRING. 0x01 gives a WTLS bag that is PEM-armoured first. Anything else,
// including an empty certificate read as 0, fails with unknownType.
int PPKCS12::makeCertBag(const ByteString& certificate, const ByteString* localKeyID, const CertBagCodes& codes,
                         ByteString& bag) {
  const char* label = localKeyID != nullptr ? "certBagUserCert" : "certBagOtherCert";
  const char* octetLabel = localKeyID != nullptr ? "asnUserCert" : "asnOtherCert";
  RCertBag certBag;
  ASN1OctetString asnCert;
  const unsigned char first = certificate.getLength() > 0 ? certificate.getBytes()[0] : 0;
  if (first == 0x30) {
    if (certBag.setCertId(kX509Cert) != 0) return SET_ERROR(kClass, kMake, label, codes.x509Id, TraceOf(certBag));
    if (asnCert.setValue(certificate) != 0) {
      return SET_ERROR(kClass, kMake, octetLabel, codes.x509Value, TraceOf(asnCert));
    }
  } else if (first == 0x01) {
    if (certBag.setCertId(kWtlsCert) != 0) return SET_ERROR(kClass, kMake, label, codes.wtlsId, TraceOf(certBag));
    ByteString pem;
    if (UPem::PemEncode(kPemWtlsCertificate, certificate, pem) != 0) {
      return SET_ERROR(kClass, kMake, "PemEncode", codes.pemEncode, "PEM Encoding is failed.");
    }
    if (asnCert.setValue(pem) != 0) return SET_ERROR(kClass, kMake, octetLabel, codes.wtlsValue, TraceOf(asnCert));
  } else {
    return SET_ERROR(kClass, kMake, "ucCertType", codes.unknownType, "Unknown Cert Type.");
  }
  certBag.setCertValue(asnCert.toASN1Object());
  if (asnCert.getError() != 0) return SET_ERROR(kClass, kMake, octetLabel, codes.encode, TraceOf(asnCert));
  const char* bagLabel = localKeyID != nullptr ? "safeBagUserCert" : "safeBagOtherCert";
  RSafeBag safeBag;
  if (safeBag.setBagId(kCertBag) != 0) return SET_ERROR(kClass, kMake, bagLabel, codes.bagId, TraceOf(safeBag));
  safeBag.setBagValue(certBag.toASN1Object());
  // Only a pair's certificate gets a localKeyID attribute, which ties it to the key bag carrying
  // the same ID.
  if (localKeyID != nullptr) {
    RAttribute attributeUserCert;
    if (attributeUserCert.setAttrType(kLocalKeyID) != 0 || attributeUserCert.addAttrValue(*localKeyID) != 0) {
      return SET_ERROR(kClass, kMake, "attributeUserCert", codes.attributeType, TraceOf(attributeUserCert));
    }
    if (safeBag.addBagAttributes(attributeUserCert) != 0) {
      return SET_ERROR(kClass, kMake, bagLabel, codes.addAttribute, TraceOf(safeBag));
    }
  }
  bag = safeBag.toASN1Object();
  return 0;
}

// The pairs' certificates come first, then the further ones, all in one SafeContents. That
// SafeContents is encrypted as a whole under m_bsCertBagEncOID and wrapped as EncryptedData in an
// id-encryptedData ContentInfo.
int PPKCS12::makeCertSafe(ByteString& contentInfo) {
  RSafeContents safeContentsCert;
  ByteString bag;
  for (int i = 0; i < m_nKeyCount; ++i) {
    const PKCS12KeyEntry& entry = m_pPKCS12Key[size_t(i)];
    // bag is reused across iterations, and add is reached only after makeCertBag has succeeded and
    // written it.
    const int result = makeCertBag(entry.m_bsCertificate, &entry.m_bsLocalKeyID, kPairCert, bag);
    if (result != 0) return result;
    if (safeContentsCert.add(bag) != 0) {
      return SET_ERROR(kClass, kMake, "safeContentsCert", 20, TraceOf(safeContentsCert));
    }
  }
  for (int i = 0; i < m_pASNOtherCert->getComponentCount(); ++i) {
    const ByteString certificate = m_pASNOtherCert->getComponent(i);
    if (m_pASNOtherCert->getError() != 0) {
      return SET_ERROR(kClass, kMake, "m_pASNOtherCert", 21, TraceOf(*m_pASNOtherCert));
    }
    const int result = makeCertBag(certificate, nullptr, kOtherCert, bag);
    if (result != 0) return result;
    if (safeContentsCert.add(bag) != 0) {
      return SET_ERROR(kClass, kMake, "safeContentsCert", 30, TraceOf(safeContentsCert));
    }
  }
  const ByteString safeContents = safeContentsCert.toASN1Object();
  ByteString cipher, salt;
  // An encoding failure and an encryption failure both return 31.
  if (safeContentsCert.getError() != 0 ||
      encrypt(m_bsCertBagEncOID, m_bsPassword, m_nIteration, safeContents, cipher, salt) != 0) {
    return SET_ERROR(kClass, kMake, "this", 31, m_bsErrorMsg.getString());
  }
  RAlgorithmIdentifier algorithmId;
  const int pbe = makePbeAlgorithm(m_bsCertBagEncOID, salt, algorithmId, 32, 33, "pbeParamCert");
  if (pbe != 0) return pbe;
  REncryptedContentInfo encryptedContentInfo;
  if (encryptedContentInfo.setContentType(kData) != 0) {
    return SET_ERROR(kClass, kMake, "encryptedContentInfo", 34, TraceOf(encryptedContentInfo));
  }
  if (encryptedContentInfo.setContentEncryptionAlgorithm(algorithmId) != 0) {
    return SET_ERROR(kClass, kMake, "encryptedContentInfo", 35, TraceOf(encryptedContentInfo));
  }
  if (encryptedContentInfo.setEncryptedContent(cipher) != 0) {
    return SET_ERROR(kClass, kMake, "encryptedContentInfo", 36, TraceOf(encryptedContentInfo));
  }
  REncryptedData encryptedData;
  // The EncryptedData is written with version 0.
  if (encryptedData.setVersion(0) != 0) return SET_ERROR(kClass, kMake, "encryptedData", 37, TraceOf(encryptedData));
  if (encryptedData.setEncryptedContentInfo(encryptedContentInfo) != 0) {
    return SET_ERROR(kClass, kMake, "encryptedData", 38, TraceOf(encryptedData));
  }
  RContentInfo authenticatedSafeCert;
  if (authenticatedSafeCert.setContentType(kEncryptedData) != 0) {
    return SET_ERROR(kClass, kMake, "authenticatedSafeCert", 43, TraceOf(authenticatedSafeCert));
  }
  const ByteString encryptedDataDer = encryptedData.toASN1Object();
  if (encryptedData.getError() != 0) return SET_ERROR(kClass, kMake, "encryptedData", 44, TraceOf(encryptedData));
  authenticatedSafeCert.setContent(encryptedDataDer);
  // Code 44 covers both the EncryptedData encoding and the ContentInfo encoding.
  contentInfo = authenticatedSafeCert.toASN1Object();
  if (authenticatedSafeCert.getError() != 0) {
    return SET_ERROR(kClass, kMake, "encryptedData", 44, TraceOf(authenticatedSafeCert));
  }
  return 0;
}

// Called only when the CRL list exists. Each CRL gets an X.509 CRL bag, and the bags go into an
// id-data safe that is not encrypted.
int PPKCS12::makeCrlSafe(ByteString& contentInfo) {
  RSafeContents safeContentsCrl;
  for (int i = 0; i < m_pASNCrl->getComponentCount(); ++i) {
    RCRLBag crlBag;
    if (crlBag.setCrlId(kX509Crl) != 0) return SET_ERROR(kClass, kMake, "crlBag", 47, TraceOf(crlBag));
    const ByteString crl = m_pASNCrl->getComponent(i);
    if (m_pASNCrl->getError() != 0) return SET_ERROR(kClass, kMake, "m_pASNCrl", 48, TraceOf(*m_pASNCrl));
    ASN1OctetString asnCrl;
    if (asnCrl.setValue(crl) != 0) return SET_ERROR(kClass, kMake, "asnCrl", 49, TraceOf(asnCrl));
    crlBag.setCrlValue(asnCrl.toASN1Object());
    if (asnCrl.getError() != 0) return SET_ERROR(kClass, kMake, "asnCrl", 50, TraceOf(asnCrl));
    RSafeBag safeBagCrl;
    if (safeBagCrl.setBagId(kCrlBag) != 0) return SET_ERROR(kClass, kMake, "safeBagCrl", 51, TraceOf(safeBagCrl));
    safeBagCrl.setBagValue(crlBag.toASN1Object());
    if (crlBag.getError() != 0) return SET_ERROR(kClass, kMake, "crlBag", 52, TraceOf(crlBag));
    if (safeContentsCrl.add(safeBagCrl) != 0) {
      return SET_ERROR(kClass, kMake, "safeContentsCrl", 53, TraceOf(safeContentsCrl));
    }
  }
  const ByteString safeContents = safeContentsCrl.toASN1Object();
  if (safeContentsCrl.getError() != 0) return SET_ERROR(kClass, kMake, "safeContentsCrl", 54, TraceOf(safeContentsCrl));
  return makeDataSafe(safeContents, DataSafeCodes{55, 56, 57, "asnCrl"}, contentInfo);
}

// Assembles the key safe, the certificate safe and the optional CRL safe into the
// AuthenticatedSafe, in that order, and wraps it as id-data. The MAC is then computed over the
// same AuthenticatedSafe DER that checkIntegrity verifies when the file is read.
int PPKCS12::makePKCS12Data(ByteString& out) {
  // Writing keeps the byte-wise password form.
  m_passwordForm = PasswordForm::kByteWise;
  ByteString keySafe, certSafe;
  int result = makeKeySafe(keySafe);
  // The certificate safe is built only if the key safe succeeded, and the first failing step's
  // code is returned.
  if (result == 0) result = makeCertSafe(certSafe);
  if (result != 0) return result;
  RAuthenticatedSafe authenticatedSafe;
  if (authenticatedSafe.add(keySafe) != 0) {
    return SET_ERROR(kClass, kMake, "authenticatedSafe", 45, TraceOf(authenticatedSafe));
  }
  if (authenticatedSafe.add(certSafe) != 0) {
    return SET_ERROR(kClass, kMake, "authenticatedSafe", 46, TraceOf(authenticatedSafe));
  }
  if (m_pASNCrl) {
    ByteString crlSafe;
    result = makeCrlSafe(crlSafe);
    if (result != 0) return result;
    if (authenticatedSafe.add(crlSafe) != 0) {
      return SET_ERROR(kClass, kMake, "authenticatedSafe", 58, TraceOf(authenticatedSafe));
    }
  }
  RContentInfo authSafe;
  if (authSafe.setContentType(kData) != 0) return SET_ERROR(kClass, kMake, "authSafe", 59, TraceOf(authSafe));
  // Kept as its own value so the MAC below covers the AuthenticatedSafe DER itself, not its OCTET
  // STRING wrapper, which matches what a reader verifies.
  ByteString authenticatedSafeDer = authenticatedSafe.toASN1Object();
  if (authenticatedSafe.getError() != 0) {
    return SET_ERROR(kClass, kMake, "authenticatedSafe", 60, TraceOf(authenticatedSafe));
  }
  ASN1OctetString asnAuthenticatedSafe;
  if (asnAuthenticatedSafe.setValue(authenticatedSafeDer) != 0) {
    return SET_ERROR(kClass, kMake, "asnAuthenticatedSafe", 61, TraceOf(asnAuthenticatedSafe));
  }
  authSafe.setContent(asnAuthenticatedSafe.toASN1Object());
  if (asnAuthenticatedSafe.getError() != 0) {
    return SET_ERROR(kClass, kMake, "asnAuthenticatedSafe", 62, TraceOf(asnAuthenticatedSafe));
  }
  RPFX pfx;
  pfx.setVersion(3);
  if (pfx.setAuthSafe(authSafe) != 0) return SET_ERROR(kClass, kMake, "pfx", 63, TraceOf(pfx));
  ByteString mac, macSalt;
  // makeMac draws a fresh 20-byte salt. That salt and m_nMacIteration are written into MacData, so
  // a reader can derive the same MAC key.
  if (makeMac(m_bsPassword, m_nMacIteration, authenticatedSafeDer, mac, macSalt) != 0) {
    return SET_ERROR(kClass, kMake, "this", 64, m_bsErrorMsg.getString());
  }
  RAlgorithmIdentifier algorithmId;
  if (algorithmId.setAlgorithm(kSha1, true) != 0) {
    return SET_ERROR(kClass, kMake, "algorithmId", 65, TraceOf(algorithmId));
  }
  RDigestInfo digestInfo;
  if (digestInfo.setDigestAlgorithm(algorithmId) != 0 || digestInfo.setDigest(mac) != 0) {
    return SET_ERROR(kClass, kMake, "digestInfo", 66, TraceOf(digestInfo));
  }
  RMacData macData;
  if (macData.setMac(digestInfo) != 0 || macData.setMacSalt(macSalt) != 0) {
    return SET_ERROR(kClass, kMake, "macData", 67, TraceOf(macData));
  }
  macData.setIterations(m_nMacIteration);
  if (pfx.setMacData(macData) != 0) return SET_ERROR(kClass, kMake, "pfx", 68, TraceOf(pfx));
  // The PFX is encoded last, after MacData has been set, so the MAC is part of the output.
  const ByteString& der = pfx.toASN1Object();
  out = der;
  if (pfx.getError() != 0) return SET_ERROR(kClass, kMake, "pfx", 69, TraceOf(pfx));
  return 0;
}
