/*
 * Holds the X9.42 OtherInfo: a key info record and two octet strings written inside EXPLICIT tags.
 * The component count rule and the suppPubInfo field rules come from the shared key-derivation
 * helpers. Presence of the optional partyAInfo is tracked in m_ucBitMask.
 */
#include "ROtherInfo.h"

#include "internal/KeyDerivationInfo.h"
#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "ROtherInfo";
}  // namespace

const Layout& ROtherInfo::layout() {
  using R = ROtherInfo;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_keyInfo, "keyInfo", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired)
          .typeTestText(""),
      R_FIELD(R, m_partyAInfo, "partyAInfo", Explicit(0), Presence::kOptional),
      suppPubInfoField(R_FIELD(R, m_suppPubInfo, "suppPubInfo", Explicit(2), Presence::kRequired)),
  };
  static const Layout kLayout = R_LAYOUT(ROtherInfo, keyDerivationCount(), kFields);
  return kLayout;
}

ROtherInfo::ROtherInfo() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(ROtherInfo);

int ROtherInfo::setKeyInfo(RKeySpecificInfo& keyInfo) { return setMember(*this, layout(), R_SITE, m_keyInfo, keyInfo); }

void ROtherInfo::setPartyAInfo(const ByteString& octets) {
  // The tag number here must match the Explicit(0) in the table, or the bytes written by the
  // setter would not match what decoding expects.
  setExplicitOctets(m_partyAInfo, 0, octets);
  m_ucBitMask |= kPartyAInfo;
}

// No bit is set, because suppPubInfo is required and the record has no presence flag for it.
void ROtherInfo::setSuppPubInfo(const ByteString& octets) { setExplicitOctets(m_suppPubInfo, 2, octets); }

ByteString& ROtherInfo::getPartyAInfo() { return getOctets(*this, kClass, R_SITE, "m_partyAInfo", m_partyAInfo); }

ByteString& ROtherInfo::getSuppPubInfo() { return getOctets(*this, kClass, R_SITE, "m_suppPubInfo", m_suppPubInfo); }
