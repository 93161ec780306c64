#include "RAccuracy.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"

using namespace veld::record;

// millis and micros carry no tagging in the table: the encoder would put
// its tag on them at every encoding, and they keep the form they were read
// in. Their setters tag them [0]/[1] EXPLICIT.
const Layout& RAccuracy::layout() {
  using R = RAccuracy;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_seconds, "seconds", Universal(ASN1_TAG_INTEGER), Presence::kOptional),
      R_FIELD(R, m_millis, "millis", Context(0), Presence::kOptional),
      R_FIELD(R, m_micros, "micros", Context(1), Presence::kOptional),
  };
  static const Layout kLayout = R_LAYOUT(RAccuracy, NoCountTest(), kFields);
  return kLayout;
}

RAccuracy::RAccuracy() : m_ucBitMask(0) {}

R_RECORD_BASICS(RAccuracy);

ByteString& RAccuracy::toASN1Object() { return encode(*this, m_ucBitMask, layout()); }

// Without a count test the members' sites still start at 3.
int RAccuracy::readFresh(const ByteString& der) {
  const Layout& l = layout();
  uint32_t bits = 0;
  Decoder d(*this, l, &bits);
  int code = d.open(der);
  d.skipSites(1);
  for (const Field* f = l.first; code == 0 && f != l.last; ++f) code = d.step(*f);
  if (code == 0) code = d.finish();
  m_ucBitMask = static_cast<unsigned char>(bits);
  return code;
}

int RAccuracy::setTagged(const Site& site, ASN1Integer& member, int value, int tagNo) {
  const int code = setPrimitive(*this, layout(), site, member, member.setInteger(value), &m_ucBitMask);
  if (code == 0 && tagNo >= 0) member.setExplicit(tagNo, 0x80);
  return code;
}

int RAccuracy::setSeconds(int seconds) { return setTagged(R_SITE, m_seconds, seconds, -1); }
int RAccuracy::setMillis(int millis) { return setTagged(R_SITE, m_millis, millis, 0); }
int RAccuracy::setMicros(int micros) { return setTagged(R_SITE, m_micros, micros, 1); }

int RAccuracy::getSeconds() { return intValue(*this, m_seconds); }
int RAccuracy::getMillis() { return intValue(*this, m_millis); }
int RAccuracy::getMicros() { return intValue(*this, m_micros); }
