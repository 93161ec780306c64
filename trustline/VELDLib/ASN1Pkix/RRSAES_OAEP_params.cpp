/*
 * Maps RSAES-OAEP-params onto the table-driven record code, with three optional members under
 * explicit tags [0] to [2] whose presence is m_ucBitMask. Decoding uses the shared table as it is;
 * encoding steps through it by hand so the third member can be reported under another label. The
 * setters hand the mask to the rsaparams helpers, which update the member's bit.
 */
#include "RRSAES_OAEP_params.h"

#include "internal/RecordLayout.h"
#include "internal/RsaParams.h"

using namespace veld::record;

const Layout& RRSAES_OAEP_params::layout() {
  using R = RRSAES_OAEP_params;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_hashAlgorithm, "hashAlgorithm", Explicit(0), Presence::kOptional),
      R_FIELD(R, m_maskGenAlgorithm, "maskGenAlgorithm", Explicit(1), Presence::kOptional),
      R_FIELD(R, m_pSourceAlgorithm, "pSourceAlgorithm", Explicit(2), Presence::kOptional),
  };
  // No count test, so an empty SEQUENCE decodes as every member at its default.
  static const Layout kLayout = R_LAYOUT(RRSAES_OAEP_params, NoCountTest(), kFields);
  return kLayout;
}

RRSAES_OAEP_params::RRSAES_OAEP_params() : m_ucBitMask(0) {}

R_RECORD_BASICS(RRSAES_OAEP_params);

int RRSAES_OAEP_params::readFresh(const ByteString& der) {
  return decode(*this, &m_ucBitMask, layout(), der);
}

// The encoder reports the pSource member under the name callers know from
// its traces, m_pSourceFunc.
ByteString& RRSAES_OAEP_params::toASN1Object() {
  const Layout& l = layout();
  // A copy of the table's third field, so the static layout keeps its own label for decoding and
  // the setters.
  Field pSource = l.first[2];
  pSource.label = "m_pSourceFunc";
  pSource.bit = kPSourceAlgorithm;
  Encoder e(*this, l);
  // Steps go in the table's order [0], [1], [2], each given the mask, and finish builds the
  // SEQUENCE.
  e.step(l.first[0], m_ucBitMask);
  e.step(l.first[1], m_ucBitMask);
  e.step(pSource, m_ucBitMask);
  return e.finish();
}

int RRSAES_OAEP_params::setHashAlgorithm(RAlgorithmIdentifier& algorithm) {
  return rsaparams::setHash(*this, layout(), R_SITE, m_hashAlgorithm, algorithm, m_ucBitMask);
}

int RRSAES_OAEP_params::setMaskGenAlgorithm(RAlgorithmIdentifier& algorithm) {
  return rsaparams::setMaskGen(*this, layout(), R_SITE, m_maskGenAlgorithm, algorithm, m_ucBitMask);
}

int RRSAES_OAEP_params::setPSourceAlgorithm(RAlgorithmIdentifier& algorithm) {
  return rsaparams::setPSource(*this, layout(), R_SITE, m_pSourceAlgorithm, algorithm, m_ucBitMask);
}
