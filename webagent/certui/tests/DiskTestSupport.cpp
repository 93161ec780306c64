#include "DiskTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "Registry.h"
#include "internal/MediumLibrary.h"

namespace disktest {

std::string Fixture(const std::string& relative) {
  const char* dir = std::getenv("DISK_FIXTURES");
  return std::string(dir ? dir : "disk_fixtures") + "/" + relative;
}

std::string HostText(const std::string& host_path) {
  const Bytes b = testing_support::ReadFile(host_path);
  return std::string(b.begin(), b.end());
}

std::string Password() { return HostText(Fixture("password")); }

Bytes FixtureBytes(const std::string& relative) { return testing_support::ReadFile(Fixture(relative)); }

std::string Openssl(const std::string& arguments, const std::string& input) {
  const testing_support::CommandResult r = testing_support::RunCommand("openssl " + arguments, input);
  EXPECT_EQ(r.exit_code, 0) << "openssl " << arguments;
  return r.output;
}

std::string ToBase64(const Bytes& bytes) {
  return testing_support::RunCommand(
             "/usr/bin/python3 -c 'import base64,sys; sys.stdout.write(base64.b64encode(sys.stdin.buffer.read())"
             ".decode())'",
             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
      .output;
}

// The public key of a password-protected key file as openssl opens it:
// the SEED form through the openssl SEED cipher (open_seed_key.sh), the
// standard form through openssl pkey.
std::string PublicKeyOf(const std::string& host_key, const std::string& password) {
  const std::string asn1 = Openssl("asn1parse -inform DER -in " + testing_support::ShellQuote(host_key));
  if (asn1.find(":1.2.410.200004.1.15") != std::string::npos)
    return testing_support::Shell("bash " +
                                  testing_support::ShellQuote(testing_support::SourceDir() +
                                                              "/outside/pkicommon/tests/open_seed_key.sh") +
                                  " " + testing_support::ShellQuote(host_key) + " " +
                                  testing_support::ShellQuote(password)) + "\n";
  return Openssl("pkey -inform DER -in " + testing_support::ShellQuote(host_key) + " -passin pass:" +
                 testing_support::ShellQuote(password) + " -pubout");
}

void SetMediumLibrary(const char* typeName, const std::string& path) {
  ASSERT_TRUE(winpath::registry::CreateKey(winpath::Hive::kLocalMachine, certui::kMediumLibrariesKey));
  winpath::RegValue v;
  v.type = winpath::kRegSz;
  v.data.assign(path.begin(), path.end());
  v.data.push_back(0);
  ASSERT_TRUE(winpath::registry::SetValue(winpath::Hive::kLocalMachine, certui::kMediumLibrariesKey, typeName, v));
}

void ExpectUserFiles(const CertKeyBlob& blob, const std::string& user) {
  auto bytes = [](const unsigned char* p, uint32_t n) { return Bytes(p, p + n); };
  const std::string dir = "users/" + user + "/";
  EXPECT_EQ(bytes(blob.signCert, blob.signCertLength), FixtureBytes(dir + "signCert.der"));
  EXPECT_EQ(bytes(blob.signKey, blob.signKeyLength), FixtureBytes(dir + "signPri.key"));
  EXPECT_EQ(bytes(blob.kmCert, blob.kmCertLength), FixtureBytes(dir + "kmCert.der"));
  EXPECT_EQ(bytes(blob.kmKey, blob.kmKeyLength), FixtureBytes(dir + "kmPri.key"));
}

std::vector<std::string> Listing(const std::string& windows_folder) {
  const std::string host = winpath::ToHost(windows_folder);
  const std::string out = testing_support::Python(
      "import os,sys\nfor n in sorted(os.listdir(sys.argv[1])): print(n)", {host});
  std::vector<std::string> names;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

void DiskTest::SetUp() {
  root_ = testing_support::ScratchDir("machine");
  winpath::Machine m;
  m.root = root_;
  m.drives = {winpath::Drive{'C', winpath::DriveType::kFixed, "", ""},
              winpath::Drive{'D', winpath::DriveType::kFixed, "", ""},
              winpath::Drive{'E', winpath::DriveType::kRemovable, "", ""}};
  machine_ = std::make_unique<winpath::ScopedMachine>(m);
  for (const char* d : {"c", "d", "e"}) std::filesystem::create_directories(root_ + "/" + d);
  ASSERT_EQ(provider.Load(), 0);
  ASSERT_EQ(provider.Init(nullptr), 0);
}

void DiskTest::TearDown() {
  provider.Unload();
  machine_.reset();
}

void DiskTest::PutUser(const std::string& user, const std::string& windows_folder) {
  const std::string host = winpath::ToHost(windows_folder);
  ASSERT_FALSE(host.empty()) << windows_folder;
  std::filesystem::create_directories(host);
  for (const auto& f : std::filesystem::directory_iterator(Fixture("users/" + user)))
    std::filesystem::copy_file(f.path(), host + "/" + f.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace disktest
