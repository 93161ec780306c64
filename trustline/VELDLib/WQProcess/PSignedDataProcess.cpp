/*
 * Decodes a CMS/PKCS#7 SignedData message, in either its ContentInfo form (v1 only) or its
 * EncapsulatedContentInfo form, and can verify every signer and every counter-signer in it.
 * setContent, setContentHash and addSignerCert come first; they set the flags, the supplied
 * content and the extra certificates, and each parse keeps them. parseSignedData resets the
 * earlier parse and then stores the content, content type, certificates, CRLs and SignerInfos.
 * With verify set to 1 it goes on to processSignerInfos, which runs each SignerInfo through
 * verifySignerInfo and then walks its counter-signatures. Each signer it verifies marks its
 * certificate in m_isSigner.
 */
#include "PSignedDataProcess.h"

#include "ASN1ObjectIdentifier.h"
#include "ASN1OctetString.h"
#include "ASN1Sequence.h"
#include "PAlgorithmUtil.h"
#include "RAttribute.h"
#include "RCertificate.h"
#include "RCertificateChoices.h"
#include "RCertificates.h"
#include "RESSCertID.h"
#include "RExtension.h"
#include "RPCaPubs.h"
#include "RRSASSA_PSS_params.h"
#include "RSignedData.h"
#include "RSigningCertificate.h"
#include "RSubjectPublicKeyInfo.h"
#include "RTime.h"
#include "UDNSettings.h"
#include "WQAlgID.h"
#include "WQHash.h"
#include "internal/SignedDataCommon.h"
#include "internal/SignerSignature.h"

namespace {

using signed_data_common::text;

// Class name passed to every SET_ERROR in this file.
constexpr const char kClass[] = "PSignedDataProcess";

// OIDs in the space-separated form that the type and attribute getters are compared against with
// ByteString equality.
constexpr const char kIdData[] = "1 2 840 113549 1 7 1";
constexpr const char kContentTypeAttr[] = "1 2 840 113549 1 9 3";
constexpr const char kMessageDigestAttr[] = "1 2 840 113549 1 9 4";
constexpr const char kCounterSignatureAttr[] = "1 2 840 113549 1 9 6";
constexpr const char kSigningCertificateAttr[] = "1 2 840 113549 1 9 16 2 12";
constexpr const char kRsassaPss[] = "1 2 840 113549 1 1 10";

// Detail texts for SET_ERROR. kHashMismatch is reused both for supplied content that differs and
// for a message-digest attribute that does not match.
constexpr const char kFirstParse[] = "First, Use parseSignedData().";
constexpr const char kNoSignerCert[] = "Can't verify signature. Because there is not signer certificate.";
constexpr const char kHashMismatch[] = "Content Hash value is not same.";
constexpr const char kTypeMismatch[] = "SignedAttrs.ContentType are different from ContentInfo.ContentType.";
constexpr const char kPssOnlySha1[] = "Only sha1 with RSA-PSS is supported.";
constexpr const char kExtendedCert[] = "extenedCert is not supported.";

// The failure codes of the steps that a signer and a counter-signer share;
// the two numberings differ.
struct VerifySites {
  // Each field is the code passed to SET_ERROR when the step of that name fails.
  int hashAlg, pssDecode, pssParams, signedAttrs, digest, attrDecode, attrType, attrValue, digestValue,
      digestMismatch, unsignedDecode, unsignedType, counterValue;
};
// For example, a message-digest mismatch reports 19 for a signer and 13 for a counter-signer.
constexpr VerifySites kSignerSites = {7, 9, 10, 10, 12, 13, 14, 15, 18, 19, 24, 25, 26};
constexpr VerifySites kCounterSites = {3, 9, 10, 5, 12, 7, 8, 9, 11, 13, 14, 15, 16};


// The signed attributes of a SignerInfo exactly as they were sent, as the
// SET OF the signature covers: the [0] component with its tag turned into
// 0x31. Empty when the SignerInfo has none.
int SignedAttrsAsSent(const ByteString& signerInfo, ByteString& out, ByteString& detail) {
  // Cleared first, so a SignerInfo without [0] gives back an empty `out` and 0.
  out.clear();
  ASN1Sequence seq;
  // The raw DER is parsed again instead of re-encoding the RSignerInfo, so the bytes are exactly
  // the ones the signer signed.
  if (seq.fromASN1Object(signerInfo) != 0) {
    detail = seq.getErrorMessage();
    return 1;
  }
  // version, sid, digestAlgorithm, then [0] when present.
  if (seq.getComponentCount() > 3 && seq.getOptionNo(3) == 0) {
    out = seq.getComponent(3);
    // A component that is present but empty counts as a failure.
    if (seq.getError() != 0 || out.getLength() == 0) {
      detail = seq.getErrorMessage();
      return 1;
    }
    // The signature covers the attributes encoded as a universal SET OF (0x31), not under the
    // IMPLICIT [0] tag they carry in the message.
    out.setAt(0, 0x31);
  }
  return 0;
}

// The code of a signature that Verify refused, and the text in front of the
// key class's trace in `detail`: 4112 when the signature was checked and does
// not hold, a code of its own when the signer's key or digest has no
// verifier here, so that a message nobody could check is not reported as
// forged.
int VerifyFailure(const ByteString& publicKeyInfo, int failed, RSignerInfo& info, ByteString& detail) {
  // Receives the classification text; a bad signature returns without touching `detail`.
  ByteString why;
  switch (signer_signature::Classify(publicKeyInfo, failed)) {
    case signer_signature::Failure::kBadSignature:
      return POBJECT_SIGNATURE_MISMATCH;
    case signer_signature::Failure::kKeyNotSupported:
      why = "Can't verify signature. The signer's key is not supported.";
      break;
    case signer_signature::Failure::kDigestNotSupported: {
      RSubjectPublicKeyInfo key;
      // If the key info does not parse, the key algorithm is printed as an empty name.
      const ByteString keyAlgorithm = key.fromASN1Object(publicKeyInfo) == 0 ? key.getAlgorithm().getAlgorithm()
                                                                               : ByteString();
      why.format("Can't verify signature. The digest algorithm(%s) is not supported with the signer's key(%s).",
                 info.getDigestAlgorithm().getAlgorithm().getString(), keyAlgorithm.getString());
      break;
    }
  }
  // Builds "<reason>,<earlier detail>", so the key class's trace stays after the readable reason.
  why += ',';
  why += detail;
  detail = why;
  return POBJECT_SIGNATURE_NOT_SUPPORTED;
}

}  // namespace

PSignedDataProcess::PSignedDataProcess()
    : m_bIsContentInfo(0), m_nVersion(0), m_ucFlags(0), m_bEmbeddedContent(false), m_bSignersProcessed(false) {}

// The content is wiped, not just freed, when the object goes away.
PSignedDataProcess::~PSignedDataProcess() { m_bsContent.wipe(); }

// Kept twice: m_bsSuppliedContent survives resetParsed, which copies it back into m_bsContent. The
// returned reference is to m_bsContent, which a later parse with embedded content overwrites.
ByteString& PSignedDataProcess::setContent(const ByteString& content) {
  m_ucFlags |= kContentSupplied;
  m_bsSuppliedContent = content;
  m_bsContent = content;
  return m_bsContent;
}

void PSignedDataProcess::setContentHash(const ByteString& digest) {
  // Clears kContentSupplied, so the last of setContent and setContentHash decides the mode. The
  // digest is then compared byte for byte with the message-digest attribute.
  m_ucFlags = static_cast<unsigned char>((m_ucFlags | kHashSupplied) & ~kContentSupplied);
  m_bsSuppliedContent = digest;
  m_bsContent = digest;
}

// Added certificates are never cleared by resetParsed. certificateAt places them after the
// message's own.
int PSignedDataProcess::addSignerCert(const ByteString& certificate) {
  m_addedCerts.push_back(certificate);
  return 0;
}

// Clears everything from an earlier parse but keeps the flags, the supplied content or digest, and
// the added certificates.
void PSignedDataProcess::resetParsed() {
  m_bIsContentInfo = 0;
  m_nVersion = 0;
  m_bsContentType.clear();
  m_bsContent = m_bsSuppliedContent;
  m_bEmbeddedContent = false;
  m_certs.clear();
  m_bsCertSet.clear();
  m_pCRLs.reset();
  m_bsCRLs.clear();
  m_isSigner.clear();
  m_bSignersProcessed = false;
  m_pSignerInfos.reset();
  m_pDigestAlgorithmIds.reset();
}

// Indexes the message's certificates first, then the added ones. With 2 own and 1 added, index 2
// maps to m_addedCerts[0]. Callers keep index below certificateCount().
const ByteString& PSignedDataProcess::certificateAt(int index) const {
  const int own = static_cast<int>(m_certs.size());
  return index < own ? m_certs[static_cast<size_t>(index)] : m_addedCerts[static_cast<size_t>(index - own)];
}

// ---- Parsing ----

int PSignedDataProcess::parseSignedData(const ByteString& der, int verify) {
  // Errors from the steps below are passed on with their own codes. A step that failed writes
  // m_bsErrorMsg, which is reused as the detail.
  const char* method = "parseSignedData";
  // Reset first, so that a failed parse leaves nothing of an earlier message behind.
  resetParsed();

  ByteString signedDataDer;
  bool wrapped = false;
  // Any non-zero result was already reported by the helper and is returned unchanged.
  const int unwrapped =
      signed_data_common::UnwrapSignedData(*this, kClass, method, 1, der, signedDataDer, wrapped);
  if (unwrapped != 0) return unwrapped;

  RSignedData signedData;
  if (signedData.fromASN1Object(signedDataDer) != 0) {
    return SET_ERROR(kClass, method, "signedData", 1, text(signedData));
  }
  m_bIsContentInfo = signedData.isContentInfo();
  m_nVersion = signedData.getVersion();
  // Only the ContentInfo form is held to version 1; the encapsulated form accepts any version.
  if (m_bIsContentInfo && m_nVersion != 1) {
    return SET_ERROR(kClass, method, "signedData", 1, "Only v1 signedData is supported.");
  }

  m_pDigestAlgorithmIds.reset(new RDigestAlgorithmIdentifiers(signedData.getDigestAlgorithms()));

  if (m_bIsContentInfo) {
    if (processContentInfo(signedData.getContentInfo()) != 0) {
      return SET_ERROR(kClass, method, "this", 6, m_bsErrorMsg.getString());
    }
  } else if (processEncapContentInfo(signedData.getEncapContentInfo()) != 0) {
    return SET_ERROR(kClass, method, "this", 5, m_bsErrorMsg.getString());
  }

  // Without certificates in the message, verification can only use added ones. Having none of
  // either stops the parse here.
  if (signedData.getBitMask() & RSignedData::kCertificates) {
    if (processCertificateSet(signedData.getCertificates()) != 0) {
      return SET_ERROR(kClass, method, "this", 7, m_bsErrorMsg.getString());
    }
  } else if (m_addedCerts.empty()) {
    return SET_ERROR(kClass, method, "pPubKeyInfo", POBJECT_NO_SIGNER_CERT, kNoSignerCert);
  }

  if (signedData.getBitMask() & RSignedData::kCrls) {
    RCertificateRevocationLists& crls = signedData.getCrls();
    // The whole CRL set is encoded first. m_bsCRLs and m_pCRLs are only set after every CRL has
    // been read, so a failure leaves both empty.
    const ByteString encoded = crls.toASN1Object();
    if (crls.getError() != 0 || encoded.getLength() == 0) return SET_ERROR(kClass, method, "pCrls", 8, text(crls));
    std::unique_ptr<std::vector<ByteString>> list(new std::vector<ByteString>());
    for (int i = 0; i < crls.getCount(); ++i) {
      const ByteString crl = crls.getCertificateRevocationList(i);
      if (crls.getError() != 0) return SET_ERROR(kClass, method, "pCrls", 10, text(crls));
      list->push_back(crl);
    }
    m_bsCRLs = encoded;
    // The tag is rewritten to SET OF (0x31), in the same way as the certificate set.
    m_bsCRLs.setAt(0, 0x31);
    m_pCRLs = std::move(list);
  }

  // Copied as held: each SignerInfo stays exactly as it was sent.
  m_pSignerInfos.reset(new RSignerInfos(signedData.getSignerInfos()));

  // With any other value the signers stay unverified until the caller runs processSignerInfos.
  if (verify == 1) {
    const int code = processSignerInfos();
    if (code != 0) return SET_ERROR(kClass, method, "this", code, m_bsErrorMsg.getString());
  }
  return 0;
}

int PSignedDataProcess::processContentInfo(RContentInfo& contentInfo) {
  const char* method = "processContentInfo";
  // The type is read before the error check, and the error state is checked afterwards.
  const ByteString type = contentInfo.getContentType();
  if (contentInfo.getError() != 0) return SET_ERROR(kClass, method, "pContentInfo", 1, text(contentInfo));
  m_bsContentType = type;
  if (contentInfo.getBitMask() & RContentInfo::kContent) {
    const ByteString content = contentInfo.getContent();
    // For id-data the OCTET STRING wrapper is removed, so m_bsContent holds the raw bytes. Other
    // types keep the whole encoded element, which coveredData later takes apart.
    if (type == kIdData) {
      ASN1OctetString octets;
      if (octets.fromASN1Object(content) != 0) return SET_ERROR(kClass, method, "octStr", 2, text(octets));
      m_bsContent = octets.getValue();
    } else {
      m_bsContent = content;
    }
    // Marks that m_bsContent came from the message. Otherwise it still holds the supplied content
    // that resetParsed restored.
    m_bEmbeddedContent = true;
  }
  return 0;
}

int PSignedDataProcess::processEncapContentInfo(REncapsulatedContentInfo& encapContentInfo) {
  const char* method = "processEncapContentInfo";
  const ByteString type = encapContentInfo.getContentType();
  if (encapContentInfo.getError() != 0) {
    return SET_ERROR(kClass, method, "pEncapContentInfo", 1, text(encapContentInfo));
  }
  m_bsContentType = type;
  if (encapContentInfo.getBitMask() & REncapsulatedContentInfo::kEContent) {
    m_bsContent = encapContentInfo.getContent();
    m_bEmbeddedContent = true;
  }
  return 0;
}

int PSignedDataProcess::processCertificateSet(RCertificateSet& certificateSet) {
  const ByteString encoded = certificateSet.toASN1Object();
  if (certificateSet.getError() != 0 || encoded.getLength() == 0) {
    return SET_ERROR(kClass, "processCertificateSet", "pCertSet", 1, text(certificateSet));
  }
  m_bsCertSet = encoded;
  // Stored as a SET OF by replacing the first tag byte.
  m_bsCertSet.setAt(0, 0x31);
  m_certs.clear();
  for (int i = 0; i < certificateSet.getCount(); ++i) {
    const ByteString choice = certificateSet.getCertificateChoices(i);
    if (certificateSet.getError() != 0) {
      return SET_ERROR(kClass, "parseCertificateSet", "pCertSet", 2, text(certificateSet));
    }
    // Choices are added in the order sent; the first bad choice stops the loop, leaving the
    // earlier ones in m_certs.
    const int code = parseCertificateChoices(choice);
    if (code != 0) return code;
  }
  return 0;
}

int PSignedDataProcess::parseCertificateChoices(const ByteString& choice) {
  RCertificateChoices choices;
  if (choices.fromASN1Object(choice) != 0) {
    return SET_ERROR(kClass, "parseCertificateChoices", "certChoices", 1, text(choices));
  }
  switch (choices.getBitMask()) {
    case RCertificateChoices::kCertificate:
      m_certs.push_back(choices.getCertificate());
      return 0;
    case RCertificateChoices::kExtendedCertificate:
      return SET_ERROR(kClass, "parseCertificate", "extenedCert", 2, kExtendedCert);
    case RCertificateChoices::kCertificates: {
      RCertificates certs;
      if (certs.fromASN1Object(choices.getCertificates()) != 0) {
        return SET_ERROR(kClass, "parseCertificate", "certs", 1, text(certs));
      }
      // The user certificate as it was sent, so that hashes over it match.
      m_certs.push_back(certs.getUserCertificate().getEncodedCertificate());
      RPCaPubs& path = certs.getCertificationPath();
      // Path certificates follow their user certificate, so the indexes keep the order sent.
      for (int i = 0; i < path.getCount(); ++i) m_certs.push_back(path.get(i));
      return 0;
    }
    default:
      return SET_ERROR(kClass, "parseCertificateChoices", "certChoices", 4, "Unkonwn certificate type.");
  }
}

// ---- Verification ----

int PSignedDataProcess::haveValidSignerIdentifier(RSignerIdentifier& sid, int& index, ByteString& publicKeyInfo) {
  // Scans the message's certificates and then the added ones. The first match wins and yields its
  // index and the DER of its SubjectPublicKeyInfo. A certificate that fails to parse ends the
  // search, even if a later one would match.
  const char* method = "haveValidSignerIdentifier";
  const unsigned char kind = sid.getBitMask();
  for (int i = 0; i < certificateCount(); ++i) {
    RCertificate cert;
    if (cert.fromASN1Object(certificateAt(i)) != 0) return SET_ERROR(kClass, method, "cert", 3, text(cert));
    RTBSCertificate& tbs = cert.getTBSCertificate();
    bool match = false;
    if (kind == RSignerIdentifier::kSubjectKeyIdentifier) {
      const ByteString wanted = sid.getSubjectKeyIdentifier();
      ByteString keyId, detail;
      const int found = signed_data_common::SubjectKeyIdentifierOf(tbs, keyId, detail);
      // 2 and 3 are failures from the helper. 1 means the certificate has no key identifier, so it
      // is computed as the SHA-1 of the key bits.
      if (found == 2 || found == 3) {
        return SET_ERROR(kClass, method, found == 2 ? "extension" : "asnObj", found == 2 ? 2 : 4, detail.getString());
      }
      if (found == 1) {
        const int code = signed_data_common::KeyBitsSha1(tbs, keyId, detail);
        if (code != 0) {
          return SET_ERROR(kClass, method, code == 1 ? "pPubKeyInfo" : "DSHash::DigestData", code == 1 ? 5 : 6,
                           detail.getString());
        }
      }
      match = keyId == wanted;
    } else if (kind == RSignerIdentifier::kIssuerAndSerialNumber) {
      RIssuerAndSerialNumber& ias = sid.getIssuerAndSerialNumber();
      // CompareRDN returns 0 for equal names; only then are the serial number bytes compared.
      if (UDNSettings::CompareRDN(ias.getIssuer(), tbs.getIssuer()) == 0) {
        const ByteString serial = ias.getSerialNumber();
        match = serial == tbs.getSerialNumberByteString(false);
      }
    }
    if (!match) continue;
    RSubjectPublicKeyInfo& info = tbs.getSubjectPublicKeyInfo();
    publicKeyInfo = info.toASN1Object();
    if (info.getError() != 0) return SET_ERROR(kClass, method, "pPubKeyInfo", 7, text(info));
    index = i;
    return 0;
  }
  // No certificate matched the identifier.
  return SET_ERROR(kClass, method, "pPubKeyInfo", POBJECT_NO_SIGNER_CERT, kNoSignerCert);
}

int PSignedDataProcess::processSignerInfos() {
  const char* method = "processSignerInfos";
  if (!m_pSignerInfos) return SET_ERROR(kClass, method, "m_pSignerInfos", 1, kFirstParse);
  // One flag per certificate, all cleared; each verified signer sets its own. This runs before the
  // empty check, so m_bSignersProcessed is true even when no signer exists.
  m_isSigner.assign(static_cast<size_t>(certificateCount()), 0);
  m_bSignersProcessed = true;
  const int count = m_pSignerInfos->getCount();
  if (count == 0) {
    return SET_ERROR(kClass, method, "signerInfo", 27, "The Data does not Signed. (Ther signerInfo is empty)");
  }
  // The caller's bytes are what it asks about: a message that carries other
  // bytes of its own does not vouch for them, as a supplied digest that
  // differs does not.
  if ((m_ucFlags & kContentSupplied) && m_bEmbeddedContent && m_bsContent != m_bsSuppliedContent) {
    return SET_ERROR(kClass, method, "m_bsContent", kSignerSites.digestMismatch, kHashMismatch);
  }
  for (int i = 0; i < count; ++i) {
    const ByteString der = m_pSignerInfos->getSignerInfo(i);
    if (m_pSignerInfos->getError() != 0) return SET_ERROR(kClass, method, "m_pSignerInfos", 4, text(*m_pSignerInfos));
    RSignerInfo info;
    if (info.fromASN1Object(der) != 0) return SET_ERROR(kClass, method, "signerInfo", 5, text(info));
    if (m_bIsContentInfo && info.getVersion() != 1) {
      return SET_ERROR(kClass, method, "this", 6, "Only v1 signerInfo supported.");
    }
    std::vector<ByteString> counterSigners;
    // A signer is passed empty counter-signed data. Its counter-signatures are checked after it,
    // against its signature value.
    int code = verifySignerInfo(method, der, info, false, ByteString(), counterSigners);
    if (code != 0) return code;
    const ByteString signature = info.getSignature();
    for (const ByteString& counterSigner : counterSigners) {
      code = processCounterSignature(counterSigner, signature);
      if (code != 0) return SET_ERROR(kClass, method, "this", code, m_bsErrorMsg.getString());
    }
  }
  return 0;
}

int PSignedDataProcess::processCounterSignature(const ByteString& counterSignerInfo, const ByteString& signature) {
  const char* method = "processCounterSignature";
  // Resized if the certificate count changed since processSignerInfos sized the flags.
  if (m_isSigner.size() != static_cast<size_t>(certificateCount())) {
    m_isSigner.assign(static_cast<size_t>(certificateCount()), 0);
  }
  // Every counter-signature at every level, without recursion: each entry
  // is a counter-signer and the signature it counter-signs.
  std::vector<std::pair<ByteString, ByteString>> work;
  // The stack is last-in first-out, so nesting is walked depth first. Each nested counter-signer
  // is checked against the signature of the SignerInfo that carried it.
  work.emplace_back(counterSignerInfo, signature);
  while (!work.empty()) {
    const std::pair<ByteString, ByteString> item = work.back();
    work.pop_back();
    RSignerInfo info;
    if (info.fromASN1Object(item.first) != 0) return SET_ERROR(kClass, method, "counterSignature", 1, text(info));
    std::vector<ByteString> below;
    const int code = verifySignerInfo(method, item.first, info, true, item.second, below);
    if (code != 0) return code;
    const ByteString own = info.getSignature();
    for (const ByteString& next : below) work.emplace_back(next, own);
  }
  return 0;
}

// What the steps of verifySignerInfo share.
struct PSignedDataProcess::Verifying {
  // Selects the error-code table, kSignerSites or kCounterSites.
  const char* method;
  const VerifySites& site;
  bool counter;
  // Index for certificateAt and m_isSigner.
  int certIndex = 0;
  ByteString publicKeyInfo{};
  // Digest algorithm filled in by parseHashAlgID.
  int hashAlg = 0;
  bool pss = false;
  ByteString data{};  // what the digest or the signature covers
  ByteString signature{};
};

int PSignedDataProcess::verifySignerInfo(const char* method, const ByteString& der, RSignerInfo& info, bool counter,
                                         const ByteString& counterSigned, std::vector<ByteString>& pending) {
  // verifierKey and coveredData must run first, since they fill in the key, the digest algorithm,
  // the data and the signature.
  Verifying v{method, counter ? kCounterSites : kSignerSites, counter};
  if (const int code = verifierKey(info, v)) return code;
  if (const int code = coveredData(counterSigned, info, v)) return code;
  // With signed attributes the signature covers the attributes; without them it covers v.data
  // directly.
  if (info.getBitMask() & RSignerInfo::kSignedAttrs) {
    if (const int code = verifySignedAttributes(der, info, v)) return code;
  } else {
    ByteString detail;
    if (const int failed = signer_signature::Verify(v.publicKeyInfo, v.data, v.signature, v.hashAlg, v.pss, detail)) {
      const int code = VerifyFailure(v.publicKeyInfo, failed, info, detail);
      return SET_ERROR(kClass, method, "pulicKey", code, detail.getString());
    }
  }
  return queueCounterSignatures(info, v, pending);
}

// The signer's certificate key and the digest algorithm.
int PSignedDataProcess::verifierKey(RSignerInfo& info, Verifying& v) {
  // A failure here passes on the search's code, such as POBJECT_NO_SIGNER_CERT.
  const int code = haveValidSignerIdentifier(info.getSid(), v.certIndex, v.publicKeyInfo);
  if (code != 0) return SET_ERROR(kClass, v.method, "this", code, m_bsErrorMsg.getString());
  PAlgorithmUtil algUtil;
  if (algUtil.parseHashAlgID(info.getDigestAlgorithm(), &v.hashAlg) != 0) {
    return SET_ERROR(kClass, v.method, "algUtil", v.site.hashAlg, text(algUtil));
  }
  // The signer is marked only once its certificate is found and its digest algorithm is known.
  m_isSigner[static_cast<size_t>(v.certIndex)] = 1;
  return 0;
}

// What the digest or the signature covers, whether the signature is
// RSASSA-PSS (with SHA-1 only), and the signature.
int PSignedDataProcess::coveredData(const ByteString& counterSigned, RSignerInfo& info, Verifying& v) {
  const char* method = v.method;
  if (v.counter) {
    // A counter-signature covers the signature value of the SignerInfo it counter-signs.
    v.data = counterSigned;
  } else if (!(m_ucFlags & kHashSupplied)) {
    // A ContentInfo of another type keeps the whole encoded element, and only its value is
    // digested.
    if (m_bIsContentInfo && m_bsContentType != kIdData) {
      ASN1Object element;
      if (element.fromASN1Object(m_bsContent) != 0) return SET_ERROR(kClass, method, "asnObj", 8, text(element));
      v.data = element.getValue();
    } else {
      v.data = m_bsContent;
    }
  }
  RAlgorithmIdentifier& signatureAlg = info.getSignatureAlgorithm();
  if (signatureAlg.getAlgorithm() == kRsassaPss) {
    const ByteString parameters = signatureAlg.getParameters();
    // Absent parameters are accepted. Parameters that set any field are refused, so only the
    // defaults, with SHA-1, pass.
    if (parameters.getLength() != 0) {
      RRSASSA_PSS_params params;
      if (params.fromASN1Object(parameters) != 0) {
        return SET_ERROR(kClass, method, "rsa_pssParams", v.site.pssDecode, text(params));
      }
      if (params.getBitMask() != 0) return SET_ERROR(kClass, method, "rsa_pssParams", v.site.pssParams, kPssOnlySha1);
    }
    v.pss = true;
  }
  v.signature = info.getSignature();
  return 0;
}

// The signature over the signed attributes as sent, then the attributes:
// the message digest must be the content's, and a signer's content type
// the message's.
int PSignedDataProcess::verifySignedAttributes(const ByteString& der, RSignerInfo& info, Verifying& v) {
  const char* method = v.method;
  ByteString signedAttrs, detail;
  // An empty result is refused even though the signed-attributes bit is set.
  if (SignedAttrsAsSent(der, signedAttrs, detail) != 0 || signedAttrs.getLength() == 0) {
    return SET_ERROR(kClass, method, "pSignedAttrs", v.site.signedAttrs, detail.getString());
  }
  if (const int failed =
          signer_signature::Verify(v.publicKeyInfo, signedAttrs, v.signature, v.hashAlg, v.pss, detail)) {
    const int code = VerifyFailure(v.publicKeyInfo, failed, info, detail);
    return SET_ERROR(kClass, method, "pulicKey", code, detail.getString());
  }
  ByteString digest;
  // A signer with a supplied digest uses it as it stands, so it must be the output of the signer's
  // digest algorithm. Counter-signers always hash their data.
  if (!v.counter && (m_ucFlags & kHashSupplied)) {
    digest = m_bsContent;
  } else {
    WQHash hash;
    if (hash.DigestData(v.hashAlg, v.data, digest, 1) != 0) {
      return SET_ERROR(kClass, method, "hash.DigestData()", v.site.digest, hash.getErrorMessage().getString());
    }
  }
  bool sawDigest = false, sawType = false;
  RAttributes& attrs = info.getSignedAttrs();
  // Any attribute that fails stops the loop with its own code.
  for (int a = 0; a < attrs.getCount(); ++a) {
    if (const int code = checkSignedAttribute(attrs.get(a), digest, v, sawDigest, sawType)) return code;
  }
  // Fail closed: attributes that bind no digest (or, for a signer, no
  // content type) would let the signature stand for any content.
  if (!sawDigest) return SET_ERROR(kClass, method, "Signed Attribute", v.site.digestMismatch, kHashMismatch);
  if (!v.counter && !sawType) return SET_ERROR(kClass, method, "asnOid", 17, kTypeMismatch);
  return 0;
}

int PSignedDataProcess::checkSignedAttribute(const ByteString& encoded, const ByteString& digest, Verifying& v,
                                             bool& sawDigest, bool& sawType) {
  const char* method = v.method;
  const VerifySites& site = v.site;
  RAttribute attr;
  if (attr.fromASN1Object(encoded) != 0) return SET_ERROR(kClass, method, "attribute", site.attrDecode, text(attr));
  const ByteString type = attr.getAttrType();
  if (attr.getError() != 0) return SET_ERROR(kClass, method, "attribute", site.attrType, text(attr));
  // The first value is read before the count is checked. An attribute with no values fails here
  // with attrValue.
  const ByteString value = attr.getAttrValue(0);
  if (attr.getError() != 0) return SET_ERROR(kClass, method, "attribute", site.attrValue, text(attr));
  // RFC 5652 gives these attributes exactly one value; a second one
  // would go unchecked, so it fails as a mismatch.
  const bool single = attr.getAttrValueCount() == 1;
  if (type == kMessageDigestAttr) {
    ASN1OctetString octets;
    if (octets.fromASN1Object(value) != 0) {
      return SET_ERROR(kClass, method, "asnOctet", site.digestValue, text(octets));
    }
    if (!single || octets.getValue() != digest) {
      return SET_ERROR(kClass, method, "Signed Attribute", site.digestMismatch, kHashMismatch);
    }
    sawDigest = true;
  } else if (v.counter) {
    return 0;
  } else if (type == kContentTypeAttr) {
    ASN1ObjectIdentifier oid;
    if (oid.fromASN1Object(value) != 0) return SET_ERROR(kClass, method, "asnOid", 16, text(oid));
    // The type must equal the message's content type as stored by the parse.
    if (!single || oid.getOID() != m_bsContentType) return SET_ERROR(kClass, method, "asnOid", 17, kTypeMismatch);
    sawType = true;
  } else if (type == kSigningCertificateAttr) {
    RSigningCertificate signingCert;
    if (signingCert.fromASN1Object(value) != 0) return SET_ERROR(kClass, method, "attribute", 20, text(signingCert));
    RESSCertID certId;
    // Only the first ESSCertID is checked, against the SHA-1 of the signer's certificate as held,
    // including a user certificate kept as sent.
    if (certId.fromASN1Object(signingCert.getESSCertID(0)) != 0) {
      return SET_ERROR(kClass, method, "essCertID", 21, text(certId));
    }
    ByteString certHash, detail;
    if (signed_data_common::Sha1(certificateAt(v.certIndex), certHash, detail) != 0) {
      return SET_ERROR(kClass, method, "hash.DigestData", 23, detail.getString());
    }
    if (certId.getCertHash() != certHash) return SET_ERROR(kClass, method, "Compare", 24, "Invalid CertHash value.");
  }
  return 0;
}

// The counter-signatures in the unsigned attributes, queued for their turn.
int PSignedDataProcess::queueCounterSignatures(RSignerInfo& info, const Verifying& v,
                                               std::vector<ByteString>& pending) {
  // Without unsigned attributes nothing is queued.
  if (!(info.getBitMask() & RSignerInfo::kUnsignedAttrs)) return 0;
  const char* method = v.method;
  RAttributes& attrs = info.getUnsignedAttrs();
  for (int a = 0; a < attrs.getCount(); ++a) {
    RAttribute attr;
    if (attr.fromASN1Object(attrs.get(a)) != 0) {
      return SET_ERROR(kClass, method, "attribute", v.site.unsignedDecode, text(attr));
    }
    const ByteString type = attr.getAttrType();
    if (attr.getError() != 0) return SET_ERROR(kClass, method, "attribute", v.site.unsignedType, text(attr));
    // Unsigned attributes of any other type are skipped without a look at their values.
    if (type != kCounterSignatureAttr) continue;
    // Each value is a whole SignerInfo. All of them are queued in order, and the caller verifies
    // them after this SignerInfo.
    for (int n = 0; n < attr.getAttrValueCount(); ++n) {
      const ByteString value = attr.getAttrValue(n);
      if (attr.getError() != 0) return SET_ERROR(kClass, method, "attribute", v.site.counterValue, text(attr));
      pending.push_back(value);
    }
  }
  return 0;
}
