// The framing the key-processing fuzz targets read their pieces in: two
// length octets, then that many bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ByteString.h"

namespace fuzz_framing {

// The next piece; what is left of the input when the length runs past it,
// nothing when fewer than two octets are left.
inline ByteString Take(const uint8_t*& data, size_t& size) {
  if (size < 2) return ByteString();
  size_t length = (static_cast<size_t>(data[0]) << 8) | data[1];
  data += 2;
  size -= 2;
  if (length > size) length = size;
  ByteString piece(data, static_cast<int>(length));
  data += length;
  size -= length;
  return piece;
}

}  // namespace fuzz_framing
