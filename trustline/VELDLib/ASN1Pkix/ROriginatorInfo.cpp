/*
 * Describes OriginatorInfo for the sequence runner as two optional fields, each tagged as an
 * IMPLICIT SET. Each set goes in through setMember, which is given m_ucBitMask to record its
 * presence.
 */
#include "ROriginatorInfo.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

const Layout& ROriginatorInfo::layout() {
  using R = ROriginatorInfo;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_certs, "certs", ImplicitSet(0), Presence::kOptional),
      R_FIELD(R, m_crls, "crls", ImplicitSet(1), Presence::kOptional),
  };
  // NoCountTest lets any number of components pass, including none.
  static const Layout kLayout = R_LAYOUT(ROriginatorInfo, NoCountTest(), kFields);
  return kLayout;
}

ROriginatorInfo::ROriginatorInfo() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(ROriginatorInfo);

int ROriginatorInfo::setCerts(RCertificateSet& certs) {
  return setMember(*this, layout(), R_SITE, m_certs, certs, &m_ucBitMask);
}

int ROriginatorInfo::setCrls(RCertificateRevocationLists& crls) {
  return setMember(*this, layout(), R_SITE, m_crls, crls, &m_ucBitMask);
}
