/*
 * Holds delta CRL information as a GeneralName location and an optional GeneralizedTime, with
 * m_ucBitMask recording the time's presence. Neither field has a tag test in the layout. Decoding
 * is spelled out so that it can order the sites and set the mask only after the whole sequence has
 * been read.
 */
#include "RDeltaInformation.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kAtLeastOne[] = "At least 1 components are required.";
}  // namespace

const Layout& RDeltaInformation::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RDeltaInformation, m_deltaLocation, "deltaLocation", kNoTypeTest, Presence::kRequired),
      R_FIELD(RDeltaInformation, m_nextDelta, "nextDelta", kNoTypeTest, Presence::kOptional),
  };
  static const Layout kLayout = R_LAYOUT(RDeltaInformation, AtLeast(1, "asnSeq", kAtLeastOne), kFields);
  return kLayout;
}

RDeltaInformation::RDeltaInformation() : m_ucBitMask(0) {}

R_RECORD_BASICS(RDeltaInformation);

ByteString& RDeltaInformation::toASN1Object() { return encode(*this, m_ucBitMask, layout()); }

int RDeltaInformation::readFresh(const ByteString& der) {
  // Sites: 1 the SEQUENCE, 2 no component, 3-4 the location, 6-7 the time
  // (any second component); further components are passed over.
  const Layout& l = layout();
  // Presence bits go into a local and reach m_ucBitMask only after finish succeeds, so a failed
  // decode keeps the old mask.
  uint32_t bits = 0;
  Decoder d(*this, l, &bits);
  if (int code = d.open(der)) return code;
  if (int code = d.checkCount()) return code;
  m_deltaLocation.clearTag();
  if (int code = d.step(l.first[0])) return code;
  // Site 5 stays unused between the location's sites and the time's.
  d.skipSites(1);
  if (int code = d.step(l.first[1])) return code;
  if (int code = d.finish()) return code;
  m_ucBitMask = static_cast<unsigned char>(bits);
  return 0;
}

int RDeltaInformation::setDeltaLocation(RGeneralName& location) {
  return setMember(*this, layout(), R_SITE, m_deltaLocation, location);
}

int RDeltaInformation::setNextDelta(int64_t seconds) {
  return setPrimitive(*this, layout(), R_SITE, m_nextDelta, m_nextDelta.setGMTTime(seconds, 0), &m_ucBitMask);
}
