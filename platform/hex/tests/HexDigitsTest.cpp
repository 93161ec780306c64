/*
 * Checks each hexdigits function against the C library's own reading of hex text, which serves as
 * the expected result. Single characters are compared with strtol, written bytes with snprintf,
 * and numbers with strtoull. Whole texts are checked with a case table plus random texts judged by
 * isxdigit and strtol. Outputs are pre-filled with marker values so that a refusal can be seen to
 * leave them untouched.
 */
#include "HexDigits.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The C library's reading of a lone character is the yardstick: strtol
// converts it only when it is a digit of either case.
int LibraryValue(char c) {
  // strtol needs a terminated string; the character is accepted only when strtol stops right after
  // it, so a lone sign, blank or NUL, where nothing is converted, gives -1.
  const char text[2] = {c, '\0'};
  char* end = nullptr;
  const long v = std::strtol(text, &end, 16);
  return end == text + 1 ? static_cast<int>(v) : -1;
}

TEST(HexDigits, ValueOfEveryCharacterMatchesTheCLibrary) {
  // All 256 byte values, including those that are negative where char is signed.
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(hexdigits::Value(c), LibraryValue(c));
  }
}

TEST(HexDigits, ByteValueNeedsTwoDigits) {
  // 65536 pairs; ASSERT stops at the first mismatch instead of reporting thousands.
  for (int h = 0; h < 256; ++h) {
    for (int l = 0; l < 256; ++l) {
      const int hv = LibraryValue(static_cast<char>(h)), lv = LibraryValue(static_cast<char>(l));
      const int expected = hv < 0 || lv < 0 ? -1 : hv * 16 + lv;
      ASSERT_EQ(hexdigits::ByteValue(static_cast<char>(h), static_cast<char>(l)), expected) << h << " " << l;
    }
  }
}

TEST(HexDigits, TextOfEveryByteMatchesPrintf) {
  uint8_t all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  std::string upper, lower;
  for (int i = 0; i < 256; ++i) {
    // Room for two digits and the NUL snprintf always writes.
    char two[3];
    std::snprintf(two, sizeof two, "%02X", i);
    upper += two;
    std::snprintf(two, sizeof two, "%02x", i);
    lower += two;
  }
  EXPECT_EQ(hexdigits::UpperText(all, sizeof all), upper);
  EXPECT_EQ(hexdigits::LowerText(all, sizeof all), lower);
  EXPECT_EQ(hexdigits::UpperText(all, 0), "");
  // Only the low four bits choose the digit.
  EXPECT_EQ(hexdigits::Upper(0x1A), 'A');
  // 0xFC keeps only its low nibble 0xC, giving 'c'.
  EXPECT_EQ(hexdigits::Lower(0xF0 | 0xC), 'c');
}

// Whole texts: exactly two digits a byte, or with separators (null: none)
// among them. The C library's yardstick again: a pair reads only when
// isxdigit takes both characters, and then as strtol reads it; anything
// strtol or sscanf("%2x") would also take (a sign, a blank, "0x") is no pair.
TEST(HexDigits, DecodesTextsOfDigitsOnly) {
  struct Case {
    const char* name;
    std::string text;
    const char* separators;
    bool ok;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", "", nullptr, true, {}},
      {"either case", "00fFa9B0", nullptr, true, {0x00, 0xFF, 0xA9, 0xB0}},
      {"odd length", "abc", nullptr, false, {}},
      {"one digit", "a", nullptr, false, {}},
      {"letter past f", "0g", nullptr, false, {}},
      {"minus sign", "-1", nullptr, false, {}},
      {"plus sign", "+f", nullptr, false, {}},
      {"leading blank", " f", nullptr, false, {}},
      {"trailing blank", "f ", nullptr, false, {}},
      {"0x prefix", "0x12", nullptr, false, {}},
      {"NUL", std::string("0\0", 2), nullptr, false, {}},
      {"byte past ASCII", "0\xB0", nullptr, false, {}},
      {"colons", "0a:1B:ff", " \n\t:", true, {0x0A, 0x1B, 0xFF}},
      {"blanks and line ends around and inside", " 0a 1b\n\t2 c ", " \n\t:", true, {0x0A, 0x1B, 0x2C}},
      {"only separators", " :\n", " \n\t:", true, {}},
      {"odd digit count among separators", "0a 1", " \n\t:", false, {}},
      {"a character that is no separator", "0a-1b", " \n\t:", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 0x55 marker tells a refused decode (output untouched) apart from one that cleared or
    // overwrote the vector.
    std::vector<uint8_t> out{0x55};
    EXPECT_EQ(c.separators ? hexdigits::DecodeSeparated(c.text, c.separators, out) : hexdigits::Decode(c.text, out), c.ok);
    EXPECT_EQ(out, c.ok ? c.bytes : std::vector<uint8_t>{0x55}) << "a refusal leaves the output as it was";
  }
  std::mt19937 rng(16);
  const std::string chars = "0123456789abcdefABCDEFgx+- \t";
  for (int n = 0; n < 2000; ++n) {
    // Lengths 0, 2, 4, 6 or 8 are always even, so these texts test only which characters are
    // accepted, never an odd length.
    std::string text(2 * (rng() % 5), '\0');
    for (char& c : text) c = chars[rng() % chars.size()];
    bool ok = true;
    std::vector<uint8_t> expected;
    for (size_t i = 0; i < text.size(); i += 2) {
      // Once one pair fails, ok stays false and no later pair is pushed; expected is compared only
      // when every pair was taken.
      ok = ok && std::isxdigit(static_cast<unsigned char>(text[i])) && std::isxdigit(static_cast<unsigned char>(text[i + 1]));
      if (ok) expected.push_back(static_cast<uint8_t>(std::strtol(text.substr(i, 2).c_str(), nullptr, 16)));
    }
    std::vector<uint8_t> out;
    ASSERT_EQ(hexdigits::Decode(text, out), ok) << text;
    if (ok) {
      ASSERT_EQ(out, expected) << text;
    }
  }
}

TEST(HexDigits, DecodesUnitsOfAnyWidth) {
  struct Case {
    const char* name;
    std::u16string text;
    bool ok;
  };
  // U+0130 and U+0161 end in the bytes of "0" and "a": only the whole unit
  // counts. U+FF26 is the full-width "F".
  const Case cases[] = {
      {"ASCII digits", u"0aF9", true},
      {"unit whose low byte is a digit", {0x0130, u'a', u'F', u'9'}, false},
      {"another one", {u'0', 0x0161, u'F', u'9'}, false},
      {"full-width digit", {u'0', u'a', 0xFF26, u'9'}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t out[2] = {};
    // Four units give size 2, so "0aF9" decodes to 0x0A then 0xF9.
    EXPECT_EQ(hexdigits::Decode(c.text.data(), c.text.size() / 2, out), c.ok);
    if (c.ok) {
      // The two bytes joined high first must give 0x0AF9.
      EXPECT_EQ(out[0] << 8 | out[1], 0x0AF9);
    }
  }
}

TEST(HexDigits, ReadsNumbersAsStrtoull) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Sixteen digits are the most a uint64_t holds (all F is its maximum); the 17-digit text is
  // refused by length alone.
  const Case cases[] = {{"0", true},      {"0412", true},  {"FfFfFfFfFfFfFfFf", true}, {"10000000000000000", false},
                        {"", false},      {"-1", false},   {"+1", false},              {" 1", false},
                        {"0x1", false},   {"12g", false},  {"1 ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The 7 shows that a refused text leaves the value as it was.
    uint64_t v = 7;
    EXPECT_EQ(hexdigits::Number(c.text, &v), c.ok);
    EXPECT_EQ(v, c.ok ? std::strtoull(c.text, nullptr, 16) : 7u);
  }
}

TEST(HexDigits, WritesIntoBuffersAndAppends) {
  const uint8_t data[] = {0x00, 0x7F, 0x80, 0xFF};
  char out[10];
  std::memset(out, '#', sizeof out);
  // Four bytes take eight characters; the two '#' left after them show that Write adds no
  // terminator.
  EXPECT_EQ(hexdigits::Write(data, sizeof data, out, hexdigits::Lower), out + 8);
  EXPECT_EQ(std::string(out, sizeof out), "007f80ff##");
  std::string text = "%";
  // Append adds to the text already there; it does not replace it.
  hexdigits::Append(text, 0xA5, hexdigits::Upper);
  EXPECT_EQ(text, "%A5");
}

}  // namespace
