// INI texts read line by line: "[section]" lines, "key=value" lines and
// comment lines. The one reader of INI texts in the tree; the private-profile
// functions (platform/profile) and the stand-ins' configuration files
// (pki::IniText) read through it, each with the rules of its format.
// Texts are bytes (code page 949); only ASCII characters have a meaning.
// Which section or key of a repeated name counts is the caller's choice.
// Header-only.
#pragma once

#include <cstddef>
#include <string_view>

#include "AsciiText.h"

namespace ini {

struct Rules {
  // Each of these characters ends a line; where both CR and LF end lines,
  // CR LF is one line end.
  std::string_view line_ends;
  // Trimmed from both ends of a line, of a name and of a value.
  std::string_view blanks;
  // A line whose first character (after blanks) is one of these is a comment.
  std::string_view comments;
  // A "[" line without "]" names a section up to its end (true), or is no
  // section and no entry at all (false).
  bool open_section_names;
  // One pair of matching quotes (" or ') around a value is dropped.
  bool unquote_values;
};

// As Windows' private-profile functions read a file: lines end at CR or LF,
// space and tab are blanks, ";" starts a comment, "[name" names a section,
// quotes around a value go.
inline constexpr Rules kProfileRules{"\r\n", ascii::kBlanks, ";", true, true};
// The stand-ins' configuration files: lines end at LF, the C library's white
// space is blank (so is the CR of a CR LF line), ";" and "#" start comments,
// a "[" line without "]" is skipped, values stay as written.
inline constexpr Rules kConfigRules{"\n", ascii::kWhiteSpace, ";#", false, false};

enum class LineKind {
  kBlank,    // nothing but blanks
  kComment,
  kSection,  // name: the section's name
  kEntry,    // name: the key; value: the value
  kOther,    // anything else: no "=", or a "[" line that names no section
};

struct Line {
  LineKind kind = LineKind::kBlank;
  std::string_view name;
  std::string_view value;
  // The line's bytes are [begin, end) of the text, its line end not
  // included; the next line starts at `next` (the text's size after the
  // last line).
  size_t begin = 0, end = 0, next = 0;
};

class Reader {
 public:
  Reader(std::string_view text, const Rules& rules) : text_(text), rules_(rules) {}

  // The next line; false after the last one.
  bool Next(Line* line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find_first_of(rules_.line_ends, pos_);
    if (end == std::string_view::npos) end = text_.size();
    size_t next = end;
    if (next < text_.size()) {
      ++next;
      if (text_[end] == '\r' && next < text_.size() && text_[next] == '\n' &&
          rules_.line_ends.find('\n') != std::string_view::npos)
        ++next;
    }
    *line = Line{};
    line->begin = pos_;
    line->end = end;
    line->next = next;
    Classify(ascii::Trim(text_.substr(pos_, end - pos_), rules_.blanks), line);
    pos_ = next;
    return true;
  }

 private:
  void Classify(std::string_view text, Line* line) const {
    if (text.empty()) {
      line->kind = LineKind::kBlank;
    } else if (rules_.comments.find(text.front()) != std::string_view::npos) {
      line->kind = LineKind::kComment;
    } else if (text.front() == '[') {
      const size_t close = text.find(']');
      if (close == std::string_view::npos && !rules_.open_section_names) {
        line->kind = LineKind::kOther;
      } else {
        line->kind = LineKind::kSection;
        line->name = ascii::Trim(text.substr(1, close == std::string_view::npos ? close : close - 1), rules_.blanks);
      }
    } else if (const size_t eq = text.find('='); eq != std::string_view::npos) {
      line->kind = LineKind::kEntry;
      line->name = ascii::Trim(text.substr(0, eq), rules_.blanks);
      line->value = ascii::Trim(text.substr(eq + 1), rules_.blanks);
      if (rules_.unquote_values) line->value = Unquoted(line->value);
    } else {
      line->kind = LineKind::kOther;
    }
  }

  static std::string_view Unquoted(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      return v.substr(1, v.size() - 2);
    return v;
  }

  std::string_view text_;
  Rules rules_;
  size_t pos_ = 0;
};

}  // namespace ini
