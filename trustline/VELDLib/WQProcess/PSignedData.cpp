/*
 * Holds the parts of a SignedData being built and encodes them in makeSignedData. These parts are
 * the content and its type, three flag bytes (content, attributes, make options), the
 * certificates, the CRLs and the digest algorithms. Once setSignedData has parsed an existing
 * SignedData into m_pSignedData, the add methods write into that parsed structure instead of the
 * member sets. They do this through targetCertSet, targetSignerInfos and the same test in addCRL
 * and addAlgToDigestAlgorithmIdentifiers. The setters are meant to run before makeSignedData,
 * which reads the flags to choose the version, the content form and the ContentInfo wrapping.
 */
#include "PSignedData.h"

#include "ASN1OctetString.h"
#include "PAlgorithmUtil.h"
#include "RCertificate.h"
#include "RCertificateChoices.h"
#include "RCertificateList.h"
#include "RContentInfo.h"
#include "REncapsulatedContentInfo.h"
#include "RPCaPubs.h"
#include "WQAlgID.h"
#include "internal/SignedDataCommon.h"

namespace {

using signed_data_common::text;

constexpr const char kClass[] = "PSignedData";
// The id-data OID in the space-separated text form used for content types throughout this class; a
// content of this type is written as an OCTET STRING in the PKCS#7 form.
constexpr const char kIdData[] = "1 2 840 113549 1 7 1";
constexpr const char kIdSignedData[] = "1 2 840 113549 1 7 2";
// Shared by codes 9 and 11 of setSignedData, when a SignedData without content is taken over and
// the caller gave no content either.
constexpr const char kNoContent[] = "The SignedData does not contain contents. so, Set to be signed content.";


}  // namespace

// Starts with id-data content, no flags or options, signer identifier method 1, hash 0 and signing
// time 0, so nothing is switched on until a setter asks for it.
PSignedData::PSignedData()
    : m_bsContentType(kIdData),
      m_ucContentFlags(0),
      m_ucAttrFlags(0),
      m_ucMakeOption(0),
      m_nSignerIdMethod(1),
      m_nHashAlg(0),
      m_tSigningTime(0) {}

PSignedData::~PSignedData() { m_bsContent.wipe(); }

void PSignedData::setMakeOption(unsigned char option) { m_ucMakeOption |= option; }

// Any value other than 1 or 2 fails with code 1 and keeps the method already set; for example, 3
// leaves the constructor's 1 in place.
int PSignedData::setSignerIdentifierMethod(int method) {
  if (method != 1 && method != 2) {
    ByteString message;
    message.format("mode(%d) is unknown signer identifier method.", method);
    return SET_ERROR(kClass, "setSignerIdentifierMethod", "mode", 1, message.getString());
  }
  m_nSignerIdMethod = method;
  return 0;
}

// Bit 0x01 of the attribute flags switches on signed attributes; the other attribute setters
// include it too.
void PSignedData::useSignedAttributes() { m_ucAttrFlags |= 0x01; }

void PSignedData::setSigningTime(const int64_t* time) {
  if (time != nullptr) m_tSigningTime = *time;
  // 0x03 sets the signed-attributes bit and the signing-time bit together, so a signing time
  // always brings signed attributes; a null pointer keeps the time set earlier (0 from the
  // constructor).
  m_ucAttrFlags |= 0x03;
}

// 0x05 sets signed attributes plus the signing-certificate bit 0x04.
void PSignedData::useSigningCertificate() { m_ucAttrFlags |= 0x05; }

int PSignedData::setTobeSignedData(const ByteString& content, const char* contentType) {
  // A null type and the text of id-data both end in the else branch. Any other type forces signed
  // attributes (0x01) and marks content flag 0x02, which makeSignedData turns into version 3 in
  // the CMS form.
  if (contentType != nullptr && ByteString(contentType) != kIdData) {
    m_bsContentType = contentType;
    m_ucAttrFlags |= 0x01;
    m_ucContentFlags |= 0x02;
  } else {
    m_bsContentType = kIdData;
  }
  m_bsContent = content;
  return 0;
}

int PSignedData::setTobeSignedData_Hash(const ByteString& digest, int hashAlg) {
  m_bsContentType = kIdData;
  // Hash 0 stands for SHA-1; kDetached keeps the digest out of the encoded SignedData, and content
  // flag 0x08 records that m_bsContent holds a digest, not content.
  m_nHashAlg = hashAlg != 0 ? hashAlg : ALGID_SHA1;
  m_ucMakeOption |= kDetached;
  m_ucContentFlags |= 0x08;
  m_bsContent = digest;
  return 0;
}

int PSignedData::setSignedData(const ByteString& der, const ByteString* content) {
  const char* method = "setSignedData";
  // Replaced before anything is parsed, so from here on the add methods write into this object
  // even if a later step of this call fails.
  m_pSignedData.reset(new RSignedData());
  ByteString signedDataDer;
  bool wrapped = false;
  // Gives back the bare SignedData DER and whether the input was wrapped in a ContentInfo; its own
  // failure code is passed on unchanged.
  const int unwrapped =
      signed_data_common::UnwrapSignedData(*this, kClass, method, 2, der, signedDataDer, wrapped);
  if (unwrapped != 0) return unwrapped;
  // A wrapped input comes back wrapped.
  if (wrapped) m_ucMakeOption |= kContentInfo;
  if (m_pSignedData->fromASN1Object(signedDataDer) != 0) {
    return SET_ERROR(kClass, method, "m_pSignedData", 6, text(*m_pSignedData));
  }
  // An empty caller content counts as none.
  const bool haveContent = content != nullptr && content->getLength() != 0;
  if (m_pSignedData->isContentInfo()) {
    RContentInfo& contentInfo = m_pSignedData->getContentInfo();
    const ByteString type = contentInfo.getContentType();
    if (contentInfo.getError() != 0) return SET_ERROR(kClass, method, "pContentInfo", 7, text(contentInfo));
    m_bsContentType = type;
    // Embedded PKCS#7 content is read as an OCTET STRING and its value kept; a caller's content is
    // then not used.
    if (contentInfo.getBitMask() & RContentInfo::kContent) {
      ASN1OctetString octets;
      if (octets.fromASN1Object(contentInfo.getContent()) != 0) {
        return SET_ERROR(kClass, method, "octStr", 8, text(octets));
      }
      m_bsContent = octets.getValue();
      return 0;
    }
    if (!haveContent) return SET_ERROR(kClass, method, "pContentInfo", 9, kNoContent);
  } else {
    REncapsulatedContentInfo& encap = m_pSignedData->getEncapContentInfo();
    const ByteString type = encap.getContentType();
    if (encap.getError() != 0) return SET_ERROR(kClass, method, "pContentInfo", 10, text(encap));
    m_bsContentType = type;
    if (encap.getBitMask() & REncapsulatedContentInfo::kEContent) {
      m_bsContent = encap.getContent();
      return 0;
    }
    if (!haveContent) return SET_ERROR(kClass, method, "pContentInfo", 11, kNoContent);
  }
  // Reached only when the message carries no content and the caller gave some: it stands in for
  // the detached content.
  m_bsContent = *content;
  return 0;
}

RCertificateSet& PSignedData::targetCertSet() {
  return m_pSignedData ? m_pSignedData->getCertificates() : m_certSet;
}

RSignerInfos& PSignedData::targetSignerInfos() {
  return m_pSignedData ? m_pSignedData->getSignerInfos() : m_signerInfos;
}

// Appends a certificate as received as a CertificateChoices; `code` under
// "pCertSet" when the set cannot grow.
int PSignedData::appendCertificate(const char* method, const ByteString& certificate, int code) {
  // The certificate goes into the set exactly as the caller passes it in here.
  RCertificateChoices choices;
  choices.setCertificate(certificate);
  RCertificateSet& set = targetCertSet();
  if (set.addCertificateChoices(choices) != 0) return SET_ERROR(kClass, method, "pCertSet", code, text(set));
  return 0;
}

int PSignedData::addCert(const ByteString& certificate) {
  const char* method = "addCert";
  RCertificate cert;
  // Parsed first so that only a decodable certificate is added; its re-encoding from the parsed
  // object is what gets stored (code 3 if the set refuses it).
  if (cert.fromASN1Object(certificate) != 0) return SET_ERROR(kClass, method, "cert", 1, text(cert));
  return appendCertificate(method, cert.getEncodedCertificate(), 3);
}

int PSignedData::addCaPubs(const ByteString& caPubs) {
  const char* method = "addCaPubs";
  RPCaPubs list;
  if (list.fromASN1Object(caPubs) != 0) return SET_ERROR(kClass, method, "caPubs", 1, text(list));
  // Certificates added before a failing one stay in the set.
  for (int i = 0; i < list.getCount(); ++i) {
    const ByteString der = list.get(i);
    if (list.getError() != 0) return SET_ERROR(kClass, method, "caPubs", 2, text(list));
    RCertificate cert;
    if (cert.fromASN1Object(der) != 0) return SET_ERROR(kClass, method, "cert", 3, text(cert));
    const int code = appendCertificate(method, cert.getEncodedCertificate(), 5);
    if (code != 0) return code;
  }
  return 0;
}

int PSignedData::addCRL(const ByteString& crl) {
  const char* method = "addCRL";
  RCertificateList list;
  // The CRL is parsed only as a check; the caller's DER is what is added. When no SignedData was
  // taken over, the CRL set is created on first use.
  if (list.fromASN1Object(crl) != 0) return SET_ERROR(kClass, method, "crl", 2, text(list));
  RCertificateRevocationLists* target = nullptr;
  if (m_pSignedData) {
    target = &m_pSignedData->getCrls();
  } else {
    if (!m_pCRLs) m_pCRLs.reset(new RCertificateRevocationLists());
    target = m_pCRLs.get();
  }
  if (target->add(crl) != 0) return SET_ERROR(kClass, method, "pCRLs", 3, text(*target));
  return 0;
}

int PSignedData::addAlgToDigestAlgorithmIdentifiers(const ByteString& oid) {
  const char* method = "addAlgToDigestAlgorithmIdentifiers";
  RDigestAlgorithmIdentifiers& set = m_pSignedData ? m_pSignedData->getDigestAlgorithms() : m_digestAlgorithms;
  for (int i = 0; i < set.getCount(); ++i) {
    RAlgorithmIdentifier algId;
    if (algId.fromASN1Object(set.getDigestAlgorithmIdentifier(i)) != 0) {
      return SET_ERROR(kClass, method, "algorithmId", 2, text(algId));
    }
    const ByteString existing = algId.getAlgorithm();
    if (algId.getError() != 0) return SET_ERROR(kClass, method, "algorithmId", 3, text(algId));
    // Duplicates are found by comparing OID text: an algorithm already listed returns 0 without
    // adding a second entry.
    if (existing == oid) return 0;
  }
  RAlgorithmIdentifier algId;
  PAlgorithmUtil algUtil;
  if (algUtil.makeDigestAlgID(oid, algId) != 0) return SET_ERROR(kClass, method, "algUtil", 4, text(algUtil));
  if (set.addDigestAlgorithmIdentifier(algId) != 0) return SET_ERROR(kClass, method, "pDigestAlgs", 5, text(set));
  return 0;
}

int PSignedData::makeSignedData(ByteString& out) {
  const char* method = "makeSignedData";
  ByteString encoded;
  if (m_pSignedData) {
    RSignedData& signedData = *m_pSignedData;
    // Content flag 0x04 raises a taken-over SignedData to version 3; otherwise its version stays
    // as parsed.
    if ((m_ucContentFlags & 0x04) && signedData.setVersion(3) != 0) {
      return SET_ERROR(kClass, method, "signedData", 3, text(signedData));
    }
    // Certificates or CRLs added to a SignedData that had none are written
    // all the same: the getters do not mark the fields present.
    RCertificateSet certs = signedData.getCertificates();
    if (certs.getCount() != 0 && signedData.setCertificates(certs) != 0) {
      return SET_ERROR(kClass, method, "signedData", 9, text(signedData));
    }
    RCertificateRevocationLists crls = signedData.getCrls();
    if (crls.getCount() != 0 && signedData.setCrls(crls) != 0) {
      return SET_ERROR(kClass, method, "signedData", 11, text(signedData));
    }
    encoded = signedData.toASN1Object();
    if (signedData.getError() != 0 || encoded.getLength() == 0) {
      return SET_ERROR(kClass, method, "m_pSignedData", 14, text(signedData));
    }
  } else {
    RSignedData signedData;
    const bool pkcs7 = (m_ucMakeOption & kPkcs7) != 0;
    // PKCS#7 is always version 1. The CMS form is version 3 when content flag 0x02 or 0x04 is set.
    // For example, flags 0x02 give 3, and flags 0x08 alone (a digest) give 1.
    const int version = !pkcs7 && (m_ucContentFlags & 0x06) ? 3 : 1;
    if (signedData.setVersion(version) != 0) {
      // Code 4 for PKCS#7, 1 for a failed version 3 and 2 for a failed version 1.
      const int code = pkcs7 ? 4 : (version == 3 ? 1 : 2);
      return SET_ERROR(kClass, method, "signedData", code, text(signedData));
    }
    if (signedData.setDigestAlgorithms(m_digestAlgorithms) != 0) {
      return SET_ERROR(kClass, method, "signedData", 4, text(signedData));
    }
    if (const int code = setSignedContent(signedData)) return code;
    // Certificates are set even when none were added, while CRLs are set only when addCRL created
    // the list.
    if (signedData.setCertificates(m_certSet) != 0) return SET_ERROR(kClass, method, "signedData", 9, text(signedData));
    if (m_pCRLs && signedData.setCrls(*m_pCRLs) != 0) {
      return SET_ERROR(kClass, method, "signedData", 11, text(signedData));
    }
    if (signedData.setSignerInfos(m_signerInfos) != 0) {
      return SET_ERROR(kClass, method, "signedData", 12, text(signedData));
    }
    encoded = signedData.toASN1Object();
    if (signedData.getError() != 0 || encoded.getLength() == 0) {
      return SET_ERROR(kClass, method, "signedData", 13, text(signedData));
    }
  }
  // Applies to both branches; setSignedData sets this option when its input came wrapped, so the
  // output keeps the same outer form.
  if (m_ucMakeOption & kContentInfo) {
    RContentInfo wrapper;
    if (wrapper.setContentType(kIdSignedData) != 0) return SET_ERROR(kClass, method, "contentInfo", 15, text(wrapper));
    wrapper.setContent(encoded);
    encoded = wrapper.toASN1Object();
    if (wrapper.getError() != 0 || encoded.getLength() == 0) {
      return SET_ERROR(kClass, method, "contentInfo", 16, text(wrapper));
    }
  }
  // `out` is written only on success.
  out = encoded;
  return 0;
}

int PSignedData::setSignedContent(RSignedData& signedData) {
  // Reports under makeSignedData, whose codes 5 to 8 these are.
  const char* method = "makeSignedData";
  const bool pkcs7 = (m_ucMakeOption & kPkcs7) != 0;
  const bool detached = (m_ucMakeOption & kDetached) != 0;
  if (pkcs7) {
    RContentInfo contentInfo;
    if (contentInfo.setContentType(m_bsContentType) != 0) {
      return SET_ERROR(kClass, method, "signedData", 7, text(contentInfo));
    }
    // A detached or empty content gives a ContentInfo with its type only. Non-data content is
    // inserted as DER unchanged, and id-data content is wrapped in an OCTET STRING.
    if (!detached && m_bsContent.getLength() != 0) {
      if (m_bsContentType == kIdData) {
        ASN1OctetString octets;
        octets.setValue(m_bsContent);
        contentInfo.setContent(octets.toASN1Object());
      } else {
        contentInfo.setContent(m_bsContent);
      }
    }
    if (signedData.setContentInfo(contentInfo) != 0) {
      return SET_ERROR(kClass, method, "signedData", 8, text(signedData));
    }
  } else {
    REncapsulatedContentInfo encap;
    if (encap.setContentType(m_bsContentType) != 0) return SET_ERROR(kClass, method, "encapContInfo", 5, text(encap));
    // In the CMS form the content is set whenever not detached, even when it is empty.
    if (!detached) encap.setContent(m_bsContent);
    if (signedData.setEncapContentInfo(encap) != 0) {
      return SET_ERROR(kClass, method, "signedData", 6, text(signedData));
    }
  }
  return 0;
}
