/*
 * Encodes and decodes an issuing distribution point: an optional name, four implicitly tagged
 * BOOLEAN flags and optional reason flags, all kept in one context-tagged layout. The presence
 * mask decides what is written. Each flag setter sets the flag's value, its implicit tag and its
 * bit, and decoding fills the mask through decodePointRecord. Flags start FALSE, so the getter of
 * an absent flag reads FALSE.
 */
#include "RIssuingDistributionPoint.h"

#include "internal/DistributionPoints.h"
#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {

constexpr const char kClass[] = "RIssuingDistributionPoint";

}  // namespace

// An absent flag reads FALSE.
#define R_FLAG(m, name, tagNo, bit)                                                          \
  R_FIELD(RIssuingDistributionPoint, m, name, Implicit(tagNo), Presence::kOptional)          \
      .onBit(bit)                                                                            \
      .defaultWhenAbsent([](RObject& r) { static_cast<RIssuingDistributionPoint&>(r).m.setBoolean(false); })

// Field order follows the context tags 0 to 5, so the reasons sit between the CA flag and
// indirectCRL.
const Layout& RIssuingDistributionPoint::layout() {
  using R = RIssuingDistributionPoint;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_distributionPoint, "distributionPoint", Implicit(0), Presence::kOptional),
      R_FLAG(m_onlyContainsUserCerts, "onlyContainsUserCerts", 1, kOnlyContainsUserCerts),
      R_FLAG(m_onlyContainsCACerts, "onlyContainsCACerts", 2, kOnlyContainsCACerts),
      R_FIELD(R, m_reasons, "onlySomeReasons", Implicit(3), Presence::kOptional),
      R_FLAG(m_indirectCRL, "indirectCRL", 4, kIndirectCRL),
      R_FLAG(m_onlyContainsAttributeCerts, "onlyContainsAttributeCerts", 5, kOnlyContainsAttributeCerts),
  };
  static const Layout kLayout = R_LAYOUT(RIssuingDistributionPoint, NoCountTest(), kFields);
  return kLayout;
}

#undef R_FLAG

RIssuingDistributionPoint::RIssuingDistributionPoint() : m_ucBitMask(0) {
  // Every flag starts FALSE with its bit clear, so it reads FALSE but is not written until it is
  // set or decoded.
  for (ASN1Boolean* flag : {&m_onlyContainsUserCerts, &m_onlyContainsCACerts, &m_indirectCRL,
                            &m_onlyContainsAttributeCerts}) {
    flag->setBoolean(false);
  }
}

R_RECORD_BASICS(RIssuingDistributionPoint);

ByteString& RIssuingDistributionPoint::toASN1Object() { return encode(*this, m_ucBitMask, layout()); }

int RIssuingDistributionPoint::readFresh(const ByteString& der) {
  // Decoding goes through decodePointRecord, which is given the name member and the mask besides
  // the layout.
  return decodePointRecord(*this, layout(), m_distributionPoint, der, m_ucBitMask);
}

int RIssuingDistributionPoint::setDistributionPoint(RDistributionPointName& name) {
  return setMember(*this, layout(), R_SITE, m_distributionPoint, name, &m_ucBitMask);
}

void RIssuingDistributionPoint::setFlag(ASN1Boolean& flag, int tagNo, unsigned char bit, bool value) {
  flag.setBoolean(value);
  // The BOOLEAN is re-tagged with its context number, as the layout expects. The bit is set even
  // for FALSE, so FALSE is written too.
  flag.setImplicit(tagNo, 0x80);
  m_ucBitMask |= bit;
}

void RIssuingDistributionPoint::setOnlyContainsUserCerts(bool value) {
  setFlag(m_onlyContainsUserCerts, 1, kOnlyContainsUserCerts, value);
}
void RIssuingDistributionPoint::setOnlyContainsCACerts(bool value) {
  setFlag(m_onlyContainsCACerts, 2, kOnlyContainsCACerts, value);
}
void RIssuingDistributionPoint::setIndirectCRL(bool value) { setFlag(m_indirectCRL, 4, kIndirectCRL, value); }
void RIssuingDistributionPoint::setOnlyContainsAttributeCerts(bool value) {
  setFlag(m_onlyContainsAttributeCerts, 5, kOnlyContainsAttributeCerts, value);
}

void RIssuingDistributionPoint::setReasons(const ByteString& flags) {
  setReasonFlags(m_reasons, flags, 3);
  // Tag number 3 matches onlySomeReasons in the layout, and the bit marks the reasons for
  // encoding.
  m_ucBitMask |= kReasons;
}

// The flag getters read the BOOLEAN as held, so an absent flag gives the FALSE set at construction
// or by the absent default.
bool RIssuingDistributionPoint::getOnlyContainsUserCerts() { return m_onlyContainsUserCerts.getBoolean(); }
bool RIssuingDistributionPoint::getOnlyContainsCACerts() { return m_onlyContainsCACerts.getBoolean(); }
bool RIssuingDistributionPoint::getIndirectCRL() { return m_indirectCRL.getBoolean(); }
bool RIssuingDistributionPoint::getOnlyContainsAttributeCerts() {
  return m_onlyContainsAttributeCerts.getBoolean();
}

int RIssuingDistributionPoint::getReasons(ByteString& flags, int* unusedBits) {
  return getReasonFlags(*this, kClass, R_SITE, m_reasons, flags, unusedBits);
}
