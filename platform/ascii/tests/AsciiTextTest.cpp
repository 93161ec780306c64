#include "AsciiText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using testing_support::FromHex;
using testing_support::ToHex;

// Python's bytes methods are the yardstick: bytes.lower(), bytes.upper() and
// bytes.strip(set) change ASCII only, whatever the locale. Each answer is four
// hex words: lower, upper, stripped of space and tab, stripped of white space.
std::vector<std::string> PythonAnswers(const std::vector<std::string>& inputs) {
  return testing_support::PythonPerLine(
      "import sys\n"
      "for l in sys.stdin.read().split('\\n')[:-1]:\n"
      "  b = bytes.fromhex(l)\n"
      "  print('|'.join(x.hex() for x in (b.lower(), b.upper(), b.strip(b' \\t'), b.strip(b' \\t\\n\\v\\f\\r'))))\n",
      inputs);
}

std::string Text(std::string_view hex) {
  const auto b = FromHex(hex);
  return std::string(b.begin(), b.end());
}

std::string Hex(std::string_view s) { return ToHex(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

TEST(AsciiText, FoldsAndTrimsAsPythonBytesDo) {
  std::vector<std::string> inputs;
  std::string every;
  for (int i = 0; i < 256; ++i) every.push_back(static_cast<char>(i));
  inputs.push_back(every);
  inputs.push_back("");
  // Short texts over every byte value, blanks and letters made frequent, so
  // that runs of blanks stand at both ends.
  std::mt19937 rng(89);
  const std::string common = " \t\r\n\v\fAZaz@[`{";
  for (int n = 0; n < 400; ++n) {
    std::string s(rng() % 12, '\0');
    for (char& c : s) c = rng() % 2 ? common[rng() % common.size()] : static_cast<char>(rng());
    inputs.push_back(s);
  }
  const std::vector<std::string> answers = PythonAnswers(inputs);
  ASSERT_EQ(answers.size(), inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string& s = inputs[i];
    SCOPED_TRACE(Hex(s));
    const std::string expected = Hex(ascii::LowerText(s)) + "|" + Hex(ascii::UpperText(s)) + "|" +
                                 Hex(ascii::Trim(s)) + "|" + Hex(ascii::Trim(s, ascii::kWhiteSpace));
    EXPECT_EQ(expected, answers[i]);
  }
}

TEST(AsciiText, UnitsOutsideAsciiNeverChange) {
  // The C library in the "C" locale (this program never sets another) folds
  // ASCII letters only; any unit of another width past 0x7F stays.
  for (int c = 0; c < 0x10000; ++c) {
    const char16_t u = static_cast<char16_t>(c);
    const char16_t lower = c < 0x80 ? static_cast<char16_t>(std::tolower(c)) : u;
    const char16_t upper = c < 0x80 ? static_cast<char16_t>(std::toupper(c)) : u;
    ASSERT_EQ(ascii::Lower(u), lower) << c;
    ASSERT_EQ(ascii::Upper(u), upper) << c;
  }
  for (int c = 0; c < 256; ++c) {
    ASSERT_EQ(static_cast<unsigned char>(ascii::Lower(static_cast<char>(c))), c < 0x80 ? std::tolower(c) : c) << c;
    ASSERT_EQ(ascii::Lower(static_cast<unsigned char>(c)), c < 0x80 ? std::tolower(c) : c) << c;
  }
}

TEST(AsciiText, FoldsByteByByteInCodePage949Text) {
  // "갂" is 81 41 in code page 949 (iconv): its second byte is "A", and the
  // byte fold changes it (cp949::MakeLower keeps such a character whole).
  const std::string text = testing_support::Cp949("갂A");
  ASSERT_EQ(Hex(text), "814141");
  EXPECT_EQ(Hex(ascii::LowerText(text)), "816161");
  // Hangul syllables whose bytes are all 0x80 and above stay.
  const std::string hangul = testing_support::Cp949("가나다");
  EXPECT_EQ(ascii::LowerText(hangul), hangul);
  EXPECT_EQ(ascii::UpperText(hangul), hangul);
}

TEST(AsciiText, ComparesWithoutCase) {
  struct Case {
    const char* name;
    std::string a, b;
    bool equal, endsWith;
  };
  const Case cases[] = {
      {"letters of either case", "Software\\NVL", "SOFTWARE\\nvl", true, true},
      {"empty", "", "", true, true},
      {"another letter", "abc", "abd", false, false},
      {"longer text ends with the suffix", "printer.CER", ".cer", false, true},
      {"suffix longer than the text", "cer", ".cer", false, false},
      // 0x5B and 0x7B, 0x40 and 0x60 differ in the case bit but are no letters.
      {"brackets are not letters", "[", "{", false, false},
      {"at and grave are not letters", "@", "`", false, false},
      // Latin-1 "Ä" and "ä" fold in a Latin-1 locale, never here.
      {"high bytes compare as they are", Text("c4"), Text("e4"), false, false},
      {"trail letters fold byte by byte", Text("8141"), Text("8161"), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ascii::EqualNoCase(c.a, c.b), c.equal);
    EXPECT_EQ(ascii::EqualNoCase(c.b, c.a), c.equal);
    EXPECT_EQ(ascii::EndsWithNoCase(c.a, c.b), c.endsWith);
  }
}

TEST(AsciiText, TrimsEachBlankOfItsSet) {
  struct Case {
    const char* name;
    std::string text;
    std::string_view blanks;
    std::string trimmed, front, back;
  };
  const std::string_view kCr = "\r";
  const Case cases[] = {
      {"space", "  a b  ", ascii::kBlanks, "a b", "a b  ", "  a b"},
      {"tab", "\ta\tb\t", ascii::kBlanks, "a\tb", "a\tb\t", "\ta\tb"},
      {"CR is no blank", "\ra\r", ascii::kBlanks, "\ra\r", "\ra\r", "\ra\r"},
      {"LF is no blank", "\na\n", ascii::kBlanks, "\na\n", "\na\n", "\na\n"},
      {"only blanks", " \t \t", ascii::kBlanks, "", "", ""},
      {"nothing", "", ascii::kBlanks, "", "", ""},
      {"NUL stays", std::string("\0a\0", 3), ascii::kWhiteSpace, std::string("\0a\0", 3),
       std::string("\0a\0", 3), std::string("\0a\0", 3)},
      {"no-break space of Latin-1 stays", Text("a0") + "a" + Text("a0"), ascii::kWhiteSpace,
       Text("a0") + "a" + Text("a0"), Text("a0") + "a" + Text("a0"), Text("a0") + "a" + Text("a0")},
      {"white space: CR LF", "\r\n a\r\n", ascii::kWhiteSpace, "a", "a\r\n", "\r\n a"},
      {"white space: vertical tab and form feed", "\v\fa\f\v", ascii::kWhiteSpace, "a", "a\f\v", "\v\fa"},
      {"a set of one", "\r\ra \r", kCr, "a ", "a \r", "\r\ra "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ascii::Trim(c.text, c.blanks), c.trimmed);
    EXPECT_EQ(ascii::TrimFront(c.text, c.blanks), c.front);
    EXPECT_EQ(ascii::TrimBack(c.text, c.blanks), c.back);
  }
  // The white space set is the C library's isspace in the "C" locale.
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(ascii::kWhiteSpace.find(static_cast<char>(c)) != std::string_view::npos, std::isspace(c) != 0) << c;
}

}  // namespace
