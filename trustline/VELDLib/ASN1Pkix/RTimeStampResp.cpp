/*
 * Encodes and decodes a time-stamp response through the shared layout. The status is required and
 * the token optional, and presence is kept in the kTimeStampToken bit. A sequence with no
 * components is refused under "count". Both setters copy their argument through DER and pass the
 * mask.
 */
#include "RTimeStampResp.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

const Layout& RTimeStampResp::layout() {
  using R = RTimeStampResp;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_status, "status", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_timeStampToken, "timeStampToken", Universal(ASN1_TAG_SEQUENCE), Presence::kOptional),
  };
  static const Layout kLayout =
      R_LAYOUT(RTimeStampResp, AtLeast(1, "count", veld::rtext::kAtLeast1Plural), kFields);
  return kLayout;
}

RTimeStampResp::RTimeStampResp() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RTimeStampResp);

int RTimeStampResp::setStatusInfo(RPKIStatusInfo& status) {
  return setMember(*this, layout(), R_SITE, m_status, status, &m_ucBitMask);
}

int RTimeStampResp::setTimeStampToken(RContentInfo& token) {
  return setMember(*this, layout(), R_SITE, m_timeStampToken, token, &m_ucBitMask);
}
