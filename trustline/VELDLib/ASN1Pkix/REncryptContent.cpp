/*
 * Encodes and decodes the two-member EncryptContent SEQUENCE from a field table that requires
 * exactly two components. Encoding is spelled out by hand so the error sites can be moved past the
 * member steps. Decoding and the setters use the shared helpers.
 */
#include "REncryptContent.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

const Layout& REncryptContent::layout() {
  using R = REncryptContent;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_vid, "vid", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_randomNum, "randomNum", Universal(ASN1_TAG_BITSTRING), Presence::kRequired)
          .typeTestLabel("randomInfo"),
  };
  // Both components are required, so any count other than two is refused with kNot2.
  static const Layout kLayout = R_LAYOUT(REncryptContent, Exactly(2, "nCount", veld::rtext::kNot2), kFields);
  return kLayout;
}

REncryptContent::REncryptContent() = default;

// Callers know the SEQUENCE's own encoding failure as 5, two past the members.
ByteString& REncryptContent::toASN1Object() {
  const Layout& l = layout();
  Encoder e(*this, l);
  for (const Field* f = l.first; f != l.last; ++f) e.step(*f, 0);
  // The skip must come after the member steps and before finish, so the SEQUENCE's own failure
  // lands on the site callers expect rather than the one right after the members.
  e.skipSites(2);
  return e.finish();
}

int REncryptContent::readFresh(const ByteString& der) { return decode(*this, layout(), der); }

R_RECORD_BASICS(REncryptContent);

int REncryptContent::setVid(RVID& vid) { return setMember(*this, layout(), R_SITE, m_vid, vid); }

int REncryptContent::setRandomNum(const ByteString& random) {
  // The second argument 0 gives the BIT STRING zero unused bits, so every octet of the input
  // counts.
  return setPrimitive(*this, layout(), R_SITE, m_randomNum, m_randomNum.setBitString(random, 0));
}

ByteString& REncryptContent::getRandomNum() {
  return getBits(*this, "REncryptContent", R_SITE, "m_randomNum", m_randomNum);
}
