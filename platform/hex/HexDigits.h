// Hexadecimal digits, the one place the platform layer, the stand-ins and
// the components turn nibbles into text and back. Header-only, so that the
// exported libraries take it in without one more archive on their link line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace hexdigits {

// The value of one digit in either case; -1 for every other character.
constexpr int Value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of a text unit of any width (a byte, a UTF-16 unit) as a digit,
// through a table: the loop of hex texts of 100 MB and more.
inline int UnitValue(uint32_t unit) {
  static constexpr std::array<int8_t, 128> kTable = [] {
    std::array<int8_t, 128> t{};
    for (int c = 0; c < 128; ++c) t[static_cast<size_t>(c)] = static_cast<int8_t>(Value(static_cast<char>(c)));
    return t;
  }();
  return unit < 128 ? kTable[unit] : -1;
}

// The byte two digits spell, high digit first; -1 when either is no digit.
constexpr int ByteValue(char high, char low) {
  const int h = Value(high), l = Value(low);
  return h < 0 || l < 0 ? -1 : h << 4 | l;
}

// The digit of the low four bits of `nibble`.
constexpr char Upper(unsigned nibble) { return "0123456789ABCDEF"[nibble & 15]; }
constexpr char Lower(unsigned nibble) { return "0123456789abcdef"[nibble & 15]; }

// Two digits a byte, no separators, in the case `digit` writes.
inline std::string Text(const uint8_t* data, size_t size, char (*digit)(unsigned)) {
  std::string out(2 * size, '\0');
  for (size_t i = 0; i < size; ++i) {
    out[2 * i] = digit(data[i] >> 4);
    out[2 * i + 1] = digit(data[i]);
  }
  return out;
}

inline std::string UpperText(const uint8_t* data, size_t size) { return Text(data, size, Upper); }
inline std::string LowerText(const uint8_t* data, size_t size) { return Text(data, size, Lower); }

}  // namespace hexdigits
