/*
 * Formats dates with a Windows-style short date pattern read from the current user's registry,
 * falling back to yyyy-MM-dd when the value is absent or unusable. FormatDate walks the pattern in
 * runs of one repeated letter, and each run's length picks the field's width.
 */
#include "LocaleDate.h"

#include <cstdio>

#include "Registry.h"

namespace sysinfo {
namespace {

constexpr const char* kKoreanShortDate = "yyyy-MM-dd";

std::string Digits(int value, int width) {
  char text[16];
  // %0*d pads with zeros to width but never truncates: Digits(12345, 4) gives "12345".
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// A pattern names a year, a month and a day, or it is not used.
bool Usable(const std::string& pattern) {
  // Patterns longer than 80 characters are rejected too.
  return pattern.find('y') != std::string::npos && pattern.find('M') != std::string::npos &&
         pattern.find('d') != std::string::npos && pattern.size() <= 80;
}

}  // namespace

std::string ShortDatePattern() {
  const auto value = winpath::registry::GetString(winpath::Hive::kCurrentUser, "Control Panel\\International",
                                                  "sShortDate");
  return value && Usable(*value) ? *value : kKoreanShortDate;
}

std::string FormatShortDate(int year, int month, int day) { return FormatDate(ShortDatePattern(), year, month, day); }

std::string FormatDate(const std::string& pattern, int year, int month, int day) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {
      const size_t end = pattern.find('\'', i + 1);
      // A quote with no closing quote copies the rest of the pattern; "''" adds nothing.
      out += pattern.substr(i + 1, (end == std::string::npos ? pattern.size() : end) - i - 1);
      i = end == std::string::npos ? pattern.size() : end + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    // A run of one or two y gives the year's last two digits (2012 gives "12"); three or more give
    // four. "dd.MM.yyyy" for 2012-01-19 gives "19.01.2012".
    if (c == 'y') out += run <= 2 ? Digits(year % 100, 2) : Digits(year, 4);
    else if (c == 'M') out += Digits(month, run >= 2 ? 2 : 1);
    else if (c == 'd') out += Digits(day, run >= 2 ? 2 : 1);
    else out.append(run, c);
    i += run;
  }
  return out;
}

}  // namespace sysinfo
