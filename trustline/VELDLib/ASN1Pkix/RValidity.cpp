/*
 * Holds a certificate's validity as two RTime members, notBefore and notAfter. The setters forward
 * to the member's setter and turn a refused text into code 1 under the member's label. The getters
 * go through text(), which asks the member for either form and copies its message on failure. The
 * layout reads and writes both members in order.
 */
#include "RValidity.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RValidity";
}  // namespace

const Layout& RValidity::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RValidity, m_notBefore, "notBefore", kNoTypeTest, Presence::kRequired),
      R_FIELD(RValidity, m_notAfter, "notAfter", kNoTypeTest, Presence::kRequired),
  };
  // No type test, because each RTime chooses its own form from the tag. Anything but two
  // components is refused under "asnSeq".
  static const Layout kLayout = R_LAYOUT(RValidity, Exactly(2, "asnSeq", veld::rtext::kNot2), kFields);
  return kLayout;
}

RValidity::RValidity() = default;

R_SEQUENCE_RECORD(RValidity);

int RValidity::failed(const char* method, const char* label, RTime& member) {
  // The member's own message is copied under this record's class and the given label, always with
  // code 1.
  return SET_ERROR(kClass, method, label, 1, member.getErrorMessage().getString());
}

int RValidity::setNotBeforeUTCTime(const ByteString& text) {
  return m_notBefore.setUTCTime(text) == 0 ? 0 : failed(__func__, "m_notBefore", m_notBefore);
}
// RTime's instant setters return 0 in every case, so these never fail.
int RValidity::setNotBeforeUTCTime(int64_t seconds) { return m_notBefore.setUTCTime(seconds); }
int RValidity::setNotBeforeGeneralizedTime(const ByteString& text) {
  return m_notBefore.setGeneralizedTime(text) == 0 ? 0 : failed(__func__, "m_notBefore", m_notBefore);
}
int RValidity::setNotBeforeGeneralizedTime(int64_t seconds) {
  return m_notBefore.setGeneralizedTime(seconds);
}
int RValidity::setNotAfterUTCTime(const ByteString& text) {
  return m_notAfter.setUTCTime(text) == 0 ? 0 : failed(__func__, "m_notAfter", m_notAfter);
}
int RValidity::setNotAfterUTCTime(int64_t seconds) { return m_notAfter.setUTCTime(seconds); }
int RValidity::setNotAfterGeneralizedTime(const ByteString& text) {
  return m_notAfter.setGeneralizedTime(text) == 0 ? 0 : failed(__func__, "m_notAfter", m_notAfter);
}
int RValidity::setNotAfterGeneralizedTime(int64_t seconds) {
  return m_notAfter.setGeneralizedTime(seconds);
}

ByteString& RValidity::text(const char* method, const char* label, RTime& member, bool utc) {
  m_nErrorCode = 0;
  // RTime's getters reset their error code on each call, so getError describes this call only.
  m_bsResult = utc ? member.getUTCTime() : member.getGeneralizedTime();
  if (member.getError() != 0) {
    m_nErrorCode = 1;
    // On failure the result is left empty, not holding partial text.
    m_bsResult.clear();
    failed(method, label, member);
  }
  return m_bsResult;
}

ByteString& RValidity::getNotBeforeUTCTime() { return text(__func__, "m_notBefore", m_notBefore, true); }
ByteString& RValidity::getNotAfterUTCTime() { return text(__func__, "m_notAfter", m_notAfter, true); }
ByteString& RValidity::getNotBeforeGeneralizedTime() {
  return text(__func__, "m_notBefore", m_notBefore, false);
}
ByteString& RValidity::getNotAfterGeneralizedTime() {
  return text(__func__, "m_notAfter", m_notAfter, false);
}
