// The outside programs the primitive tests check against, and the byte
// helpers they share. A missing program makes its test fail.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace primitives_tests {

using testing_support::Bytes;
using testing_support::FromHex;
using testing_support::ShellQuote;
using testing_support::ToHex;

// Runs an oracle command with `input` on its standard input and returns what
// it printed; records a test failure when it does not run cleanly.
inline std::string RunOracle(const std::string& command, const Bytes& input) {
  auto result = testing_support::RunCommand(
      command, std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
  EXPECT_EQ(result.exit_code, 0) << "oracle failed: " << command;
  return result.output;
}

// Runs one of the Python scripts beside the tests with `input` on its
// standard input; the lines it printed.
inline std::vector<std::string> RunTestScript(const std::string& script, const std::string& input) {
  auto run = testing_support::RunCommand(
      testing_support::OraclePython() + " " +
          ShellQuote(testing_support::SourceDir() + "/trustline/VELDLib/primitives/tests/" + script),
      input);
  EXPECT_EQ(run.exit_code, 0) << script << " needs python3 with its modules";
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < run.output.size()) {
    size_t end = run.output.find('\n', start);
    if (end == std::string::npos) end = run.output.size();
    lines.push_back(run.output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// ECB through `openssl enc`; the legacy provider carries single DES.
inline Bytes OpensslEcb(const std::string& cipher, const Bytes& key, const Bytes& data, bool decrypt = false) {
  std::string cmd = "openssl enc -" + cipher + " -nopad -provider legacy -provider default -K " + ToHex(key) +
                    (decrypt ? " -d" : "");
  return AsBytes(RunOracle(cmd, data));
}

// Reproducible filler data.
inline Bytes PseudoRandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes out(n);
  for (auto& b : out) b = uint8_t(gen());
  return out;
}

// Word packing of the 8-byte block functions: two little-endian words.
inline void LoadBlock(const uint8_t* p, uint32_t w[2]) {
  w[0] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  w[1] = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
}
inline void StoreBlock(const uint32_t w[2], uint8_t* p) {
  for (int i = 0; i < 4; ++i) {
    p[i] = uint8_t(w[0] >> (8 * i));
    p[4 + i] = uint8_t(w[1] >> (8 * i));
  }
}

}  // namespace primitives_tests
