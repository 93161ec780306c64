/*
 * Holds a PFX record: a version integer, a required ContentInfo and optional MAC data, coded
 * through a three-entry layout that needs at least two components.
 */
#include "RPFX.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

const Layout& RPFX::layout() {
  using R = RPFX;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_authSafe, "authSafe", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_macData, "macData", Universal(ASN1_TAG_SEQUENCE), Presence::kOptional),
  };
  // A sequence with fewer than two components fails under "nCount".
  static const Layout kLayout = R_LAYOUT(RPFX, AtLeast(2, "nCount", veld::rtext::kPfxAtLeast2), kFields);
  return kLayout;
}

RPFX::RPFX() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RPFX);

int RPFX::setVersion(int version) { return m_version.setInteger(version); }

int RPFX::setAuthSafe(RContentInfo& authSafe) { return setMember(*this, layout(), R_SITE, m_authSafe, authSafe); }

// Passing the mask lets the copy mark kMacData; authSafe is required and needs no bit.
int RPFX::setMacData(RMacData& macData) {
  return setMember(*this, layout(), R_SITE, m_macData, macData, &m_ucBitMask);
}

int RPFX::getVersion() { return intValue(*this, m_version); }
