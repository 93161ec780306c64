// Reading the fields of the time texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace veld {
namespace timetext {

inline int daysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// A field of `count` characters at `at`, read as a decimal number that stops
// at the first non-digit (a field of non-digits reads as 0).
inline int field(const char* text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The text under test as "%s" shows it in an error text.
inline std::string shown(const char* text, size_t size, const char* suffix) {
  try {
    std::string out(text, strnlen(text, size));
    out += suffix;
    return out;
  } catch (const std::bad_alloc&) {
    return std::string();  // out of memory the error text goes without it
  }
}

}  // namespace timetext
}  // namespace veld
