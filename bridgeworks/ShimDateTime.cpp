/*
 * Keeps a date and time as six plain ints that may hold any value, compares them field by field as
 * given, and normalises them only in Add. Add uses 64-bit sums and floor division, so negative
 * amounts borrow from the next larger field. ToTm turns the fields into a struct tm for local
 * time. ToTime and Format both pass it through mktime, which settles what Add leaves (such as day
 * 0), and Format keeps its strftime result in text_ until the next call.
 */
#include "ShimDateTime.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace bridgeworks {
namespace {

// Rounds toward minus infinity: FloorDiv(-1, 60) is 0 - 1 = -1, so second -1 becomes 59 with one
// minute borrowed, where plain / would give 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

bool LeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t MonthLength(int64_t year, int64_t month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must already lie in 1..12, since kDays is indexed by month - 1.
  return kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
}

// Months into 1..12, carrying into the years; a negative year becomes 1900.
void CarryMonths(int64_t& year, int64_t& month) {
  // Month 0 gives FloorDiv(-1, 12) = -1, so year - 1 and month 12; month 13 gives FloorDiv(12, 12)
  // = 1, so year + 1 and month 1.
  const int64_t carry = FloorDiv(month - 1, 12);
  year += carry;
  month -= carry * 12;
  if (year < 0) year = 1900;
}

int Clamp(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

}  // namespace

ShimDateTime::ShimDateTime(int year, int month, int day, int hour, int minute, int second)
    : year_(year), month_(month), day_(day), hour_(hour), minute_(minute), second_(second) {}

bool ShimDateTime::IsEarlierThan(const ShimDateTime& other) const {
  const int mine[] = {year_, month_, day_, hour_, minute_, second_};
  const int theirs[] = {other.year_, other.month_, other.day_, other.hour_, other.minute_, other.second_};
  for (int i = 0; i < 6; ++i) {
    if (mine[i] != theirs[i]) return mine[i] < theirs[i];
  }
  return false;
}

void ShimDateTime::Add(int years, int months, int days, int hours, int minutes, int seconds) {
  // Wide enough that no sum of two ints and a carry can overflow.
  int64_t year = int64_t{year_} + years, month = int64_t{month_} + months, day = int64_t{day_} + days;
  int64_t hour = int64_t{hour_} + hours, minute = int64_t{minute_} + minutes, second = int64_t{second_} + seconds;

  // Worked case: 2012-07-13 03:00:00 with hours -9 gives hour -6, FloorDiv(-6, 24) = -1, so hour
  // 18 and day 12.
  int64_t carry = FloorDiv(second, 60);
  second -= carry * 60;
  minute += carry;
  carry = FloorDiv(minute, 60);
  minute -= carry * 60;
  hour += carry;
  carry = FloorDiv(hour, 24);
  hour -= carry * 24;
  day += carry;
  CarryMonths(year, month);

  // Only a negative day walks back; day 0 stays. 2012-07-01 05:00:00 minus 9 hours gives day 0 of
  // July, which mktime later reads as 30 June 20:00. Day -1 would borrow June's 30 days and become
  // 29.
  if (day < 0) {
    while (day < 0) {
      if (--month == 0) {
        month = 12;
        if (--year < 0) year = 1900;
      }
      day += MonthLength(year, month);
    }
  } else {
    // A day past the month's length moves forward month by month, so day 31 of April becomes 1
    // May.
    while (day > MonthLength(year, month)) {
      day -= MonthLength(year, month);
      if (++month == 13) {
        month = 1;
        ++year;
      }
    }
  }
  CarryMonths(year, month);

  // After the carries only the year can fall outside int, from a large years amount, so only it is
  // clamped.
  year_ = Clamp(year);
  month_ = static_cast<int>(month);
  day_ = static_cast<int>(day);
  hour_ = static_cast<int>(hour);
  minute_ = static_cast<int>(minute);
  second_ = static_cast<int>(second);
}

bool ShimDateTime::ToTm(struct tm& out) const {
  const int64_t tmYear = int64_t{year_} - 1900;
  const int64_t tmMonth = int64_t{month_} - 1;
  // The 64-bit subtraction makes a year near INT_MIN refused rather than wrapped.
  if (tmYear < INT_MIN || tmYear > INT_MAX || tmMonth < INT_MIN) return false;
  std::memset(&out, 0, sizeof out);
  out.tm_year = static_cast<int>(tmYear);
  out.tm_mon = static_cast<int>(tmMonth);
  out.tm_mday = day_;
  out.tm_hour = hour_;
  out.tm_min = minute_;
  out.tm_sec = second_;
  // Whether daylight saving applies is the zone's to say, not ours.
  out.tm_isdst = -1;
  return true;
}

bool ShimDateTime::ToTime(time_t& out) const {
  struct tm tm;
  if (!ToTm(tm)) return false;
  // errno is cleared first because mktime also returns -1 for the valid instant one second before
  // the epoch; only -1 together with EOVERFLOW counts as failure.
  errno = 0;
  out = mktime(&tm);
  return !(out == static_cast<time_t>(-1) && errno == EOVERFLOW);
}

const char* ShimDateTime::Format(const char* format) {
  text_.Clear();
  struct tm tm;
  if (!format || !ToTm(tm)) return text_.CStr();
  errno = 0;
  // mktime normalises tm in place, so strftime prints the settled fields rather than the raw ones.
  const time_t t = mktime(&tm);
  if (t == static_cast<time_t>(-1) && errno == EOVERFLOW) return text_.CStr();
  char area[1024] = {};
  // strftime returns 0 when the output would not fit in 1024 bytes, which leaves the text empty.
  const size_t n = std::strftime(area, sizeof area, format, &tm);
  text_.Assign(area, static_cast<int>(n));
  return text_.CStr();
}

}  // namespace bridgeworks
