// Hexadecimal digits, the one place the platform layer, the stand-ins and
// the components turn nibbles into text and back. Header-only, so that the
// exported libraries take it in without one more archive on their link line.
#pragma once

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

// The byte two digits spell, high digit first; -1 when either is no digit.
constexpr int ByteValue(char high, char low) {
  const int h = Value(high), l = Value(low);
  return h < 0 || l < 0 ? -1 : h << 4 | l;
}

// The digit of the low four bits of `nibble`.
constexpr char Upper(unsigned nibble) { return "0123456789ABCDEF"[nibble & 15]; }
constexpr char Lower(unsigned nibble) { return "0123456789abcdef"[nibble & 15]; }

// Two digits a byte, no separators.
inline std::string UpperText(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve(2 * size);
  for (size_t i = 0; i < size; ++i) {
    out += Upper(data[i] >> 4);
    out += Upper(data[i]);
  }
  return out;
}

inline std::string LowerText(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve(2 * size);
  for (size_t i = 0; i < size; ++i) {
    out += Lower(data[i] >> 4);
    out += Lower(data[i]);
  }
  return out;
}

}  // namespace hexdigits
