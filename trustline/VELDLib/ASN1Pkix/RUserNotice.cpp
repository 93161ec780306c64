/*
 * Encodes and decodes a UserNotice through the shared layout. Both components are optional and
 * marked by bits. The explicit text has no type test, so whatever string the DisplayText accepts
 * may stand there.
 */
#include "RUserNotice.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RUserNotice";
}  // namespace

const Layout& RUserNotice::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RUserNotice, m_noticeRef, "noticeRef", Universal(ASN1_TAG_SEQUENCE), Presence::kOptional),
      R_FIELD(RUserNotice, m_explicitText, "explicitText", kNoTypeTest, Presence::kOptional),
  };
  // No count test, so a sequence with no components is accepted.
  static const Layout kLayout = R_LAYOUT(RUserNotice, NoCountTest(), kFields);
  return kLayout;
}

RUserNotice::RUserNotice() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RUserNotice);

int RUserNotice::setNoticeReference(RNoticeReference& reference) {
  return setMember(*this, layout(), R_SITE, m_noticeRef, reference, &m_ucBitMask);
}

int RUserNotice::setDisplayText(RDisplayText& text) {
  RDisplayText probe;
  // The argument's held encoding is read back into a probe. m_explicitText and its bit change only
  // when that read succeeds.
  if (probe.fromASN1Object(text.getValue()) != 0) {
    return SET_ERROR(kClass, "setDisplayText", "m_explicitText", 2, probe.getErrorMessage().getString());
  }
  m_explicitText = probe;
  m_ucBitMask |= kExplicitText;
  return 0;
}
