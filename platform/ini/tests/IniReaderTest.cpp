/*
 * Checks ini::Reader under both kProfileRules and kConfigRules by calling Next until it returns
 * false. The first test turns each line it yields into a token and compares the joined string for
 * each format. The second records each line's begin, end and next offsets, which a writer needs to
 * replace a line or insert after one.
 */
#include "IniReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The lines of `text` as one string: "[name]" a section, "name=value" an
// entry, ";" a comment, "?" another line, "_" a blank one, joined by "|".
std::string Lines(std::string_view text, const ini::Rules& rules) {
  std::string out;
  ini::Reader reader(text, rules);
  ini::Line line;
  while (reader.Next(&line)) {
    // The bar goes only between lines, so an empty text yields "" and a single line yields no bar.
    if (!out.empty()) out += "|";
    switch (line.kind) {
      case ini::LineKind::kBlank: out += "_"; break;
      case ini::LineKind::kComment: out += ";"; break;
      case ini::LineKind::kOther: out += "?"; break;
      case ini::LineKind::kSection: out += "[" + std::string(line.name) + "]"; break;
      case ini::LineKind::kEntry: out += std::string(line.name) + "=" + std::string(line.value); break;
    }
  }
  return out;
}

// The cases where the two formats read a line differently, and the ones
// where they agree, each under both rule sets.
TEST(IniReader, ReadsLinesByTheRulesOfEachFormat) {
  struct Case {
    const char* name;
    std::string text;
    std::string profile;  // under kProfileRules
    std::string config;   // under kConfigRules
  };
  // Where a row's two columns differ, the formats part ways: on a lone CR, a leading "#", an
  // unclosed bracket, quotes, and on vertical tab or form feed, which profile rules keep in the
  // line.
  const Case cases[] = {
      {"section and entry", "[A]\nk=v\n", "[A]|k=v", "[A]|k=v"},
      {"blanks around names and values", "  [ A ]  \n  k  =  v w  ", "[A]|k=v w", "[A]|k=v w"},
      {"CR LF is one line end in both", "[A]\r\nk=v\r\n", "[A]|k=v", "[A]|k=v"},
      {"a lone CR ends a profile line only", "a=1\rb=2\n", "a=1|b=2", "a=1\rb=2"},
      {"hash starts a comment in configuration files only", "#k=v\n;k=v\n", "#k=v|;", ";|;"},
      {"a section without its bracket", "[A\nk=v\n", "[A]|k=v", "?|k=v"},
      {"an entry after an open bracket is no entry", "[k=v\n", "[k=v]", "?"},
      {"quotes around a value", "a=\"v w\"\nb='v'\nc=\"v'\n", "a=v w|b=v|c=\"v'", "a=\"v w\"|b='v'|c=\"v'"},
      {"only one pair of quotes goes", "a=\"\"v\"\"\n", "a=\"v\"", "a=\"\"v\"\""},
      {"a single quote is no pair", "a=\"\n", "a=\"", "a=\""},
      {"vertical tab and form feed are white space", "\vk=v\f\n", "\vk=v\f", "k=v"},
      {"text after the bracket", "[ A ]x=1\n", "[A]", "[A]"},
      {"empty section name", "[]\n", "[]", "[]"},
      {"empty key", "=v\n", "=v", "=v"},
      {"a value keeps later equal signs", "k==v=\n", "k==v=", "k==v="},
      {"line without equal sign", "word\n", "?", "?"},
      {"blank lines", "\n \t\n", "_|_", "_|_"},
      {"indented comment", "  ;c\n", ";", ";"},
      {"nothing", "", "", ""},
      {"last line without end", "k=v", "k=v", "k=v"},
      {"bytes of 0x80 and above stay", "[\xB0\xA1]\n\xB3\xAA=\xB4\xD9\n", "[\xB0\xA1]|\xB3\xAA=\xB4\xD9",
       "[\xB0\xA1]|\xB3\xAA=\xB4\xD9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lines(c.text, ini::kProfileRules), c.profile);
    EXPECT_EQ(Lines(c.text, ini::kConfigRules), c.config);
  }
}

// Where each line lies, for a writer that replaces one or inserts after one.
TEST(IniReader, GivesEachLinesPlace) {
  // The end offset stops before the line end, and next is where the following line starts. For
  // "a\r\nb\r\n" under profile rules the first line is 0,1,3, with the two-byte CR LF lying
  // between 1 and 3.
  struct Case {
    const char* name;
    std::string text;
    const ini::Rules* rules;
    std::string places;  // "begin,end,next" for each line
  };
  // Under configuration rules the CR of a CR LF stays in the line (end 2). A last line with no
  // line end has next equal to end, as the second line of "a\rb" shows with 2,3,3.
  const Case cases[] = {
      {"LF", "a\nb\n", &ini::kProfileRules, "0,1,2 2,3,4"},
      {"CR LF", "a\r\nb\r\n", &ini::kProfileRules, "0,1,3 3,4,6"},
      {"lone CR", "a\rb", &ini::kProfileRules, "0,1,2 2,3,3"},
      {"LF CR is two line ends", "a\n\rb", &ini::kProfileRules, "0,1,2 2,2,3 3,4,4"},
      {"CR in a configuration line", "a\r\nb", &ini::kConfigRules, "0,2,3 3,4,4"},
      {"empty lines", "\n\n", &ini::kConfigRules, "0,0,1 1,1,2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string places;
    ini::Reader reader(c.text, *c.rules);
    ini::Line line;
    while (reader.Next(&line)) {
      if (!places.empty()) places += " ";
      places += std::to_string(line.begin) + "," + std::to_string(line.end) + "," + std::to_string(line.next);
    }
    EXPECT_EQ(places, c.places);
  }
}

}  // namespace
