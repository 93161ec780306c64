// The SNTP exchange against a Python server on the loopback interface, and
// the date arithmetic against Python's datetime.
#include "NetworkTime.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CertpickTestSupport.h"

namespace {

using certpick::NetworkTimeRecord;
using certpick_test::SntpResponder;
using certpick_test::TestMachine;

// Prints the record with no zero padding, in the same "%d" form the Python oracle prints; the
// expected strings end in "00", so both reserved fields must print as 0.
std::string Text(const NetworkTimeRecord& r) {
  std::ostringstream s;
  s << r.year << "-" << r.month << "-" << r.day << " " << r.hour << ":" << r.minute << ":" << r.second << " w"
    << r.weekday << " " << r.reserved1 << r.reserved2;
  return s.str();
}

// Python's reading of NTP seconds as the time in Korea, with the era rule of
// RFC 4330 section 3: seconds with the top bit clear count from 2036.
std::vector<std::string> PythonKoreanTimes(const std::vector<uint32_t>& seconds) {
  // Each number becomes its own sys.argv entry, and Python prints one line per entry in the same
  // order.
  std::string list;
  for (uint32_t s : seconds) list += std::to_string(s) + " ";
  // The script adds 2**32 to values below 2**31, so 0 lands just after 06:28:15 UTC on 2036-02-07
  // and 0x7FFFFFFF is the last second of the window. The hours=9 shift gives Korean time.
  // isoweekday() % 7 makes Sunday 0 and Monday 1, which is the "w" number the record carries.
  const auto r = testing_support::RunCommand(
      testing_support::OraclePython() + " -c 'import datetime,sys\n"
      "for a in sys.argv[1:]:\n"
      "  s = int(a) + (0 if int(a) >= 2**31 else 2**32)\n"
      "  t = datetime.datetime(1900, 1, 1) + datetime.timedelta(seconds=s, hours=9)\n"
      "  print(\"%d-%d-%d %d:%d:%d w%d 00\" % (t.year, t.month, t.day, t.hour, t.minute, t.second,"
      " t.isoweekday() % 7))' " +
      list);
  // This helper returns a value, so a failed run can only be flagged with EXPECT here; the
  // caller's size check then stops the test before it indexes past the output.
  EXPECT_EQ(r.exit_code, 0);
  std::vector<std::string> lines;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(NetworkTime, KoreanTimeOfNtpSecondsMatchesPython) {
  // The cases cover both ends of the 136-year window, the rollover between the two eras, the date
  // change at 15:00 UTC, and both leap-year rules.
  const std::vector<uint32_t> seconds = {
      0x80000000u,                                     // 1968-01-20 03:14:08 UTC, the earliest
      certpick_test::NtpSeconds("1999-12-31T15:00:00"),  // midnight of 2000 in Korea
      certpick_test::NtpSeconds("2000-02-28T15:30:00"),  // into 29 February of a leap year
      certpick_test::NtpSeconds("2024-06-30T15:30:00"),  // 15:30 UTC is 00:30 of the next day
      certpick_test::NtpSeconds("2036-02-07T06:28:15"),  // the last second of era 0
      0,                                               // the first second of era 1
      certpick_test::NtpSeconds("2055-05-05T12:00:00"),
      certpick_test::NtpSeconds("2100-02-28T15:00:00"),  // 2100 is no leap year
      0x7FFFFFFFu,                                     // 2104-02-26 09:42:23 UTC, the latest
  };
  const std::vector<std::string> expected = PythonKoreanTimes(seconds);
  // One line per input is required before expected[i] is read below.
  ASSERT_EQ(expected.size(), seconds.size());
  for (size_t i = 0; i < seconds.size(); ++i) {
    // The raw seconds value names the failing case in the output.
    SCOPED_TRACE(seconds[i]);
    EXPECT_EQ(Text(certpick::KoreanTimeFromNtpSeconds(seconds[i])), expected[i]);
  }
}

// Checks JulianDayNumber against Python, and checks that DateFromJulianDay turns each number back
// into the same date. Python's ordinal plus 1721425 gives the Julian day: 1900-01-01 has ordinal
// 693596, which gives 2415021.
TEST(NetworkTime, JulianDayNumbersMatchPython) {
  struct Case {
    int year, month, day;
  };
  // 1900 and 2100 are not leap years, so February 28 is followed by March 1; 2000 is a leap year.
  // 1968-01-20 and 2104-02-26 are the ends of the NTP window, and 2036-02-07 is where the eras
  // meet.
  const Case cases[] = {{1900, 1, 1}, {1900, 2, 28}, {1900, 3, 1}, {1968, 1, 20}, {2000, 2, 29},
                        {2000, 3, 1}, {2036, 2, 7},  {2099, 12, 31}, {2100, 3, 1}, {2104, 2, 26}};
  std::string args;
  for (const Case& c : cases) args += std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day) + " ";
  // Day 1 of Python's proleptic calendar (0001-01-01) is Julian day 1721426.
  const auto r = testing_support::RunCommand(
      testing_support::OraclePython() + " -c 'import datetime,sys\n"
      "for a in sys.argv[1:]:\n"
      "  y, m, d = map(int, a.split(\"-\"))\n"
      "  print(datetime.date(y, m, d).toordinal() + 1721425)' " +
      args);
  ASSERT_EQ(r.exit_code, 0);
  std::istringstream in(r.output);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    int64_t expected = 0;
    in >> expected;
    const int64_t jdn = certpick::JulianDayNumber(c.year, c.month, c.day);
    EXPECT_EQ(jdn, expected);
    int64_t y = 0;
    int m = 0, d = 0;
    certpick::DateFromJulianDay(jdn, &y, &m, &d);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
  }
}

// A server answer: 48 bytes, fields as given.
std::vector<uint8_t> Reply(int leap, int mode, int stratum, uint64_t originate, uint64_t transmit) {
  // 48 bytes is the fixed SNTP header; every field not set here stays zero, including the
  // reference and receive timestamps.
  std::vector<uint8_t> r(48, 0);
  // The leap indicator goes in the top two bits, version 3 in bits 3 to 5, and the mode in the low
  // three bits. For example, leap 1 with mode 4 gives 0x40 | 0x18 | 4 = 0x5C.
  r[0] = static_cast<uint8_t>((leap << 6) | (3 << 3) | mode);
  r[1] = static_cast<uint8_t>(stratum);
  for (int i = 0; i < 8; ++i) {
    // The originate timestamp is written at bytes 24 to 31 and the transmit timestamp at 40 to 47,
    // most significant byte first.
    r[24 + i] = static_cast<uint8_t>(originate >> (56 - 8 * i));
    r[40 + i] = static_cast<uint8_t>(transmit >> (56 - 8 * i));
  }
  return r;
}

TEST(NetworkTime, RepliesAreCheckedAsRfc4330Says) {
  // ours is the timestamp the request carried, and a reply is accepted only if it echoes it in
  // originate. theirs has a nonzero fraction, so all 64 bits must come through unchanged.
  const uint64_t ours = uint64_t{0xE9000000u} << 32;
  const uint64_t theirs = (uint64_t{0xE9000001u} << 32) | 0x80000000u;
  struct Case {
    const char* name;
    std::vector<uint8_t> reply;
    bool accepted;
  };
  std::vector<uint8_t> long_reply = Reply(0, 4, 2, ours, theirs);
  // Bytes past 48 (20 more here) must be ignored rather than rejected.
  long_reply.resize(68, 0xAA);
  std::vector<uint8_t> short_reply = Reply(0, 4, 2, ours, theirs);
  short_reply.pop_back();
  const Case cases[] = {
      {"a server answer", Reply(0, 4, 2, ours, theirs), true},
      {"leap second announced", Reply(1, 4, 1, ours, theirs), true},
      {"stratum 15", Reply(2, 4, 15, ours, theirs), true},
      {"with authentication bytes after it", long_reply, true},
      {"clock not synchronised (leap indicator 3)", Reply(3, 4, 2, ours, theirs), false},
      {"kiss-o'-death (stratum 0)", Reply(0, 4, 0, ours, theirs), false},
      {"reserved stratum 16", Reply(0, 4, 16, ours, theirs), false},
      {"mode 5 (broadcast)", Reply(0, 5, 2, ours, theirs), false},
      {"mode 3 (our own request echoed)", Reply(0, 3, 2, ours, theirs), false},
      {"an answer to another request", Reply(0, 4, 2, ours + (uint64_t{1} << 32), theirs), false},
      {"originate zero", Reply(0, 4, 2, 0, theirs), false},
      {"transmit time zero", Reply(0, 4, 2, ours, 0), false},
      {"47 bytes", short_reply, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // After a rejected reply, nothing about the answer is checked.
    certpick::SntpAnswer a;
    EXPECT_EQ(certpick::ParseSntpReply(c.reply.data(), c.reply.size(), ours, &a), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(a.transmit, theirs);
      EXPECT_EQ(a.originate, ours);
      EXPECT_EQ(a.mode, 4);
    }
  }
}

TEST(NetworkTime, GetNetworkTimeAsksTheConfiguredServer) {
  TestMachine m("ntp_server", false);
  struct Case {
    const char* name;
    std::string options;
    bool answered;
  };
  // 15:30 UTC so the Korean date falls on the next day.
  const uint32_t when = certpick_test::NtpSeconds("2024-06-30T15:30:00");
  const Case cases[] = {
      {"a good answer", "--seconds " + std::to_string(when), true},
      {"after 2036", "--seconds " + std::to_string(certpick_test::NtpSeconds("2055-05-05T12:00:00")), true},
      {"no answer within a second", "--silent", false},
      {"not synchronised", "--leap 3", false},
      {"kiss-o'-death", "--stratum 0", false},
      {"stratum 16", "--stratum 16", false},
      {"broadcast mode", "--mode 5", false},
      {"not our request", "--originate other", false},
      {"originate zero", "--originate zero", false},
      {"transmit seconds 0: the first second after 2036", "--seconds 0", true},
      {"transmit time zero", "--seconds 0 --fraction 0", false},
      {"short answer", "--length 40", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh responder for each case, and SetNtpServer points GetNetworkTime at its address.
    SntpResponder server(c.options);
    certpick_test::SetNtpServer(server.address());
    NetworkTimeRecord r;
    // Filling the record with 0x5A means any partial write on failure shows up in the memcmp
    // below.
    std::memset(&r, 0x5A, sizeof r);
    const NetworkTimeRecord before = r;
    ASSERT_EQ(certpick::GetNetworkTime(&r), c.answered ? 0 : -1);
    if (!c.answered) {
      EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << "the record must stay untouched";
    }
  }
}

TEST(NetworkTime, TheAnswerBecomesTheTimeInKorea) {
  TestMachine m("ntp_korea", false);
  // 15:30 UTC is half past midnight of the next day in Korea.
  SntpResponder server("--seconds " + std::to_string(certpick_test::NtpSeconds("2024-06-30T15:30:00")));
  certpick_test::SetNtpServer(server.address());
  NetworkTimeRecord r{};
  ASSERT_EQ(certpick::GetNetworkTime(&r), 0);
  // 2024-06-30 15:30 UTC plus nine hours is 2024-07-01 00:30, a Monday, hence w1.
  EXPECT_EQ(Text(r), "2024-7-1 0:30:0 w1 00");
}

TEST(NetworkTime, SntpQueryNamesAndFailures) {
  {
    // A host name goes through the resolver.
    SntpResponder server;
    certpick::SntpAnswer a;
    // SntpQuery returns 1 on an answer and 0 on failure; the server is given as "host:port".
    ASSERT_EQ(certpick::SntpQuery(("localhost:" + std::to_string(server.port())).c_str(), &a, 1000), 1);
    EXPECT_EQ(a.stratum, 2);
    EXPECT_EQ(a.leap, 0);
    // destination is set on the client side when the reply arrives, so a zero value would mean it
    // was never filled.
    EXPECT_NE(a.destination, 0u);
  }
  certpick::SntpAnswer a;
  // The malformed addresses are: empty, no host, empty port, port 0, a port above 65535, and a
  // port with trailing non-digits. Every one must return 0.
  for (const char* server : {"", ":123", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:12a"}) {
    SCOPED_TRACE(server);
    EXPECT_EQ(certpick::SntpQuery(server, &a, 100), 0);
  }
  EXPECT_EQ(certpick::SntpQuery(nullptr, &a, 100), 0);
}

}  // namespace
