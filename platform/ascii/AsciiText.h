// ASCII letter case and blanks, the same in every locale: the one place the
// platform layer, the stand-ins and the components fold letters or trim
// blanks. Texts are bytes; only the 26 letters of each case ever change, and
// every other byte (those of 0x80 and above included) stays as it is.
// Header-only, so that the exported libraries take it in without one more
// archive on their link line.
//
// LowerText and EqualNoCase work byte by byte: in a code page 949 text the
// second byte of a double-byte character may be an ASCII letter, and they
// fold it like any other. cp949::MakeLower keeps such characters whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace ascii {

// One text unit (a byte, a UTF-16 unit) with an ASCII letter changed to the
// other case; any other unit as it is.
template <typename Unit>
constexpr Unit Lower(Unit c) {
  static_assert(std::is_integral_v<Unit>, "a text unit");
  return c >= Unit{'A'} && c <= Unit{'Z'} ? static_cast<Unit>(c - 'A' + 'a') : c;
}
template <typename Unit>
constexpr Unit Upper(Unit c) {
  static_assert(std::is_integral_v<Unit>, "a text unit");
  return c >= Unit{'a'} && c <= Unit{'z'} ? static_cast<Unit>(c - 'a' + 'A') : c;
}

inline std::string LowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

inline std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

// Equal once ASCII letters are folded.
inline bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

inline bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Sets of blanks a text is trimmed of. Each caller names the one its format
// uses.
// Space and tab: what the profile functions and most line formats trim.
inline constexpr std::string_view kBlanks = " \t";
// The C library's white space in the "C" locale (isspace): space, tab, line
// feed, vertical tab, form feed and carriage return.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

inline std::string_view TrimFront(std::string_view s, std::string_view blanks = kBlanks) {
  const size_t first = s.find_first_not_of(blanks);
  return first == std::string_view::npos ? s.substr(s.size()) : s.substr(first);
}

inline std::string_view TrimBack(std::string_view s, std::string_view blanks = kBlanks) {
  const size_t last = s.find_last_not_of(blanks);
  return last == std::string_view::npos ? s.substr(0, 0) : s.substr(0, last + 1);
}

// `s` without the blanks of `blanks` at either end.
inline std::string_view Trim(std::string_view s, std::string_view blanks = kBlanks) {
  return TrimBack(TrimFront(s, blanks), blanks);
}

}  // namespace ascii
