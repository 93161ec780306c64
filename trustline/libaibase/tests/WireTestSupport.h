// Helpers of the validation-client tests: byte strings from hex, and the
// outside oracles (Python's struct packing, iconv) the expectations come from.
#pragma once

#include <string>
#include <vector>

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

// Runs a Python 3 program (Debian's interpreter) with the given arguments and
// returns what it prints, trailing line end removed. The test fails when the
// interpreter is missing.
std::string Python(const std::string& program, const std::vector<std::string>& args = {});

// A UTF-8 text in code page 949, converted by iconv.
std::string Cp949(const std::string& utf8);

}  // namespace wiretest
