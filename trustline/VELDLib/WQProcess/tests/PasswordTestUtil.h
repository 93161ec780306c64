// Helpers of the password-protection tests: byte strings from hex, the key
// every test protects, openssl runs over files, and settings set for one
// scope.
#pragma once

#include "ByteString.h"
#include "ByteStringTestSupport.h"
#include "RecordTestUtil.h"
#include "ScopedSetting.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace pbetest {

using bytestring_tests::FromHex;
using rectest::hex;
using testing_support::ShellQuote;

inline ByteString Load(const std::string& path) { return bytestring_tests::BS(testing_support::ReadFile(path)); }

inline void Save(const std::string& path, const ByteString& bytes) {
  testing_support::WriteFile(path, bytes.getBytes(), size_t(bytes.getLength()));
}

// A P-256 PrivateKeyInfo from openssl, made once per run.
inline const ByteString& PrivateKeyInfo() {
  static const ByteString key = [] {
    const std::string dir = testing_support::ScratchDir("pbe-key");
    // genpkey writes EC keys in their own DER form; pkcs8 rewraps them.
    testing_support::Shell("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 | "
                           "openssl pkcs8 -topk8 -nocrypt -outform DER -out " +
                           ShellQuote(dir + "/key.der"));
    return Load(dir + "/key.der");
  }();
  return key;
}

// `openssl <args>` with both providers (the PBES1 ciphers, SEED and RC2 sit
// in the legacy one) over the input file; the output file's bytes, or an
// empty string (and a test failure) when openssl refuses. `then`, when
// given, is a command the output goes through first.
inline ByteString Openssl(const std::string& args, const ByteString& input, const std::string& then = "") {
  const std::string dir = testing_support::ScratchDir("pbe-openssl");
  Save(dir + "/in.der", input);
  const auto run = testing_support::RunCommand("openssl " + args + " -provider legacy -provider default -in " +
                                               ShellQuote(dir + "/in.der") +
                                               (then.empty() ? " -out " : " | " + then + " -out ") +
                                               ShellQuote(dir + "/out.der") + " 2>&1");
  EXPECT_EQ(run.exit_code, 0) << "openssl " << args << ": " << run.output;
  if (run.exit_code != 0) return ByteString();
  return Load(dir + "/out.der");
}

using testing_support::ScopedSetting;

}  // namespace pbetest
