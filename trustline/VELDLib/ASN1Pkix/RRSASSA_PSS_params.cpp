/*
 * Builds and reads the RSASSA-PSS parameter sequence, whose four members are all optional and
 * EXPLICIT-tagged [0] to [3], with m_ucBitMask recording which are present. The hash and
 * mask-generation setters hand off to the rsaparams helpers. The salt length and trailer field go
 * through setIntUnlessDefault, so a default value clears the member and its bit instead of being
 * written.
 */
#include "RRSASSA_PSS_params.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RsaParams.h"

using namespace veld::record;

namespace {
// A salt length of 20 or a trailer field of 1 is never written: setSaltLength(32) followed by
// setSaltLength(20) leaves saltLength absent again.
constexpr int kDefaultSaltLength = 20;
constexpr int kDefaultTrailerField = 1;
}  // namespace

const Layout& RRSASSA_PSS_params::layout() {
  using R = RRSASSA_PSS_params;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_hashAlgorithm, "hashAlgorithm", Explicit(0), Presence::kOptional),
      R_FIELD(R, m_maskGenAlgorithm, "maskGenAlgorithm", Explicit(1), Presence::kOptional),
      R_FIELD(R, m_saltLength, "saltLength", Explicit(2), Presence::kOptional),
      R_FIELD(R, m_trailerField, "trailerField", Explicit(3), Presence::kOptional),
  };
  static const Layout kLayout = R_LAYOUT(RRSASSA_PSS_params, NoCountTest(), kFields);
  return kLayout;
}

RRSASSA_PSS_params::RRSASSA_PSS_params() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RRSASSA_PSS_params);

int RRSASSA_PSS_params::setHashAlgorithm(RAlgorithmIdentifier& algorithm) {
  return rsaparams::setHash(*this, layout(), R_SITE, m_hashAlgorithm, algorithm, m_ucBitMask);
}

int RRSASSA_PSS_params::setMaskGenAlgorithm(RAlgorithmIdentifier& algorithm) {
  return rsaparams::setMaskGen(*this, layout(), R_SITE, m_maskGenAlgorithm, algorithm, m_ucBitMask);
}

void RRSASSA_PSS_params::setIntUnlessDefault(ASN1Integer& member, int value, int byDefault) {
  if (value != byDefault) {
    setPrimitive(*this, layout(), R_SITE, member, member.setInteger(value), &m_ucBitMask);
    return;
  }
  // At the default the member is reset to an empty integer and its presence bit, found through the
  // layout, is cleared. A member the layout does not list leaves the mask as it was.
  const Field* f = layout().find(*this, &member);
  member = ASN1Integer();
  if (f != nullptr) m_ucBitMask = static_cast<unsigned char>(m_ucBitMask & ~bitOf(layout(), *f));
}

void RRSASSA_PSS_params::setSaltLength(int length) {
  setIntUnlessDefault(m_saltLength, length, kDefaultSaltLength);
}

void RRSASSA_PSS_params::setTrailerField(int trailer) {
  setIntUnlessDefault(m_trailerField, trailer, kDefaultTrailerField);
}

int RRSASSA_PSS_params::getSaltLength() { return intValue(*this, m_saltLength); }

int RRSASSA_PSS_params::getTrailerField() { return intValue(*this, m_trailerField); }
