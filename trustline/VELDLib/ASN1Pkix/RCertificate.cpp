/*
 * Encodes and decodes a certificate through a three-field layout. After each successful decode it
 * also keeps the bytes as they came in m_bsEncodedCertificate. getEncodedTBSCertificate takes the
 * signed body from those bytes, so it answers only after a decode. Setting a member changes the
 * members but not the kept bytes.
 */
#include "RCertificate.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"
#include "internal/SignedBody.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RCertificate";
}  // namespace

const Layout& RCertificate::layout() {
  // Order matters: the decoder expects exactly these three components in this sequence.
  static constexpr Field kFields[] = {
      R_FIELD(RCertificate, m_tbsCertificate, "tbsCertificate", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired),
      R_FIELD(RCertificate, m_signatureAlgorithm, "signatureAlgorithm", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired),
      R_FIELD(RCertificate, m_signature, "signature", Universal(ASN1_TAG_BITSTRING),
              Presence::kRequired),
  };
  static const Layout kLayout = R_LAYOUT(RCertificate, Exactly(3, "asnSeq", veld::rtext::kNot3), kFields);
  return kLayout;
}

RCertificate::RCertificate() = default;

R_RECORD_BASICS(RCertificate);

ByteString& RCertificate::toASN1Object() { return toASN1Object(false); }

ByteString& RCertificate::toASN1Object(bool withoutTag) {
  // The flag is inverted because encode takes "with tag", so toASN1Object() with no argument emits
  // the tag.
  return encode(*this, 0, layout(), !withoutTag);
}

int RCertificate::readFresh(const ByteString& der) {
  Decoder d(*this, layout(), nullptr);
  const int code = d.run(der);
  // The bytes are copied only when run returns 0, so a failed decode keeps the previous
  // certificate's bytes and the signed body stays consistent with them.
  if (code == 0) keepSignedBytes(d.sequence(), m_bsEncodedCertificate);
  return code;
}

int RCertificate::setTBSCertificate(RTBSCertificate& tbs) {
  return setMember(*this, layout(), R_SITE, m_tbsCertificate, tbs);
}

int RCertificate::setSignatureAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_signatureAlgorithm, algorithm);
}

int RCertificate::setSignature(const ByteString& signature) {
  // 0 unused bits, so every octet of the argument counts as signature.
  return setPrimitive(*this, layout(), R_SITE, m_signature, m_signature.setBitString(signature, 0));
}

ByteString& RCertificate::getSignature() {
  return getBits(*this, kClass, R_SITE, "m_signature", m_signature);
}

ByteString& RCertificate::getEncodedTBSCertificate() {
  // Error 1 under "m_bsEncodedCertificate" when nothing has been decoded yet.
  return signedBody(*this, kClass, R_SITE, "m_bsEncodedCertificate", m_bsEncodedCertificate);
}
