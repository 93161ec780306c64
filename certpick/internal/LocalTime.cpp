/*
 * Converts between core date-time texts, instants and wall-clock seconds. Every conversion goes
 * through the same Julian day helpers, so all of them count days from the same 1970-01-01 base.
 */
#include "internal/LocalTime.h"

#include <ctime>

#include "NetworkTime.h"

namespace certpick {
namespace {

// Computed once at static initialization; Wall subtracts it so days are counted from 1970.
const int64_t kJdn1970 = JulianDayNumber(1970, 1, 1);

int64_t Wall(int64_t year, int month, int day, int hour, int minute, int second) {
  return (JulianDayNumber(year, month, day) - kJdn1970) * 86400 + hour * 3600 + minute * 60 + second;
}

bool Digits(std::string_view text, size_t at, size_t n, int* out) {
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *out = v;
  return true;
}

}  // namespace

std::optional<int64_t> ParseLocalDateTime(std::string_view text) {
  // 0123456789012345678
  // YYYY-MM-DD hh:mm:ss
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  int year, month, day, hour, minute, second;
  if (!Digits(text, 0, 4, &year) || !Digits(text, 5, 2, &month) || !Digits(text, 8, 2, &day) ||
      !Digits(text, 11, 2, &hour) || !Digits(text, 14, 2, &minute) || !Digits(text, 17, 2, &second))
    return std::nullopt;
  // Time fields need no lower bound because Digits yields only non-negative values; a second of 60
  // is refused.
  if (year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  // 31 April and 29 February of a common year are no dates.
  int64_t y = 0;
  int m = 0, d = 0;
  DateFromJulianDay(JulianDayNumber(year, month, day), &y, &m, &d);
  // A date that does not come back unchanged from the Julian day round trip is not a real date.
  if (y != year || m != month || d != day) return std::nullopt;
  return Wall(year, month, day, hour, minute, second);
}

int64_t LocalWallSeconds(int64_t unix_seconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm tm {};
  // When the instant cannot be broken down into local time, it is returned unchanged, which reads
  // it as if local time were UTC.
  if (!localtime_r(&t, &tm)) return unix_seconds;
  return Wall(int64_t{tm.tm_year} + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

int64_t UnixNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec);
}

}  // namespace certpick
