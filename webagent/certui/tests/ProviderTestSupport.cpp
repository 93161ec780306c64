/*
 * Helpers for the provider suites. They resolve fixture paths through
 * testing_support::FixturePath, write scratch files, and run openssl and Python's base64 module as
 * an independent check on the code under test.
 */
#include "ProviderTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "WinPath.h"

namespace providertest {

std::string Fixture(const std::string& relative) {
  return testing_support::FixturePath("PKI_FIXTURES", "pki_fixtures", relative);
}

std::string TokenFixture(const std::string& relative) {
  return testing_support::FixturePath("TOKEN_FIXTURES", "token_fixtures", relative);
}

std::string MachineFixture(const std::string& relative) { return testing_support::MachinePath(Fixture(relative)); }

// ReadText returns the file's bytes unchanged, so a trailing newline in the password file stays in
// the result.
std::string Password() { return ReadText(Fixture("password")); }

std::string WriteScratch(const std::string& name, const std::string& bytes) {
  // One folder for the whole test: ScratchDir empties it on every call.
  static const std::string dir = testing_support::ScratchDir("files");
  const std::string path = dir + "/" + name;
  testing_support::WriteFile(path, bytes);
  return path;
}

std::string ReadText(const std::string& host_path) {
  const Bytes b = testing_support::ReadFile(host_path);
  return std::string(b.begin(), b.end());
}

std::string Openssl(const std::string& arguments, const std::string& input) {
  const testing_support::CommandResult r = testing_support::RunCommand("openssl " + arguments, input);
  // The failure is recorded with EXPECT, so the test carries on and the caller still gets whatever
  // output there was.
  EXPECT_EQ(r.exit_code, 0) << "openssl " << arguments;
  return r.output;
}

std::string FromBase64(const std::string& text) {
  const testing_support::CommandResult r = testing_support::RunCommand(
      testing_support::OraclePython() + " -c 'import base64,sys; sys.stdout.buffer.write(base64.b64decode(sys.stdin.read(), "
      "validate=True))'",
      text);
  EXPECT_EQ(r.exit_code, 0) << "not Base64: " << text.substr(0, 40);
  return r.output;
}

// Unlike FromBase64, this does not check the exit code; only the output is returned.
std::string ToBase64(const std::string& bytes) {
  return testing_support::RunCommand(
             testing_support::OraclePython() + " -c 'import base64,sys; sys.stdout.write(base64.b64encode(sys.stdin.buffer.read())"
             ".decode())'",
             bytes)
      .output;
}

CCertItem FixtureUser() {
  CCertItem item;
  // Slot 0 holds the signing pair and slot 1 the key-management pair, both as machine paths.
  CopyField(item.storageType, "HARD_DISK");
  item.certLocation[0] = MachineFixture("npki/user/signCert.der");
  item.keyLocation[0] = MachineFixture("npki/user/signPri.key");
  item.certLocation[1] = MachineFixture("npki/user/kmCert.der");
  item.keyLocation[1] = MachineFixture("npki/user/kmPri.key");
  return item;
}

int LeftoverProfiles() {
  int n = 0;
  // Only this process's: other suites run beside it on the same machine.
  const std::string mine = "_qxweb-" + std::to_string(getpid()) + "-*";
  for (const auto& e : winpath::ListDirectory(ProfileFolder(), mine)) {
    (void)e;
    ++n;
  }
  return n;
}

}  // namespace providertest
