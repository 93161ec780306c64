/*
 * Lays out the curve as two required octet strings and an optional bit string seed; the shared
 * sequence macro encodes with m_ucBitMask and decodes into the same members. The field-element
 * setters and getters go straight to the octet strings, while the seed goes through setPrimitive,
 * which records its presence in the mask.
 */
#include "RCurve.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RCurve";
constexpr const char kAtLeast2[] = "At least 2 comonents are required.";
}  // namespace

const Layout& RCurve::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RCurve, m_FieldElement_a, "a", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
      R_FIELD(RCurve, m_FieldElement_b, "b", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
      R_FIELD(RCurve, m_seed, "seed", Universal(ASN1_TAG_BITSTRING), Presence::kOptional),
  };
  static const Layout kLayout = R_LAYOUT(RCurve, AtLeast(2, "nCount", kAtLeast2), kFields);
  return kLayout;
}

RCurve::RCurve() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RCurve);

int RCurve::setFieldElement_a(const ByteString& octets) { return m_FieldElement_a.setValue(octets); }
int RCurve::setFieldElement_b(const ByteString& octets) { return m_FieldElement_b.setValue(octets); }

void RCurve::setSeed(const ByteString& octets) {
  setPrimitive(*this, layout(), R_SITE, m_seed, m_seed.setBitString(octets, 0), &m_ucBitMask);
}

ByteString& RCurve::getFieldElement_a() {
  m_nErrorCode = 0;
  // The value is copied into m_bsResult, so the returned reference is the record's own buffer and
  // the next getter that fills it overwrites it.
  m_bsResult = m_FieldElement_a.getValue();
  return m_bsResult;
}

ByteString& RCurve::getFieldElement_b() {
  m_nErrorCode = 0;
  m_bsResult = m_FieldElement_b.getValue();
  return m_bsResult;
}

ByteString& RCurve::getSeed() { return getBits(*this, kClass, R_SITE, "m_seed", m_seed); }
