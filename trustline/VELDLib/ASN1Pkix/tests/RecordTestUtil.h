// Helpers of the record tests: hex conversions, traces without their
// "[file:line]" parts, and the fixtures and oracle outputs they read.
#pragma once

#include "ByteString.h"
#include "TestSupport.h"

#include <cstdlib>
#include <string>

namespace rectest {

inline ByteString bs(const std::string& hex) {
  testing_support::Bytes b = testing_support::FromHex(hex);
  return ByteString(b.data(), static_cast<int>(b.size()));
}

inline std::string hex(const ByteString& s) {
  return testing_support::ToHex(s.getBytes(), static_cast<size_t>(s.getLength()), false);
}

inline std::string text(const ByteString& s) {
  return std::string(reinterpret_cast<const char*>(s.getBytes()), static_cast<size_t>(s.getLength()));
}

// A trace with every "[file:line]" header part taken out: what callers may
// rely on (classes, methods, labels, codes and fixed texts).
inline std::string chain(const ByteString& trace) {
  std::string t = text(trace);
  std::string out;
  for (size_t i = 0; i < t.size();) {
    if (t[i] == '[') {
      const size_t close = t.find(']', i);
      const size_t colon = t.find(':', i);
      if (close != std::string::npos && colon != std::string::npos && colon < close) {
        i = close + 1;
        continue;
      }
    }
    out += t[i++];
  }
  return out;
}

// The folder the fixture script filled before the suite ran.
inline std::string fixtures() {
  const char* v = std::getenv("RECORD_FIXTURES");
  return v != nullptr ? v : "record_fixtures";
}

// Runs a script under Debian's python3 (with pyasn1 and its modules) and
// returns what it prints.
inline testing_support::CommandResult python(const std::string& script) {
  return testing_support::RunCommand("/usr/bin/python3 -", script);
}

inline std::string oracleScript() {
  return testing_support::SourceDir() + "/trustline/VELDLib/ASN1Pkix/tests/record_oracle.py";
}

}  // namespace rectest
