/*
 * Reads and writes the r and s integers of an ECDSA signature through a two-field layout that
 * demands exactly two elements. Each setter passes the integer's own result to setPrimitive, which
 * reports a refusal under the member. The octet getters give unsigned magnitudes and refuse
 * negatives; the int getters go through getInt.
 */
#include "RECDSA_Sig_Value.h"

#include "internal/KeyIntegers.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RECDSA_Sig_Value";
}  // namespace

const Layout& RECDSA_Sig_Value::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RECDSA_Sig_Value, m_r, "r", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RECDSA_Sig_Value, m_s, "s", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
  };
  // Exactly(2): a SEQUENCE missing s or carrying a third element fails under "nCount".
  static const Layout kLayout = R_LAYOUT(RECDSA_Sig_Value, Exactly(2, "nCount", veld::rtext::kNot2), kFields);
  return kLayout;
}

RECDSA_Sig_Value::RECDSA_Sig_Value() = default;

R_SEQUENCE_RECORD(RECDSA_Sig_Value);

int RECDSA_Sig_Value::setParam_r(const ByteString& octets) {
  // setBigInteger runs first as an argument; for example octets 80 01 are held as content 00 80 01
  // so the integer stays positive.
  return setPrimitive(*this, layout(), R_SITE, m_r, m_r.setBigInteger(octets, 0));
}
int RECDSA_Sig_Value::setParam_r(int value) {
  return setPrimitive(*this, layout(), R_SITE, m_r, m_r.setInteger(value));
}
int RECDSA_Sig_Value::setParam_s(const ByteString& octets) {
  return setPrimitive(*this, layout(), R_SITE, m_s, m_s.setBigInteger(octets, 0));
}
int RECDSA_Sig_Value::setParam_s(int value) {
  return setPrimitive(*this, layout(), R_SITE, m_s, m_s.setInteger(value));
}

ByteString& RECDSA_Sig_Value::getParam_r() {
  // Reverses the setter: content 00 80 01 reads back as 80 01, while a negative content fails with
  // "r is negative."
  return getUnsignedOctets(*this, kClass, R_SITE, "m_r", m_r, "r is negative.");
}
ByteString& RECDSA_Sig_Value::getParam_s() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_s", m_s, "s is negative.");
}

// getInt gives 0 when r is empty and 0 with error 1 when r exceeds an int.
int RECDSA_Sig_Value::getRInt() { return getInt(*this, kClass, R_SITE, "m_r", m_r); }
int RECDSA_Sig_Value::getSInt() { return getInt(*this, kClass, R_SITE, "m_s", m_s); }
