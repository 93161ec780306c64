#include "RUserNotice.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RUserNotice";
}  // namespace

const Layout& RUserNotice::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RUserNotice, m_noticeRef, "noticeRef", Universal(ASN1_TAG_SEQUENCE), Presence::kOptional, kNoticeRef),
      R_FIELD(RUserNotice, m_explicitText, "explicitText", kNoTypeTest, Presence::kOptional, kExplicitText),
  };
  static const Layout kLayout = R_LAYOUT(RUserNotice, NoCountTest(), kFields);
  return kLayout;
}

RUserNotice::RUserNotice() : m_ucBitMask(0) {}

RUserNotice::RUserNotice(const ByteString& der) : RUserNotice() { m_nErrorCode = fromASN1Object(der); }

RUserNotice::~RUserNotice() = default;

ByteString& RUserNotice::toASN1Object() { return encode(*this, m_ucBitMask, layout()); }

int RUserNotice::fromASN1Object(const ByteString& der) {
  return decodeWhole(*this, [&der](RUserNotice& work) { return work.decodeHere(der); });
}

int RUserNotice::decodeHere(const ByteString& der) { return decode(*this, &m_ucBitMask, layout(), der); }

int RUserNotice::setNoticeReference(RNoticeReference& reference) {
  return setMember(*this, layout(), R_SITE, m_noticeRef, reference, &m_ucBitMask);
}

int RUserNotice::setDisplayText(RDisplayText& text) {
  RDisplayText probe;
  if (probe.fromASN1Object(text.getValue()) != 0) {
    SET_ERROR(kClass, "setDisplayText", "m_explicitText", 2, probe.getErrorMessage().getString());
    return 2;
  }
  m_explicitText = probe;
  m_ucBitMask |= kExplicitText;
  return 0;
}
