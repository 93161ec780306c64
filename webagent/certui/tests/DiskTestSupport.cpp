/*
 * Helpers for the disk-medium suites: fixture paths and bytes under a configurable folder, openssl
 * and Python run as reference tools, and registry and file setup on a simulated machine. DiskTest
 * builds that machine in SetUp before it loads and initialises the provider, and TearDown takes
 * them down in reverse order. UserParts keeps the fixture bytes a CertKeyBlob points into, and
 * ExpectUserFiles checks a blob against the same files. ExpectPinAskedAgainAfterRefusal drives a
 * storage manager through scripted PIN dialogs and counts the prompts that appear.
 */
#include "DiskTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <functional>

#include "CPinDlg.h"
#include "CStorageManager.h"
#include "Dialog.h"
#include "Registry.h"
#include "ScriptedDialogs.h"
#include "internal/MediumLibrary.h"

namespace disktest {

// The DISK_FIXTURES environment variable names the root, else the relative folder disk_fixtures is
// used; with it unset, Fixture("password") gives "disk_fixtures/password".
std::string Fixture(const std::string& relative) {
  const char* dir = std::getenv("DISK_FIXTURES");
  return std::string(dir ? dir : "disk_fixtures") + "/" + relative;
}

std::string HostText(const std::string& host_path) {
  const Bytes b = testing_support::ReadFile(host_path);
  return std::string(b.begin(), b.end());
}

// The file's bytes are taken whole, so any trailing newline in the fixture becomes part of the
// password.
std::string Password() { return HostText(Fixture("password")); }

Bytes FixtureBytes(const std::string& relative) { return testing_support::ReadFile(Fixture(relative)); }

std::string Openssl(const std::string& arguments, const std::string& input) {
  const testing_support::CommandResult r = testing_support::RunCommand("openssl " + arguments, input);
  // EXPECT rather than ASSERT: a failing command marks the test failed but its output is still
  // returned, so the caller goes on.
  EXPECT_EQ(r.exit_code, 0) << "openssl " << arguments;
  return r.output;
}

// The bytes reach Python on stdin and come back through sys.stdout.write, so the Base64 text
// carries no trailing newline.
std::string ToBase64(const Bytes& bytes) {
  return testing_support::RunCommand(
             testing_support::OraclePython() + " -c 'import base64,sys; sys.stdout.write(base64.b64encode(sys.stdin.buffer.read())"
             ".decode())'",
             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
      .output;
}

// The public key of a password-protected key file as openssl opens it:
// the SEED form through the openssl SEED cipher (open_seed_key.sh), the
// standard form through openssl pkey.
std::string PublicKeyOf(const std::string& host_key, const std::string& password) {
  const std::string asn1 = Openssl("asn1parse -inform DER -in " + testing_support::ShellQuote(host_key));
  // When the asn1parse dump contains that object identifier, the key goes through the shell
  // script; any other key goes through openssl pkey. The script's output gets a newline appended,
  // so both branches give text that ends in one, as pkey's PEM output does.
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
  // The key is created before the value is set; on failure the ASSERT returns from this helper
  // only, so callers that must stop have to check HasFatalFailure.
  ASSERT_TRUE(winpath::registry::CreateKey(winpath::Hive::kLocalMachine, certui::kMediumLibrariesKey));
  winpath::RegValue v;
  v.type = winpath::kRegSz;
  v.data.assign(path.begin(), path.end());
  // A string registry value keeps its terminating zero byte in the data.
  v.data.push_back(0);
  ASSERT_TRUE(winpath::registry::SetValue(winpath::Hive::kLocalMachine, certui::kMediumLibrariesKey, typeName, v));
}

// The blob's pointers point into this object's vectors, so it stays valid only while this
// UserParts lives and is not loaded again. Without withKm the km parts are emptied and the blob's
// km fields are left as CertKeyBlob has them by default.
CertKeyBlob UserParts::Load(const std::string& user, bool withKm) {
  const std::string dir = "users/" + user + "/";
  signCert = FixtureBytes(dir + "signCert.der");
  signKey = FixtureBytes(dir + "signPri.key");
  kmCert = withKm ? FixtureBytes(dir + "kmCert.der") : Bytes();
  kmKey = withKm ? FixtureBytes(dir + "kmPri.key") : Bytes();
  CertKeyBlob b;
  b.signCert = signCert.data();
  b.signCertLength = static_cast<uint32_t>(signCert.size());
  b.signKey = signKey.data();
  b.signKeyLength = static_cast<uint32_t>(signKey.size());
  if (withKm) {
    b.kmCert = kmCert.data();
    b.kmCertLength = static_cast<uint32_t>(kmCert.size());
    b.kmKey = kmKey.data();
    b.kmKeyLength = static_cast<uint32_t>(kmKey.size());
  }
  return b;
}

// All four parts are compared, so a blob without a key-management pair fails the last two checks.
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
  // Python's sorted listdir gives one name per line; blank lines are dropped.
  const std::string out = testing_support::Python(
      "import os,sys\nfor n in sorted(os.listdir(sys.argv[1])): print(n)", {host});
  std::vector<std::string> names;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

void DiskTest::SetUp() {
  // Each test gets its own scratch root; the drives have empty host paths, and their folders c, d
  // and e are made under the root by hand.
  root_ = testing_support::ScratchDir("machine");
  winpath::Machine m;
  m.root = root_;
  m.drives = {winpath::Drive{'C', winpath::DriveType::kFixed, "", ""},
              winpath::Drive{'D', winpath::DriveType::kFixed, "", ""},
              winpath::Drive{'E', winpath::DriveType::kRemovable, "", ""}};
  // The machine must be in place before the provider loads, since Load and Init may touch its
  // paths.
  machine_ = std::make_unique<winpath::ScopedMachine>(m);
  for (const char* d : {"c", "d", "e"}) std::filesystem::create_directories(root_ + "/" + d);
  ASSERT_EQ(provider.Load(), 0);
  ASSERT_EQ(provider.Init(nullptr), 0);
}

void DiskTest::TearDown() {
  // The provider is unloaded before the machine it ran on is removed.
  provider.Unload();
  machine_.reset();
}

void DiskTest::PutUser(const std::string& user, const std::string& windows_folder) {
  const std::string host = winpath::ToHost(windows_folder);
  // An empty host path means the Windows path maps to no drive of the machine.
  ASSERT_FALSE(host.empty()) << windows_folder;
  std::filesystem::create_directories(host);
  // overwrite_existing lets a user be put into the same folder twice.
  for (const auto& f : std::filesystem::directory_iterator(Fixture("users/" + user)))
    std::filesystem::copy_file(f.path(), host + "/" + f.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
}

void ExpectPinAskedAgainAfterRefusal(CCryptoProvider* provider, int code, const std::string& right,
                                     const std::string& wrong) {
  using dialog::Action;
  // One scenario: prompts and results run in parallel, one element per LoadCertList call, and a
  // result of 1 is the medium's single entry listed, -1 a refusal or cancel.
  struct Case {
    const char* name;
    const char* given;                         // null: none given
    std::vector<std::vector<Action>> prompts;  // the answers of each operation's prompts
    std::vector<int> results;                  // of LoadCertList, operation by operation
    size_t shown;                              // operations that showed a prompt
  };
  const std::vector<Action> typed = {Action::Type(CPinDlg::kPinEdit, right), Action::Press(dialog::kIdOk)};
  const std::vector<Action> wrongTyped = {Action::Type(CPinDlg::kPinEdit, wrong), Action::Press(dialog::kIdOk)};
  // For "refused when typed, then asked again": operation 0 gets the wrong PIN typed and gives -1,
  // operation 1 gets the right one and gives 1, and both showed a prompt, so shown is 2.
  const Case cases[] = {
      {"given", right.c_str(), {{}, {}}, {1, 2}, 0},
      {"prompted once, then kept", nullptr, {typed, {}}, {1, 2}, 1},
      {"cancelled", nullptr, {{Action::Cancel()}}, {-1}, 1},
      {"refused when given, then asked", wrong.c_str(), {{}, typed}, {-1, 1}, 1},
      {"refused when typed, then asked again", nullptr, {wrongTyped, typed}, {-1, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh manager per case, so a PIN kept by one case cannot leak into the next.
    CStorageManager manager;
    ASSERT_EQ(manager.Create(provider, code, 0, c.given), 0);
    size_t shown = 0;
    for (size_t i = 0; i < c.results.size(); ++i) {
      // The script answers only the prompts of this one operation; the handler routes dialogs to
      // it until the end of the iteration.
      testing_support::ScriptedDialogs script(c.prompts[i]);
      dialog::ScopedDialogHandler handler(std::ref(script));
      EXPECT_EQ(manager.GetStorage()->LoadCertList(), c.results[i]) << "operation " << i;
      // An operation counts as shown when its script saw any dialog.
      shown += script.seen.empty() ? 0 : 1;
    }
    EXPECT_EQ(shown, c.shown);
  }
}

}  // namespace disktest
