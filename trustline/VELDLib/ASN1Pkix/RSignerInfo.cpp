/*
 * Describes SignerInfo to the shared record machinery. One static table of its seven components,
 * in ASN.1 order, serves both decoding and encoding. Each setter hands its member to a shared
 * helper that copies it through DER. Only the two optional attribute setters pass the bit mask to
 * that helper; the other members are required and carry no bit.
 */
#include "RSignerInfo.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RSignerInfo";
}  // namespace

const Layout& RSignerInfo::layout() {
  using R = RSignerInfo;
  // The two attribute sets sit between required components and are told from their neighbours only
  // by their [0] and [1] implicit SET tags.
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      // Either alternative of the identifier: its own decoder tells them apart.
      R_FIELD(R, m_sid, "sid", kNoTypeTest, Presence::kRequired),
      R_FIELD(R, m_digestAlgorithm, "digestAlgorithm", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_signedAttrs, "signedAttrs", ImplicitSet(0), Presence::kOptional),
      R_FIELD(R, m_signatureAlgorithm, "signatureAlgorithm", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_signature, "signature", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
      R_FIELD(R, m_unsignedAttrs, "unsignedAttrs", ImplicitSet(1), Presence::kOptional),
  };
  // At least five components, the required ones. A shorter sequence is refused under "asnSeq" with
  // the at-least-five text; seven is the most the table holds.
  static const Layout kLayout = R_LAYOUT(RSignerInfo, AtLeast(5, "asnSeq", veld::rtext::kAtLeast5), kFields);
  return kLayout;
}

RSignerInfo::RSignerInfo() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RSignerInfo);

int RSignerInfo::setVersion(int version) {
  return setVersionUpTo4(*this, kClass, R_SITE, "m_version", m_version, version);
}

int RSignerInfo::setSid(RSignerIdentifier& sid) { return setMember(*this, layout(), R_SITE, m_sid, sid); }

int RSignerInfo::setDigestAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_digestAlgorithm, algorithm);
}

int RSignerInfo::setSignatureAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_signatureAlgorithm, algorithm);
}

// Passing the mask lets the helper mark the signed attributes present. getSignedAttrs returns the
// member without looking at the bit.
int RSignerInfo::setSignedAttres(RAttributes& attributes) {
  return setMember(*this, layout(), R_SITE, m_signedAttrs, attributes, &m_ucBitMask);
}

int RSignerInfo::setUnsignedAttrs(RAttributes& attributes) {
  return setMember(*this, layout(), R_SITE, m_unsignedAttrs, attributes, &m_ucBitMask);
}

int RSignerInfo::setSignature(const ByteString& signature) {
  // m_signature.setValue runs first, as an argument, so it is that call's result code the helper
  // judges.
  return setPrimitive(*this, layout(), R_SITE, m_signature, m_signature.setValue(signature));
}

// Unlike getSignature, it passes no class name or label to the reading helper.
int RSignerInfo::getVersion() { return intValue(*this, m_version); }

ByteString& RSignerInfo::getSignature() { return getOctets(*this, kClass, R_SITE, "m_signature", m_signature); }
