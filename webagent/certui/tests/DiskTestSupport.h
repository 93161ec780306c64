// The machine the disk media's suites run on: a root of their own with
// drive C, a removable drive E and a fixed drive D, the crypto core's
// provider, and the certificates the fixture script made.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CHardDiskStorage.h"
#include "CVXTCoreProvider.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace disktest {

using testing_support::Bytes;

// A host path inside the generated fixture folder.
std::string Fixture(const std::string& relative);
std::string Password();
Bytes FixtureBytes(const std::string& relative);
// A host file's bytes as a string.
std::string HostText(const std::string& host_path);

// The openssl command line; fails the test when it exits non-zero.
std::string Openssl(const std::string& arguments, const std::string& input = {});
std::string ToBase64(const Bytes& bytes);

// The public key of a password-protected key file as openssl opens it:
// the SEED form through the openssl SEED cipher, the standard form through
// openssl pkey.
std::string PublicKeyOf(const std::string& host_key, const std::string& password);

// Points a medium's library setting at a machine path.
void SetMediumLibrary(const char* typeName, const std::string& path);

// The files of a fixture user, kept for the blobs that point into them.
struct UserParts {
  Bytes signCert, signKey, kmCert, kmKey;
  // Reads users/<user>'s signing pair and, with `withKm`, its key-management
  // pair (else those parts are emptied); a blob of what was read.
  CertKeyBlob Load(const std::string& user, bool withKm);
};

// Checks that a blob holds the four files of a fixture user.
void ExpectUserFiles(const CertKeyBlob& blob, const std::string& user);

// Lists a PIN medium the storage manager makes by `code`, operation after
// operation, through its PIN prompts: a PIN given, prompted once and kept,
// cancelled, refused when given and when typed and then asked for again.
// `wrong` is a PIN the medium refuses; the medium holds one entry.
void ExpectPinAskedAgainAfterRefusal(CCryptoProvider* provider, int code, const std::string& right,
                                     const std::string& wrong);

// The names in a machine folder as Python lists them, sorted.
std::vector<std::string> Listing(const std::string& windows_folder);

class DiskTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Copies the files of fixture users/<user> into a machine folder (made
  // when missing).
  void PutUser(const std::string& user, const std::string& windows_folder);
  static std::string Host(const std::string& windows_path) { return winpath::ToHost(windows_path); }
  static bool Exists(const std::string& windows_path) { return winpath::GetAttributes(windows_path).exists; }
  // The Base64 text of a fixture file, by Python.
  static std::string FixtureBase64(const std::string& relative) { return ToBase64(FixtureBytes(relative)); }

  std::string root_;
  std::unique_ptr<winpath::ScopedMachine> machine_;
  CVXTCoreProvider provider;
};

// A hard disk whose list can be given entries the way a medium adds them
// (the registry entries no medium lists).
class TestHardDisk : public CHardDiskStorage {
 public:
  using CKeyStorage::AddEntry;
  int last_error() const { return lastError; }
};

}  // namespace disktest
