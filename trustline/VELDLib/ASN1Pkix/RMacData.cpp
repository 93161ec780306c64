/*
 * Maps the MAC data record onto a field table with a required digest, a required salt and optional
 * iterations, the last tracked by one bit in m_ucBitMask. The constructor preloads the iteration
 * count with 1, so a decoded record that lacks the field reads back the default.
 */
#include "RMacData.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

const Layout& RMacData::layout() {
  using R = RMacData;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_mac, "mac", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_macSalt, "macSalt", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
      R_FIELD(R, m_iterations, "iterations", Universal(ASN1_TAG_INTEGER), Presence::kOptional),
  };
  // The mac and salt must be present; a third component is taken as the iteration count.
  static const Layout kLayout = R_LAYOUT(RMacData, AtLeast(2, "nCount", veld::rtext::kAtLeast2), kFields);
  return kLayout;
}

// The bit stays clear here, so the preloaded 1 is not written unless setIterations is called.
RMacData::RMacData() : m_ucBitMask(0) { m_iterations.setInteger(1); }

R_SEQUENCE_RECORD_WITH_BITS(RMacData);

int RMacData::setMac(RDigestInfo& mac) { return setMember(*this, layout(), R_SITE, m_mac, mac); }

int RMacData::setMacSalt(const ByteString& salt) {
  return setPrimitive(*this, layout(), R_SITE, m_macSalt, m_macSalt.setValue(salt));
}

void RMacData::setIterations(int iterations) {
  // No result is returned, so a value the integer refuses goes unreported while the bit is still
  // set.
  m_iterations.setInteger(iterations);
  m_ucBitMask |= kIterations;
}

ByteString& RMacData::getMacSalt() { return getOctets(*this, "RMacData", R_SITE, "m_macSalt", m_macSalt); }

int RMacData::getIterations() { return intValue(*this, m_iterations); }
