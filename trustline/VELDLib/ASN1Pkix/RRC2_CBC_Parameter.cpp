/*
 * Maps RC2-CBC-Parameter onto the table-driven record code, with m_ucBitMask marking the optional
 * version present. The IV is the one required member, so a decode needs at least one component.
 */
#include "RRC2_CBC_Parameter.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RRC2_CBC_Parameter";
constexpr int kIvLength = 8;
}  // namespace

const Layout& RRC2_CBC_Parameter::layout() {
  using R = RRC2_CBC_Parameter;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_rc2ParameterVersion, "rc2ParameterVersion", Universal(ASN1_TAG_INTEGER),
              Presence::kOptional),
      R_FIELD(R, m_iv, "iv", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
  };
  static const Layout kLayout =
      R_LAYOUT(RRC2_CBC_Parameter, AtLeast(1, "nCount", veld::rtext::kAtLeast1), kFields);
  return kLayout;
}

RRC2_CBC_Parameter::RRC2_CBC_Parameter() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RRC2_CBC_Parameter);

void RRC2_CBC_Parameter::setRC2ParameterVersion(int version) {
  m_rc2ParameterVersion.setInteger(version);
  m_ucBitMask |= kRC2ParameterVersion;
}

int RRC2_CBC_Parameter::setIV(const ByteString& iv) {
  // Checked before anything is stored: a 16-octet IV is refused here with code 1 and m_iv keeps
  // its old value.
  if (iv.getLength() != kIvLength) {
    const Site site = R_SITE;
    return setError(site.file, site.line, kClass, site.method, "data", 1, veld::rtext::kIvLength8);
  }
  return setPrimitive(*this, layout(), R_SITE, m_iv, m_iv.setValue(iv), &m_ucBitMask);
}

// Does not look at kRC2ParameterVersion; use getBitMask to tell whether a version was present.
int RRC2_CBC_Parameter::getRC2ParameterVersion() { return intValue(*this, m_rc2ParameterVersion); }

ByteString& RRC2_CBC_Parameter::getIV() { return getOctets(*this, kClass, R_SITE, "m_iv", m_iv); }
