/*
 * Holds a UTCTime text and the instant it denotes as 64-bit seconds. Decoding runs the typed
 * decoder, joins a constructed encoding's segments, then checks the text, and the check itself
 * stores the instant. setGMTTime goes the other way, writing YYMMDDhhmmssZ for the years 1950 to
 * 2049.
 */
#include "ASN1UTCTime.h"

#include "ASN1Texts.h"
#include "UDateTime.h"
#include "internal/TimeText.h"

namespace {
constexpr const char kClass[] = "ASN1UTCTime";
}  // namespace

using veld::timetext::field;
using veld::timetext::shown;

ASN1UTCTime::ASN1UTCTime() : m_GMTTime(0) { m_ucPrimitiveTag = ASN1_TAG_UTCTIME; }

ASN1UTCTime::ASN1UTCTime(const ByteString& der) : ASN1UTCTime() {
  m_nErrorCode = fromASN1Object(der);
}

int ASN1UTCTime::fromASN1Object(const ByteString& der) {
  DecodeTransaction transaction(*this, der);
  // checkUTCTime writes m_GMTTime even when a later step fails, so the old instant is kept here to
  // put back.
  const int64_t previous = m_GMTTime;
  int code = decodeTypedElement(transaction, kClass, ASN1_TAG_UTCTIME, veld::text::kNotUTCTime, Form::kAny);
  // The segments of a constructed encoding are joined into m_bsValue before the text is checked.
  if (code == 0 && m_ucConstructed == 0x20 && joinSegments(kClass, ASN1_TAG_UTCTIME) != 0) {
    SET_ERROR(kClass, "fromASN1Object", "extractValue", 3, m_bsErrorMsg.getString());
    code = 3;
  }
  if (code == 0 && checkUTCTime(reinterpret_cast<const char*>(m_bsValue.getBytes()), m_bsValue.getLength()) != 0) {
    SET_ERROR(kClass, "fromASN1Object", "checkUTCTime", 3, m_bsErrorMsg.getString());
    code = 3;
  }
  if (code != 0) {
    m_GMTTime = previous;
    return code;
  }
  transaction.commit();
  return 0;
}

int ASN1UTCTime::setValue(const void* data, int length) {
  // Null data is checked with length 0, so it fails the length test with code 1.
  if (checkUTCTime(static_cast<const char*>(data), data != nullptr ? length : 0) != 0) return 1;
  return ASN1Object::setValue(data, length);
}

int ASN1UTCTime::setGMTTime(int64_t seconds) {
  UDateTime c;  // fields stay 0 when the value cannot be broken down
  c.setTime(static_cast<time_t>(seconds), 0);
  // Seconds 0 break down to 1970 and pass; a value UDateTime cannot break down leaves year 0 and
  // is refused.
  if (c.getYear() < 1950 || c.getYear() > 2049) {
    return SET_ERROR(kClass, "setGMTTime", "m_GMTTime", 1,
                     veld::textf(veld::text::kOutsideUTCYears, static_cast<long long>(seconds)).c_str());
  }
  m_GMTTime = seconds;
  const std::string text = veld::textf("%02d%02d%02d%02d%02d%02dZ", c.getYear() % 100,
                                       c.getMonth(), c.getDay(), c.getHour(), c.getMinute(), c.getSecond());
  m_bsValue.setData(text.data(), static_cast<int>(text.size()));
  return 0;
}

int ASN1UTCTime::checkUTCTime(const char* text, int length) {
  static constexpr char kMethod[] = "checkUTCTime";
  const size_t size = text != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
  if (size < 11) {
    return SET_ERROR(kClass, kMethod, "length", 1, veld::text::kInvalidGMTFormat);
  }
  // Fields are read up to their first non-digit, so "1a" reads 1, and a month of "ab" reads 0 and
  // fails.
  const int minute = field(text, 8, 2);
  if (minute > 59) {
    return SET_ERROR(kClass, kMethod, "nMin", 2, shown(text, size, veld::text::kMinutesError).c_str());
  }
  const int hour = field(text, 6, 2);
  if (hour > 23) {
    return SET_ERROR(kClass, kMethod, "nHour", 3, shown(text, size, veld::text::kHourError).c_str());
  }
  const int month = field(text, 2, 2);
  if (month < 1 || month > 12) {
    return SET_ERROR(kClass, kMethod, "nMonth", 4, shown(text, size, veld::text::kMonthError).c_str());
  }
  const int twoDigitYear = field(text, 0, 2);
  // Two-digit years 00 to 49 mean 2000 to 2049 and 50 to 99 mean 1950 to 1999: "49" gives 2049,
  // "50" gives 1950.
  const int year = twoDigitYear < 50 ? 2000 + twoDigitYear : 1900 + twoDigitYear;
  const int day = field(text, 4, 2);
  if (day < 1 || day > veld::timetext::daysInMonth(year, month)) {
    // February gets its own code, so 29 February in a non-leap year, as in "230229", returns 5.
    const int code = month == 2 ? 5 : 6;
    return SET_ERROR(kClass, kMethod, "nDay", code, shown(text, size, veld::text::kDayError).c_str());
  }

  int code = 0;
  int second = 0;
  int64_t offset = 0;
  bool withSeconds = false;
  // The length picks the form: 11 is YYMMDDhhmmZ, 13 adds seconds, 15 is YYMMDDhhmm+hhmm, 17 adds
  // seconds before the offset; any other length is code 13.
  switch (size) {
    case 11:
      if (text[10] != 'Z') code = 7;
      break;
    case 13:
      if (text[12] != 'Z') code = 8;
      withSeconds = true;
      break;
    case 15:
    case 17: {
      // The offset is always the last five characters: the sign sits at index 10 for length 15 and
      // at index 12 for length 17.
      const char sign = text[size - 5];
      const int offsetMinutes = field(text, size - 2, 2);
      const int offsetHours = field(text, size - 4, 2);
      if (sign != '+' && sign != '-') {
        code = 10;
      } else if (offsetMinutes > 59) {
        code = 11;
      } else if (offsetHours > 23) {
        code = 12;
      } else {
        // The text is local time; UTC is that minus an eastern offset.
        offset = (sign == '+' ? 1 : -1) * (offsetHours * 3600 + offsetMinutes * 60);
        withSeconds = size == 17;
      }
      break;
    }
    default:
      code = 13;
  }
  // Seconds are read only when the form is otherwise valid, so a wrong suffix reports its form
  // code rather than 9.
  if (code == 0 && withSeconds) {
    second = field(text, 10, 2);
    if (second > 59) {
      return SET_ERROR(kClass, kMethod, "length", 9, shown(text, size, veld::text::kSecError).c_str());
    }
  }
  if (code != 0) {
    return SET_ERROR(kClass, kMethod, "length", code, shown(text, size, veld::text::kUTCFormatError).c_str());
  }
  m_GMTTime = static_cast<int64_t>(UDateTime(year, month, day, hour, minute, second).getGMTTime()) - offset;
  return 0;
}
