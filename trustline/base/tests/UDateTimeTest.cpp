/*
 * Tests UDateTime: fields read as UTC seconds, parseTime, calendar carries in addTime, field
 * comparison, conversions between UTC and local time, and text formatting. Expected values come
 * from hand-worked cases and from outside references: Python, through a helper that sends one line
 * per case and returns one output line per case in the same order, and date(1). Local time depends
 * on the TZ variable, so each test that needs it holds a ZoneScope, which sets a fixed POSIX rule
 * and restores the previous setting when it ends. Fields formats the six fields so results compare
 * as plain text.
 */
#include "UDateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ByteStringTestSupport.h"
#include "TestSupport.h"

namespace {

using testing_support::RunCommand;

// Zones as POSIX rules, so the tests need no time zone database: Korea
// (UTC+9, no daylight saving) and central Europe (UTC+1, UTC+2 from the last
// Sunday of March 01:00 UTC to the last Sunday of October 01:00 UTC).
const char kKorea[] = "KST-9";
// In this rule M3.5.0 is the last Sunday of March at the default 02:00 local time, 01:00 UTC, and
// M10.5.0/3 the last Sunday of October at 03:00 summer time, also 01:00 UTC.
const char kCentralEurope[] = "CET-1CEST,M3.5.0,M10.5.0/3";

// Switches the process time zone for one test.
class ZoneScope {
 public:
  // had_ records whether TZ was set at all, so an unset TZ is unset again rather than set to an
  // empty value; tzset makes the C library reread TZ after each change.
  explicit ZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    if (old) saved_ = old;
    had_ = old != nullptr;
    setenv("TZ", zone, 1);
    tzset();
  }
  // Restores what was in force at construction, so nested scopes unwind in order, as the Korea and
  // UTC scopes inside the central Europe one do.
  ~ZoneScope() {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

using bytestring_tests::Str;

// %04d is only a minimum width: a year such as 6126594 is printed in full.
std::string Fields(const UDateTime& t) {
  char buf[64];
  snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.getYear(), t.getMonth(), t.getDay(), t.getHour(),
           t.getMinute(), t.getSecond());
  return buf;
}

// Runs Debian's Python over one line per case and returns its output lines.
std::vector<std::string> Python(const std::string& program, const std::string& input) {
  // The program is shell-quoted into one argument and the cases go to its standard input; a failed
  // run fails the test and may return fewer lines, which callers check before indexing.
  auto r = RunCommand(testing_support::OraclePython() + " -c " + testing_support::ShellQuote(program), input);
  EXPECT_EQ(r.exit_code, 0) << program;
  std::vector<std::string> lines;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Stamp {
  int year, month, day, hour, minute, second;
};

// Fields read as UTC, checked against Python's calendar.timegm, well past
// January 2038 and before 1970 included.
TEST(UDateTimeUtc, AgreesWithPythonTimegm) {
  // 2038-01-19 03:14:07 and 03:14:08 sit on either side of 2^31 seconds, and 2106-02-07 06:28:16
  // is 2^32 seconds, so both 32-bit limits are crossed.
  const Stamp stamps[] = {
      {1970, 1, 1, 0, 0, 0},     {1969, 12, 31, 23, 59, 59}, {1900, 3, 1, 12, 0, 0},
      {2000, 2, 29, 23, 59, 59}, {2008, 2, 29, 0, 0, 1},     {2038, 1, 19, 3, 14, 7},
      {2038, 1, 19, 3, 14, 8},   {2049, 12, 31, 23, 59, 59}, {2050, 1, 1, 0, 0, 0},
      {2100, 2, 28, 23, 59, 59}, {2106, 2, 7, 6, 28, 16},    {9999, 12, 31, 23, 59, 59},
      {1601, 1, 1, 0, 0, 0},     {2024, 10, 27, 1, 30, 0},
  };
  // One line of six numbers per stamp; Python turns each into a tuple for calendar.timegm.
  std::string input;
  for (const Stamp& s : stamps) {
    input += std::to_string(s.year) + " " + std::to_string(s.month) + " " + std::to_string(s.day) + " " +
             std::to_string(s.hour) + " " + std::to_string(s.minute) + " " + std::to_string(s.second) + "\n";
  }
  const auto expected = Python(
      "import sys, calendar\n"
      "for l in sys.stdin: print(calendar.timegm(tuple(int(x) for x in l.split())))",
      input);
  ASSERT_EQ(expected.size(), std::size(stamps));
  for (size_t i = 0; i < expected.size(); ++i) {
    const Stamp& s = stamps[i];
    UDateTime t(s.year, s.month, s.day, s.hour, s.minute, s.second);
    SCOPED_TRACE(Fields(t));
    const time_t want = static_cast<time_t>(std::stoll(expected[i]));
    // The constructor's fields are read as UTC, whatever TZ holds.
    EXPECT_EQ(t.getGMTTime(), want);
    char text[64];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", s.year, s.month, s.day, s.hour, s.minute,
             s.second);
    EXPECT_EQ(UDateTime::parseTime(text), want);
    UDateTime back;
    // Rebuilding the fields from the seconds must give back an equal object, so both directions
    // agree for every stamp, the years before 1970 included.
    back.setTime(want, 0);
    EXPECT_EQ(back, t);
  }
}

TEST(UDateTimeParse, MissingAndBadFields) {
  struct Case {
    const char* name;
    const char* text;
    time_t result;
  };
  // Success returns the UTC seconds, 1204366830 for 2008-03-01 10:20:30. Otherwise the result is
  // small: a text that runs out of fields gives one more than the fields found (five gives 6, one
  // gives 2, none or a null pointer gives 1), and a bad number in the fifth or sixth field also
  // gives 6.
  const Case cases[] = {
      {"six fields", "2008-03-01 10:20:30", 1204366830},
      {"runs of separators collapse", "2008--03-01  10::20:30", 1204366830},
      {"fields past six are ignored", "2008-03-01 10:20:30 99", 1204366830},
      {"five fields", "2008-03-01 10:20", 6},
      {"four fields", "2008-03-01 10", 5},
      {"one field", "2008", 2},
      {"empty", "", 1},
      {"only separators", "- : -", 1},
      {"null", nullptr, 1},
      {"not a number", "2008-03-01 10:2x:30", 6},
      {"too large a number", "2008-03-01 10:20:99999999999", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UDateTime::parseTime(c.text), c.result);
  }
}

// Carries through the calendar: the cases the behaviour is known for, then a
// spread of amounts against Python's date arithmetic (the month carried
// first, the rest as one span of time from the first of that month).
TEST(UDateTimeAdd, Carries) {
  struct Case {
    const char* name;
    Stamp start;
    Stamp add;
    const char* result;
  };
  // A day past a month's end carries forward: 31 February 2007 is three days past the 28th, so 3
  // March, and two days past the 29th in 2008, so 2 March. A year below zero after carrying is
  // replaced by 1900, keeping month and day. The last case adds the largest int as both days and
  // hours and must still finish with a result.
  const Case cases[] = {
      {"second into the next year", {2007, 12, 31, 23, 59, 59}, {0, 0, 0, 0, 0, 1}, "2008-01-01 00:00:00"},
      {"month onto 31 February", {2007, 1, 31, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, "2007-03-03 00:00:00"},
      {"month onto 31 February, leap year", {2008, 1, 31, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, "2008-03-02 00:00:00"},
      {"day back into a leap February", {2008, 3, 1, 0, 0, 0}, {0, 0, -1, 0, 0, 0}, "2008-02-29 00:00:00"},
      {"negative seconds borrow", {2008, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, -1}, "2007-12-31 23:59:59"},
      {"months backwards over years", {2008, 3, 15, 0, 0, 0}, {0, -27, 0, 0, 0, 0}, "2005-12-15 00:00:00"},
      {"1900 is not a leap year", {1900, 2, 28, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, "1900-03-01 00:00:00"},
      {"2000 is a leap year", {2000, 2, 28, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, "2000-02-29 00:00:00"},
      {"a negative year becomes 1900", {1, 6, 1, 0, 0, 0}, {-5, 0, 0, 0, 0, 0}, "1900-06-01 00:00:00"},
      {"a day before year 0", {0, 1, 1, 0, 0, 0}, {0, 0, -1, 0, 0, 0}, "1900-12-31 00:00:00"},
      // Checked with Python over whole 400-year periods.
      {"the largest amounts finish", {2000, 1, 1, 0, 0, 0}, {0, 0, 2147483647, 2147483647, 0, 0},
       "6126594-04-18 07:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UDateTime t(c.start.year, c.start.month, c.start.day, c.start.hour, c.start.minute, c.start.second);
    EXPECT_EQ(t.addTime(c.add.year, c.add.month, c.add.day, c.add.hour, c.add.minute, c.add.second), 0);
    EXPECT_EQ(Fields(t), c.result);
  }
  // 2147483000 plus 1000 years would pass the largest int; addTime returns 1 and leaves every
  // field as it was.
  UDateTime big(2147483000, 1, 1, 0, 0, 0);
  EXPECT_EQ(big.addTime(1000, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(Fields(big), "2147483000-01-01 00:00:00");

  std::string input;
  std::vector<std::pair<Stamp, Stamp>> spread;
  // A fixed seed makes the 300 cases the same on every run; unsigned arithmetic wraps modulo 2^32,
  // and next(range) returns a value from -range to range.
  unsigned seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % (2u * static_cast<unsigned>(range) + 1)) - range;
  };
  for (int i = 0; i < 300; ++i) {
    // Start fields stay valid: years 1950 to 2030, months 1 to 12, days 1 to 28 so every month has
    // them, hours 0 to 23, minutes and seconds 0 to 59; only the amounts may be negative.
    Stamp start{1950 + (next(40) + 40), 1 + (next(6) + 6) % 12, 1 + (next(14) + 14) % 28, (next(12) + 12) % 24,
                (next(30) + 30) % 60, (next(30) + 30) % 60};
    Stamp add{next(30), next(400), next(100000), next(100000), next(1000000), next(100000000)};
    spread.emplace_back(start, add);
    for (int v : {start.year, start.month, start.day, start.hour, start.minute, start.second, add.year, add.month,
                  add.day, add.hour, add.minute, add.second})
      input += std::to_string(v) + " ";
    input += "\n";
  }
  // divmod floors, so a negative month sum borrows years: month 1 with -3 added gives divmod(-3,
  // 12) = (-1, 9), October of the year before.
  const auto expected = Python(
      "import sys, datetime\n"
      "for l in sys.stdin:\n"
      "  y,mo,d,h,mi,s,ay,amo,ad,ah,ami,asec = (int(x) for x in l.split())\n"
      "  yy, mm = divmod(mo + amo - 1, 12)\n"
      "  base = datetime.datetime(y + ay + yy, mm + 1, 1)\n"
      "  r = base + datetime.timedelta(days=d + ad - 1, hours=h + ah, minutes=mi + ami, seconds=s + asec)\n"
      "  print(r.strftime('%Y-%m-%d %H:%M:%S'))",
      input);
  // Lines match cases by position, so the counts must agree before indexing.
  ASSERT_EQ(expected.size(), spread.size());
  for (size_t i = 0; i < spread.size(); ++i) {
    const Stamp& s = spread[i].first;
    const Stamp& a = spread[i].second;
    UDateTime t(s.year, s.month, s.day, s.hour, s.minute, s.second);
    SCOPED_TRACE(Fields(t));
    // The return value goes unchecked: these sums stay far inside the int range.
    t.addTime(a.year, a.month, a.day, a.hour, a.minute, a.second);
    EXPECT_EQ(Fields(t), expected[i]);
  }
}

TEST(UDateTimeCompare, FieldByField) {
  struct Case {
    const char* name;
    UDateTime left;
    UDateTime right;
    int order;  // -1 less, 0 equal, 1 greater
  };
  // Fields are compared in order, year first, without normalising, so 32 January is still before 1
  // February although formatting reads it as that day.
  const Case cases[] = {
      {"equal", UDateTime(2008, 1, 2, 3, 4, 5), UDateTime(2008, 1, 2, 3, 4, 5), 0},
      {"year decides over later fields", UDateTime(2007, 12, 31, 23, 59, 59), UDateTime(2008, 1, 1, 0, 0, 0), -1},
      {"month", UDateTime(2008, 2, 1, 0, 0, 0), UDateTime(2008, 1, 31, 0, 0, 0), 1},
      {"second", UDateTime(2008, 1, 1, 0, 0, 1), UDateTime(2008, 1, 1, 0, 0, 2), -1},
      {"unnormalised fields compare as they are", UDateTime(2008, 1, 32, 0, 0, 0), UDateTime(2008, 2, 1, 0, 0, 0),
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left == c.right, c.order == 0);
    EXPECT_EQ(c.left < c.right, c.order < 0);
    EXPECT_EQ(c.left > c.right, c.order > 0);
    EXPECT_EQ(c.left <= c.right, c.order <= 0);
    EXPECT_EQ(c.left >= c.right, c.order >= 0);
  }
  // Comparing an object with itself through a reference must give equality and a zero difference.
  UDateTime same(2008, 1, 2, 3, 4, 5);
  const UDateTime& alias = same;
  EXPECT_TRUE(same == alias);
  EXPECT_FALSE(same < alias);
  EXPECT_TRUE(same <= alias);
  EXPECT_EQ(same.getDiffSeconds(alias), 0);

  // Assignment takes the fields only; the text stays.
  UDateTime target;
  target.format("%Y");
  target = UDateTime(1999, 9, 9, 9, 9, 9);
  EXPECT_EQ(Fields(target), "1999-09-09 09:09:09");
  EXPECT_EQ(Str(target.format("%Y")), "1999");
}

// Local time is converted per instant: across a daylight-saving change the
// offset moves with the instant, not with the moment the process started.
TEST(UDateTimeLocal, ConversionsPerInstant) {
  struct Case {
    const char* name;
    const char* zone;
    const char* gmt;
    const char* local;
  };
  // Korea adds nine hours, so 15:00 UTC is 00:00 the next day. In central Europe 00:59:59 UTC on
  // the change night is still winter time, 01:59:59, and one second later summer time begins at
  // 03:00; on 25 October 02:00 UTC is past the 01:00 UTC change back, so UTC+1 again. The cases
  // after 2038 check that the rule still applies there.
  const Case cases[] = {
      {"Korea", kKorea, "20080101150000", "2008-01-02 00:00:00"},
      {"Korea past 2038", kKorea, "20400229150000", "2040-03-01 00:00:00"},
      {"Europe in winter", kCentralEurope, "20260329005959", "2026-03-29 01:59:59"},
      {"Europe in summer", kCentralEurope, "20260329010000", "2026-03-29 03:00:00"},
      {"Europe back in winter", kCentralEurope, "20261025020000", "2026-10-25 03:00:00"},
      {"Europe in summer past 2038", kCentralEurope, "20400701120000", "2040-07-01 14:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoneScope zone(c.zone);
    UDateTime t;
    EXPECT_EQ(Str(t.convertGMTToLocal(c.gmt, "%Y-%m-%d %H:%M:%S")), c.local);
    // Dropping every non-digit turns the local text into the fourteen-digit form, "2008-01-02
    // 00:00:00" into "20080102000000", and the reverse conversion must give back the original UTC
    // text.
    std::string compact = c.local;
    compact.erase(std::remove_if(compact.begin(), compact.end(), [](char ch) { return ch < '0' || ch > '9'; }),
                  compact.end());
    EXPECT_EQ(Str(t.convertLocalToGMT(compact.c_str(), "%Y%m%d%H%M%S")), c.gmt);
  }

  ZoneScope zone(kCentralEurope);
  // One hour of wall-clock time is skipped on the night of the change.
  EXPECT_EQ(UDateTime(2026, 3, 29, 3, 0, 0).getDiffSeconds(UDateTime(2026, 3, 29, 1, 0, 0)), 3600);
  EXPECT_EQ(UDateTime(2026, 7, 1, 0, 0, 0).getDiffSeconds(UDateTime(2026, 6, 30, 0, 0, 0)), 86400);

  // Local fields read as UTC, turned back into true fields, summer and winter.
  struct OffsetCase {
    Stamp localAsUtc;
    const char* utc;
  };
  // With 0, the fields move back by the offset in force at that time, two hours in July and one in
  // January, and the 2045 case crosses back into the previous day; with 1 the fields must stay as
  // given.
  const OffsetCase offsets[] = {
      {{2026, 7, 1, 12, 0, 0}, "2026-07-01 10:00:00"},
      {{2026, 1, 1, 12, 0, 0}, "2026-01-01 11:00:00"},
      {{2045, 8, 1, 0, 30, 0}, "2045-07-31 22:30:00"},
  };
  for (const OffsetCase& c : offsets) {
    SCOPED_TRACE(c.utc);
    const Stamp& s = c.localAsUtc;
    UDateTime t;
    t.setTimeWithOffset(UDateTime(s.year, s.month, s.day, s.hour, s.minute, s.second).getGMTTime(), 0);
    EXPECT_EQ(Fields(t), c.utc);
    t.setTimeWithOffset(UDateTime(s.year, s.month, s.day, s.hour, s.minute, s.second).getGMTTime(), 1);
    EXPECT_EQ(Fields(t), Fields(UDateTime(s.year, s.month, s.day, s.hour, s.minute, s.second)));
  }

  // The offset is read when asked, not when the object was made: the same object gives -9 hours
  // under Korea and 0 under UTC, negative for zones east of UTC.
  UDateTime now;
  {
    ZoneScope korea(kKorea);
    EXPECT_EQ(now.getGMTOffset(), -9 * 3600);
  }
  {
    ZoneScope utc("UTC0");
    EXPECT_EQ(now.getGMTOffset(), 0);
  }
}

TEST(UDateTimeText, FormatAndErrors) {
  ZoneScope zone(kKorea);
  struct Case {
    const char* name;
    std::string text;  // for the conversion
    std::string fmt;
    std::string result;
  };
  // 1100 characters of output do not fit the work area, and the conversion then returns empty
  // text.
  const std::string longFormat(1100, 'x');
  // Only fourteen digits are accepted; 13 or 15 characters or a letter give the error text.
  // 2038-01-19 03:14:08 UTC is 12:14:08 in Korea, a Tuesday and day 19 of the year.
  const Case cases[] = {
      {"13 characters", "2008010112000", "%Y", "gmt value format error."},
      {"15 characters", "200801011200000", "%Y", "gmt value format error."},
      {"not digits", "2008o101120000", "%Y", "gmt value format error."},
      {"weekday and day of year", "20380119031408", "%a %j %H", "Tue 019 12"},
      {"result too long for the work area", "20080101000000", longFormat, ""},
      {"empty result", "20080101000000", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UDateTime t;
    EXPECT_EQ(Str(t.convertGMTToLocal(c.text.c_str(), c.fmt.c_str())), c.result);
  }
  UDateTime t;
  // Four characters are too few for the local text as well, and a null text gives the same error.
  EXPECT_EQ(Str(t.convertLocalToGMT("2008", "%Y")), "gmt value format error.");
  EXPECT_EQ(Str(t.convertGMTToLocal(nullptr, "%Y")), "gmt value format error.");

  // Day 32 of January is read as 1 February.
  UDateTime loose(2008, 1, 32, 0, 0, 0);
  EXPECT_EQ(Str(loose.format("%Y-%m-%d %A")), "2008-02-01 Friday");

  // Python's strftime for the weekday names of a spread of dates.
  std::string input;
  // One date every seven years from 1990 to 2090, on the 13th of month y mod 12 plus 1; 1990 gives
  // November.
  for (int y = 1990; y <= 2090; y += 7) input += std::to_string(y) + " " + std::to_string(y % 12 + 1) + "\n";
  const auto names = Python(
      "import sys, datetime\n"
      "for l in sys.stdin:\n"
      "  y, m = (int(x) for x in l.split())\n"
      "  print(datetime.date(y, m, 13).strftime('%A %j'))",
      input);
  // Line i of Python's output belongs to the i-th year of the same loop; the assertion guards
  // against a short output.
  int i = 0;
  for (int y = 1990; y <= 2090; y += 7, ++i) {
    UDateTime d(y, y % 12 + 1, 13, 0, 0, 0);
    ASSERT_LT(static_cast<size_t>(i), names.size());
    EXPECT_EQ(Str(d.format("%A %j")), names[static_cast<size_t>(i)]);
  }
}

TEST(UDateTimeText, NowString) {
  ZoneScope zone(kKorea);
  UDateTime t;
  // The same clock the string is read from: time() may lag it by a tick.
  const auto Millis = [] {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  };
  const long long before = Millis();
  const std::string now = Str(t.getNowString());
  const long long after = Millis();
  // Fourteen digits for the local fields, then three for the milliseconds.
  ASSERT_EQ(now.size(), 17u);
  EXPECT_EQ(now.find_first_not_of("0123456789"), std::string::npos);
  char fields[32];
  snprintf(fields, sizeof fields, "%04d%02d%02d%02d%02d%02d", t.getYear(), t.getMonth(), t.getDay(), t.getHour(),
           t.getMinute(), t.getSecond());
  EXPECT_EQ(now.substr(0, 14), fields);
  // The fields are Korean local time: nine hours ahead of UTC.
  const long long shown = (static_cast<long long>(t.getGMTTime()) - 9 * 3600) * 1000 + std::stoi(now.substr(14));
  EXPECT_GE(shown, before);
  EXPECT_LE(shown, after);
}

// %Z and %z of local fields name the zone in force at that time, as date(1)
// shows it for the same local time.
TEST(UDateTimeText, ZoneOfLocalTimes) {
  struct Case {
    const char* name;
    const char* zone;
    int month;
  };
  const Case cases[] = {
      {"Korea", kKorea, 7},
      {"central Europe in winter", kCentralEurope, 1},
      {"central Europe in summer", kCentralEurope, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoneScope zone(c.zone);
    // The text is built as "2008-0" plus the month, so only single-digit months, here 1 and 7,
    // give a valid date.
    const std::string local = "2008-0" + std::to_string(c.month) + "-15 12:30:00";
    const auto oracle = RunCommand("TZ=" + testing_support::ShellQuote(c.zone) + " date -d '" + local +
                                   "' '+%Y-%m-%d %H:%M:%S %Z %z'");
    ASSERT_EQ(oracle.exit_code, 0);
    UDateTime t(2008, c.month, 15, 12, 30, 0);
    // date ends its output with a newline; TZ is set in date's own command as well as through
    // ZoneScope for this process.
    EXPECT_EQ(Str(t.format("%Y-%m-%d %H:%M:%S %Z %z")) + "\n", oracle.output);
  }
}

}  // namespace
