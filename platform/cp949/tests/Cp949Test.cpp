#include "Cp949.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "TestSupport.h"

namespace {

using testing_support::RunCommand;

std::string Utf16LeBytes(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// Every assigned double-byte code, decoded by us and by iconv, must agree.
TEST(Cp949Table, WholeDecodeTableAgreesWithIconv) {
  std::string all;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x41; trail <= 0xFE; ++trail)
      if (cp949::DecodePair(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)) != 0) {
        all.push_back(static_cast<char>(lead));
        all.push_back(static_cast<char>(trail));
      }
  EXPECT_EQ(all.size(), 17048u * 2);
  auto r = RunCommand("iconv -f CP949 -t UTF-16LE", all);
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, Utf16LeBytes(cp949::ToUtf16(all)));
}

// Every BMP character: what we encode iconv encodes the same way, and what we
// refuse iconv refuses too.
TEST(Cp949Table, WholeEncodeTableAgreesWithIconv) {
  std::u16string held, refused;
  for (uint32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    uint8_t b[2];
    (cp949::EncodeChar(static_cast<char16_t>(c), b) ? held : refused).push_back(static_cast<char16_t>(c));
  }
  auto r = RunCommand("iconv -f UTF-16LE -t CP949", Utf16LeBytes(held));
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, cp949::FromUtf16(held));
  auto none = RunCommand("iconv -c -f UTF-16LE -t CP949", Utf16LeBytes(refused));
  EXPECT_EQ(none.output, "");
}

// Long ASCII runs are copied in blocks: a Korean character at each place
// around the block edges, and ASCII-only texts of lengths around them, must
// convert as iconv converts them, in both directions.
TEST(Cp949Convert, AsciiRunsAroundBlockEdgesAgreeWithIconv) {
  std::string ascii;
  for (int i = 0; i < 100; ++i) ascii.push_back(static_cast<char>(i % 2 ? 0x7F - i % 7 : i % 0x60));
  std::vector<std::string> texts;
  for (size_t length : {0, 1, 31, 32, 33, 63, 64, 65, 100}) texts.push_back(ascii.substr(0, length));
  for (size_t at : {0, 1, 31, 32, 33, 63, 64, 65, 95, 99})
    texts.push_back(ascii.substr(0, at) + "\xB0\xA1" + ascii.substr(at));  // 가
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    auto wide = RunCommand("iconv -f CP949 -t UTF-16LE", text);
    ASSERT_EQ(wide.exit_code, 0);
    const std::u16string utf16 = cp949::ToUtf16(text);
    EXPECT_EQ(Utf16LeBytes(utf16), wide.output);
    auto narrow = RunCommand("iconv -f UTF-16LE -t CP949", wide.output);
    ASSERT_EQ(narrow.exit_code, 0);
    EXPECT_EQ(cp949::FromUtf16(utf16), narrow.output);
  }
}

TEST(Cp949Convert, Cases) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp949;
  };
  const Case cases[] = {
      {"ascii", "abc 123", "abc 123"},
      {"hangul", "\xEA\xB0\x80", "\xB0\xA1"},                 // 가
      {"hanja", "\xE4\xB8\x80", "\xEC\xE9"},                  // 一
      {"symbol", "\xE3\x88\x9C", "\xA2\xDF"},                 // ㈜
      {"extended hangul", "\xEA\xB0\x82", "\x81\x41"},        // 갂, outside KS X 1001
      {"not in cp949", "\xC3\xA9", "?"},                      // é
      {"beyond bmp", "\xF0\x9F\x98\x80", "?"},
      {"overlong", "\xC0\xAF", "??"},
      {"surrogate", "\xED\xA0\x80", "?"},
      {"truncated", "a\xEA\xB0", "a?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cp949::FromUtf8(c.utf8), c.cp949);
  }
}

TEST(Cp949Convert, PerByteReplacementKeepsTheByteLength) {
  using cp949::Replacement;
  EXPECT_EQ(cp949::FromUtf8("\xEA\xB0\x80\xC3\xA9", Replacement::kPerByte), "\xB0\xA1??");  // 가é
  EXPECT_EQ(cp949::FromUtf8("\xF0\x9F\x98\x80" "a", Replacement::kPerByte), "????a");
  EXPECT_EQ(cp949::FromUtf8("\xE4\xB8\x80?", Replacement::kPerByte), "\xEC\xE9?");  // 一 survives
}

TEST(Cp949Convert, BadBytesBecomeQuestionMarks) {
  EXPECT_EQ(cp949::ToUtf8("\xB0"), "?");                 // lead byte at the end
  EXPECT_EQ(cp949::ToUtf8("\xFF" "a"), "?a");            // never a lead byte
  EXPECT_EQ(cp949::ToUtf8("\xC9\x41" "b"), "?Ab");       // unassigned pair keeps its trail
  EXPECT_EQ(cp949::ToUtf8("\xB0\xA1"), "\xEA\xB0\x80");
}

TEST(Cp949Convert, CutOnCharBoundary) {
  const std::string s = "a\xB0\xA1\xB0\xA1";  // a가가
  EXPECT_EQ(cp949::CutOnCharBoundary(s, 10), 5u);
  EXPECT_EQ(cp949::CutOnCharBoundary(s, 4), 3u);
  EXPECT_EQ(cp949::CutOnCharBoundary(s, 3), 3u);
  EXPECT_EQ(cp949::CutOnCharBoundary(s, 2), 1u);
}

// Only ASCII letters change, and the second byte of a double-byte character
// (here 갂 = 81 41, 갵 = 81 61, 걉 = 81 71) is never taken for one.
TEST(Cp949Convert, CaseAndSearchKeepDoubleByteCharactersWhole) {
  EXPECT_EQ(cp949::MakeLower("\x81\x41" "A Printer"), "\x81\x41" "a printer");
  EXPECT_EQ(cp949::MakeUpper("\x81\x61" "simg%$"), "\x81\x61" "SIMG%$");
  EXPECT_EQ(cp949::MakeUpper("x\x81"), "X\x81");   // a lead byte at the end is a byte of its own
  EXPECT_EQ(cp949::MakeLower(testing_support::Cp949("가나 ABC 다")), testing_support::Cp949("가나 abc 다"));
  struct Case {
    const char* text;
    const char* part;
    bool found;
  };
  const Case cases[] = {
      {"\x81\x71 printer", "q", false}, {"aq", "q", true},           {"\x81\x71q", "q", true},
      {"a\x81\x71", "\x81\x71", true}, {"\x81\x81\x71", "\x81\x71", false},
      {"SIMG%$", "SIMG%$", true},        {"SIMG%", "SIMG%$", false},  {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cp949::Contains(c.text, c.part), c.found);
  }
  EXPECT_TRUE(cp949::StartsWithNoCase("HTTPS://host/a", "https://"));
  EXPECT_TRUE(cp949::StartsWithNoCase("Elevation:Administrator!new:{x}", "elevation:administrator!new:"));
  EXPECT_FALSE(cp949::StartsWithNoCase("http:/", "http://"));
  EXPECT_FALSE(cp949::StartsWithNoCase("\x81\x41x", "\x81\x61"));   // 갂 is not 갵
}

// The C library's reading of a decimal number, held at the 32-bit ends.
int32_t CLibrary(const std::string& text) {
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Numbers in page attributes, script values and pipe requests are read as
// the Windows C library's atol reads them, where a long has 32 bits.
TEST(Cp949AtoL, ReadsAsTheCLibraryHeldAtThe32BitEnds) {
  const char* cases[] = {
      "42",          "  -17x",      "+5",          "",           "abc",         "4294967297",
      "-4294967297", "2147483647",  "2147483648",  "-2147483648", "-2147483649", "99999999999999999999999999",
      "\t\n\v\f\r 12", "0x10",      "1e5",         "- 3",        "--3",         "-0",
      "000000000000000000000000000000000000000007",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_EQ(cp949::AtoL(c), CLibrary(c));
  }
  std::mt19937 random(19);
  const std::string alphabet = " \t+-0123456789x";
  for (int i = 0; i < 5000; ++i) {
    std::string s(random() % 30, ' ');
    for (char& ch : s) ch = alphabet[random() % alphabet.size()];
    SCOPED_TRACE("\"" + s + "\"");
    ASSERT_EQ(cp949::AtoL(s), CLibrary(s));
  }
  // Written out, the ends and what lies beyond them.
  struct Case {
    const char* text;
    int32_t value;
  };
  for (const Case& c : {Case{"42", 42}, Case{"  -17xyz", -17}, Case{"+8", 8}, Case{"abc", 0}, Case{"", 0},
                        Case{"- 5", 0}, Case{"\t\n12", 12}, Case{"2147483647", 2147483647},
                        Case{"2147483648", 2147483647}, Case{"4294967297", INT32_MAX}, Case{"-2147483648", INT32_MIN},
                        Case{"-99999999999999999999", INT32_MIN}, Case{"99999999999999999999", INT32_MAX},
                        Case{"0x10", 0}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cp949::AtoL(c.text), c.value);
  }
  EXPECT_EQ(cp949::AtoL(std::string_view("12345", 2)), 12) << "only the bytes of the view";
}

TEST(Cp949Convert, KoreanLiteralMacro) {
  EXPECT_EQ(KS("가나"), "\xB0\xA1\xB3\xAA");
}

}  // namespace
