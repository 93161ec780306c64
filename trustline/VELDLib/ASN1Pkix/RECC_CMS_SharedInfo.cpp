/*
 * Builds and reads ECC-CMS-SharedInfo through a three-field layout. keyInfo is copied in through
 * setMember; both octet strings are stored through setExplicitOctets with their tag numbers 0 and
 * 2. Only entityUInfo is optional, so it alone has a bit in m_ucBitMask.
 */
#include "RECC_CMS_SharedInfo.h"

#include "internal/KeyDerivationInfo.h"
#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RECC_CMS_SharedInfo";
}  // namespace

const Layout& RECC_CMS_SharedInfo::layout() {
  using R = RECC_CMS_SharedInfo;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_keyInfo, "keyInfo", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired)
          .typeTestText(""),
      R_FIELD(R, m_entityUInfo, "entityUInfo", Explicit(0), Presence::kOptional),
      suppPubInfoField(R_FIELD(R, m_suppPubInfo, "suppPubInfo", Explicit(2), Presence::kRequired)),
  };
  // The element-count rule comes from keyDerivationCount rather than a count written here.
  static const Layout kLayout = R_LAYOUT(RECC_CMS_SharedInfo, keyDerivationCount(), kFields);
  return kLayout;
}

RECC_CMS_SharedInfo::RECC_CMS_SharedInfo() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RECC_CMS_SharedInfo);

int RECC_CMS_SharedInfo::setKeyInfo(RAlgorithmIdentifier& keyInfo) { return setMember(*this, layout(), R_SITE, m_keyInfo, keyInfo); }

void RECC_CMS_SharedInfo::setEntityUInfo(const ByteString& octets) {
  // The tag number must match the layout's Explicit(0) so what is written and what is read agree;
  // the bit is set after the octets are stored.
  setExplicitOctets(m_entityUInfo, 0, octets);
  m_ucBitMask |= kEntityUInfo;
}

// suppPubInfo is required, so no bit is set for it.
void RECC_CMS_SharedInfo::setSuppPubInfo(const ByteString& octets) { setExplicitOctets(m_suppPubInfo, 2, octets); }

// getOctets hands back the content octets of the stored string under the "m_entityUInfo" label.
ByteString& RECC_CMS_SharedInfo::getEntityUInfo() { return getOctets(*this, kClass, R_SITE, "m_entityUInfo", m_entityUInfo); }

ByteString& RECC_CMS_SharedInfo::getSuppPubInfo() { return getOctets(*this, kClass, R_SITE, "m_suppPubInfo", m_suppPubInfo); }
