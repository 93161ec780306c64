// Hexadecimal digits, the one place the platform layer, the stand-ins and
// the components turn nibbles into text and back. Header-only, so that the
// exported libraries take it in without one more archive on their link line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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

// Two digits a byte, no separators, in the case `digit` writes, into `out`
// (room for 2 * size characters); the end of what was written.
inline char* Write(const uint8_t* data, size_t size, char* out, char (*digit)(unsigned)) {
  for (size_t i = 0; i < size; ++i) {
    *out++ = digit(data[i] >> 4);
    *out++ = digit(data[i]);
  }
  return out;
}

inline std::string Text(const uint8_t* data, size_t size, char (*digit)(unsigned)) {
  std::string out(2 * size, '\0');
  Write(data, size, out.data(), digit);
  return out;
}

inline std::string UpperText(const uint8_t* data, size_t size) { return Text(data, size, Upper); }
inline std::string LowerText(const uint8_t* data, size_t size) { return Text(data, size, Lower); }

// The two digits of one byte appended to `out`.
inline void Append(std::string& out, uint8_t byte, char (*digit)(unsigned)) {
  out += digit(byte >> 4);
  out += digit(byte);
}

// The `size` bytes that the 2 * size units at `digits` spell, high digit
// first, into `out`; the units are of any width (char, char16_t). Every unit
// must be a digit: a sign, a blank, "0x" or a unit past ASCII is none. False
// at the first one that is not (the bytes before it are written).
template <typename Unit>
bool Decode(const Unit* digits, size_t size, uint8_t* out) {
  static_assert(std::is_integral_v<Unit>, "a text unit");
  using Code = std::make_unsigned_t<Unit>;
  for (size_t i = 0; i < size; ++i) {
    const int high = UnitValue(static_cast<Code>(digits[2 * i]));
    const int low = UnitValue(static_cast<Code>(digits[2 * i + 1]));
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

// The bytes a whole text of digits spells; false, and `out` as it was, for
// an odd number of characters or one that is no digit.
inline bool Decode(std::string_view text, std::vector<uint8_t>& out) {
  if (text.size() % 2 != 0) return false;
  std::vector<uint8_t> bytes(text.size() / 2);
  if (!Decode(text.data(), bytes.size(), bytes.data())) return false;
  out.swap(bytes);
  return true;
}

// The same for digits with any of `separators` before, between or after the
// bytes and inside them ("0a:1b", "0a 1b\n"): false for another character or
// an odd number of digits.
inline bool DecodeSeparated(std::string_view text, std::string_view separators, std::vector<uint8_t>& out) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  int high = -1;
  for (const char c : text) {
    const int v = Value(c);
    if (v < 0) {
      if (separators.find(c) == std::string_view::npos) return false;
    } else if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  if (high >= 0) return false;
  out.swap(bytes);
  return true;
}

// The value of 1 to 16 digits, high digit first; false for none, for more
// and for a character that is no digit.
inline bool Number(std::string_view digits, uint64_t* value) {
  if (digits.empty() || digits.size() > 16) return false;
  uint64_t v = 0;
  for (const char c : digits) {
    const int d = Value(c);
    if (d < 0) return false;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  *value = v;
  return true;
}

}  // namespace hexdigits
