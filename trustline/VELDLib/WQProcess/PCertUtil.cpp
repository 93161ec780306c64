/*
 * Reads the fields of one X.509 certificate decoded into an owned RCertificate. parseCertificate
 * resets all state, keeps the raw TBS bytes for hashing and caches pointers into the decoded tree.
 * It also records, for each extension, either its slot in the kKnown table or its position in the
 * unknown list. The getters then answer from that state: most check parsed(), write into the
 * shared m_bsResult buffer and set m_nErrorCode, so a reference to m_bsResult is overwritten by
 * the next getter that writes it. The known-extension getters go through fetchKnown, which turns a
 * slot into a list position and fetches the raw value via getExtensionValue before any decoding.
 */
#include "PCertUtil.h"

#include "ASN1BitString.h"
#include "ASN1Integer.h"
#include "ASN1OctetString.h"
#include "ASN1Sequence.h"
#include "RAttribute.h"
#include "RBasicConstraints.h"
#include "RCertificate.h"
#include "RCertificatePolicies.h"
#include "RExtension.h"
#include "RExtensions.h"
#include "RPolicyInformation.h"
#include "RTime.h"
#include "UDNSettings.h"
#include "WQAlgID.h"
#include "WQHash.h"

namespace {

// Class name carried by every error trace raised here.
constexpr const char kClass[] = "PCertUtil";

// The extension index: OIDs in the order parsing compares them, with the
// slot names and the texts the absence traces carry (typos as callers
// know them).
struct KnownExtension {
  const char* oid;
  const char* slotName;
  const char* absent;
};
// Indexed by Slot, so the row order must match the Slot enumeration. parseCertificate scans the
// rows front to back; slotName names the member in absence traces, and absent is fetchKnown's
// default text.
constexpr KnownExtension kKnown[PCertUtil::kSlotCount] = {
    {"2 5 29 35", "m_nAuthorityKeyIdentifier", "AuthrityKeyIdentifier does not exist."},
    {"2 5 29 14", "m_nSubjectKeyIdentifier", "SubjectKeyIdentifier does not exist."},
    {"2 5 29 15", "m_nKeyUsage", "nKeyUsage does not exist."},
    {"2 5 29 16", "m_nPrivateKeyUsagePeriod", "Privatekeyusageperiod does not exist."},
    {"2 5 29 32", "m_nCertificatePolicies", "CertificatePolicy does not exist."},
    {"2 5 29 33", "m_nPolicyMappings", "PolicyMapping does not exist."},
    {"2 5 29 18", "m_nIssuerAlterNames", "IssuerAlterNames does not exist."},
    {"2 5 29 17", "m_nSubjectAlternativeNames", "SubjectAlternativeNames does not exist."},
    {"2 5 29 9", "m_nSubjectDirectoryAttributes", "SubjectDirectoryAttributes does not exist."},
    {"2 5 29 19", "m_nBasicConstraints", "BasicConstraints does not exist."},
    {"2 5 29 30", "m_nNameConstraints", "NameConstraints dose not exist."},
    {"2 5 29 36", "m_nPolicyConstraints", "PolicyConstraints dose not exist."},
    {"2 5 29 37", "m_nExtendedKeyUsage", "ExtendedKeyUsage dose not exist."},
    {"2 5 29 31", "m_nCRLDistributionPoints", "CRLDistributionPoints dose not exist."},
    {"1 3 6 1 5 5 7 1 1", "m_nAuthorityInformationAccess", "AuthorityInformationAccess dose not exist."},
    {"1 2 410 200004 4 1", "m_nProcuration", "Procuration dose not exist."},
    {"2 23 43 3 1", "m_nDomainInformation", "DomainInformation dose not exist."},
    {"2 5 29 54", "m_nInhibitAnyPolicy", "InhibitAnyPolicy dose not exist."},
    {"2 5 29 46", "m_nFreshestCRL", "FreshestCRL dose not exist."},
    {"1 3 6 1 5 5 7 1 11", "m_nSubjectInfoAccess", "SubjectInfoAccess dose not exist."},
    {"1 3 6 1 5 5 7 1 3", "m_nQCStatements", "QCStatements dose not exist."},
    {"1 2 410 200012 1 2 1", "m_nSubjectAnnexedInfo", "SubjectAnnexedInfo dose not exist."},
};

struct DisplayName {
  const char* oid;
  const char* name;
};
// Display names for signature algorithm OIDs; getCertSignatureAlgorithmValue falls back to
// kUnknownSignature for any OID not listed.
constexpr DisplayName kSignatureNames[] = {
    {"1 2 840 113549 1 1 2", "md2 With RSAEncryption"},
    {"1 2 840 113549 1 1 3", "md4 With RSAEncryption"},
    {"1 2 840 113549 1 1 4", "md5 With RSAEncryption"},
    {"1 2 840 113549 1 1 5", "sha1 With RSAEncryption"},
    {"1 2 840 113549 1 1 11", "sha256 With RSAEncryption"},
    {"1 2 410 200004 1 20", "RSA With HAS160"},
    {"1 2 840 10040 4 3", "DSA with Sha1"},
    {"1 2 840 10045 4 1", "ECDSA with SHA1"},
    {"1 2 410 200004 1 8", "KCDSA With HAS160"},
    {"1 2 410 200004 1 9", "KCDSA With SHA1"},
    {"1 2 410 200004 1 22", "KCDSA1 With HAS160"},
    {"1 2 410 200004 1 23", "KCDSA1 With SHA1"},
};
// Display names for public-key algorithm OIDs. Two OIDs map to the same name, and a miss makes
// getSubjectPublicKeyAlgorithm format kUnknownKey.
constexpr DisplayName kKeyNames[] = {
    {"1 2 840 113549 1 1 1", "rsaEncryption"},   {"1 2 840 10045 2 1", "ecPublicKey"},
    {"1 2 410 200004 1 100 2 1", "ecPublicKey"}, {"1 2 840 10040 4 1", "dsa"},
    {"1 2 840 10046 2 1", "dhpublicnumber"},     {"1 2 410 200004 1 1", "kcdsa"},
    {"1 2 410 200004 1 21", "kcdsa1"},
};

// The digest a signature algorithm hashes with.
struct TBSDigest {
  const char* signatureOid;
  const char* digestOid;
  const char* name;
  int algId;
};
// Maps each supported signature OID to the digest applied to the TBS bytes: the digest OID
// returned to the caller, its display name and the ALGID_ value handed to WQHash. Several
// signature OIDs share one digest row.
constexpr TBSDigest kDigests[] = {
    {"1 2 840 113549 1 1 5", "1 3 14 3 2 26", "SHA1", ALGID_SHA1},
    {"1 2 840 10045 4 1", "1 3 14 3 2 26", "SHA1", ALGID_SHA1},
    {"1 2 410 200004 1 9", "1 3 14 3 2 26", "SHA1", ALGID_SHA1},
    {"1 2 840 10040 4 3", "1 3 14 3 2 26", "SHA1", ALGID_SHA1},
    {"1 2 840 113549 1 1 11", "2 16 840 1 101 3 4 2 1", "SHA256", ALGID_SHA256},
    {"1 2 840 113549 1 1 2", "1 2 840 113549 2 2", "MD2", ALGID_MD2},
    {"1 2 840 113549 1 1 3", "1 2 840 113549 2 4", "MD4", ALGID_MD4},
    {"1 2 840 113549 1 1 4", "1 2 840 113549 2 5", "MD5", ALGID_MD5},
    {"1 2 410 200004 1 8", "1 2 410 200004 1 2", "HAS160", ALGID_HAS160},
    {"1 2 410 200004 1 20", "1 2 410 200004 1 2", "HAS160", ALGID_HAS160},
};

// Linear search that returns the display name for oid, or nullptr when no row matches; the first
// match wins.
template <size_t N>
const char* lookUp(const DisplayName (&table)[N], const ByteString& oid) {
  for (const DisplayName& d : table) {
    if (oid == d.oid) return d.name;
  }
  return nullptr;
}

// The other texts callers see. The two basic-constraints element readers
// spell absence unlike the value getter.
const char kBasicConstraintsAbsent[] = "BasicConstraints dose not exist.";
const char kPathLenAbsent[] = "pathLenConstraint dose not exist.";
const char kIssuerUniqueIDAbsent[] = "IssuerUniqueID does not exist.";
const char kSubjectUniqueIDAbsent[] = "subjectUniqueID does not exist.";
const char kNotBeforeAbsent[] = "notBefore does not exist.";
const char kNotAfterAbsent[] = "notAfter does not exist.";
const char kUnknownSignature[] = "%s : Unknown AlgorithmIdentifier";
const char kUnknownKey[] = "%s : UnKnown Subject Algorithm";
const char kUnknownDigest[] = "Unknown AlgorithmIdentifier.";
const char kNoDNText[] = "Make DN String failed.";
const char kNoExtensions[] = "The m_pExtensions is NULL.";

}  // namespace

// The RCertificate is owned for the object's lifetime, and every pointer cached by
// parseCertificate points into it.
PCertUtil::PCertUtil() : m_pCert(new RCertificate()), m_nExtensionCount(0), m_pExtensions(nullptr) { reset(); }

// A parse failure is kept in m_nErrorCode rather than thrown, so the object must be checked after
// construction.
PCertUtil::PCertUtil(const ByteString& der) : PCertUtil() { m_nErrorCode = parseCertificate(der); }

PCertUtil::~PCertUtil() { delete m_pCert; }

// Returns every cache to the unparsed state. Null pointers make parsed() fail, a slot of -1 means
// the extension is absent, and empty strings make the unique-ID getters report absence.
void PCertUtil::reset() {
  m_pTBSCert = nullptr;
  m_pSignature = nullptr;
  m_pIssuer = nullptr;
  m_pValidity = nullptr;
  m_pSubject = nullptr;
  m_pSubjectPublicKeyInfo = nullptr;
  m_nVersion = 0;
  for (int& slot : m_nSlots) slot = -1;
  m_nUnknownExtensions.clear();
  // Without this a re-parse that fails early would leave the previous
  // certificate's extensions readable by position.
  m_nExtensionCount = 0;
  m_pExtensions = nullptr;
  m_bsTBSCert.clear();
  m_bsSerialNo.clear();
  m_bsIssuerUniqueID.clear();
  m_bsSubjectUniqueID.clear();
}

// Decodes der twice. First it decodes a plain SEQUENCE to keep component 0, the TBS bytes exactly
// as received, which getCertTBSCertificateHash digests. Then it decodes into m_pCert to reach the
// typed fields. reset() runs first, so a failure at any step leaves only what was stored before
// that step.
int PCertUtil::parseCertificate(const ByteString& der) {
  static const char kMethod[] = "parseCertificate";
  reset();
  {
    ASN1Sequence certificate;
    if (certificate.fromASN1Object(der) != 0) {
      return SET_ERROR(kClass, kMethod, "asnSeq", 1, certificate.getErrorMessage().getString());
    }
    m_bsTBSCert = certificate.getComponent(0);
    if (certificate.getError() != 0) {
      // Cleared so that a failed component read leaves no partial TBS bytes.
      m_bsTBSCert.clear();
      return SET_ERROR(kClass, kMethod, "asnSeq", 2, certificate.getErrorMessage().getString());
    }
  }
  if (m_pCert->fromASN1Object(der) != 0) {
    return SET_ERROR(kClass, kMethod, "m_pCert", 3, m_pCert->getErrorMessage().getString());
  }
  RTBSCertificate& tbs = m_pCert->getTBSCertificate();
  m_pTBSCert = &tbs;
  m_nVersion = tbs.getVersion();
  if (tbs.getError() != 0) return SET_ERROR(kClass, kMethod, "m_pTBSCert", 4, tbs.getErrorMessage().getString());
  // The stored serial is what getSerialNo later trims or returns as is.
  m_bsSerialNo = tbs.getSerialNumberByteString(true);
  m_pSignature = &tbs.getSignature();
  m_pIssuer = &tbs.getIssuer();
  m_pValidity = &tbs.getValidity();
  m_pSubject = &tbs.getSubject();
  m_pSubjectPublicKeyInfo = &tbs.getSubjectPublicKeyInfo();
  // Unique IDs are copied only when the TBS bit mask marks them present; otherwise they stay empty
  // from reset().
  if ((tbs.getBitMask() & RTBSCertificate::kIssuerUniqueID) != 0) {
    m_bsIssuerUniqueID = tbs.getIssuerUniqueID();
    if (tbs.getError() != 0) return SET_ERROR(kClass, kMethod, "m_pTBSCert", 5, tbs.getErrorMessage().getString());
  }
  if ((tbs.getBitMask() & RTBSCertificate::kSubjectUniqueID) != 0) {
    m_bsSubjectUniqueID = tbs.getSubjectUniqueID();
    if (tbs.getError() != 0) return SET_ERROR(kClass, kMethod, "m_pTBSCert", 6, tbs.getErrorMessage().getString());
  }
  m_pExtensions = &tbs.getExtensions();
  m_nExtensionCount = m_pExtensions->getCount();
  // A single RExtension is decoded into on each pass of the loop.
  RExtension extension;
  for (int i = 0; i < m_nExtensionCount; ++i) {
    const ByteString& encoded = m_pExtensions->get(i);
    if (m_pExtensions->getError() != 0) {
      return SET_ERROR(kClass, kMethod, "m_pExtensions", 7, m_pExtensions->getErrorMessage().getString());
    }
    if (extension.fromASN1Object(encoded) != 0) {
      return SET_ERROR(kClass, kMethod, "extension", 8, extension.getErrorMessage().getString());
    }
    const ByteString& oid = extension.getExtensionID();
    // The first matching row in kKnown gives the slot. For example, an extension with OID 2 5 29
    // 14 at list position 3 stops at slot 1, so m_nSlots[1] becomes 3. A repeated known OID
    // overwrites the slot with its later position, and an OID that no row matches is appended to
    // m_nUnknownExtensions in list order.
    int slot = 0;
    while (slot < kSlotCount && oid != kKnown[slot].oid) ++slot;
    if (slot < kSlotCount) {
      m_nSlots[slot] = i;
    } else {
      m_nUnknownExtensions.push_back(i);
    }
  }
  return 0;
}

// Guard used by the getters. It clears the error code, then succeeds if a TBS certificate has been
// reached; otherwise it records code 1 with message under the given method and member names.
bool PCertUtil::parsed(const char* method, const char* member, const char* message) {
  m_nErrorCode = 0;
  if (m_pTBSCert != nullptr) return true;
  m_nErrorCode = SET_ERROR(kClass, method, member, 1, message);
  return false;
}

// Copies value into m_bsResult, then reads record's error flag. The value argument is computed
// before this runs, so the flag reflects the getter that produced it. On error the given code is
// raised and failed's result is returned.
ByteString& PCertUtil::answer(const char* method, const char* member, RObject& record, const ByteString& value,
                              int code) {
  m_bsResult = value;
  if (record.getError() != 0) {
    return failed(SET_ERROR(kClass, method, member, code, record.getErrorMessage().getString()));
  }
  return m_bsResult;
}

// No parse check is made: before a successful parse the returned bytes are empty, and the error
// code is still 0.
ByteString& PCertUtil::getTBSCertificate() {
  m_nErrorCode = 0;
  return m_bsTBSCert;
}

// With raw false, one leading zero byte is dropped when more bytes follow. A stored 00 8F 12 gives
// 8F 12, while a lone 00 or 7F 01 is returned as is.
ByteString& PCertUtil::getSerialNo(bool raw) {
  if (!parsed("getSerialNo", "m_pTBSCert", "The m_pTBSCert is NULL.")) return m_bsResult;
  const int n = m_bsSerialNo.getLength();
  if (!raw && n > 1 && m_bsSerialNo.getBytes()[0] == 0x00) {
    m_bsResult.setData(m_bsSerialNo.getBytes() + 1, n - 1);
  } else {
    m_bsResult = m_bsSerialNo;
  }
  return m_bsResult;
}

ByteString& PCertUtil::getSignature() {
  if (!parsed("getSignature", "m_pSignature", "The m_pSignature is NULL.")) return m_bsResult;
  return answer("getSignature", "m_pSignature", *m_pSignature, m_pSignature->getAlgorithm(), 2);
}

ByteString& PCertUtil::getIssuer() {
  if (!parsed("getIssuer", "m_pIssuer", "The m_pIssuer is NULL")) return m_bsResult;
  return answer("getIssuer", "m_pIssuer", *m_pIssuer, m_pIssuer->toASN1Object(), 2);
}

ByteString& PCertUtil::getSubject() {
  if (!parsed("getSubject", "m_pSubject", "The m_pSubject is NULL.")) return m_bsResult;
  return answer("getSubject", "m_pSubject", *m_pSubject, m_pSubject->toASN1Object(), 2);
}

// The text is written from the decoded Name itself: encoding it only to
// decode it again (what getDN on getIssuer's answer amounts to) gives the
// same text at twice the cost.
ByteString& PCertUtil::nameText(bool issuer, const char* method) {
  m_bsResult.clear();
  m_nErrorCode = 0;
  // The cached Name pointer is used directly; it stays null until parseCertificate reaches the TBS
  // fields.
  RRDNSequence* name = issuer ? m_pIssuer : m_pSubject;
  if (name == nullptr) {
    // Calling the plain getter here only raises its not-parsed trace into m_bsErrorMsg, which the
    // code-1 failure below then carries; its result is discarded by the clear that follows.
    if (issuer) {
      getIssuer();
    } else {
      getSubject();
    }
    m_bsResult.clear();
    return failed(SET_ERROR(kClass, method, "this", 1, m_bsErrorMsg.getString()));
  }
  ByteString text;
  // A positive RDN2Str result counts as failure. The trace is first raised under getDN, matching
  // getDN's own wording, then wrapped under method with code 2.
  if (UDNSettings::RDN2Str(*name, text) > 0) {
    SET_ERROR(kClass, "getDN", "UDNSettings::RDN2Str", 2, kNoDNText);
    return failed(SET_ERROR(kClass, method, "this", 2, m_bsErrorMsg.getString()));
  }
  m_bsResult = text;
  return m_bsResult;
}

ByteString& PCertUtil::getIssuerDN() { return nameText(true, "getIssuerDN"); }

ByteString& PCertUtil::getSubjectDN() { return nameText(false, "getSubjectDN"); }

// Decodes a DER Name, such as the one getIssuer returns, and writes its text. It returns 1 for a
// decode failure, 2 when RDN2Str reports a positive result and 0 otherwise, and it uses no parsed
// state.
int PCertUtil::getDN(const ByteString& name, ByteString& text) {
  RRDNSequence rdnSeq;
  if (rdnSeq.fromASN1Object(name) != 0) {
    return SET_ERROR(kClass, "getDN", "rdnSeq", 1, rdnSeq.getErrorMessage().getString());
  }
  if (UDNSettings::RDN2Str(rdnSeq, text) > 0) return SET_ERROR(kClass, "getDN", "UDNSettings::RDN2Str", 2, kNoDNText);
  return 0;
}

ByteString& PCertUtil::getValidity() {
  if (!parsed("getValidity", "m_pValidity", "The m_pValidity is NULL.")) return m_bsResult;
  return answer("getValidity", "m_pValidity", *m_pValidity, m_pValidity->toASN1Object(), 1);
}

// Returns 0 when nothing is parsed, so 0 alone can't signal failure; callers check the error code.
int64_t PCertUtil::getValidityNotBefore_value() {
  if (!parsed("getValidityNotBefore_value", "m_pValidity", "The m_pValidity is NULL.")) return 0;
  return m_pValidity->getNotBefore();
}

int64_t PCertUtil::getValidityNotAfter_value() {
  if (!parsed("getValidityNotAfter_value", "m_pValidity", "The m_pValidity is NULL.")) return 0;
  return m_pValidity->getNotAfter();
}

ByteString& PCertUtil::getSubjectPublicKeyInfo() {
  static const char kMethod[] = "getSubjectPublicKeyInfo";
  if (!parsed(kMethod, "m_pSubjectPublicKeyInfo", "The m_pSubjectPublicKeyInfo is NULL.")) return m_bsResult;
  return answer(kMethod, "m_pSubjectPublicKeyInfo", *m_pSubjectPublicKeyInfo, m_pSubjectPublicKeyInfo->toASN1Object(),
                2);
}

// Returns a display name, not the OID. A listed OID gives its kKeyNames name, and any other is
// formatted with kUnknownKey, so an OID of 1 2 3 gives "1 2 3 : UnKnown Subject Algorithm". oid
// and parameters are optional, and parameters is cleared when the identifier's bit mask is zero.
ByteString& PCertUtil::getSubjectPublicKeyAlgorithm(ByteString* oid, ByteString* parameters) {
  static const char kMethod[] = "getSubjectPublicKeyAlgorithm";
  if (!parsed(kMethod, "m_pSubjectPublicKeyInfo", "The m_pSubjectPublicKeyInfo is NULL.")) return m_bsResult;
  RAlgorithmIdentifier& algorithm = m_pSubjectPublicKeyInfo->getAlgorithm();
  const ByteString algorithmOid = algorithm.getAlgorithm();
  if (oid != nullptr) *oid = algorithmOid;
  if (parameters != nullptr) {
    if (algorithm.getBitMask() != 0) {
      *parameters = algorithm.getParameters();
    } else {
      parameters->clear();
    }
  }
  const char* name = lookUp(kKeyNames, algorithmOid);
  if (name != nullptr) {
    m_bsResult = name;
  } else {
    m_bsResult.format(kUnknownKey, algorithmOid.getString());
  }
  return m_bsResult;
}

ByteString& PCertUtil::getSubjectPublicKey() {
  static const char kMethod[] = "getSubjectPublicKey";
  if (!parsed(kMethod, "m_pSubjectPublicKeyInfo", "The m_pSubjectPublicKeyInfo is NULL.")) return m_bsResult;
  return answer(kMethod, "m_pSubjectPublicKeyInfo", *m_pSubjectPublicKeyInfo,
                m_pSubjectPublicKeyInfo->getSubjectPublicKey(), 2);
}

// The stored member itself is returned, not m_bsResult, so a caller writing through the reference
// changes what later calls see. An empty member means absent, including before any parse.
ByteString& PCertUtil::getIssuerUniqueID() {
  m_nErrorCode = 0;
  if (m_bsIssuerUniqueID.getLength() > 0) return m_bsIssuerUniqueID;
  m_bsResult.clear();
  return failed(SET_ERROR(kClass, "getIssuerUniqueID", "m_bsIssuerUniqueID", POBJECT_ABSENT, kIssuerUniqueIDAbsent));
}

ByteString& PCertUtil::getSubjectUniqueID() {
  m_nErrorCode = 0;
  if (m_bsSubjectUniqueID.getLength() > 0) return m_bsSubjectUniqueID;
  m_bsResult.clear();
  return failed(SET_ERROR(kClass, "getSubjectUniqueID", "m_bsSubjectUniqueID", POBJECT_ABSENT, kSubjectUniqueIDAbsent));
}

// Unlike the public-key reader, this returns the OID and writes the display name to name. It reads
// the outer signature algorithm from m_pCert, not the TBS copy m_pSignature that getSignature
// reads.
ByteString& PCertUtil::getCertSignatureAlgorithmValue(ByteString& name) {
  static const char kMethod[] = "getCertSignatureAlgorithmValue";
  if (!parsed(kMethod, "pAlgorithmId", "The m_pCert is NULL.")) return m_bsResult;
  RAlgorithmIdentifier& algorithm = m_pCert->getSignatureAlgorithm();
  m_bsResult = algorithm.getAlgorithm();
  if (algorithm.getError() != 0) {
    return failed(SET_ERROR(kClass, kMethod, "pAlgorithmId", 1, algorithm.getErrorMessage().getString()));
  }
  const char* known = lookUp(kSignatureNames, m_bsResult);
  if (known != nullptr) {
    name = known;
  } else {
    name.format(kUnknownSignature, m_bsResult.getString());
  }
  return m_bsResult;
}

ByteString& PCertUtil::getCertSignatureValue() {
  if (!parsed("getCertSignatureValue", "m_pCert", "The m_pCert is NULL.")) return m_bsResult;
  return answer("getCertSignatureValue", "m_pCert", *m_pCert, m_pCert->getSignature(), 1);
}

// The digest is chosen from the outer signature algorithm via kDigests. For signature OID 1 2 840
// 113549 1 1 11 the result is digest OID 2 16 840 1 101 3 4 2 1, digestName is SHA256 and digest
// holds WQHash's ALGID_SHA256 digest of m_bsTBSCert. An OID with no row fails with code 8, and a
// hashing failure with code 9.
ByteString& PCertUtil::getCertTBSCertificateHash(ByteString& digest, ByteString& digestName) {
  static const char kMethod[] = "getCertTBSCertificateHash";
  m_bsResult.clear();
  if (!parsed(kMethod, "pAlgoritmId", "The m_pCert is NULL.")) return m_bsResult;
  RAlgorithmIdentifier& algorithm = m_pCert->getSignatureAlgorithm();
  const ByteString oid = algorithm.getAlgorithm();
  if (algorithm.getError() != 0) {
    return failed(SET_ERROR(kClass, kMethod, "pAlgoritmId", 1, algorithm.getErrorMessage().getString()));
  }
  const TBSDigest* chosen = nullptr;
  for (const TBSDigest& d : kDigests) {
    if (oid == d.signatureOid) {
      chosen = &d;
      break;
    }
  }
  if (chosen == nullptr) return failed(SET_ERROR(kClass, kMethod, "bsAlg", 8, kUnknownDigest));
  m_bsResult = chosen->digestOid;
  digestName = chosen->name;
  WQHash hash;
  if (hash.DigestData(chosen->algId, m_bsTBSCert, digest, 1) != 0) {
    return failed(SET_ERROR(kClass, kMethod, "pHash", 9, hash.getErrorMessage().getString()));
  }
  return m_bsResult;
}

// ---- extensions by position ----

ByteString& PCertUtil::getExtensions() {
  m_nErrorCode = 0;
  // m_pExtensions stays null until parseCertificate reaches the extension list.
  if (m_pExtensions == nullptr) return failed(SET_ERROR(kClass, "getExtensions", "m_pExtensions", 1, kNoExtensions));
  m_bsResult = m_pExtensions->toASN1Object();
  if (m_pExtensions->getError() != 0) {
    return failed(SET_ERROR(kClass, "getExtensions", "m_pExtensions", 1, m_pExtensions->getErrorMessage().getString()));
  }
  return m_bsResult;
}

// position indexes the whole extension list, known and unknown alike, and the DER of that
// Extension is returned.
ByteString& PCertUtil::getExtension(int position) {
  m_nErrorCode = 0;
  if (m_pExtensions == nullptr) return failed(SET_ERROR(kClass, "getExtension", "m_pExtensions", 1, kNoExtensions));
  m_bsResult = m_pExtensions->get(position);
  if (m_pExtensions->getError() != 0) {
    return failed(SET_ERROR(kClass, "getExtension", "m_pExtensions", 1, m_pExtensions->getErrorMessage().getString()));
  }
  return m_bsResult;
}

namespace {

// The Extension at a position, decoded; false (with the record's text in
// `ext`) when the position is outside the list or holds no Extension.
bool extensionAt(RExtensions* list, int position, RExtension& ext, ByteString& why) {
  if (list == nullptr) {
    why = kNoExtensions;
    return false;
  }
  // A failed fetch is read from the list's error flag, not from the returned bytes.
  const ByteString& encoded = list->get(position);
  if (list->getError() != 0) {
    why = list->getErrorMessage();
    return false;
  }
  if (ext.fromASN1Object(encoded) != 0) {
    why = ext.getErrorMessage();
    return false;
  }
  return true;
}

}  // namespace

// Returns the OID of the Extension at position in the space-separated form that kKnown uses.
ByteString& PCertUtil::getExtensionID(int position) {
  m_nErrorCode = 0;
  RExtension ext;
  ByteString why;
  if (!extensionAt(m_pExtensions, position, ext, why)) {
    return failed(SET_ERROR(kClass, "getExtensionID", "ext", 1, why.getString()));
  }
  m_bsResult = ext.getExtensionID();
  return m_bsResult;
}

// Returns 0 or code 1; critical is written only on success.
int PCertUtil::getExtensionCritical(int position, bool& critical) {
  m_nErrorCode = 0;
  RExtension ext;
  ByteString why;
  if (!extensionAt(m_pExtensions, position, ext, why)) {
    return SET_ERROR(kClass, "getExtensionCritical", "ext", 1, why.getString());
  }
  critical = ext.getCritical();
  return 0;
}

ByteString& PCertUtil::getExtensionValue(int position) {
  m_nErrorCode = 0;
  RExtension ext;
  ByteString why;
  if (!extensionAt(m_pExtensions, position, ext, why)) {
    return failed(SET_ERROR(kClass, "getExtensionValue", "ext", 1, why.getString()));
  }
  m_bsResult = ext.getExtnValue();
  return m_bsResult;
}

// Maps the i-th unrecognised extension to its list position, which getExtensionID,
// getExtensionCritical and getExtensionValue accept; returns -1 for i outside the list.
int PCertUtil::getUnknownExtensionIndex(int i) const {
  if (i < 0 || i >= getUnknownExtensionCount()) return -1;
  return m_nUnknownExtensions[static_cast<size_t>(i)];
}

// ---- known extensions ----

// Slot test and value fetch shared by every known-extension getter: 0 with
// the value in the result buffer, 4096 absent, 1 the fetch failed.
int PCertUtil::fetchKnown(Slot slot, const char* method, const char* absent) {
  // nullptr picks the slot's own text from kKnown; the basic-constraints element readers pass
  // their own.
  if (absent == nullptr) absent = kKnown[slot].absent;
  m_nErrorCode = 0;
  const int position = m_nSlots[slot];
  if (position < 0) return SET_ERROR(kClass, method, kKnown[slot].slotName, POBJECT_ABSENT, absent);
  // getExtensionValue writes the raw value into m_bsResult and sets the error code that this test
  // reads.
  getExtensionValue(position);
  if (m_nErrorCode > 0) return SET_ERROR(kClass, method, "this", 1, m_bsErrorMsg.getString());
  return 0;
}

// Clears the buffer first, so an absent extension returns empty, and stores fetchKnown's code as
// the error code. The decoding getters below test m_nErrorCode right after calling it.
ByteString& PCertUtil::knownValue(Slot slot, const char* method) {
  m_bsResult.clear();
  const int code = fetchKnown(slot, method);
  m_nErrorCode = code;
  return m_bsResult;
}

// Each of these returns the undecoded extension value for its slot, or an empty result with
// fetchKnown's absence code when the certificate lacks it.
ByteString& PCertUtil::getAuthorityKeyIdentifier() {
  return knownValue(kAuthorityKeyIdentifier, "getAuthorityKeyIdentifier");
}
ByteString& PCertUtil::getPrivateKeyUsagePeriod() {
  return knownValue(kPrivateKeyUsagePeriod, "getPrivateKeyUsagePeriod");
}
ByteString& PCertUtil::getCertPolicy() { return knownValue(kCertificatePolicies, "getCertPolicy"); }
ByteString& PCertUtil::getploicyMapping() { return knownValue(kPolicyMappings, "getploicyMapping"); }
ByteString& PCertUtil::getSubjectAltNames() { return knownValue(kSubjectAlternativeNames, "getSubjectAltNames"); }
ByteString& PCertUtil::getIssuerAltNames() { return knownValue(kIssuerAlterNames, "getIssuerAltNames"); }
ByteString& PCertUtil::getSubjectDirAttributes() {
  return knownValue(kSubjectDirectoryAttributes, "getSubjectDirAttributes");
}
ByteString& PCertUtil::getBasicConstraints() { return knownValue(kBasicConstraints, "getBasicConstraints"); }
ByteString& PCertUtil::getNameConstraints() { return knownValue(kNameConstraints, "getNameConstraints"); }
ByteString& PCertUtil::getploicyConstraints() { return knownValue(kPolicyConstraints, "getploicyConstraints"); }
ByteString& PCertUtil::getExtendedKeyUsage() { return knownValue(kExtendedKeyUsage, "getExtendedKeyUsage"); }
ByteString& PCertUtil::getCRLDistributionPoints() {
  return knownValue(kCRLDistributionPoints, "getCRLDistributionPoints");
}
ByteString& PCertUtil::getAuthorityInformationAccess() {
  return knownValue(kAuthorityInformationAccess, "getAuthorityInformationAccess");
}
ByteString& PCertUtil::getProcuration() { return knownValue(kProcuration, "getProcuration"); }
ByteString& PCertUtil::getDomainInformation() { return knownValue(kDomainInformation, "getDomainInformation"); }
ByteString& PCertUtil::getFreshestCRL() { return knownValue(kFreshestCRL, "getFreshestCRL"); }
ByteString& PCertUtil::getSubjectInfoAccess() { return knownValue(kSubjectInfoAccess, "getSubjectInfoAccess"); }
ByteString& PCertUtil::getQCStatements() { return knownValue(kQCStatements, "getQCStatements"); }
ByteString& PCertUtil::getSubjectAnnexedInfo() { return knownValue(kSubjectAnnexedInfo, "getSubjectAnnexedInfo"); }

// The extension value wraps the identifier in an OCTET STRING; only its content bytes are
// returned, and a failure to decode the wrapper is code 2.
ByteString& PCertUtil::get_SubjectKeyIdentifier_value() {
  static const char kMethod[] = "get_SubjectKeyIdentifier_value";
  knownValue(kSubjectKeyIdentifier, kMethod);
  if (m_nErrorCode != 0) return m_bsResult;
  ASN1OctetString keyIdentifier;
  if (keyIdentifier.fromASN1Object(m_bsResult) != 0) {
    return failed(SET_ERROR(kClass, kMethod, "asnKeyIdentifier", 2, keyIdentifier.getErrorMessage().getString()));
  }
  m_bsResult = keyIdentifier.getValue();
  return m_bsResult;
}

// Returns the key usage bit string's bytes and writes unusedBits only on success. A value of zero
// length counts as failure code 3 and clears the result, as does an error while reading the bits.
ByteString& PCertUtil::get_KeyUsage_value(int& unusedBits) {
  static const char kMethod[] = "get_KeyUsage_value";
  knownValue(kKeyUsage, kMethod);
  if (m_nErrorCode != 0) return m_bsResult;
  ASN1BitString keyUsage;
  if (keyUsage.fromASN1Object(m_bsResult) != 0) {
    return failed(SET_ERROR(kClass, kMethod, "asnKeyUsage", 2, keyUsage.getErrorMessage().getString()));
  }
  int unused = 0;
  const ByteString bits = keyUsage.getBitString(unused);
  if (keyUsage.getError() != 0 || keyUsage.getValueLength() == 0) {
    m_bsResult.clear();
    return failed(SET_ERROR(kClass, kMethod, "asnKeyUsage", 3, keyUsage.getErrorMessage().getString()));
  }
  unusedBits = unused;
  m_bsResult = bits;
  return m_bsResult;
}

// One time of a private key usage period: `which` 0 notBefore, 1 notAfter.
// The value is either two untagged times (as a Validity) or the optional
// [0]/[1] IMPLICIT GeneralizedTimes certificates actually carry.
int PCertUtil::privateKeyUsageTime(const char* method, int which, int64_t& time) {
  // fetchKnown leaves the extension's DER in m_bsResult for the decodes below.
  const int code = fetchKnown(kPrivateKeyUsagePeriod, method);
  if (code != 0) return code;
  ASN1Sequence period;
  if (period.fromASN1Object(m_bsResult) == 0) {
    RValidity validity;
    // Two components, the first with no option number, that also decode as an RValidity take the
    // untagged path.
    if (period.getComponentCount() == 2 && period.getOptionNo(0) < 0 && validity.fromASN1Object(m_bsResult) == 0) {
      time = which == 0 ? validity.getNotBefore() : validity.getNotAfter();
      return 0;
    }
    bool wellFormed = true;
    int found = -1;
    // Every component must carry option number 0 or 1, and the loop stops at the first that
    // doesn't. found keeps the last component tagged with which, so a repeated tag resolves to the
    // later one.
    for (int i = 0; i < period.getComponentCount() && wellFormed; ++i) {
      const int tag = period.getOptionNo(i);
      if (tag != 0 && tag != 1) wellFormed = false;
      if (tag == which) found = i;
    }
    if (wellFormed) {
      if (found < 0) {
        return SET_ERROR(kClass, method, "privateKeyUsagePeriod", POBJECT_ABSENT,
                         which == 0 ? kNotBeforeAbsent : kNotAfterAbsent);
      }
      // The IMPLICIT tag stands where GeneralizedTime's own tag would.
      ByteString element = period.getComponent(found);
      // Only the constructed bit of the old tag is kept: a primitive [0] tag 0x80 becomes 0x18,
      // and a constructed 0xA1 becomes 0x38.
      element.setAt(0, static_cast<unsigned char>(0x18 | (element.getBytes()[0] & 0x20)));
      RTime generalized;
      // The rewritten element must decode as an RTime whose bit mask is exactly the
      // GeneralizedTime choice; otherwise the result is code 2 with the RTime trace.
      if (generalized.fromASN1Object(element) == 0 && generalized.getBitMask() == RTime::kGeneralizedTime) {
        time = generalized.getTime();
        return 0;
      }
      return SET_ERROR(kClass, method, "privateKeyUsagePeriod", 2, generalized.getErrorMessage().getString());
    }
  }
  // Reached when the value is not a SEQUENCE or a component carries another option number; both
  // cases report code 2 with the sequence's message.
  return SET_ERROR(kClass, method, "privateKeyUsagePeriod", 2, period.getErrorMessage().getString());
}

int PCertUtil::getPriKeyUsagePeriod_Before(int64_t& time) {
  return privateKeyUsageTime("getPriKeyUsagePeriod_Before", 0, time);
}

int PCertUtil::getPriKeyUsagePeriod_After(int64_t& time) {
  return privateKeyUsageTime("getPriKeyUsagePeriod_After", 1, time);
}

// count is the number of policy entries in the decoded list and is written only on success.
int PCertUtil::getcertPolicyCNT(int& count) {
  static const char kMethod[] = "getcertPolicyCNT";
  const int code = fetchKnown(kCertificatePolicies, kMethod);
  if (code != 0) return code;
  RCertificatePolicies policies;
  if (policies.fromASN1Object(m_bsResult) != 0) {
    return SET_ERROR(kClass, kMethod, "certificatePolicies", 2, policies.getErrorMessage().getString());
  }
  count = policies.getCount();
  return 0;
}

// Decodes the whole list on each call, then the entry at index. A failed entry fetch is code 3;
// codes 4 and 5 are the entry's own decode and identifier read.
ByteString& PCertUtil::getPolicyIdentifier(int index) {
  static const char kMethod[] = "getPolicyIdentifier";
  knownValue(kCertificatePolicies, kMethod);
  if (m_nErrorCode != 0) return m_bsResult;
  RCertificatePolicies policies;
  if (policies.fromASN1Object(m_bsResult) != 0) {
    return failed(SET_ERROR(kClass, kMethod, "certificatePolicies", 2, policies.getErrorMessage().getString()));
  }
  const ByteString encoded = policies.getPolicyInformation(index);
  if (policies.getError() != 0) {
    return failed(SET_ERROR(kClass, kMethod, "certificatePolicies", 3, policies.getErrorMessage().getString()));
  }
  RPolicyInformation policy;
  if (policy.fromASN1Object(encoded) != 0) {
    return failed(SET_ERROR(kClass, kMethod, "policyInformation", 4, policy.getErrorMessage().getString()));
  }
  m_bsResult = policy.getPolicyIdentifier();
  if (policy.getError() != 0) {
    return failed(SET_ERROR(kClass, kMethod, "policyInformation", 5, policy.getErrorMessage().getString()));
  }
  return m_bsResult;
}

// Counts the SEQUENCE's components without decoding each attribute.
int PCertUtil::getSubjectDirAttribute_CNT(int& count) {
  static const char kMethod[] = "getSubjectDirAttribute_CNT";
  const int code = fetchKnown(kSubjectDirectoryAttributes, kMethod);
  if (code != 0) return code;
  ASN1Sequence attributes;
  if (attributes.fromASN1Object(m_bsResult) != 0) {
    return SET_ERROR(kClass, kMethod, "asnSubjectDirAttributes", 2, attributes.getErrorMessage().getString());
  }
  count = attributes.getComponentCount();
  return 0;
}

// Attribute `index` of the subject directory attributes into `attribute`
// (DER); 0 or the failure's code, the error code and trace set.
int PCertUtil::subjectDirAttribute(const char* method, int index, ByteString& attribute) {
  m_bsResult.clear();
  const int code = fetchKnown(kSubjectDirectoryAttributes, method);
  if (code != 0) {
    m_nErrorCode = code;
    return code;
  }
  ASN1Sequence attributes;
  if (attributes.fromASN1Object(m_bsResult) != 0) {
    // The literal 2 or 3 is returned rather than SET_ERROR's result; callers only test for
    // nonzero.
    failed(SET_ERROR(kClass, method, "asnSubjectDirAttributes", 2, attributes.getErrorMessage().getString()));
    return 2;
  }
  // index is not checked here; a failed component read shows up in the sequence's error flag as
  // code 3.
  attribute = attributes.getComponent(index);
  if (attributes.getError() != 0) {
    failed(SET_ERROR(kClass, method, "asnSubjectDirAttributes", 3, attributes.getErrorMessage().getString()));
    return 3;
  }
  return 0;
}

ByteString& PCertUtil::getSubjectDirAttribute_Type(int index) {
  static const char kMethod[] = "getSubjectDirAttribute_Type";
  ByteString encoded;
  // On failure subjectDirAttribute has already raised the trace and set the error code.
  if (subjectDirAttribute(kMethod, index, encoded) != 0) return m_bsResult;
  RAttribute attribute;
  if (attribute.fromASN1Object(encoded) != 0) {
    return failed(SET_ERROR(kClass, kMethod, "attribute", 4, attribute.getErrorMessage().getString()));
  }
  m_bsResult = attribute.getAttrType();
  if (attribute.getError() != 0) {
    return failed(SET_ERROR(kClass, kMethod, "attribute", 5, attribute.getErrorMessage().getString()));
  }
  return m_bsResult;
}

ByteString& PCertUtil::getSubjectDirAttribute_Value(int index) {
  static const char kMethod[] = "getSubjectDirAttribute_Value";
  ByteString encoded;
  if (subjectDirAttribute(kMethod, index, encoded) != 0) return m_bsResult;
  RAttribute attribute;
  if (attribute.fromASN1Object(encoded) != 0) {
    return failed(SET_ERROR(kClass, kMethod, "attribute", 4, attribute.getErrorMessage().getString()));
  }
  // Only the attribute's first value, at index 0, is returned.
  m_bsResult = attribute.getAttrValue(0);
  if (attribute.getError() != 0) {
    return failed(SET_ERROR(kClass, kMethod, "attribute", 5, attribute.getErrorMessage().getString()));
  }
  return m_bsResult;
}

int PCertUtil::getBasicConstraints_cA(bool& cA) {
  static const char kMethod[] = "getBasicConstraints_cA";
  const int code = fetchKnown(kBasicConstraints, kMethod, kBasicConstraintsAbsent);
  if (code != 0) return code;
  RBasicConstraints constraints;
  if (constraints.fromASN1Object(m_bsResult) != 0) {
    return SET_ERROR(kClass, kMethod, "basicConstraints", 2, constraints.getErrorMessage().getString());
  }
  // A cA field missing from the bit mask reads as false, as does a present false value.
  cA = (constraints.getBitMask() & RBasicConstraints::kCA) != 0 && constraints.getCA();
  return 0;
}

int PCertUtil::getBasicConstraints_pathLenConstraint(int& pathLen) {
  static const char kMethod[] = "getBasicConstraints_pathLenConstraint";
  const int code = fetchKnown(kBasicConstraints, kMethod, kBasicConstraintsAbsent);
  if (code != 0) return code;
  RBasicConstraints constraints;
  if (constraints.fromASN1Object(m_bsResult) != 0) {
    return SET_ERROR(kClass, kMethod, "basicConstraints", 2, constraints.getErrorMessage().getString());
  }
  // An absent pathLenConstraint is reported as POBJECT_ABSENT, and pathLen is left as the caller
  // passed it.
  if ((constraints.getBitMask() & RBasicConstraints::kPathLenConstraint) == 0) {
    return SET_ERROR(kClass, kMethod, "basicConstraints", POBJECT_ABSENT, kPathLenAbsent);
  }
  pathLen = constraints.getPathLenConstraint();
  return 0;
}

// The returned bytes are the extension's DER. When skipCerts is non-null, the value is also
// decoded as an INTEGER into *skipCerts, and a decode failure gives code 2.
ByteString& PCertUtil::getInhibitAnyPolicy(int* skipCerts) {
  static const char kMethod[] = "getInhibitAnyPolicy";
  knownValue(kInhibitAnyPolicy, kMethod);
  if (m_nErrorCode != 0 || skipCerts == nullptr) return m_bsResult;
  ASN1Integer skip;
  if (skip.fromASN1Object(m_bsResult) != 0) {
    return failed(SET_ERROR(kClass, kMethod, "skipCerts", 2, skip.getErrorMessage().getString()));
  }
  *skipCerts = skip.getInteger();
  return m_bsResult;
}
