// Length octets, read through bounds checks and written in DER's minimal form.
// Shared by the codec, the sequence split and the OCTET STRING segment walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace veld {
namespace ber {

enum class Length {
  Definite,    // `length` holds the declared content length
  Indefinite,  // the 0x80 octet; the content ends at 00 00
  Missing,     // no length octet at all
  Cut,         // long form whose length octets run past the data
  TooLong,     // more than four length octets, or a value of 2^31 or more
};

// Reads the length octets at data[pos] (never beyond data[size - 1]) and moves
// pos past them (past the 0x80 for an indefinite length).
inline Length readLength(const uint8_t* data, size_t size, size_t& pos, size_t& length) {
  if (pos >= size) return Length::Missing;
  uint8_t first = data[pos];
  if (first < 0x80) {
    length = first;
    pos += 1;
    return Length::Definite;
  }
  if (first == 0x80) {
    pos += 1;
    return Length::Indefinite;
  }
  size_t count = first & 0x7F;
  if (count > 4) return Length::TooLong;
  if (count > size - pos - 1) return Length::Cut;
  uint64_t value = 0;
  for (size_t i = 1; i <= count; ++i) value = (value << 8) | data[pos + i];
  if (value > 0x7FFFFFFF) return Length::TooLong;
  length = static_cast<size_t>(value);
  pos += 1 + count;
  return Length::Definite;
}

// True when the long form (0x81 ..) was used at data[at]; the codec numbers
// its length failures by form.
inline bool isLongForm(const uint8_t* data, size_t size, size_t at) {
  return at < size && data[at] > 0x80;
}

inline void appendLength(std::string& out, size_t length) {
  if (length < 0x80) {
    out += static_cast<char>(length);
    return;
  }
  char digits[sizeof(size_t)];
  size_t n = 0;
  for (size_t v = length; v != 0; v >>= 8) digits[n++] = static_cast<char>(v & 0xFF);
  out += static_cast<char>(0x80 | n);
  while (n > 0) out += digits[--n];
}

}  // namespace ber
}  // namespace veld
