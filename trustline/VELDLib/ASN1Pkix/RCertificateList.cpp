/*
 * Encodes and decodes a CRL through a three-field layout. Each successful decode also stores the
 * CRL bytes as they came in m_bsEncodedCertList, and getEncodedTBSCertList takes the signed body
 * from them. The setters change only the members; the kept bytes stay from the last decode.
 */
#include "RCertificateList.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"
#include "internal/SignedBody.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RCertificateList";
}  // namespace

const Layout& RCertificateList::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RCertificateList, m_tbsCertList, "tbsCertList", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired),
      R_FIELD(RCertificateList, m_signatureAlgorithm, "signatureAlgorithm",
              Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(RCertificateList, m_signature, "signature", Universal(ASN1_TAG_BITSTRING),
              Presence::kRequired),
  };
  // As in RCRLBag, the type-test text ends without a full stop.
  static const Layout kLayout =
      R_LAYOUT(RCertificateList, Exactly(3, "asnSeq", veld::rtext::kNot3), kFields).typeTextsEndWith("");
  return kLayout;
}

RCertificateList::RCertificateList() = default;

R_RECORD_BASICS(RCertificateList);

// Always emits the record with its own tag; no tag-less form is offered.
ByteString& RCertificateList::toASN1Object() { return encode(*this, 0, layout()); }

int RCertificateList::readFresh(const ByteString& der) {
  Decoder d(*this, layout(), nullptr);
  const int code = d.run(der);
  // Copied only on success, so a failed decode leaves the previous CRL's bytes in place.
  if (code == 0) keepSignedBytes(d.sequence(), m_bsEncodedCertList);
  return code;
}

int RCertificateList::setTBSCertList(RTBSCertList& tbs) {
  return setMember(*this, layout(), R_SITE, m_tbsCertList, tbs);
}

int RCertificateList::setSignatureAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_signatureAlgorithm, algorithm);
}

int RCertificateList::setSignature(const ByteString& signature) {
  // 0 unused bits: the signature is taken as whole octets.
  return setPrimitive(*this, layout(), R_SITE, m_signature, m_signature.setBitString(signature, 0));
}

ByteString& RCertificateList::getSignature() {
  return getBits(*this, kClass, R_SITE, "m_signature", m_signature);
}

ByteString& RCertificateList::getEncodedTBSCertList() {
  // Error 1 under "m_bsEncodedCertList" until a decode succeeds.
  return signedBody(*this, kClass, R_SITE, "m_bsEncodedCertList", m_bsEncodedCertList);
}
