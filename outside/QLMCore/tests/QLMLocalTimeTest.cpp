// Local time parts against date(1) in several time zones.
#include "QLMCore.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

TEST(QLMLocalTime, PartsMatchDate) {
  struct Case {
    const char* zone;
    int64_t time;
  } cases[] = {
      {"UTC", 0},
      {"UTC", 1700000000},
      {"Asia/Seoul", 1700000000},
      {"Asia/Seoul", 1767225599},   // 2025-12-31 23:59:59 UTC, already 2026 in Seoul
      {"America/New_York", 951782400},  // 2000-02-29 in New York the evening before
      {"UTC", 4102444800},          // 2100-01-01, past 32-bit time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.time));
    // TZ is set and tzset called so that the next localtime_r uses this zone; TZ stays set after
    // the test ends.
    setenv("TZ", c.zone, 1);
    tzset();
    LocalTimeParts p{};
    ASSERT_EQ(QLMLocalTime(&c.time, &p), 0);
    char got[64];
    // Same fields and padding as the date format below, plus the newline date prints at the end,
    // so the two strings compare whole.
    std::snprintf(got, sizeof got, "%04d %02d %02d %d %02d %02d %02d\n", p.year, p.month, p.day, p.dayOfWeek, p.hour,
                  p.minute, p.second);
    const auto r = testing_support::RunCommand("TZ=" + std::string(c.zone) + " date -d @" + std::to_string(c.time) +
                                               " '+%Y %m %d %w %H %M %S'");
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(got, r.output);
  }
  const int64_t t = 0;
  LocalTimeParts p{};
  EXPECT_EQ(QLMLocalTime(nullptr, &p), -1);
  EXPECT_EQ(QLMLocalTime(&t, nullptr), -1);
  // INT64_MAX must come back as -1, whichever of the function's checks refuses it.
  const int64_t far = INT64_MAX;
  EXPECT_EQ(QLMLocalTime(&far, &p), -1);
}
