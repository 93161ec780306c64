/*
 * Implements the Time CHOICE by holding only an instant in seconds and the chosen form. The
 * setters store the instant and the form; a text setter first validates the text through a
 * temporary of the form's type. Every output, text or element, is made fresh by loading the
 * instant into a temporary ASN1UTCTime or ASN1GeneralizedTime. readFresh picks the form from the
 * element's universal tag.
 */
#include "RTime.h"

#include "ASN1GeneralizedTime.h"
#include "ASN1UTCTime.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

namespace {

constexpr const char kClass[] = "RTime";

// The overloads let the templates call one name for either form. GeneralizedTime gets fraction 0,
// so no fraction is written.
int setInstant(ASN1UTCTime& t, int64_t seconds) { return t.setGMTTime(seconds); }
int setInstant(ASN1GeneralizedTime& t, int64_t seconds) { return t.setGMTTime(seconds, 0); }

}  // namespace

RTime::RTime() : m_ucBitMask(kNone), m_time(0) {}

R_RECORD_BASICS(RTime);

template <class T>
ByteString& RTime::written(const char* method, const char* label, int code, bool element) {
  // The result is cleared first, so a failure returns an empty string together with `code`.
  m_nErrorCode = 0;
  m_bsResult.clear();
  T value;
  if (setInstant(value, m_time) != 0) {
    m_nErrorCode = code;
    SET_ERROR(kClass, method, label, code, value.getErrorMessage().getString());
    return m_bsResult;
  }
  m_bsResult = element ? value.toASN1Object() : value.getValue();
  return m_bsResult;
}

template <class T>
int RTime::setText(const char* method, const char* label, unsigned char choice, const ByteString& text) {
  T value;
  // On refusal, m_time and the choice stay as they were. On success only the instant is kept, so
  // any fraction in the text is lost.
  if (value.setValue(text) != 0) {
    return SET_ERROR(kClass, method, label, 1, value.getErrorMessage().getString());
  }
  m_time = value.getGMTTime();
  m_ucBitMask = choice;
  return 0;
}

ByteString& RTime::toASN1Object() {
  // The mask must equal exactly one form; kNone gives code 3.
  if (m_ucBitMask == kUTCTime) return written<ASN1UTCTime>("toASN1Object", "asnUtcTime", 1, true);
  if (m_ucBitMask == kGeneralizedTime) {
    return written<ASN1GeneralizedTime>("toASN1Object", "asnGeneralTime", 2, true);
  }
  m_bsResult.clear();
  m_nErrorCode = 3;
  SET_ERROR(kClass, "toASN1Object", "m_ucBitMask", 3, veld::rtext::kNotChosen);
  return m_bsResult;
}

int RTime::readFresh(const ByteString& der) {
  static constexpr char kMethod[] = "fromASN1Object";
  ASN1Object element;
  // A first, untyped parse only looks at the tag. An IMPLICIT-tagged element matches neither form
  // and gives code 4.
  if (element.fromASN1Object(der) != 0) {
    return SET_ERROR(kClass, kMethod, "asnObj", 1, element.getErrorMessage().getString());
  }
  const bool universal = element.getTaggedType() != ASN1_IMPLICIT;
  if (universal && element.getPrimitiveTag() == ASN1_TAG_UTCTIME) {
    ASN1UTCTime utc;
    if (utc.fromASN1Object(der) != 0) {
      return SET_ERROR(kClass, kMethod, "asnUtcTime", 2, utc.getErrorMessage().getString());
    }
    m_time = utc.getGMTTime();
    m_ucBitMask = kUTCTime;
    return 0;
  }
  if (universal && element.getPrimitiveTag() == ASN1_TAG_GENERALIZEDTIME) {
    ASN1GeneralizedTime general;
    if (general.fromASN1Object(der, 1) != 0) {
      return SET_ERROR(kClass, kMethod, "asnGeneralTime", 3, general.getErrorMessage().getString());
    }
    m_time = general.getGMTTime();
    m_ucBitMask = kGeneralizedTime;
    return 0;
  }
  return SET_ERROR(kClass, kMethod, "asnObj", 4, veld::rtext::kUnknownChosen);
}

int RTime::setUTCTime(const ByteString& text) {
  return setText<ASN1UTCTime>("setUTCTime", "asnUtcTime", kUTCTime, text);
}

int RTime::setUTCTime(int64_t seconds) {
  // The instant setters never fail. The range is checked only when a form writes the instant, in
  // toASN1Object or the getters.
  m_time = seconds;
  m_ucBitMask = kUTCTime;
  return 0;
}

int RTime::setGeneralizedTime(const ByteString& text) {
  return setText<ASN1GeneralizedTime>("setGeneralizedTime", "asnGeneralTime", kGeneralizedTime, text);
}

int RTime::setGeneralizedTime(int64_t seconds) {
  m_time = seconds;
  m_ucBitMask = kGeneralizedTime;
  return 0;
}

// Both getters write whichever form is asked for, not the one chosen; both report failures as code
// 1.
ByteString& RTime::getUTCTime() { return written<ASN1UTCTime>("getUTCTime", "asnUtcTime", 1, false); }

ByteString& RTime::getGeneralizedTime() {
  return written<ASN1GeneralizedTime>("getGeneralizedTime", "asnGeneralTime", 1, false);
}
