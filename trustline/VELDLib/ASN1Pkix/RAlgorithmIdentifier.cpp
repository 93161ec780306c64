/*
 * Holds an algorithm identifier and the raw parameter octets. One bit in m_ucBitMask records
 * whether the parameters are present, and the shared layout drives encoding and decoding with that
 * bit.
 */
#include "RAlgorithmIdentifier.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RAlgorithmIdentifier";
constexpr unsigned char kParameters = 0x01;
}  // namespace

const Layout& RAlgorithmIdentifier::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RAlgorithmIdentifier, m_algorithm, "algorithm", kNoTypeTest, Presence::kRequired),
      R_FIELD(RAlgorithmIdentifier, m_bsParameters, "parameters", kNoTypeTest,
              Presence::kRawOptional),
  };
  // A decoded SEQUENCE with no component fails the count test; only the identifier is required.
  static const Layout kLayout =
      R_LAYOUT(RAlgorithmIdentifier, AtLeast(1, "nCount", veld::rtext::kAtLeast1), kFields);
  return kLayout;
}

RAlgorithmIdentifier::RAlgorithmIdentifier() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RAlgorithmIdentifier);

int RAlgorithmIdentifier::setAlgorithm(const ByteString& oid, bool dropParameters) {
  // The bit is cleared before the identifier is parsed, so a refused identifier still leaves the
  // parameters marked absent.
  if (dropParameters) m_ucBitMask &= static_cast<unsigned char>(~kParameters);
  return setPrimitive(*this, layout(), R_SITE, m_algorithm, m_algorithm.setOID(oid));
}

int RAlgorithmIdentifier::setAlgorithm(const char* oid, bool dropParameters) {
  return setAlgorithm(ByteString(oid), dropParameters);
}

// Nothing is parsed here: the octets are kept as given and the call always returns 0.
int RAlgorithmIdentifier::setParameters(const ByteString& der) {
  m_bsParameters = der;
  m_ucBitMask |= kParameters;
  return 0;
}

ByteString& RAlgorithmIdentifier::getAlgorithm() {
  return getOidText(*this, kClass, R_SITE, "m_algorithm", m_algorithm);
}

ByteString& RAlgorithmIdentifier::getParameters() {
  m_nErrorCode = 0;
  return m_bsParameters;
}
