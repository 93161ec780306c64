// Shared pieces of the crypto-core suites: the generated fixtures, running
// the core with a configuration that trusts the test CA, and taking blocks
// the core hands out.
#pragma once

#include "TestSupport.h"
#include "VXTCore.h"

#include <string>

namespace coretest {

using testing_support::Bytes;

// A path inside the generated fixture folder.
std::string Fixture(const std::string& relative);
// A path inside the token fixture folder (token pairs, keys with R, VID
// certificates).
std::string TokenFixture(const std::string& relative);
// The password of every fixture key.
std::string Password();
Bytes FixtureBytes(const std::string& relative);

// Writes a configuration trusting the fixture CA folder (plus `extra` lines
// under [VXTCore]) and runs QXInit with it; returns QXInit's result.
int InitCore(const std::string& extra = "");

// Copies a block the core handed out and releases it with QXFree.
Bytes Take(unsigned char* block, int length);
std::string TakeText(char* text);

// Runs an oracle command; fails the test when it exits non-zero.
std::string Oracle(const std::string& command, const std::string& input = {});
// The last error code of the core.
int LastError();

}  // namespace coretest
