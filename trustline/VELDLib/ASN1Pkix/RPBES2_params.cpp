/*
 * Holds the two algorithm identifiers of a PBES2 parameter block and moves them to and from DER
 * through a shared two-entry layout. Each setter copies its identifier in through the identifier's
 * encoding.
 */
#include "RPBES2_params.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

const Layout& RPBES2_params::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RPBES2_params, m_keyDerivationFunc, "keyDerivationFunc", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired),
      R_FIELD(RPBES2_params, m_encryptionScheme, "encryptionScheme", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired),
  };
  // Both entries are required SEQUENCEs, and decoding refuses any other count under "nCount".
  static const Layout kLayout = R_LAYOUT(RPBES2_params, Exactly(2, "nCount", veld::rtext::kNot2), kFields);
  return kLayout;
}

RPBES2_params::RPBES2_params() = default;

R_SEQUENCE_RECORD(RPBES2_params);

int RPBES2_params::setKeyDerivationFunc(RAlgorithmIdentifier& kdf) {
  return setMember(*this, layout(), R_SITE, m_keyDerivationFunc, kdf);
}

int RPBES2_params::setEncryptionScheme(RAlgorithmIdentifier& scheme) {
  return setMember(*this, layout(), R_SITE, m_encryptionScheme, scheme);
}
