#include "UDateTime.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <tuple>

namespace {

// The texts callers can see.
const char kFormatErrorText[] = "gmt value format error.";

constexpr size_t kFormatWorkArea = 1024;
// Days in 400 Gregorian years, the period of the leap-year rule.
constexpr long long kDaysPer400Years = 146097;

long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
long long FloorMod(long long a, long long b) { return a - FloorDiv(a, b) * b; }

bool IsLeapYear(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(long long year, long long month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (month == 2 && IsLeapYear(year)) ? 29 : kDays[month - 1];
}

// Month into 1 .. 12, carrying into the year; a year below zero becomes 1900.
void NormaliseMonth(long long& year, long long& month) {
  year += FloorDiv(month - 1, 12);
  month = FloorMod(month - 1, 12) + 1;
  if (year < 0) year = 1900;
}

// timegm/mktime return -1 both for failure and for the second before 1970.
bool Converted(time_t value) { return value != static_cast<time_t>(-1) || errno == 0; }

// Year, month, day, hour, minute, second as a struct tm for the platform's
// conversions; false when the year or month does not fit.
bool TmFromFields(const int f[6], struct tm& t) {
  if (f[0] < INT_MIN + 1900 || f[1] < INT_MIN + 1) return false;
  t = {};
  t.tm_year = f[0] - 1900;
  t.tm_mon = f[1] - 1;
  t.tm_mday = f[2];
  t.tm_hour = f[3];
  t.tm_min = f[4];
  t.tm_sec = f[5];
  t.tm_isdst = -1;  // the platform decides per instant
  return true;
}

// Reads the 14-digit form YYYYMMDDhhmmss.
bool ParseCompact(const char* text, struct tm& t) {
  if (text == nullptr || std::strlen(text) != 14) return false;
  int v[6];
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  const char* p = text;
  for (int i = 0; i < 6; ++i) {
    v[i] = 0;
    for (int k = 0; k < widths[i]; ++k, ++p) {
      if (*p < '0' || *p > '9') return false;
      v[i] = v[i] * 10 + (*p - '0');
    }
  }
  return TmFromFields(v, t);
}

}  // namespace

UDateTime::UDateTime() = default;

UDateTime::UDateTime(int year, int month, int day, int hour, int minute, int second)
    : m_year(year), m_month(month), m_day(day), m_hour(hour), m_minute(minute), m_second(second) {}

bool UDateTime::setFields(const struct tm& t) {
  if (t.tm_year > INT_MAX - 1900) return false;
  m_year = t.tm_year + 1900;
  m_month = t.tm_mon + 1;
  m_day = t.tm_mday;
  m_hour = t.tm_hour;
  m_minute = t.tm_min;
  m_second = t.tm_sec;
  return true;
}

bool UDateTime::toTm(struct tm& t) const {
  const int fields[6] = {m_year, m_month, m_day, m_hour, m_minute, m_second};
  return TmFromFields(fields, t);
}

int UDateTime::getGMTOffset() const {
  const time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return 0;
  return static_cast<int>(-local.tm_gmtoff);
}

UDateTime& UDateTime::operator=(const UDateTime& other) {
  m_year = other.m_year;
  m_month = other.m_month;
  m_day = other.m_day;
  m_hour = other.m_hour;
  m_minute = other.m_minute;
  m_second = other.m_second;
  return *this;
}

bool UDateTime::operator==(const UDateTime& other) const {
  return std::tie(m_year, m_month, m_day, m_hour, m_minute, m_second) ==
         std::tie(other.m_year, other.m_month, other.m_day, other.m_hour, other.m_minute, other.m_second);
}

bool UDateTime::operator<(const UDateTime& other) const {
  return std::tie(m_year, m_month, m_day, m_hour, m_minute, m_second) <
         std::tie(other.m_year, other.m_month, other.m_day, other.m_hour, other.m_minute, other.m_second);
}

bool UDateTime::operator>(const UDateTime& other) const { return other < *this; }
bool UDateTime::operator<=(const UDateTime& other) const { return !(other < *this); }
bool UDateTime::operator>=(const UDateTime& other) const { return !(*this < other); }

time_t UDateTime::getDiffSeconds(const UDateTime& other) const {
  if (this == &other) return 0;
  struct tm a, b;
  if (!toTm(a) || !other.toTm(b)) return 0;
  return mktime(&a) - mktime(&b);
}

int UDateTime::addTime(int years, int months, int days, int hours, int minutes, int seconds) {
  long long year = static_cast<long long>(m_year) + years;
  long long month = static_cast<long long>(m_month) + months;
  long long day = static_cast<long long>(m_day) + days;
  long long hour = static_cast<long long>(m_hour) + hours;
  long long minute = static_cast<long long>(m_minute) + minutes;
  long long second = static_cast<long long>(m_second) + seconds;

  minute += FloorDiv(second, 60);
  second = FloorMod(second, 60);
  hour += FloorDiv(minute, 60);
  minute = FloorMod(minute, 60);
  day += FloorDiv(hour, 24);
  hour = FloorMod(hour, 24);
  NormaliseMonth(year, month);

  // Whole 400-year periods first, so that huge amounts take no time; the
  // backward skip stays clear of the years where a negative year resets.
  if (day > kDaysPer400Years) {
    const long long periods = (day - 1) / kDaysPer400Years;
    day -= periods * kDaysPer400Years;
    year += periods * 400;
  }
  while (day < -kDaysPer400Years && year >= 400) {
    day += kDaysPer400Years;
    year -= 400;
  }
  while (day < 1) {
    if (--month < 1) {
      month = 12;
      if (--year < 0) year = 1900;
    }
    day += DaysInMonth(year, month);
  }
  while (day > DaysInMonth(year, month)) {
    day -= DaysInMonth(year, month);
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  NormaliseMonth(year, month);
  if (year > INT_MAX) return 1;

  m_year = static_cast<int>(year);
  m_month = static_cast<int>(month);
  m_day = static_cast<int>(day);
  m_hour = static_cast<int>(hour);
  m_minute = static_cast<int>(minute);
  m_second = static_cast<int>(second);
  return 0;
}

void UDateTime::setTime(time_t value, int flag) {
  struct tm t;
  const bool ok = (flag == 1) ? localtime_r(&value, &t) != nullptr : gmtime_r(&value, &t) != nullptr;
  if (ok) setFields(t);
}

void UDateTime::setTimeWithOffset(time_t value, int flag) {
  // The value holds local fields read as UTC; read them back as local time
  // to find the true instant, whatever offset was in force then.
  struct tm fields;
  if (gmtime_r(&value, &fields) == nullptr) return;
  fields.tm_isdst = -1;
  errno = 0;
  const time_t instant = mktime(&fields);
  if (!Converted(instant)) return;
  setTime(instant, flag);
}

time_t UDateTime::getGMTTime() const {
  struct tm t;
  if (!toTm(t)) return static_cast<time_t>(-1);
  return timegm(&t);
}

const ByteString& UDateTime::getNowString() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  setTime(now.tv_sec, 1);
  m_text.format("%04d%02d%02d%02d%02d%02d%03d", m_year, m_month, m_day, m_hour, m_minute, m_second,
                static_cast<int>(now.tv_nsec / 1000000));
  return m_text;
}

const ByteString& UDateTime::format(const char* fmt) {
  m_text.clear();
  struct tm t;
  if (fmt == nullptr || !toTm(t)) return m_text;
  // Normalises the fields and fills in the weekday and day of the year
  // without a detour through local time, which could move a time that falls
  // into a daylight-saving gap.
  struct tm zone = t;
  errno = 0;
  if (!Converted(timegm(&t))) return m_text;
  // The fields are local time: %Z and %z name the zone in force then, which
  // the detour above (through UTC) would show as GMT.
  errno = 0;
  if (Converted(mktime(&zone))) {
    t.tm_isdst = zone.tm_isdst;
    t.tm_gmtoff = zone.tm_gmtoff;
    t.tm_zone = zone.tm_zone;
  }
  char work[kFormatWorkArea];
  const size_t n = strftime(work, sizeof work, fmt, &t);
  if (n > 0) m_text.setData(work, static_cast<int>(n));
  return m_text;
}

time_t UDateTime::parseTime(const char* text) {
  int fields[6];
  const char* p = text ? text : "";
  for (int i = 0; i < 6; ++i) {
    while (*p == '-' || *p == ':' || *p == ' ') ++p;
    if (*p == '\0') return i + 1;
    long long v = 0;
    for (; *p != '\0' && *p != '-' && *p != ':' && *p != ' '; ++p) {
      if (*p < '0' || *p > '9') return 6;
      v = v * 10 + (*p - '0');
      if (v > INT_MAX) return 6;
    }
    fields[i] = static_cast<int>(v);
  }
  struct tm t;
  if (!TmFromFields(fields, t)) return 6;
  errno = 0;
  const time_t value = timegm(&t);
  return Converted(value) ? value : 6;
}

const ByteString& UDateTime::convertGMTToLocal(const char* text, const char* fmt) {
  return convertCompact(text, fmt, true);
}

const ByteString& UDateTime::convertLocalToGMT(const char* text, const char* fmt) {
  return convertCompact(text, fmt, false);
}

const ByteString& UDateTime::convertCompact(const char* text, const char* fmt, bool fromGmt) {
  struct tm t;
  if (!ParseCompact(text, t)) {
    m_text = kFormatErrorText;
    return m_text;
  }
  errno = 0;
  const time_t instant = fromGmt ? timegm(&t) : mktime(&t);
  struct tm other;
  const bool split = fromGmt ? localtime_r(&instant, &other) != nullptr : gmtime_r(&instant, &other) != nullptr;
  if (!Converted(instant) || !split || !setFields(other)) {
    m_text.clear();
    return m_text;
  }
  return format(fmt);
}
