// UCS-2 text as the library holds it in a ByteString: two bytes per unit,
// low byte first. Shared by the code-page converters.
#pragma once

#include <climits>
#include <new>
#include <string>
#include <string_view>

#include "ByteString.h"

namespace trustline_base {

// A trailing odd byte is read as a unit whose high byte is 0.
inline std::u16string Ucs2FromBytes(const ByteString& s) {
  const unsigned char* p = s.getBytes();
  const size_t n = static_cast<size_t>(s.getLength() > 0 ? s.getLength() : 0);
  std::u16string units;
  units.reserve((n + 1) / 2);
  for (size_t i = 0; i < n; i += 2) {
    const unsigned high = i + 1 < n ? p[i + 1] : 0;
    units.push_back(static_cast<char16_t>(p[i] | (high << 8)));
  }
  return units;
}

inline std::string Ucs2ToBytes(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

// Stores a converted text; false when it does not fit a ByteString or memory
// fails (the output is then unchanged). An empty text gives a null output.
inline bool Store(const std::string& bytes, ByteString& out) {
  if (bytes.size() >= static_cast<size_t>(INT_MAX)) return false;
  if (bytes.empty()) {
    out.clear();
    return true;
  }
  ByteString result(bytes.data(), static_cast<int>(bytes.size()));
  if (result.getLastError() != 0) return false;
  out = result;
  return out.getLastError() == 0;
}

// The bytes of a string as a view.
inline std::string_view View(const ByteString& s) {
  return std::string_view(s.getString(), static_cast<size_t>(s.getLength() > 0 ? s.getLength() : 0));
}

// Runs one conversion (a callable giving the output bytes) and stores its
// result in `out`; `noMemory` when memory fails, and `out` is then unchanged.
template <typename Convert>
int ConvertInto(ByteString& out, int noMemory, Convert convert) {
  try {
    return Store(convert(), out) ? 0 : noMemory;
  } catch (const std::bad_alloc&) {
    return noMemory;
  }
}

}  // namespace trustline_base
