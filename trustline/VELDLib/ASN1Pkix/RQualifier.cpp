/*
 * Holds the Qualifier CHOICE: choices() tells the choice runner which universal tag selects which
 * member and which bit it sets, while layout() gives the same members labels for the setters'
 * error texts. Each setter writes m_ucBitMask only after success, so a failed set keeps the
 * earlier choice.
 */
#include "RQualifier.h"

#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kUnknownTag[] = "Unknown tag is chosen.";
}  // namespace

const ChoiceLayout& RQualifier::choices() {
  // An IA5String tag selects the CPS pointer and a SEQUENCE tag the notice; any other tag is
  // refused under "ucTag".
  static constexpr Alternative kAlternatives[] = {
      R_ALTERNATIVE(RQualifier, m_cPSuri, ASN1_TAG_IA5STRING, RQualifier::kCPSuri),
      R_ALTERNATIVE(RQualifier, m_userNotice, ASN1_TAG_SEQUENCE, RQualifier::kUserNotice),
  };
  static const ChoiceLayout kLayout =
      R_CHOICE_LAYOUT(RQualifier, kAlternatives, veld::rtext::kNotChosen, kUnknownTag, "ucTag", false);
  return kLayout;
}

// The alternatives as members, for the setters' labels.
const Layout& RQualifier::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RQualifier, m_cPSuri, "cPSuri", kNoTypeTest, Presence::kRequired),
      R_FIELD(RQualifier, m_userNotice, "userNotice", kNoTypeTest, Presence::kRequired),
  };
  static const Layout kLayout = R_LAYOUT(RQualifier, NoCountTest(), kFields);
  return kLayout;
}

RQualifier::RQualifier() : m_ucBitMask(kNone) {}

R_CHOICE_RECORD(RQualifier);

int RQualifier::setCPSuri(const ByteString& uri) {
  // The string refuses a text outside IA5 and keeps its value then.
  const int result = setPrimitive(*this, layout(), R_SITE, m_cPSuri, m_cPSuri.setValue(uri));
  if (result == 0) m_ucBitMask = kCPSuri;
  return result;
}

int RQualifier::setUserNotice(RUserNotice& notice) {
  const int code = setMember(*this, layout(), R_SITE, m_userNotice, notice);
  if (code == 0) m_ucBitMask = kUserNotice;
  return code;
}

// Reads the string even when the notice is chosen; callers get the copy kept in m_bsResult.
ByteString& RQualifier::getCPSuri() {
  m_nErrorCode = 0;
  m_bsResult = m_cPSuri.getValue();
  return m_bsResult;
}
