/*
 * Encodes and decodes a KCDSA signature of exactly two components, r as a BIT STRING and s as an
 * INTEGER, through one static layout whose type tests use fixed R and S texts. Each setter hands
 * the member's own result to setPrimitive, which reports any refusal.
 */
#include "RKCDSASignatureValue.h"

#include "internal/KeyIntegers.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RKCDSASignatureValue";
}  // namespace

const Layout& RKCDSASignatureValue::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RKCDSASignatureValue, m_r, "r", Universal(ASN1_TAG_BITSTRING), Presence::kRequired)
          .typeTestText("R is not ASN1_TAG_BITSTRING."),
      R_FIELD(RKCDSASignatureValue, m_s, "s", Universal(ASN1_TAG_INTEGER), Presence::kRequired)
          .typeTestText("S is not ASN1_TAG_INTEGER."),
  };
  static const Layout kLayout =
      R_LAYOUT(RKCDSASignatureValue, Exactly(2, "nCount", veld::rtext::kNot2), kFields);
  return kLayout;
}

RKCDSASignatureValue::RKCDSASignatureValue() = default;

R_SEQUENCE_RECORD(RKCDSASignatureValue);

int RKCDSASignatureValue::setR(const ByteString& octets) {
  // The 0 asks for no unused bits, so r is held as whole octets.
  return setPrimitive(*this, layout(), R_SITE, m_r, m_r.setBitString(octets, 0));
}

int RKCDSASignatureValue::setS(const ByteString& octets) {
  return setPrimitive(*this, layout(), R_SITE, m_s, m_s.setBigInteger(octets, 0));
}

int RKCDSASignatureValue::setS(int value) {
  return setPrimitive(*this, layout(), R_SITE, m_s, m_s.setInteger(value));
}

ByteString& RKCDSASignatureValue::getR() { return getBits(*this, kClass, R_SITE, "m_r", m_r); }

ByteString& RKCDSASignatureValue::getS() {
  // s comes back as its unsigned magnitude; a negative s gives 1 under m_s with the S text.
  return getUnsignedOctets(*this, kClass, R_SITE, "m_s", m_s, "Integer(S) is negative.");
}

int RKCDSASignatureValue::getSInt() { return getInt(*this, kClass, R_SITE, "m_s", m_s); }
