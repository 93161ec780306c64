/*
 * Shared helpers for the core suites. They build fixture paths and read fixture files, write a
 * config that trusts the fixture trust folder and then call QXInit, copy blocks the core allocates
 * and free them, run oracle commands, and read the core's error number.
 */
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace coretest {

std::string Fixture(const std::string& relative) {
  return testing_support::FixturePath("PKI_FIXTURES", "pki_fixtures", relative);
}

std::string TokenFixture(const std::string& relative) {
  return testing_support::FixturePath("TOKEN_FIXTURES", "token_fixtures", relative);
}

std::string Password() {
  const Bytes b = testing_support::ReadFile(Fixture("password"));
  return std::string(b.begin(), b.end());
}

Bytes FixtureBytes(const std::string& relative) { return testing_support::ReadFile(Fixture(relative)); }

// Both paths go through MachinePath before the core sees them. `extra` is appended after
// TrustFolder, so its lines stay in the [VXTCore] section.
int InitCore(const std::string& extra) {
  const std::string dir = testing_support::ScratchDir("config");
  const std::string path = dir + "/VXTCore.conf";
  testing_support::WriteFile(path, "[VXTCore]\nTrustFolder=" + testing_support::MachinePath(Fixture("trust")) +
                                       "\n" + extra);
  return QXInit(testing_support::MachinePath(path).c_str());
}

Bytes Take(unsigned char* block, int length) {
  Bytes b;
  if (block && length > 0) b.assign(block, block + length);
  // QXFree runs even when the length is zero or negative, so a block is released whatever the call
  // reported.
  QXFree(block);
  return b;
}

std::string TakeText(char* text) {
  std::string s = text ? text : "";
  QXFree(text);
  return s;
}

std::string Oracle(const std::string& command, const std::string& input) {
  const testing_support::CommandResult r = testing_support::RunCommand(command, input);
  EXPECT_EQ(r.exit_code, 0) << command;
  return r.output;
}

int LastError() {
  // Starts at -1 so a call that writes nothing reads back as -1, not as success.
  int code = -1;
  QXGetErrorNum(&code);
  return code;
}

}  // namespace coretest
