// Any bytes as a token's generation time, a certificate's notAfter text and
// a caller's date text, and as amounts for the date arithmetic. In UTC a
// well-formed time before the pivot must come out exactly nine hours earlier
// (timegm says what that is), and every result ends within the 20 bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "ShimCore.h"
#include "ShimDateTime.h"
#include "ShimString.h"

using namespace bridgeworks;

namespace {

bool WellFormed(const char* t, struct tm& tm) {
  static const char kShape[] = "dddd-dd-dd dd:dd:dd";
  for (int i = 0; i < 19; ++i) {
    if (kShape[i] == 'd' ? (t[i] < '0' || t[i] > '9') : t[i] != kShape[i]) return false;
  }
  std::memset(&tm, 0, sizeof tm);
  if (std::sscanf(t, "%4d-%2d-%2d %2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                  &tm.tm_sec) != 6)
    return false;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int y = tm.tm_year;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (y < 1000 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 59 || tm.tm_mday > kDays[tm.tm_mon - 1] - (tm.tm_mon == 2 && !leap ? 1 : 0))
    return false;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return true;
}

void CheckCorrection(const uint8_t* data, size_t size) {
  char buffer[WQTK_TIME_SIZE];
  std::memset(buffer, 0, sizeof buffer);
  std::memcpy(buffer, data, size < sizeof buffer ? size : sizeof buffer);  // not always terminated
  char original[WQTK_TIME_SIZE + 1] = {};
  std::memcpy(original, buffer, WQTK_TIME_SIZE);
  CorrectGenerationTime(buffer);
  // strftime does not pad years below 1000, so a text may be shorter.
  if (strnlen(buffer, sizeof buffer) >= sizeof buffer) std::abort();
  struct tm tm;
  if (!WellFormed(original, tm)) return;
  time_t t = timegm(&tm);
  const bool before = std::strncmp(original, "2012-07-13 07:05:00", 19) < 0;
  if (before) t -= 9 * 3600;
  struct tm out;
  gmtime_r(&t, &out);
  char expected[64];
  std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &out);
  if (std::strcmp(expected, buffer) != 0) std::abort();
}

void CheckStrings(const uint8_t* data, size_t size) {
  ShimString s(data, static_cast<int>(size));
  if (static_cast<size_t>(s.Length()) != size || std::memcmp(s.CStr(), data, size) != 0) std::abort();
  if (size < 8) return;
  int position = 0, n = 0;
  std::memcpy(&position, data, 4);
  std::memcpy(&n, data + 4, 4);
  ShimString out;
  s.Substring(out, position, n);
  const long long end = static_cast<long long>(position) + n;
  const bool inRange = position >= 0 && position < s.Length() && end <= s.Length();
  if (inRange != (s.GetStatus() == ShimString::kOk)) std::abort();
  if (inRange && n > 0 && std::memcmp(out.CStr(), data + position, static_cast<size_t>(n)) != 0) std::abort();
}

void CheckArithmetic(const uint8_t* data, size_t size) {
  if (size < 24) return;
  int16_t v[12];
  std::memcpy(v, data, sizeof v);
  ShimDateTime t(v[0], v[1], v[2], v[3], v[4], v[5]);
  t.Add(v[6], v[7], v[8], v[9], v[10], v[11]);
  // After Add the fields are in range, the day aside (0 to the month's length).
  if (t.Month() < 1 || t.Month() > 12 || t.Hour() < 0 || t.Hour() > 23 || t.Minute() < 0 || t.Minute() > 59 ||
      t.Second() < 0 || t.Second() > 59 || t.Day() < 0 || t.Day() > 31 || t.Year() < 0)
    std::abort();
  t.Format("%Y-%m-%d %H:%M:%S");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "UTC", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckCorrection(data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  time_t end = 0;
  ReadDateTimeText(text.c_str(), WQTK_VALIDITY_SIZE - 1).ToTime(end);
  char digits[128];
  DateDigits(text.c_str(), digits);
  if (std::strlen(digits) > 127) std::abort();
  CheckStrings(data, size);
  CheckArithmetic(data, size);
  return 0;
}
