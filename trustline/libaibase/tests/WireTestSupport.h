// Helpers of the validation-client tests: byte strings from hex, and the
// outside oracles (Python's struct packing, iconv) the expectations come from.
#pragma once

#include <string>

#include "ByteString.h"
#include "TestSupport.h"

namespace wiretest {

inline ByteString FromHex(const std::string& hex) {
  const testing_support::Bytes b = testing_support::FromHex(hex);
  return ByteString(b.data(), static_cast<int>(b.size()));
}

inline std::string Hex(const ByteString& bs) {
  return testing_support::ToHex(bs.getBytes(), static_cast<size_t>(bs.getLength()));
}

inline std::string Str(const ByteString& bs) {
  return std::string(bs.getString(), static_cast<size_t>(bs.getLength()));
}

// The oracle runners every component's tests share: a Python 3 program's
// output, and a UTF-8 text in code page 949 by iconv.
using testing_support::Cp949;
using testing_support::Python;

}  // namespace wiretest
