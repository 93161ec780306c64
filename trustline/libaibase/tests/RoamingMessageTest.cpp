/*
 * Checks the two wire forms of CLRoamingMessage against fixed hex and bytes packed by Python, and
 * parses each form back. The short form is type and result bytes, a short identifier with a 1-byte
 * length, then long identifier and body with 4-byte lengths. The long form adds two address and
 * port pairs, and puts an extra identifier before the long identifier. Failed short-form parses
 * return 191 and write the wire bytes to wrongRoamingMessage.txt in the current directory. So each
 * test runs in its own scratch directory, and the dump's presence, contents and mode are checked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CLRoamingMessage.h"
#include "WireTestSupport.h"

namespace {

using wiretest::FromHex;
using wiretest::Hex;
using wiretest::Str;

// Relative name, so it resolves against the directory SetUp changes into.
const char kDump[] = "wrongRoamingMessage.txt";

// The short form packed by Python's struct module from hex fields.
const char kPackShort[] = R"(
import struct, sys
t, r, s, l, b = sys.argv[1:]
s, l, b = bytes.fromhex(s), bytes.fromhex(l), bytes.fromhex(b)
out = struct.pack('>BBB', int(t), int(r), len(s)) + s + struct.pack('>I', len(l)) + l + struct.pack('>I', len(b)) + b
print(out.hex())
)";

// The long form: addresses with a 1-byte length and a 2-byte port, then the
// extra identifier, the long identifier and the body with 4-byte lengths.
const char kPackLong[] = R"(
import struct, sys
t, r, a1, p1, a2, p2, extra, long_id, body = sys.argv[1:]
a1, a2, extra, long_id, body = (bytes.fromhex(x) for x in (a1, a2, extra, long_id, body))
out = struct.pack('>BBB', int(t), int(r), len(a1)) + a1 + struct.pack('>HB', int(p1), len(a2)) + a2
out += struct.pack('>H', int(p2))
for f in (extra, long_id, body):
    out += struct.pack('>I', len(f)) + f
print(out.hex())
)";

// Each test works in its own folder: the dump file lands in the current one.
class RoamingMessage : public ::testing::Test {
 protected:
  // A folder named after the test keeps dumps from one test out of another's checks.
  void SetUp() override {
    dir_ = testing_support::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  std::string dir_;
};

TEST_F(RoamingMessage, ShortFormMatchesKnownBytesAndPython) {
  struct Case {
    const char* name;
    int type;
    bool nullFields;  // pass null pointers instead of the (empty) fields
    std::string shortId, longId, body;  // hex
    const char* expected;  // null: ask Python
  };
  // 510 hex digits are 255 bytes, the most a 1-byte length can announce.
  const std::string id255(510, 'b');
  const Case cases[] = {
      {"verify request with a 3-byte id and an empty list", 106, false, "737663", "737663", "00000000",
       "6a0003737663000000037376630000000400000000"},
      {"the worked verify request", 106, false, "78", "78", "00000002 00000001 31 00000002 AABB",
       "6a00017800000001780000000f000000020000000131" "00000002aabb"},
      {"null fields are empty", 107, true, "", "", "", "6b00000000000000000000"},
      {"id of 255 bytes still fits", 106, false, id255, id255, "", nullptr},
      {"binary identifiers", 107, false, "00ff00", "ff", "01020304", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteString s = FromHex(c.shortId), l = FromHex(c.longId), b = FromHex(c.body);
    CLRoamingMessage m;
    if (c.nullFields)
      ASSERT_EQ(m.MakeRoamingMessage(static_cast<unsigned char>(c.type), 0, nullptr, nullptr, nullptr), 0);
    else
      ASSERT_EQ(m.MakeRoamingMessage(static_cast<unsigned char>(c.type), 0, &s, &l, &b), 0);
    // Cases without fixed bytes are compared only with the Python packing of the same hex fields.
    const std::string expected =
        c.expected ? Hex(FromHex(c.expected))
                   : wiretest::Python(kPackShort, {std::to_string(c.type), "0", Hex(s), Hex(l), Hex(b)});
    EXPECT_EQ(Hex(m.GetMessage()), expected);

    // What was made parses back field by field.
    CLRoamingMessage back;
    // A copy, because ParseRoamingMessage takes a pointer to a non-const ByteString here.
    ByteString wire = m.GetMessage();
    ASSERT_EQ(back.ParseRoamingMessage(&wire), 0);
    EXPECT_EQ(back.GetType(), c.type);
    EXPECT_EQ(back.GetResult(), 0);
    EXPECT_EQ(Hex(back.GetShortID()), Hex(s));
    EXPECT_EQ(Hex(back.GetLongID()), Hex(l));
    EXPECT_EQ(Hex(back.GetBody()), Hex(b));
  }
}

TEST_F(RoamingMessage, LongFormMatchesKnownBytesAndPython) {
  CLRoamingMessage empty;
  // All empty: type 01 and result 02, then 00 0000 for each address and port, then three zero
  // 4-byte lengths. That makes 2 + 3 + 3 + 12 = 20 bytes.
  ASSERT_EQ(empty.MakeRoamingMessage(1, 2, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Hex(empty.GetMessage()), "0102000000000000000000000000000000000000");

  const ByteString a1("10.0.0.1"), a2("host.example"), longId("long"), extra("extra"),
      body = FromHex("00000001 00000001 30");
  CLRoamingMessage m;
  // The arguments pass the long id before extra, but on the wire extra comes first, as in
  // kPackLong. 0x1F90 is the 8080 handed to Python.
  ASSERT_EQ(m.MakeRoamingMessage(106, 9, &a1, 0x1F90, &a2, 65535, &longId, &extra, &body), 0);
  EXPECT_EQ(Hex(m.GetMessage()),
            wiretest::Python(kPackLong, {"106", "9", Hex(a1), "8080", Hex(a2), "65535", Hex(extra), Hex(longId),
                                         Hex(body)}));

  CLRoamingMessage back;
  ByteString wire = m.GetMessage();
  ASSERT_EQ(back.ParseLongRoamingMessage(&wire), 0);
  EXPECT_EQ(Str(back.GetFirstAddress()), "10.0.0.1");
  EXPECT_EQ(back.GetFirstPort(), 0x1F90);
  EXPECT_EQ(Str(back.GetSecondAddress()), "host.example");
  EXPECT_EQ(back.GetSecondPort(), 65535);
  EXPECT_EQ(Str(back.GetExtraID()), "extra");
  EXPECT_EQ(Str(back.GetLongID()), "long");
  EXPECT_EQ(Hex(back.GetBody()), Hex(body));
  EXPECT_EQ(back.GetResult(), 9);

  // Every cut of the long form fails with 191 and leaves no dump behind.
  const std::string longHex = Hex(wire);
  // Every prefix shorter than the whole long form is refused; the dump check afterwards shows the
  // long parse writes no file.
  for (size_t n = 0; n < longHex.size(); n += 2) {
    SCOPED_TRACE(n / 2);
    const ByteString cut = FromHex(longHex.substr(0, n));
    CLRoamingMessage p;
    EXPECT_EQ(p.ParseLongRoamingMessage(&cut), 191);
  }
  EXPECT_FALSE(std::filesystem::exists(kDump));
}

// A field that does not fit its one-byte length is refused instead of being
// announced with a length cut to 8 bits.
TEST_F(RoamingMessage, OverlongOneByteFieldsAreRefused) {
  // 256 bytes is one more than a 1-byte length can hold.
  const ByteString id256(std::string(256, 'x').c_str());
  const ByteString previous("before");
  CLRoamingMessage m;
  // A successful make first, so the refusals can be shown to leave its message untouched.
  ASSERT_EQ(m.MakeRoamingMessage(106, 0, &previous, &previous, &previous), 0);
  const std::string made = Hex(m.GetMessage());
  // The oversize field may be the short id or either address; each is refused with 191.
  EXPECT_EQ(m.MakeRoamingMessage(106, 0, &id256, &id256, nullptr), 191);
  EXPECT_EQ(m.MakeRoamingMessage(106, 0, &id256, 1, nullptr, 2, nullptr, nullptr, nullptr), 191);
  EXPECT_EQ(m.MakeRoamingMessage(106, 0, nullptr, 1, &id256, 2, nullptr, nullptr, nullptr), 191);
  EXPECT_EQ(Hex(m.GetMessage()), made);
  const std::string line = "CLRoamingMessage::MakeRoamingMessage - " +
                           wiretest::Cp949("로밍 메시지 길이가 잘못 되어 있습니다.") + "(191)\r\n";
  // Only the start is compared, because the three refusals each add to the trace.
  EXPECT_EQ(Str(m.GetErrorTrace()).substr(0, line.size()), line);
}

TEST_F(RoamingMessage, MalformedAnswersGive191AndADump) {
  const std::string line = "CLRoamingMessage::ParseRoamingMessage - " +
                           wiretest::Cp949("로밍 메시지 길이가 잘못 되어 있습니다.") + "(191)\r\n";
  struct Case {
    const char* name;
    const char* message;
  };
  // Each defect is in a length: an announced size overrunning the buffer, bytes left after the
  // body, or too few bytes for a length field.
  std::vector<Case> cases = {
      {"one byte more than announced", "6a0000 00000000 00000000 00"},
      {"two bytes", "6a00"},
      {"short id past the end", "6a0005 4142"},
      {"long id length 0xFFFFFFFF", "6a0000 FFFFFFFF 00000000"},
      {"body length 0xFFFFFFFF", "6a0000 00000000 FFFFFFFF 00"},
      {"body one byte short", "6a0000 00000000 00000002 30"},
  };
  // And the worked success answer cut at every length.
  const std::string answer = "6a00 00 00000000 00000009 00000001 00000001 30";
  const std::string whole = Hex(FromHex(answer));
  std::vector<std::string> cuts;
  for (size_t n = 0; n < whole.size(); n += 2) cuts.push_back(whole.substr(0, n));
  // cuts is complete before any c_str() pointer is taken and is not touched afterwards, so those
  // pointers stay valid while cases is used.
  for (const std::string& c : cuts) cases.push_back({"cut of the worked answer", c.c_str()});

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.message);
    // Removing the dump first ensures the file read below was written by this case's parse.
    std::filesystem::remove(kDump);
    const ByteString wire = FromHex(c.message);
    CLRoamingMessage m;
    EXPECT_EQ(m.ParseRoamingMessage(&wire), 191);
    EXPECT_EQ(Str(m.GetErrorTrace()), line);
    // The dump holds exactly the refused wire bytes.
    EXPECT_EQ(testing_support::ToHex(testing_support::ReadFile(kDump)), Hex(wire));
  }
}

TEST_F(RoamingMessage, WellFormedAnswersParse) {
  struct Case {
    const char* name;
    const char* message;
    int type;
    int result;
    const char* body;
  };
  // The third case shows a result byte of 7 and type 0xff still parse with code 0, with short id
  // "A" and empty long id and body.
  const Case cases[] = {
      {"eleven zero bytes", "0000 00 00000000 00000000", 0, 0, ""},
      {"the worked success answer", "6a00 00 00000000 00000009 00000001 00000001 30", 0x6a, 0,
       "000000010000000130"},
      {"failure result byte, type not examined", "ff07 01 41 00000000 00000000", 0xff, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteString wire = FromHex(c.message);
    CLRoamingMessage m;
    EXPECT_EQ(m.ParseRoamingMessage(&wire), 0);
    EXPECT_EQ(m.GetType(), c.type);
    EXPECT_EQ(m.GetResult(), c.result);
    EXPECT_EQ(Hex(m.GetBody()), c.body);
    EXPECT_EQ(m.GetErrorTrace().getLength(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(kDump));
}

// A null pointer is refused with 190 before any dump is written. Both calls add a line naming
// ParseRoamingMessage, so the trace holds two identical lines.
TEST_F(RoamingMessage, NullMessageGives190WithoutADump) {
  CLRoamingMessage m;
  EXPECT_EQ(m.ParseRoamingMessage(nullptr), 190);
  EXPECT_EQ(m.ParseLongRoamingMessage(nullptr), 190);
  EXPECT_EQ(Str(m.GetErrorTrace()),
            "CLRoamingMessage::ParseRoamingMessage - RoamingMessage is NULL.(190)\r\n"
            "CLRoamingMessage::ParseRoamingMessage - RoamingMessage is NULL.(190)\r\n");
  EXPECT_FALSE(std::filesystem::exists(kDump));
}

// The dump is written only by the owner's hand: a link planted under its
// name is not followed, and a new dump is readable by the owner alone.
TEST_F(RoamingMessage, DumpFollowsNoLinkAndIsPrivate) {
  // Two bytes cannot hold the short id length, which is enough to trigger a dump.
  const ByteString wire = FromHex("6a00");
  CLRoamingMessage m;
  ASSERT_EQ(m.ParseRoamingMessage(&wire), 191);
  struct stat st {};
  ASSERT_EQ(stat(kDump, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::filesystem::remove(kDump);
  testing_support::WriteFile("target", "keep");
  // A symlink under the dump's name pointing at "target" must not lead the next refused parse to
  // overwrite target's contents.
  std::filesystem::create_symlink("target", kDump);
  EXPECT_EQ(m.ParseRoamingMessage(&wire), 191);
  EXPECT_EQ(testing_support::ReadFile("target"), testing_support::Bytes({'k', 'e', 'e', 'p'}));
}

}  // namespace
