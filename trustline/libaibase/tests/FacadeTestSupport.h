// Helpers of the crypto facade tests: the expected trace line, and the
// outside oracles (the openssl command line with its legacy provider for
// SEED, md5sum, sha1sum and rhash) the expectations come from.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ByteString.h"
#include "CLErrorBase.h"
#include "TestSupport.h"
#include "WireTestSupport.h"

namespace facadetest {

// One client trace line as the error trace writes it, then its detail.
inline std::string Line(const std::string& location, const std::string& step, int code,
                        const std::string& detail) {
  return location + " - " + step + "(" + std::to_string(code) + ")\r\n" + detail;
}

// `openssl <args>` with the legacy provider beside the default one, the
// input on its standard input; its standard output in hex. A refusal fails
// the test and gives "".
inline std::string Openssl(const std::string& args, const ByteString& input = ByteString()) {
  const std::string bytes(input.getString(), static_cast<size_t>(input.getLength()));
  const auto run = testing_support::RunCommand("openssl " + args + " -provider legacy -provider default", bytes);
  EXPECT_EQ(run.exit_code, 0) << "openssl " << args;
  if (run.exit_code != 0) return "";
  return testing_support::ToHex(reinterpret_cast<const uint8_t*>(run.output.data()), run.output.size());
}

// The first word of a command's output.
inline std::string FirstWord(const std::string& command, const std::string& input = "") {
  const auto run = testing_support::RunCommand(command, input);
  EXPECT_EQ(run.exit_code, 0) << command;
  return run.output.substr(0, run.output.find_first_of(" \t\r\n"));
}

// The hex digest of bytes: openssl dgst for MD5 and SHA-1, rhash for HAS-160.
inline std::string OracleDigest(int algorithm, const std::string& data) {
  if (algorithm == 1020) return FirstWord("rhash --has160 -p '%x{has160}\\n' -", data);
  return FirstWord(std::string("openssl dgst -r -") + (algorithm == 1002 ? "md5" : "sha1"), data);
}

// The hex digest of a file: md5sum, sha1sum or rhash.
inline std::string OracleFileDigest(int algorithm, const std::string& path) {
  const std::string quoted = testing_support::ShellQuote(path);
  if (algorithm == 1020) return FirstWord("rhash --has160 -p '%x{has160}\\n' " + quoted);
  return FirstWord(std::string(algorithm == 1002 ? "md5sum " : "sha1sum ") + quoted);
}

// A file of the fixture folder make_crypto_facade_fixtures.sh fills.
inline std::string Fixture(const std::string& name) {
  return testing_support::TestSetting("CRYPTO_FACADE_FIXTURES") + "/" + name;
}

inline ByteString Load(const std::string& name) { return wiretest::BS(testing_support::ReadFile(Fixture(name))); }

// The bytes written to a fresh scratch file; its path.
inline std::string Save(const std::string& name, const ByteString& data) {
  const std::string path = testing_support::ScratchDir("facade_" + name) + "/" + name;
  testing_support::WriteFile(path, data.getBytes(), static_cast<size_t>(data.getLength()));
  return path;
}

// What a failed facade call leaves: its code, the resultCode (kFailed: any
// processing code above 0), its line, and a text its detail holds ("": no
// detail at all).
struct Expected {
  enum : int { kFailed = -1 };
  int code;
  int resultCode;
  std::string line;
  const char* detailFrom;
};

// The trace is the one line and the detail of the object that failed
// beneath it, and never carries `secret`.
inline void CheckTrace(CLErrorBase& object, int code, const Expected& e, const char* secret = nullptr) {
  EXPECT_EQ(code, e.code);
  if (e.resultCode == Expected::kFailed) {
    EXPECT_GT(object.GetResultCode(), 0);
  } else {
    EXPECT_EQ(object.GetResultCode(), e.resultCode);
  }
  const std::string text = wiretest::Str(object.GetErrorTrace());
  ASSERT_EQ(text.substr(0, e.line.size()), e.line) << text;
  const std::string detail = text.substr(e.line.size());
  if (e.detailFrom[0] == '\0') {
    EXPECT_EQ(detail, "");
  } else {
    EXPECT_EQ(detail.substr(0, 1), "[");
    EXPECT_NE(detail.find(e.detailFrom), std::string::npos) << detail;
  }
  if (secret != nullptr) {
    EXPECT_EQ(text.find(secret), std::string::npos);
  }
}

}  // namespace facadetest
