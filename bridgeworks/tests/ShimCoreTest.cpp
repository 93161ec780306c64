// The shim's date-time arithmetic and byte string, its reading and
// correction of generation times, and the moment a certificate counts as
// expired, checked against Python's datetime and GNU date.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sstream>

#include "PeerProcess.h"
#include "ShimCore.h"
#include "ShimDateTime.h"
#include "ShimString.h"
#include "ToolkitTestSupport.h"

namespace {

using namespace bridgeworks;
using namespace toolkit_testing;
using testing_support::RunCommand;
using testing_support::ShellQuote;


// Splits on newlines with getline, so a final line without a newline is still kept and a trailing
// newline adds no empty entry; this turns the Python script's output into one string per printed
// result.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The same 19-character layout is printed by the Python script and by date, so Format's output can
// be compared with theirs byte for byte.
const char kForm[] = "%Y-%m-%d %H:%M:%S";

TEST(ShimString, AssignGrowsOnlyWhenNeededAndKeepsBytes) {
  ShimString s;
  EXPECT_STREQ(s.CStr(), "");
  // Seven bytes with a NUL inside: Assign takes the length as given, not strlen, and the capacity
  // becomes exactly that length.
  EXPECT_EQ(s.Assign("abc\0def", 7), ShimString::kOk);
  EXPECT_EQ(s.Length(), 7);
  EXPECT_EQ(s.Capacity(), 7);
  EXPECT_EQ(std::memcmp(s.CStr(), "abc\0def\0", 8), 0);
  EXPECT_EQ(s.Assign("xy", 2), ShimString::kOk);
  EXPECT_EQ(s.Capacity(), 7);  // the block stays
  EXPECT_STREQ(s.CStr(), "xy");
  EXPECT_EQ(s.Assign("0123456789", 10), ShimString::kOk);
  EXPECT_EQ(s.Capacity(), 10);
  // Zero and negative lengths both leave an empty string and still report kOk, not an error.
  for (const int length : {0, -3}) {
    EXPECT_EQ(s.Assign("abc", length), ShimString::kOk);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_STREQ(s.CStr(), "");
  }
  // A null source with a positive length is read as empty, and the 10-byte block from the previous
  // Assign is kept.
  EXPECT_EQ(s.Assign(nullptr, 5), ShimString::kOk);
  EXPECT_EQ(s.Length(), 0);
  EXPECT_EQ(s.Capacity(), 10);
}

TEST(ShimString, CopiesTextsAndOtherStrings) {
  ShimString a("hello");
  ShimString b(a);
  EXPECT_STREQ(b.CStr(), "hello");
  ShimString c("x");
  c = a;
  EXPECT_STREQ(c.CStr(), "hello");
  c = c;  // assigning to itself changes nothing
  EXPECT_STREQ(c.CStr(), "hello");
  c = "";
  EXPECT_EQ(c.Length(), 0);
  c = static_cast<const char*>(nullptr);
  EXPECT_EQ(c.Length(), 0);
  ShimString binary("a\0b", 3);
  ShimString copy(binary);
  EXPECT_EQ(copy.Length(), 3);
  EXPECT_EQ(std::memcmp(copy.CStr(), "a\0b", 3), 0);
  // A string may take its own bytes.
  ShimString self("abcdef");
  // The source points into the string's own buffer, so Assign has to read "cde" before overwriting
  // it; otherwise the result would be garbled.
  self.Assign(self.CStr() + 2, 3);
  EXPECT_STREQ(self.CStr(), "cde");
}

TEST(ShimString, SubstringRanges) {
  struct Case {
    const char* name;
    int position, n;
    const char* out;  // null: out of range
  };
  // A substring is in range only when the position is in [0, length) and position + n ≤ length, so
  // position 6 on "abcdef" fails even with n 0. A count of 0 or below from a valid position gives
  // "" with kOk. At 1 + INT_MAX the int sum would overflow, and the test expects kRange rather
  // than a wrapped, passing check.
  const std::vector<Case> cases = {
      {"inside", 1, 3, "bcd"},      {"whole", 0, 6, "abcdef"},     {"to the end", 4, 2, "ef"},
      {"nothing", 2, 0, ""},        {"negative count", 2, -1, ""}, {"past the end", 4, 3, nullptr},
      {"at the end", 6, 0, nullptr}, {"negative", -1, 2, nullptr}, {"far past", 100, 1, nullptr},
      {"count overflowing", 1, INT_MAX, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShimString s("abcdef");
    // The output starts non-empty to show that a failed Substring empties it and does not leave
    // the old text.
    ShimString out("previous");
    s.Substring(out, c.position, c.n);
    EXPECT_STREQ(out.CStr(), c.out ? c.out : "");
    // The status is read from the source string s, not from out.
    EXPECT_EQ(s.GetStatus(), c.out ? ShimString::kOk : ShimString::kRange);
  }
  ShimString s("abc");
  ShimString out;
  s.Substring(out, 5, 1);
  // The Substring at 5 has just set kRange on s.
  s.Clear();  // clearing resets the status
  EXPECT_EQ(s.GetStatus(), ShimString::kOk);
  EXPECT_EQ(s.Length(), 0);
}

TEST(ShimDateTime, IsEarlierThanComparesFromTheYearDown) {
  struct Case {
    const char* name;
    ShimDateTime a, b;
    bool earlier;
  };
  // Fields are compared one after another from year to second, without normalizing: in the last
  // case month 13 beats 12 before the days (0 and 40) are looked at.
  const std::vector<Case> cases = {
      {"equal", {2012, 7, 13, 7, 5, 0}, {2012, 7, 13, 7, 5, 0}, false},
      {"one second before", {2012, 7, 13, 7, 4, 59}, {2012, 7, 13, 7, 5, 0}, true},
      {"one second after", {2012, 7, 13, 7, 5, 1}, {2012, 7, 13, 7, 5, 0}, false},
      {"earlier year wins over later month", {2011, 12, 31, 23, 59, 59}, {2012, 1, 1, 0, 0, 0}, true},
      {"later month", {2012, 8, 1, 0, 0, 0}, {2012, 7, 31, 23, 59, 59}, false},
      {"earlier day", {2012, 7, 12, 23, 0, 0}, {2012, 7, 13, 0, 0, 0}, true},
      {"earlier hour", {2012, 7, 13, 6, 59, 59}, {2012, 7, 13, 7, 0, 0}, true},
      {"fields out of range compare as numbers", {2012, 13, 0, 0, 0, 0}, {2012, 12, 40, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.IsEarlierThan(c.b), c.earlier);
  }
  const ShimDateTime t(2012, 7, 13, 7, 5, 0);
  EXPECT_FALSE(t.IsEarlierThan(t));
}

TEST(ShimDateTime, AddCarriesAsPythonAndGnuDateDo) {
  struct Case {
    const char* name;
    int y, mo, d, h, mi, s;
    int years, months, days, hours, minutes, seconds;
  };
  const std::vector<Case> cases = {
      {"the last second before the pivot", 2012, 7, 13, 7, 4, 59, 0, 0, 0, -9, 0, 0},
      {"into a leap day", 2012, 3, 1, 5, 0, 0, 0, 0, 0, -9, 0, 0},
      {"into a common February", 2011, 3, 1, 5, 0, 0, 0, 0, 0, -9, 0, 0},
      {"into the year before", 2012, 1, 1, 3, 0, 0, 0, 0, 0, -9, 0, 0},
      {"leap year 2000", 2000, 3, 1, 3, 0, 0, 0, 0, 0, -9, 0, 0},
      {"no leap year 1900", 1900, 3, 1, 3, 0, 0, 0, 0, 0, -9, 0, 0},
      {"no leap year 2100", 2100, 3, 1, 3, 0, 0, 0, 0, 0, -9, 0, 0},
      {"midnight", 2012, 7, 13, 0, 0, 0, 0, 0, 0, -9, 0, 0},
      {"seconds borrow a minute", 2012, 1, 1, 0, 0, 30, 0, 0, 0, 0, 0, -61},
      {"minutes carry hours", 2012, 2, 28, 22, 50, 0, 0, 0, 0, 0, 125, 0},
      {"hours carry into a leap day", 2012, 2, 28, 20, 0, 0, 0, 0, 0, 10, 0, 0},
      {"days forward over months", 2012, 1, 25, 0, 0, 0, 0, 0, 40, 0, 0, 0},
      {"days back over months", 2012, 3, 5, 0, 0, 0, 0, 0, -40, 0, 0, 0},
      {"a year of days back", 2013, 3, 1, 12, 0, 0, 0, 0, -366, 0, 0, 0},
      {"a month onto February 31", 2012, 1, 31, 0, 0, 0, 0, 1, 0, 0, 0, 0},
      {"two months and a day back", 2011, 12, 31, 0, 0, 0, 0, 2, -1, 0, 0, 0},
      {"thirteen months back", 2012, 3, 31, 0, 0, 0, 0, -13, 0, 0, 0, 0},
      {"a month back into December", 2012, 1, 15, 6, 0, 0, 0, -1, 0, 0, 0, 0},
      {"a year from a leap day", 2012, 2, 29, 0, 0, 0, 1, 0, 0, 0, 0, 0},
      {"everything at once", 2011, 12, 31, 23, 59, 59, 1, 1, 1, 1, 1, 1},
  };
  std::string script = "import datetime\n";
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    // Shifts by days and smaller go to Python's timedelta, which has no months or years, and get
    // an empty placeholder in expected. Cases that move by years or months ask GNU date instead,
    // one call each.
    if (c.years == 0 && c.months == 0) {
      char line[256];
      // %% keeps the strftime codes intact through snprintf.
      std::snprintf(line, sizeof line,
                    "print((datetime.datetime(%d,%d,%d,%d,%d,%d) + datetime.timedelta(days=%d, hours=%d, "
                    "minutes=%d, seconds=%d)).strftime('%%Y-%%m-%%d %%H:%%M:%%S'))\n",
                    c.y, c.mo, c.d, c.h, c.mi, c.s, c.days, c.hours, c.minutes, c.seconds);
      script += line;
      expected.emplace_back();
    } else {
      // GNU date moves by calendar months and years the same way.
      char when[256];
      // %+d writes an explicit sign, for example "+0 years -13 months". The trailing Z together
      // with date -u keeps both input and output in UTC.
      std::snprintf(when, sizeof when, "%04d-%02d-%02dT%02d:%02d:%02dZ %+d years %+d months %+d days %+d hours "
                    "%+d minutes %+d seconds",
                    c.y, c.mo, c.d, c.h, c.mi, c.s, c.years, c.months, c.days, c.hours, c.minutes, c.seconds);
      expected.push_back(Shell("date -u -d " + ShellQuote(when) + " '+%Y-%m-%d %H:%M:%S'"));
    }
  }
  // All the Python cases run in one interpreter call, and each prints one line in case order.
  const std::vector<std::string> fromPython = Lines(Python(script));
  size_t next = 0;
  // Placeholders are filled in order with Python's lines; if Python printed too few, "?" makes the
  // comparison fail instead of reading past the end.
  for (std::string& e : expected)
    if (e.empty()) e = next < fromPython.size() ? fromPython[next++] : "?";
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ShimDateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
    t.Add(c.years, c.months, c.days, c.hours, c.minutes, c.seconds);
    EXPECT_EQ(t.Format(kForm), expected[i]);
  }
}

TEST(ShimDateTime, AddLeavesDayZeroAndNegativeYearsAsTheRulesSay) {
  ShimDateTime t(2012, 3, 1, 5, 0, 0);
  t.Add(0, 0, 0, -9, 0, 0);
  // 05:00 minus 9 hours borrows a day and gives hour 20, day 0 of March. Add leaves the day at 0,
  // and Format still prints February 29.
  EXPECT_EQ(t.Day(), 0);  // for the local time to read as February 29
  EXPECT_EQ(t.Month(), 3);
  EXPECT_EQ(t.Hour(), 20);
  EXPECT_STREQ(t.Format(kForm), "2012-02-29 20:00:00");
  // A negative year turns into 1900 after Add.
  ShimDateTime negative(-5, 6, 1, 0, 0, 0);
  negative.Add(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(negative.Year(), 1900);
  ShimDateTime borrow(0, 1, 1, 0, 0, 0);
  // January 1 minus 2 days is December 30 of year -1, which also turns into 1900.
  borrow.Add(0, 0, -2, 0, 0, 0);  // December of the year before 0
  EXPECT_EQ(borrow.Year(), 1900);
  EXPECT_EQ(borrow.Month(), 12);
  EXPECT_EQ(borrow.Day(), 30);
  ShimDateTime huge(INT_MAX, 12, 31, 23, 59, 59);
  // Carrying past December 31 would add one to INT_MAX, so only the month wraps to 1.
  huge.Add(0, 0, 0, 0, 0, 1);  // the year stays the largest there is rather than overflow
  EXPECT_EQ(huge.Year(), INT_MAX);
  EXPECT_EQ(huge.Month(), 1);
}

TEST(ShimDateTime, FormatIsLocalTimeAndEmptyWhenMktimeFails) {
  ShimDateTime t(2012, 7, 13, 7, 5, 0);
  EXPECT_STREQ(t.Format("%Y%m%d%H%M%S"), "20120713070500");
  time_t seconds = 0;
  ASSERT_TRUE(t.ToTime(seconds));
  // With no ScopedZone, ToTime reads the fields in the process's current zone, the same one date
  // uses here.
  EXPECT_EQ(std::to_string(seconds), Shell("date -d '2012-07-13 07:05:00' +%s"));
  {
    ScopedZone seoul("Asia/Seoul");
    ASSERT_TRUE(t.ToTime(seconds));
    EXPECT_EQ(std::to_string(seconds), Shell("TZ=Asia/Seoul date -d '2012-07-13 07:05:00' +%s"));
  }
  {
    // A time in summer of a zone with daylight saving reads as that zone's summer time.
    ScopedZone newYork("America/New_York");
    ASSERT_TRUE(t.ToTime(seconds));
    EXPECT_EQ(std::to_string(seconds), Shell("TZ=America/New_York date -d '2012-07-13 07:05:00' +%s"));
    EXPECT_STREQ(t.Format(kForm), "2012-07-13 07:05:00");
  }
  // A year whose count from 1900 does not fit the C time structure.
  ShimDateTime tooEarly(INT_MIN, 1, 1, 0, 0, 0);
  // INT_MIN minus 1900 does not fit tm_year, so Format returns "" and ToTime reports failure
  // instead of a wrong time.
  EXPECT_STREQ(tooEarly.Format(kForm), "");
  EXPECT_FALSE(tooEarly.ToTime(seconds));
}

TEST(GenerationTime, CorrectedBeforeThePivotOnly) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  // The pivot is 2012-07-13 07:05:00, and only strictly earlier times lose nine hours. Parsing
  // takes any separator, ignores text after the seconds, and reads missing fields as 0, so
  // "2012-07-13" is midnight and comes out 15:00 the day before. An hour of -1 means 23:00 on the
  // 12th, which becomes 14:00. The text is rewritten even when not corrected ("07:05:0" becomes
  // "07:05:00"). Fields that push the year past four digits empty it.
  const std::vector<Case> cases = {
      {"one second before", "2012-07-13 07:04:59", "2012-07-12 22:04:59"},
      {"at the pivot", "2012-07-13 07:05:00", "2012-07-13 07:05:00"},
      {"later", "2024-05-06 07:08:09", "2024-05-06 07:08:09"},
      {"leap day", "2012-03-01 05:00:00", "2012-02-29 20:00:00"},
      {"common year", "2011-03-01 05:00:00", "2011-02-28 20:00:00"},
      {"new year", "2012-01-01 03:00:00", "2011-12-31 18:00:00"},
      {"other separators", "2012/07/01T10:00:00", "2012-07-01 01:00:00"},
      {"text after the seconds", "2012-07-13 07:04:59.123Z", "2012-07-12 22:04:59"},
      {"seconds cut off", "2012-07-13 07:05:0", "2012-07-13 07:05:00"},
      {"only a date", "2012-07-13", "2012-07-12 15:00:00"},
      {"blanks before digits", "2012- 7-13  7: 4:59", "2012-07-12 22:04:59"},
      {"signed fields", "2012-+7-13 -1:00:00", "2012-07-12 14:00:00"},
      {"a year beyond four digits", "9999-99-99 99:99:99", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Eight guard bytes of 'X' follow the WQTK_TIME_SIZE area, and the loop below fails if
    // CorrectGenerationTime writes into them. Input longer than the area is copied unterminated.
    char buffer[WQTK_TIME_SIZE + 8];
    std::memset(buffer, 'X', sizeof buffer);
    std::memcpy(buffer, c.text, std::min(std::strlen(c.text) + 1, static_cast<size_t>(WQTK_TIME_SIZE)));
    CorrectGenerationTime(buffer);
    EXPECT_STREQ(buffer, c.expected);
    for (size_t i = WQTK_TIME_SIZE; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 'X') << i;
  }
}

TEST(GenerationTime, GarbageGivesSomeTimeOrTheEmptyText) {
  for (const char* text : {"", "abcdefghijklmnopqrs", "----------:--:--:--", "0000-00-00 00:00:00"}) {
    SCOPED_TRACE(text);
    char buffer[WQTK_TIME_SIZE] = {};
    std::strncpy(buffer, text, sizeof buffer - 1);
    CorrectGenerationTime(buffer);
    const size_t n = std::strlen(buffer);
    // Whatever the input, the result is either empty or a full 19-character time.
    EXPECT_TRUE(n == 0 || n == 19) << buffer;
  }
}

TEST(DateDigits, KeepsDigitsInOrderUpTo127) {
  char digits[128];
  DateDigits("2024-05-06 07:08:09", digits);
  EXPECT_STREQ(digits, "20240506070809");
  DateDigits("no digits", digits);
  EXPECT_STREQ(digits, "");
  const std::string many(200, '7');
  // The leading non-digit is skipped, and 200 digits are cut to 127 so the terminator still fits
  // the 128-byte buffer.
  DateDigits(("x" + many).c_str(), digits);
  EXPECT_EQ(std::string(digits), many.substr(0, 127));
}

// The moment of expiry, through the toolkit stand-in and a validation server
// that no one answers: the toolkit's check gives 0, the server's a failure.
TEST(SignVerifyAt, NotAfterEqualToNowIsStillTheToolkits) {
  Handle h;
  ASSERT_EQ(h.Trust(PkiPath("ca/root.der")), 0);
  const std::string path = PkiPath("plain/npki_sign.der");
  // The certificate's end date is read with openssl and turned into epoch seconds by date, giving
  // the exact notAfter second.
  const std::string end = Shell("openssl x509 -inform DER -noout -enddate -in " + path + " | cut -d= -f2");
  const time_t notAfter = static_cast<time_t>(std::stoll(Shell("date -d " + ShellQuote(end) + " +%s")));
  const int port = RefusingPort();
  Bin cert(ReadPath(path));
  TraceFile trace;
  // With now equal to notAfter, the toolkit's own verify is the last call traced.
  EXPECT_EQ(SignVerifyAt(notAfter, h.get(), "127.0.0.1", port, cert.get(), 0, nullptr, nullptr, nullptr, nullptr,
                         "20240101"),
            0);
  // rfind with position 0 tests whether the line starts with the prefix.
  EXPECT_EQ(trace.Take().back().rfind("WQTK_CERT_Verify|", 0), 0u);
  // One second later the certificate counts as expired, so the check goes to the server on the
  // refusing port and fails. The trace then ends with the certificate's unload, and the error text
  // names the failed connect.
  EXPECT_NE(SignVerifyAt(notAfter + 1, h.get(), "127.0.0.1", port, cert.get(), 0, nullptr, nullptr, nullptr, nullptr,
                         "20240101"),
            0);
  EXPECT_EQ(trace.Take().back().rfind("WQTK_CERT_Unload|", 0), 0u);
  EXPECT_NE(std::string(OwnErrorText()).find("secureTunnel.Connect"), std::string::npos) << OwnErrorText();
}

}  // namespace
