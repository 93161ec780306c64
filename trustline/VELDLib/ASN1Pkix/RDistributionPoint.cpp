/*
 * Encodes and decodes DistributionPoint through a layout of three optional, implicitly tagged
 * members, with m_ucBitMask recording which ones are present. The two record setters copy their
 * argument through setMember, and setReasons stores flags and sets its bit directly.
 */
#include "RDistributionPoint.h"

#include "internal/DistributionPoints.h"
#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RDistributionPoint";
}  // namespace

const Layout& RDistributionPoint::layout() {
  using R = RDistributionPoint;
  // Field order is the encoding order and matches the bits 0x01, 0x02 and 0x04; NoCountTest lets
  // an empty SEQUENCE pass.
  static constexpr Field kFields[] = {
      R_FIELD(R, m_distributionPoint, "distributionPoint", Implicit(0), Presence::kOptional),
      R_FIELD(R, m_reasons, "reasons", Implicit(1), Presence::kOptional),
      R_FIELD(R, m_cRLIssuer, "cRLIssuer", ImplicitSequence(2), Presence::kOptional),
  };
  static const Layout kLayout = R_LAYOUT(RDistributionPoint, NoCountTest(), kFields);
  return kLayout;
}

RDistributionPoint::RDistributionPoint() : m_ucBitMask(0) {}

R_RECORD_BASICS(RDistributionPoint);

ByteString& RDistributionPoint::toASN1Object() { return encode(*this, m_ucBitMask, layout()); }

int RDistributionPoint::readFresh(const ByteString& der) {
  // Decoding runs through decodePointRecord, which is handed m_distributionPoint and the bit mask
  // along with the layout.
  return decodePointRecord(*this, layout(), m_distributionPoint, der, m_ucBitMask);
}

int RDistributionPoint::setDistributionPoint(RDistributionPointName& name) {
  return setMember(*this, layout(), R_SITE, m_distributionPoint, name, &m_ucBitMask);
}

void RDistributionPoint::setReasons(const ByteString& flags) {
  // setReasons returns nothing; the reasons bit is set once the flags are stored.
  setReasonFlags(m_reasons, flags, 1);
  m_ucBitMask |= kReasons;
}

int RDistributionPoint::setCRLIssuer(RGeneralNames& issuer) {
  return setMember(*this, layout(), R_SITE, m_cRLIssuer, issuer, &m_ucBitMask);
}

int RDistributionPoint::getReasons(ByteString& flags, int* unusedBits) {
  // getReasonFlags fills flags and *unusedBits from m_reasons.
  return getReasonFlags(*this, kClass, R_SITE, m_reasons, flags, unusedBits);
}
