// Small conversions between the test tables' hex texts and ByteString.
#pragma once

#include "ByteString.h"
#include "TestSupport.h"

#include <string>

namespace asn1test {

inline ByteString bs(const std::string& hex) {
  testing_support::Bytes b = testing_support::FromHex(hex);
  return ByteString(b.data(), static_cast<int>(b.size()));
}

inline std::string hex(const ByteString& s) {
  return testing_support::ToHex(s.getBytes(), static_cast<size_t>(s.getLength()), true);
}

// Runs a script under the oracles' python3 (which has pyasn1) and returns what
// it prints; a failing run fails the calling test through the exit code.
inline testing_support::CommandResult python(const std::string& script) {
  return testing_support::RunCommand(testing_support::OraclePython() + " -", script);
}

}  // namespace asn1test
