/*
 * Converts a count of seconds since 1970 into local calendar fields: it checks that the count fits
 * time_t, converts it with localtime_r in the process's time zone, and narrows each tm field to
 * int16_t.
 */
#include "QLMCore.h"

#include <ctime>
#include <limits>

extern "C" BUNDLE_EXPORT int QLMLocalTime(const int64_t* time, LocalTimeParts* parts) {
  if (!time || !parts) return -1;
  // Values that time_t cannot hold are refused here rather than truncated by the cast below.
  if (*time < std::numeric_limits<time_t>::min() || *time > std::numeric_limits<time_t>::max()) return -1;
  const time_t t = static_cast<time_t>(*time);
  struct tm tm {};
  if (!localtime_r(&t, &tm)) return -1;
  // Years beyond what a 16-bit field holds are refused rather than wrapped.
  if (tm.tm_year + 1900 > std::numeric_limits<int16_t>::max() || tm.tm_year + 1900 < 0) return -1;
  parts->year = static_cast<int16_t>(tm.tm_year + 1900);
  parts->month = static_cast<int16_t>(tm.tm_mon + 1);
  parts->day = static_cast<int16_t>(tm.tm_mday);
  parts->dayOfWeek = static_cast<int16_t>(tm.tm_wday);
  parts->hour = static_cast<int16_t>(tm.tm_hour);
  parts->minute = static_cast<int16_t>(tm.tm_min);
  parts->second = static_cast<int16_t>(tm.tm_sec);
  parts->milliseconds = 0;
  return 0;
}
