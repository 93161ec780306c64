/*
 * Encodes and decodes a VID, a hash algorithm and a [0] EXPLICIT octet string, through the shared
 * layout. Exactly two components are required. The hash algorithm is copied through DER; the
 * identifier octets are set directly.
 */
#include "RVID.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

const Layout& RVID::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RVID, m_hashAlg, "hashAlg", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      // The option number is tested before the component is taken.
      R_FIELD(RVID, m_virtualID, "virtualID", Explicit(0), Presence::kRequired)
          .typeTestText(veld::rtext::kVirtualIdOption),
  };
  // Any count other than two is refused under "nCount".
  static const Layout kLayout = R_LAYOUT(RVID, Exactly(2, "nCount", veld::rtext::kNot2), kFields);
  return kLayout;
}

RVID::RVID() = default;

R_SEQUENCE_RECORD(RVID);

int RVID::setHashAlg(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_hashAlg, algorithm);
}

void RVID::setVirtualID(const ByteString& id) {
  // The setter's code goes to setPrimitive, but no code is returned to the caller.
  setPrimitive(*this, layout(), R_SITE, m_virtualID, m_virtualID.setValue(id));
}

ByteString& RVID::getVirtualID() { return getOctets(*this, "RVID", R_SITE, "m_virtualID", m_virtualID); }
