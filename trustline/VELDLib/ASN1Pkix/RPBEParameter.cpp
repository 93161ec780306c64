/*
 * Holds the salt and iteration count of a password-based encryption parameter. The sequence runner
 * encodes and decodes them as exactly one OCTET STRING followed by one INTEGER.
 */
#include "RPBEParameter.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RPBEParameter";
}  // namespace

const Layout& RPBEParameter::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RPBEParameter, m_salt, "salt", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
      R_FIELD(RPBEParameter, m_iterationCount, "iterationCount", Universal(ASN1_TAG_INTEGER),
              Presence::kRequired),
  };
  static const Layout kLayout = R_LAYOUT(RPBEParameter, Exactly(2, "nCount", veld::rtext::kNot2), kFields);
  return kLayout;
}

RPBEParameter::RPBEParameter() = default;

R_SEQUENCE_RECORD(RPBEParameter);

int RPBEParameter::setSalt(const ByteString& salt) {
  // setPrimitive turns a value that setValue refuses into the record's error.
  return setPrimitive(*this, layout(), R_SITE, m_salt, m_salt.setValue(salt));
}

int RPBEParameter::setIterationCount(int count) {
  // A count that setInteger refuses fails through setPrimitive, and the stored INTEGER then takes
  // its part in the next encode.
  return setPrimitive(*this, layout(), R_SITE, m_iterationCount, m_iterationCount.setInteger(count));
}

ByteString& RPBEParameter::getSalt() { return getOctets(*this, kClass, R_SITE, "m_salt", m_salt); }

// intValue gives error code 1 when the stored INTEGER does not fit an int, rather than a silent 0.
int RPBEParameter::getIterationCount() { return intValue(*this, m_iterationCount); }
