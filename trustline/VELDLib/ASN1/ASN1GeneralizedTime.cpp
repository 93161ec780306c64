/*
 * Decodes, checks and builds GeneralizedTime values and keeps, beside the text, the instant in
 * seconds and the fraction. fromASN1Object(der, flag) runs the typed decoder in a
 * DecodeTransaction, joins constructed segments, and then has checkGMTTime parse the text and fill
 * m_GMTTime and m_nFraction. A failure restores both numbers, and the transaction restores the
 * earlier value and tags. setValue stores only text that checkGMTTime passes with flag 1, and
 * setGMTTime goes the other way, from seconds to text.
 */
#include "ASN1GeneralizedTime.h"

#include "ASN1Texts.h"
#include "UDateTime.h"
#include "internal/TimeText.h"

namespace {
constexpr const char kClass[] = "ASN1GeneralizedTime";
// Nine digits reach at most 999999999, which fits an int.
constexpr size_t kFractionDigits = 9;  // all an int holds of a fraction
}  // namespace

using veld::timetext::field;
using veld::timetext::shown;

ASN1GeneralizedTime::ASN1GeneralizedTime() : m_GMTTime(0), m_nFraction(0) {
  m_ucPrimitiveTag = ASN1_TAG_GENERALIZEDTIME;
}

ASN1GeneralizedTime::ASN1GeneralizedTime(const ByteString& der) : ASN1GeneralizedTime() {
  m_nErrorCode = fromASN1Object(der, 1);
}

int ASN1GeneralizedTime::fromASN1Object(const ByteString& der, int flag) {
  DecodeTransaction transaction(*this, der);
  // checkGMTTime can change these before it fails, so they are saved for the restore below.
  const int64_t previousTime = m_GMTTime;
  const int previousFraction = m_nFraction;
  int code = decodeTypedElement(transaction, kClass, ASN1_TAG_GENERALIZEDTIME,
                                veld::text::kNotGeneralizedTime, Form::kAny);
  if (code == 0 && m_ucConstructed == 0x20 && joinSegments(kClass, ASN1_TAG_GENERALIZEDTIME) != 0) {
    SET_ERROR(kClass, "fromASN1Object", "extractValue", 3, m_bsErrorMsg.getString());
    code = 3;
  }
  if (code == 0 &&
      checkGMTTime(reinterpret_cast<const char*>(m_bsValue.getBytes()), m_bsValue.getLength(), flag) != 0) {
    SET_ERROR(kClass, "fromASN1Object", "checkGMTTime", 3, m_bsErrorMsg.getString());
    code = 3;
  }
  if (code != 0) {
    m_GMTTime = previousTime;
    m_nFraction = previousFraction;
    return code;
  }
  transaction.commit();
  return 0;
}

int ASN1GeneralizedTime::setValue(const void* data, int length) {
  if (checkGMTTime(static_cast<const char*>(data), data != nullptr ? length : 0, 1) != 0) {
    return SET_ERROR(kClass, "setValue", "checkGMTTime", 1, m_bsErrorMsg.getString());
  }
  return ASN1Object::setValue(data, length);
}

int ASN1GeneralizedTime::setGMTTime(int64_t seconds, int fraction) {
  // A breakdown that fails leaves the year 0, so the range test also refuses seconds it cannot
  // represent.
  UDateTime c;  // fields stay 0 when the value cannot be broken down
  c.setTime(static_cast<time_t>(seconds), 0);
  if (c.getYear() < 1 || c.getYear() > 9999) {
    return SET_ERROR(kClass, "setGMTTime", "m_GMTTime", 1,
                     veld::textf(veld::text::kOutsideGeneralizedYears, static_cast<long long>(seconds)).c_str());
  }
  m_GMTTime = seconds;
  m_nFraction = fraction;
  // The fifteen characters are the four-digit year, month, day, hour, minute and second, then Z;
  // the fraction is not written.
  const std::string text = veld::textf("%04d%02d%02d%02d%02d%02dZ", c.getYear(), c.getMonth(),
                                       c.getDay(), c.getHour(), c.getMinute(), c.getSecond());
  m_bsValue.setData(text.data(), static_cast<int>(text.size()));
  return 0;
}

int ASN1GeneralizedTime::checkGMTTime(const char* text, int length, int flag) {
  static constexpr char kMethod[] = "CheckGMTTime";
  // A null text or a non-positive length counts as size 0. Fifteen characters is the shortest
  // accepted form, with no fraction.
  const size_t size = text != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
  if (size < 15) {
    return SET_ERROR(kClass, "checkGMTTime", "length", 1, veld::text::kInvalidGMTFormat);
  }
  m_nFraction = 0;
  if (text[14] == '.') {
    // The final character is left out of the digit count. For example, a 19-character text ending
    // in ".123Z" reads the three digits after the dot, and any digits past nine are ignored.
    const size_t available = size > 16 ? size - 16 : 0;
    const size_t digits = available < kFractionDigits ? available : kFractionDigits;
    m_nFraction = field(text, 15, digits);
  }
  // The fields are checked from seconds up to month, so a text with several bad fields gets the
  // code of the first bad field in that order.
  const int second = field(text, 12, 2);
  if (second > 59) {
    return SET_ERROR(kClass, kMethod, "nSec", 2, shown(text, size, veld::text::kSecondsError).c_str());
  }
  const int minute = field(text, 10, 2);
  if (minute > 59) {
    return SET_ERROR(kClass, kMethod, "nMin", 3, shown(text, size, veld::text::kMinutesError).c_str());
  }
  const int hour = field(text, 8, 2);
  if (hour > 23) {
    return SET_ERROR(kClass, kMethod, "nHour", 4, shown(text, size, veld::text::kHourError).c_str());
  }
  const int month = field(text, 4, 2);
  if (month < 1 || month > 12) {
    return SET_ERROR(kClass, kMethod, "nMonth", 5, shown(text, size, veld::text::kMonthError).c_str());
  }
  const int year = field(text, 0, 4);
  const int day = field(text, 6, 2);
  if (day < 1 || day > veld::timetext::daysInMonth(year, month)) {
    // The day limit comes from daysInMonth for that year and month. February's bad day gets its
    // own code, 6; every other month gives 7.
    const int code = month == 2 ? 6 : 7;
    return SET_ERROR(kClass, kMethod, "nDay", code, shown(text, size, veld::text::kDayError).c_str());
  }
  // The trailing Z is tested only after the fields, so a text without it fails here with 8 only
  // when its fields are all valid.
  if (text[size - 1] != 'Z') {
    return SET_ERROR(kClass, kMethod, "data", 8, shown(text, size, veld::text::kInvalidFormat).c_str());
  }
  // A year of 0 fails with 9 under a non-zero flag; under flag 0 it succeeds with the instant -1.
  if (year < 1) {
    if (flag != 0) {
      return SET_ERROR(kClass, kMethod, "data", 9, shown(text, size, veld::text::kNotRepresentable).c_str());
    }
    m_GMTTime = -1;
    return 0;
  }
  // m_GMTTime is written only here, on success.
  m_GMTTime = static_cast<int64_t>(UDateTime(year, month, day, hour, minute, second).getGMTTime());
  return 0;
}
