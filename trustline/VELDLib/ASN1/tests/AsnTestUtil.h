// The codec tests' short names for the shared conversions between the test
// tables' hex texts and ByteString, and their pyasn1 runner.
#pragma once

#include "ByteStringTestSupport.h"
#include "TestSupport.h"

#include <string>

namespace asn1test {

// bs(hex text): the bytes; hex(bytes): upper-case hex.
inline constexpr auto& bs = bytestring_tests::FromHex;
inline constexpr auto& hex = bytestring_tests::UpperHex;

// Runs a script under the oracles' python3 (which has pyasn1) and returns what
// it prints; a failing run fails the calling test through the exit code.
inline testing_support::CommandResult python(const std::string& script) {
  return testing_support::RunCommand(testing_support::OraclePython() + " -", script);
}

}  // namespace asn1test
