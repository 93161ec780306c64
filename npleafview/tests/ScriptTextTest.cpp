// The texts the plug-in writes into scripts: names that must be script
// identifiers and the string literals of the event URLs, each checked
// against something we did not write. (Numbers given as text are read by the
// shared reader, tested with the code page texts.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <sstream>
#include <string>
#include <vector>

#include "PageScript.h"
#include "TestSupport.h"
#include "internal/PluginModule.h"

namespace {

using npleafview::IsScriptIdentifier;
using npleafview::ScriptStringLiteral;

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

bool PluginStart(char32_t c) { return IsScriptIdentifier(Utf8(c)); }
bool PluginPart(char32_t c) { return IsScriptIdentifier("a" + Utf8(c) + "z"); }

// Unicode's identifier properties as Perl's character database knows them.
struct UnicodeIdentifier {
  bool start, part;
};
std::vector<UnicodeIdentifier> PerlIdentifierProperties(const std::vector<char32_t>& code_points) {
  std::string input;
  for (char32_t c : code_points) input += std::to_string(static_cast<uint32_t>(c)) + "\n";
  const auto r = testing_support::RunCommand(
      "perl -ne 'chomp; my $c = chr($_); "
      "print(($c =~ /[\\p{ID_Start}\\$_]/ ? 1 : 0), ($c =~ /[\\p{ID_Continue}\\$\\x{200C}\\x{200D}]/ ? 1 : 0), "
      "\"\\n\")'",
      input);
  std::vector<UnicodeIdentifier> out;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);)
    if (line.size() == 2) out.push_back({line[0] == '1', line[1] == '1'});
  return out;
}

// A name works when the page's engine takes it as an identifier; current
// engines follow Unicode's ID_Start and ID_Continue, which the page host's
// engine predates in places. The plug-in must take every name one of them
// takes (else its events are lost) and nothing else (else the text of a
// name could be read as script).
TEST(ScriptText, IdentifierCharactersAreThoseOfTheEngineAndOfUnicode) {
  // The whole basic plane, then both sides of every change of answer beyond
  // it and a stride through the rest.
  std::vector<char32_t> points;
  for (char32_t c = 0; c < 0x10000; ++c)
    if (c < 0xD800 || c > 0xDFFF) points.push_back(c);
  bool start = PluginStart(0xFFFF), part = PluginPart(0xFFFF);
  for (char32_t c = 0x10000; c <= 0x10FFFF; ++c) {
    const bool s = PluginStart(c), p = PluginPart(c);
    if (s != start || p != part) {
      if (points.back() != c - 1) points.push_back(c - 1);
      points.push_back(c);
    } else if (c % 97 == 0) {
      points.push_back(c);
    }
    start = s;
    part = p;
  }
  const auto unicode = PerlIdentifierProperties(points);
  ASSERT_EQ(unicode.size(), points.size()) << "perl must answer for every code point";
  size_t starts = 0, mismatches = 0;
  for (size_t i = 0; i < points.size() && mismatches < 20; ++i) {
    const char32_t c = points[i];
    const std::string ch = Utf8(c);
    const bool engine_start = page_script::IsEngineIdentifier(ch);
    const bool engine_part = page_script::IsEngineIdentifier("a" + ch + "z");
    const bool want_start = engine_start || unicode[i].start;
    const bool want_part = engine_part || unicode[i].part;
    starts += want_start;
    if (PluginStart(c) != want_start || PluginPart(c) != want_part) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(c) << ": plug-in start/part " << PluginStart(c)
                    << PluginPart(c) << ", engine " << engine_start << engine_part << ", Unicode "
                    << unicode[i].start << unicode[i].part;
    }
  }
  EXPECT_GT(starts, 50000u) << "letters of every script count";
}

TEST(ScriptText, IdentifiersAreWellFormedUtf8) {
  struct Case {
    const char* name;
    std::string text;
    bool identifier;
  };
  const Case cases[] = {
      {"accented Latin", "caf\xC3\xA9", true},
      {"Hanja", "\xE9\x9F\x93\xE5\x9C\x8B", true},
      {"letter beyond the basic plane", "\xF0\x9D\x92\x9C" "x", true},
      {"overlong slash", "a\xC0\xAF", false},
      {"encoded surrogate", "a\xED\xA0\x80", false},
      {"cut short", "a\xE9\x9F", false},
      {"stray continuation byte", "a\x80", false},
      {"beyond U+10FFFF", "a\xF4\x90\x80\x80", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsScriptIdentifier(c.text), c.identifier);
  }
}

// Every character, as event text, reaches the page function unchanged when
// the URL is opened as a browser opens it.
TEST(ScriptText, StringLiteralsCarryEveryCharacterThroughAJavascriptUrl) {
  std::string all;
  for (char32_t c = 0; c <= 0x10FFFF; ++c)
    if (c < 0xD800 || c > 0xDFFF) all += Utf8(c);
  page_script::PageScript page;
  page.Define("f");
  std::string error;
  ASSERT_TRUE(page.Open("javascript:f(" + ScriptStringLiteral(all) + ");void(0);", &error)) << error;
  const auto calls = page.TakeCalls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].args.size(), 1u);
  const std::string& got = calls[0].args[0];
  const std::string want = "string:" + all;
  EXPECT_TRUE(got == want) << "the text came back changed from byte "
                           << std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
}

}  // namespace
