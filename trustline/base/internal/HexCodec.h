// Hexadecimal digits for the whole of Trustline: the byte string's hex
// forms, the generators' key settings and the curve constants written as
// text. constexpr, so that constants spelled in hex become words at compile
// time.
#pragma once

namespace trustline_base {

// The value of one digit in either case; -1 for every other character.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digit of the low four bits of `nibble`.
constexpr char UpperHexDigit(unsigned nibble) { return "0123456789ABCDEF"[nibble & 15]; }
constexpr char LowerHexDigit(unsigned nibble) { return "0123456789abcdef"[nibble & 15]; }

}  // namespace trustline_base
