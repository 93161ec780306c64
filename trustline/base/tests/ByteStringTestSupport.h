// The one set of adapters between Trustline's ByteString and the byte
// vectors and hex texts of testing_support, for the tests of every layer
// (trustline_base_test_support).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ByteString.h"
#include "TestSupport.h"

namespace bytestring_tests {

using testing_support::Bytes;

// Bytes as a ByteString (an empty vector may give a null one), and back.
inline ByteString BS(const Bytes& b) { return ByteString(b.data(), static_cast<int>(b.size())); }
inline Bytes B(const ByteString& s) { return Bytes(s.getBytes(), s.getBytes() + s.getLength()); }

// A text's bytes, zero bytes and all, as a ByteString, and back.
inline ByteString BS(std::string_view text) { return ByteString(text.data(), static_cast<int>(text.size())); }
inline std::string Str(const ByteString& s) {
  return std::string(reinterpret_cast<const char*>(s.getBytes()), static_cast<size_t>(s.getLength()));
}

// Hex text, blanks and colons between bytes allowed, as a ByteString; throws
// std::invalid_argument on bad text.
inline ByteString FromHex(std::string_view hex) { return BS(testing_support::FromHex(hex)); }

// The bytes in hex, lower case or upper case.
inline std::string Hex(const ByteString& s) {
  return testing_support::ToHex(s.getBytes(), static_cast<size_t>(s.getLength()));
}
inline std::string UpperHex(const ByteString& s) {
  return testing_support::ToHex(s.getBytes(), static_cast<size_t>(s.getLength()), true);
}

}  // namespace bytestring_tests
