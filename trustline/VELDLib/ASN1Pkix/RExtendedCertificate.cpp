/*
 * Encodes and decodes the three-member SEQUENCE of an extended certificate from a static field
 * table. layout() lists the members in order with their expected universal tags. R_SEQUENCE_RECORD
 * and the setMember, setPrimitive and getBits helpers drive encoding, decoding and error reporting
 * from that table. Record members are set through their DER, and the signature is kept as an
 * ASN1BitString.
 */
#include "RExtendedCertificate.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RExtendedCertificate";
}  // namespace

const Layout& RExtendedCertificate::layout() {
  using R = RExtendedCertificate;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_extendedCertificateInfo, "extendedCertificateInfo", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired),
      R_FIELD(R, m_signatureAlgorithm, "signatureAlgorithm", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_signature, "signature", Universal(ASN1_TAG_BITSTRING), Presence::kRequired),
  };
  // Built once, on the first call. The decoder requires exactly three components and otherwise
  // reports kNot3 under "asnSeq".
  static const Layout kLayout = R_LAYOUT(RExtendedCertificate, Exactly(3, "asnSeq", veld::rtext::kNot3), kFields);
  return kLayout;
}

RExtendedCertificate::RExtendedCertificate() = default;

R_SEQUENCE_RECORD(RExtendedCertificate);

int RExtendedCertificate::setExtendedCertificateInfo(RExtendedCertificateInfo& info) {
  return setMember(*this, layout(), R_SITE, m_extendedCertificateInfo, info);
}

int RExtendedCertificate::setSignatureAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_signatureAlgorithm, algorithm);
}

int RExtendedCertificate::setSignature(const ByteString& signature) {
  // The 0 is the unused-bit count, so the signature is whole octets. setBitString's result code is
  // passed on to setPrimitive, which turns a refusal into the error.
  return setPrimitive(*this, layout(), R_SITE, m_signature, m_signature.setBitString(signature, 0));
}

ByteString& RExtendedCertificate::getSignature() {
  // Reads the bits back under the label "m_signature" through the shared getBits helper.
  return getBits(*this, kClass, R_SITE, "m_signature", m_signature);
}
