/*
 * Encodes and decodes BasicConstraints through the shared layout. When cA is absent from the input
 * it is set to FALSE. The path length is written only while getCA returns true, whatever its bit
 * says.
 */
#include "RBasicConstraints.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RBasicConstraints";
}  // namespace

const Layout& RBasicConstraints::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RBasicConstraints, m_cA, "cA", Universal(ASN1_TAG_BOOLEAN), Presence::kOptional)
          .defaultWhenAbsent([](RObject& r) { static_cast<RBasicConstraints&>(r).m_cA.setBoolean(false); }),
      R_FIELD(RBasicConstraints, m_pathLenConstraint, "pathLenConstraint", Universal(ASN1_TAG_INTEGER),
              Presence::kOptional)
          .writtenOnlyIf([](RObject& r) { return static_cast<RBasicConstraints&>(r).getCA(); }),
  };
  static const Layout kLayout = R_LAYOUT(RBasicConstraints, NoCountTest(), kFields);
  return kLayout;
}

// cA starts as FALSE, so getCA answers false before anything is set or read.
RBasicConstraints::RBasicConstraints() : m_ucBitMask(0) { m_cA.setBoolean(false); }

R_RECORD_BASICS(RBasicConstraints);

ByteString& RBasicConstraints::toASN1Object() { return encode(*this, m_ucBitMask, layout()); }

int RBasicConstraints::readFresh(const ByteString& der) {
  // Sites: 1 the SEQUENCE, 3-4 cA (5 would be setting its default, which
  // cannot fail), 6-7 the path length.
  uint32_t bits = 0;
  Decoder d(*this, layout(), &bits);
  // The skipSites calls keep the site counter on the numbering listed above. Without them, cA
  // failures would report 2-3 and path-length failures 4-5.
  if (int code = d.open(der)) return code;
  d.skipSites(1);
  if (int code = d.step(layout().first[0])) return code;
  d.skipSites(1);
  if (int code = d.step(layout().first[1])) return code;
  if (int code = d.finish()) return code;
  // The bit mask changes only after every step and the closing check have succeeded.
  m_ucBitMask = static_cast<unsigned char>(bits);
  return 0;
}

// The bit is set for false too, and that bit is what makes a FALSE cA get written.
void RBasicConstraints::setCA(bool ca) {
  m_cA.setBoolean(ca);
  m_ucBitMask |= kCA;
}

void RBasicConstraints::setPathLenConstraint(int length) {
  m_pathLenConstraint.setInteger(length);
  m_ucBitMask |= kPathLenConstraint;
}

int RBasicConstraints::setPathLenConstraint(const ByteString& octets) {
  // Parsing into a scratch integer means a refused text returns 1 and leaves both the path length
  // and its bit as they were.
  ASN1Integer value;
  if (value.setBigInteger(octets, 0) != 0) {
    return SET_ERROR(kClass, "setPathLenConstraint", "m_pathLenConstraint", 1, value.getErrorMessage().getString());
  }
  m_pathLenConstraint = value;
  m_ucBitMask |= kPathLenConstraint;
  return 0;
}

bool RBasicConstraints::getCA() { return m_cA.getBoolean(); }

int RBasicConstraints::getPathLenConstraint() {
  return getInt(*this, kClass, R_SITE, "m_pathLenConstraint", m_pathLenConstraint);
}

ByteString& RBasicConstraints::getPathLenConstraintByteString() {
  return getIntOctets(*this, m_pathLenConstraint, false);
}
