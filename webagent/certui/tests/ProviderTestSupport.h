// Shared pieces of the provider suites: the generated PKI fixtures, the
// openssl command line as oracle, and entries for the fixture user.
#pragma once

#include <string>

#include "CCertItem.h"
#include "TestSupport.h"

namespace providertest {

using testing_support::Bytes;

// A host path inside the generated fixture folder, and its machine path.
std::string Fixture(const std::string& relative);
std::string MachineFixture(const std::string& relative);
std::string Password();
// A host path inside the crypto core's token fixtures (keys with an identity
// random number, identity-data certificates).
std::string TokenFixture(const std::string& relative);

// A scratch file of this test (host path) holding `bytes`.
std::string WriteScratch(const std::string& name, const std::string& bytes);
std::string ReadText(const std::string& host_path);

// The openssl command line; fails the test when it exits non-zero.
std::string Openssl(const std::string& arguments, const std::string& input = {});

// Base64 both ways through Python's standard library.
std::string FromBase64(const std::string& text);
std::string ToBase64(const std::string& bytes);

// The fixture user's folder entry (hard disk): signing and key-management
// certificate and key paths of the machine.
CCertItem FixtureUser();

// The files of the user's private profile folder that an operation left.
int LeftoverProfiles();

}  // namespace providertest
