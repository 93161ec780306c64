/*
 * Answers questions about a certificate in two forms: from DER passed to each call, decoded into a
 * local RCertificate that lives only for that call, or from a TBSCertificate kept by
 * setCertificate. Most getter pairs come from one macro that gets a TBSCertificate through fromDer
 * or kept and hands it to a shared body. The bodies write m_bsResult and report failures through
 * failed and SET_ERROR. fromDer and kept reset the error code before a body runs, and keyId relies
 * on that. The kept form needs a successful setCertificate first; until then it reports 1.
 */
#include "PCertUtil2.h"

#include "RCertificate.h"
#include "RExtension.h"
#include "UDNSettings.h"
#include "WQAlgID.h"
#include "WQHash.h"

#include <new>

namespace {

constexpr const char kClass[] = "PCertUtil2";
constexpr const char kNotSet[] = "The certificate does not set.";

}  // namespace

// A null m_pTBSCert means no certificate is kept; kept and the destructor both rely on this.
PCertUtil2::PCertUtil2() : m_pTBSCert(nullptr) {}

PCertUtil2::~PCertUtil2() { delete m_pTBSCert; }

// The TBSCertificate is decoded, re-encoded into m_bsResult and decoded again into a record this
// object owns, because the local RCertificate is destroyed on return. Failures 1 and 2 leave the
// earlier kept certificate and signature in place; failures 3 and 4 leave none. On success
// m_bsResult still holds the re-encoded TBSCertificate.
int PCertUtil2::setCertificate(const ByteString& der) {
  static const char kMethod[] = "setCertificate";
  RCertificate cert;
  if (cert.fromASN1Object(der) != 0) return SET_ERROR(kClass, kMethod, "cert", 1, cert.getErrorMessage().getString());
  RTBSCertificate& tbs = cert.getTBSCertificate();
  m_bsResult = tbs.toASN1Object();
  if (tbs.getError() != 0) return SET_ERROR(kClass, kMethod, "pTBSCert", 2, tbs.getErrorMessage().getString());
  // The old record is freed only after the new body is known to re-encode, so failures 1 and 2
  // never discard a kept certificate.
  delete m_pTBSCert;
  m_pTBSCert = new (std::nothrow) RTBSCertificate();
  if (m_pTBSCert == nullptr) {
    m_bsSignatureValue.clear();
    return SET_ERROR(kClass, kMethod, "m_tbsCert", 3, "Memory(m_pTBSCert) allocation is failed.");
  }
  if (m_pTBSCert->fromASN1Object(m_bsResult) != 0) {
    // A half-decoded record would answer for no certificate at all.
    SET_ERROR(kClass, kMethod, "m_tbsCert", 4, m_pTBSCert->getErrorMessage().getString());
    delete m_pTBSCert;
    m_pTBSCert = nullptr;
    // The signature is cleared too, because getSignature() treats any non-empty saved signature as
    // proof that a certificate is kept.
    m_bsSignatureValue.clear();
    return 4;
  }
  m_bsSignatureValue = cert.getSignature();
  return 0;
}

// The returned record belongs to `local`, so it is valid only while the caller's local object
// exists. The error code and result are reset first so every body starts from a clean state.
RTBSCertificate* PCertUtil2::fromDer(const ByteString& der, RCertificate& local, const char* method) {
  m_nErrorCode = 0;
  m_bsResult.clear();
  if (local.fromASN1Object(der) != 0) {
    failed(SET_ERROR(kClass, method, "cert", 1, local.getErrorMessage().getString()));
    return nullptr;
  }
  return &local.getTBSCertificate();
}

// Unlike fromDer, this leaves m_bsResult untouched when a certificate is kept. Bodies that need it
// empty clear it themselves, as getExtensionValue does.
RTBSCertificate* PCertUtil2::kept(const char* method) {
  m_nErrorCode = 0;
  if (m_pTBSCert == nullptr) {
    m_bsResult.clear();
    failed(SET_ERROR(kClass, method, "m_pTBSCert", 1, kNotSet));
  }
  return m_pTBSCert;
}

// Both forms of one getter: `body` runs on the TBSCertificate of the DER
// or of the kept certificate.
#define PCERTUTIL2_GETTERS(getter, body)                  \
  ByteString& PCertUtil2::getter(const ByteString& der) { \
    RCertificate local;                                   \
    RTBSCertificate* tbs = fromDer(der, local, #getter);  \
    if (tbs == nullptr) return m_bsResult;                \
    const bool isKept = false;                            \
    static_cast<void>(isKept);                            \
    return body;                                          \
  }                                                       \
  ByteString& PCertUtil2::getter() {                      \
    RTBSCertificate* tbs = kept(#getter);                 \
    if (tbs == nullptr) return m_bsResult;                \
    const bool isKept = true;                             \
    static_cast<void>(isKept);                            \
    return body;                                          \
  }

// isKept changes only the member name and error codes that a body reports. The cast lets bodies
// that ignore it compile without an unused-variable warning.
PCERTUTIL2_GETTERS(getSerialNo, serialNo(*tbs, isKept, "getSerialNo"))
PCERTUTIL2_GETTERS(getSignatureAlgorithm, signatureAlgorithm(*tbs, "getSignatureAlgorithm"))
PCERTUTIL2_GETTERS(getIssuer, name(*tbs, true, false, "getIssuer"))
PCERTUTIL2_GETTERS(getIssuerDN, name(*tbs, true, true, "getIssuerDN"))
PCERTUTIL2_GETTERS(getSubject, name(*tbs, false, false, "getSubject"))
PCERTUTIL2_GETTERS(getSubjectDN, name(*tbs, false, true, "getSubjectDN"))
PCERTUTIL2_GETTERS(getValidityNotBefore, validityText(*tbs, false, "getValidityNotBefore"))
PCERTUTIL2_GETTERS(getValidityNotAfter, validityText(*tbs, true, "getValidityNotAfter"))
PCERTUTIL2_GETTERS(getSubjectPublicKeyInfo, publicKeyInfo(*tbs, 0, "getSubjectPublicKeyInfo"))
PCERTUTIL2_GETTERS(getPublicKeyAlgorithm, publicKeyInfo(*tbs, 1, "getPublicKeyAlgorithm"))
PCERTUTIL2_GETTERS(getSubjectPublicKey, publicKeyInfo(*tbs, 2, "getSubjectPublicKey"))
PCERTUTIL2_GETTERS(getSubjectKeyId, keyId(*tbs, isKept, "getSubjectKeyId"))

#undef PCERTUTIL2_GETTERS

int PCertUtil2::getVersion(const ByteString& der, int& version) {
  RCertificate local;
  RTBSCertificate* tbs = fromDer(der, local, "getVersion");
  if (tbs == nullptr) return 1;
  version = tbs->getVersion();
  return 0;
}

int PCertUtil2::getVersion() {
  RTBSCertificate* tbs = kept("getVersion");
  // This returns 0 when no certificate is kept, so only the error code tells that case apart from
  // a version of 0.
  if (tbs == nullptr) return 0;
  m_bsResult.clear();
  return tbs->getVersion();
}

int PCertUtil2::getValidityNotBefore_value(const ByteString& der, int64_t& time) {
  RCertificate local;
  RTBSCertificate* tbs = fromDer(der, local, "getValidityNotBefore_value");
  if (tbs == nullptr) return 1;
  time = tbs->getValidity().getNotBefore();
  return 0;
}

int PCertUtil2::getValidityNotBefore_value(int64_t& time) {
  RTBSCertificate* tbs = kept("getValidityNotBefore_value");
  if (tbs == nullptr) return 1;
  time = tbs->getValidity().getNotBefore();
  return 0;
}

int PCertUtil2::getValidityNotAfter_value(const ByteString& der, int64_t& time) {
  RCertificate local;
  RTBSCertificate* tbs = fromDer(der, local, "getValidityNotAfter_value");
  if (tbs == nullptr) return 1;
  time = tbs->getValidity().getNotAfter();
  return 0;
}

int PCertUtil2::getValidityNotAfter_value(int64_t& time) {
  RTBSCertificate* tbs = kept("getValidityNotAfter_value");
  if (tbs == nullptr) return 1;
  time = tbs->getValidity().getNotAfter();
  return 0;
}

ByteString& PCertUtil2::getSignature(const ByteString& der) {
  RCertificate local;
  if (fromDer(der, local, "getSignature") == nullptr) return m_bsResult;
  m_bsResult = local.getSignature();
  if (local.getError() != 0) {
    return failed(SET_ERROR(kClass, "getSignature", "cert", 2, local.getErrorMessage().getString()));
  }
  return m_bsResult;
}

ByteString& PCertUtil2::getSignature() {
  m_nErrorCode = 0;
  // The kept form answers from the signature saved by setCertificate and returns that member
  // itself, not m_bsResult. An empty saved signature counts as no certificate.
  if (m_bsSignatureValue.getLength() > 0) return m_bsSignatureValue;
  m_bsResult.clear();
  return failed(SET_ERROR(kClass, "getSignature", "m_pTBSCert", 1, kNotSet));
}

ByteString& PCertUtil2::getExtensionValue(const ByteString& der, const char* oid) {
  RCertificate local;
  RTBSCertificate* tbs = fromDer(der, local, "getExtensionValue");
  if (tbs == nullptr) return m_bsResult;
  return extensionValue(*tbs, oid, "getExtensionValue");
}

ByteString& PCertUtil2::getExtensionValue(const char* oid) {
  RTBSCertificate* tbs = kept("getExtensionValue");
  if (tbs == nullptr) return m_bsResult;
  // The clear is needed because extensionValue detects absence by an empty m_bsResult. Without it,
  // a result left by an earlier getter would be returned as the extension's value.
  m_bsResult.clear();
  return extensionValue(*tbs, oid, "getExtensionValue");
}

// ---- the bodies ----

ByteString& PCertUtil2::serialNo(RTBSCertificate& tbs, bool isKept, const char* method) {
  // The record's error is checked only after the octets are read, so a failed read is reported as
  // 2 before its octets are used.
  const ByteString octets = tbs.getSerialNumberByteString(true);
  if (tbs.getError() != 0) {
    return failed(SET_ERROR(kClass, method, isKept ? "m_pTBSCert" : "pTBSCert", 2, tbs.getErrorMessage().getString()));
  }
  const int n = octets.getLength();
  const unsigned char first = n > 0 ? octets.getBytes()[0] : 0;
  // Only a value of two or more octets loses its first byte, and only when that byte is 0x00 or
  // 0xFF. For example, 00 8F 12 becomes 8F 12 and FF 01 becomes 01, while a lone 00 is kept.
  if (n >= 2 && (first == 0x00 || first == 0xFF)) {
    m_bsResult.setData(octets.getBytes() + 1, n - 1);
  } else {
    m_bsResult = octets;
  }
  return m_bsResult;
}

ByteString& PCertUtil2::signatureAlgorithm(RTBSCertificate& tbs, const char* method) {
  RAlgorithmIdentifier& signature = tbs.getSignature();
  m_bsResult = signature.getAlgorithm();
  if (signature.getError() != 0) {
    return failed(SET_ERROR(kClass, method, "pSignature", 2, signature.getErrorMessage().getString()));
  }
  return m_bsResult;
}

ByteString& PCertUtil2::name(RTBSCertificate& tbs, bool issuer, bool text, const char* method) {
  RRDNSequence& rdn = issuer ? tbs.getIssuer() : tbs.getSubject();
  if (text) {
    // RDN2Str signals failure with a result above 0; zero or below is taken as success with the
    // text in m_bsResult.
    if (UDNSettings::RDN2Str(rdn, m_bsResult) > 0) {
      return failed(SET_ERROR(kClass, method, "UDNSettings::RDN2Str()", 2, "Wrong RDNSequence form."));
    }
    return m_bsResult;
  }
  m_bsResult = rdn.toASN1Object();
  if (rdn.getError() != 0) {
    return failed(SET_ERROR(kClass, method, issuer ? "pIssuer" : "pSubject", 2, rdn.getErrorMessage().getString()));
  }
  return m_bsResult;
}

ByteString& PCertUtil2::validityText(RTBSCertificate& tbs, bool notAfter, const char* method) {
  RValidity& validity = tbs.getValidity();
  // UTCTime cannot show years outside 1950..2049; GeneralizedTime can.
  m_bsResult = notAfter ? validity.getNotAfterUTCTime() : validity.getNotBeforeUTCTime();
  if (validity.getError() != 0) {
    m_bsResult = notAfter ? validity.getNotAfterGeneralizedTime() : validity.getNotBeforeGeneralizedTime();
  }
  // When both reads fail, only the error of the GeneralizedTime attempt is reported. When the
  // UTCTime read succeeds, its text is the answer and GeneralizedTime is never tried.
  if (validity.getError() != 0) {
    return failed(SET_ERROR(kClass, method, "pValidity", 2, validity.getErrorMessage().getString()));
  }
  return m_bsResult;
}

// part 0 the whole SubjectPublicKeyInfo, 1 its algorithm OID, 2 its key bits.
ByteString& PCertUtil2::publicKeyInfo(RTBSCertificate& tbs, int part, const char* method) {
  RSubjectPublicKeyInfo& info = tbs.getSubjectPublicKeyInfo();
  if (part == 1) {
    RAlgorithmIdentifier& algorithm = info.getAlgorithm();
    m_bsResult = algorithm.getAlgorithm();
    if (algorithm.getError() != 0) {
      return failed(SET_ERROR(kClass, method, "pPublicKeyAlg", 2, algorithm.getErrorMessage().getString()));
    }
    return m_bsResult;
  }
  // Any part other than 0 or 1 yields the key bits, and the error is taken from the info record,
  // not the algorithm record.
  m_bsResult = part == 0 ? info.toASN1Object() : info.getSubjectPublicKey();
  if (info.getError() != 0) {
    return failed(SET_ERROR(kClass, method, "pSubjectPublicKeyInfo", 2, info.getErrorMessage().getString()));
  }
  return m_bsResult;
}

ByteString& PCertUtil2::keyId(RTBSCertificate& tbs, bool isKept, const char* method) {
  // The offset keeps the two forms' codes apart: the DER form reports 1 and 2, the kept form
  // reports 2 and 3.
  const int base = isKept ? 1 : 0;
  // The bits are copied out because m_bsResult receives the digest next. The check on m_nErrorCode
  // is meaningful only because fromDer or kept has just reset it.
  const ByteString bits = publicKeyInfo(tbs, 2, method);
  if (m_nErrorCode != 0) return failed(SET_ERROR(kClass, method, "this", base + 1, m_bsErrorMsg.getString()));
  WQHash hash;
  // The key identifier is the SHA-1 digest of the subject public key content returned by
  // publicKeyInfo part 2.
  if (hash.DigestData(ALGID_SHA1, bits, m_bsResult, 1) != 0) {
    return failed(SET_ERROR(kClass, method, "this", base + 2, hash.getErrorMessage().getString()));
  }
  return m_bsResult;
}

ByteString& PCertUtil2::extensionValue(RTBSCertificate& tbs, const char* oid, const char* method) {
  RExtensions& list = tbs.getExtensions();
  // A null OID is compared as an empty string.
  const ByteString wanted(oid != nullptr ? oid : "");
  RExtension ext;
  // Extensions are decoded in certificate order and the first one that matches wins. An extension
  // that fails to decode ends the search with 2, even when the wanted one comes later.
  for (int i = 0; i < list.getCount(); ++i) {
    if (ext.fromASN1Object(list.get(i)) != 0) {
      return failed(SET_ERROR(kClass, method, "ext", 2, ext.getErrorMessage().getString()));
    }
    if (ext.getExtensionID() == wanted) {
      m_bsResult = ext.getExtnValue();
      break;
    }
  }
  // Absence is inferred from an empty result, so an extension that is present but has an empty
  // extnValue is also reported as absent.
  if (m_bsResult.getLength() == 0) {
    return failed(SET_ERROR(kClass, method, "m_pTBSCert", POBJECT_ABSENT, "The extension does not exist."));
  }
  return m_bsResult;
}
