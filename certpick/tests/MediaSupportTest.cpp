// What the dialog's smart-card, token and phone buttons rest on: the phone
// parameter text, version texts and the phone library's version, the phone
// window, one-document downloads over the loopback server, and the token
// driver list's root and HSM certificates (pinned by the SHA-1 that
// sha1sum computes).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AsciiText.h"
#include "BrowserWindow.h"
#include "CByteBlob.h"
#include "CSecurityTokenProvider.h"
#include "CertpickPaths.h"
#include "CertpickTestSupport.h"
#include "HttpGet.h"
#include "LoopbackServer.h"
#include "PhoneParameters.h"
#include "PhoneWindow.h"
#include "Registry.h"
#include "TokenDriverCertificates.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;
using certpick_test::CoreService;
using certpick_test::TestMachine;
using ts::Bytes;
using ts::ShellQuote;
using winpath::Hive;

// The Windows settings key that SetSetting writes to and that the tests delete values from.
constexpr char kCertpickKey[] = "Software\\NVL\\Certpick";

// The token fixtures' root and HSM certificates and driver lists.
std::string Media(const std::string& name) {
  // A name under drivers/ loses its 8-character prefix and moves to drivers/media; every other
  // name lies under hsm/.
  if (name.rfind("drivers/", 0) == 0) return certpick_test::TokenFixture("drivers/media/" + name.substr(8));
  return certpick_test::TokenFixture("hsm/" + name);
}

void SetSetting(const char* name, const std::string& value) {
  // The key is created first so that a value can be written on a fresh machine. An ASSERT failing
  // here returns from this helper only, although it still marks the test as failed.
  ASSERT_TRUE(winpath::registry::CreateKey(Hive::kLocalMachine, kCertpickKey));
  ASSERT_TRUE(winpath::registry::SetString(Hive::kLocalMachine, kCertpickKey, name, value));
}

// An empty blob yields no bytes, so a blob that was never filled compares equal to an empty
// vector.
Bytes BlobBytes(const CByteBlob& b) { return b.empty() ? Bytes() : Bytes(b.data, b.data + b.length); }

TEST(PhoneParameters, FieldsAndWindowSize) {
  // Empty fields, such as those from a leading "&&", are dropped. The text must then have exactly
  // five fields. Width and Height may come in either order, with spaces, a px suffix or a plus
  // sign, and each must be from 1 to 32767. store_parameter is the last two fields joined by &.
  struct Case {
    const char* text;
    bool ok;
    int width, height;
    const char* store;
  } cases[] = {
      {"https://p.example/m&Width=400,Height=300&1.0&svc&site", true, 400, 300, "svc&site"},
      {"&&https://p.example/m&&Height= 300 ,Width= 400 &1.0&&svc&site&", true, 400, 300, "svc&site"},
      {"p&Width=400px,Height=+300&1&a&b", true, 400, 300, "a&b"},
      {"p&Width=32767,Height=1&1&a&b", true, 32767, 1, "a&b"},
      {"p&Width=400,Height=300&1&a", false, 0, 0, ""},           // four fields
      {"p&Width=400,Height=300&1&a&b&c", false, 0, 0, ""},       // six fields
      {"p&Width=400&1&a&b", false, 0, 0, ""},                    // no Height=
      {"p&Width=0,Height=300&1&a&b", false, 0, 0, ""},
      {"p&Width=-400,Height=300&1&a&b", false, 0, 0, ""},
      {"p&Width=,400,Height=300&1&a&b", false, 0, 0, ""},         // the "," is the value's first character
      {"p&Width=abc,Height=300&1&a&b", false, 0, 0, ""},
      {"p&Width=99999999999999999999,Height=300&1&a&b", false, 0, 0, ""},
      {"p&Width=32768,Height=300&1&a&b", false, 0, 0, ""},
      {"", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    certpick::PhoneParameters p;
    ASSERT_EQ(certpick::ReadPhoneParameters(c.text, &p), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.store_parameter, c.store);
  }
}

TEST(PhoneParameters, VersionTexts) {
  struct Case {
    const char* a;
    const char* b;
    bool ok;
    int order;
  } cases[] = {
      {"10.0.0.1", "9.0", true, 1},
      {"9.0", "9.0.0.0", true, 0},
      {"1, 0, 0, 3", "1.0.0.3", true, 0},
      {"1.0.0.2", "1.0.0.10", true, -1},
      {"007.1", "7.1", true, 0},
      {"123456789012345678901234567890", "123456789012345678901234567891", true, -1},
      {"1.x", "1.0", false, 0},
      {"", "1.0", false, 0},
      {"1..2", "1.0", false, 0},
      {"1.0", "1.0.", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    // order starts at 99 so that a success which never wrote it fails the check.
    int order = 99;
    ASSERT_EQ(certpick::CompareVersionTexts(c.a, c.b, &order), c.ok);
    if (c.ok) {
      EXPECT_EQ(order, c.order);
    }
  }
}

// The phone library beside the picker carries "10.0.0.1" (as readelf shows
// the section); the user's language chooses the translation asked for.
TEST(PhoneParameters, PhoneLibraryVersion) {
  certpick_test::KeepCoreMapped();
  TestMachine machine("phone_version", false);
  const std::string section = ts::Shell("readelf -p .rsrc_version " + ShellQuote(ts::BinDir() + "/libUbiKeyWin32.so"));
  ASSERT_NE(section.find("\\StringFileInfo\\041204B0\\FileVersion=10.0.0.1"), std::string::npos) << section;
  struct Case {
    const char* required;
    int current;
  } cases[] = {{"9.0", 1}, {"10.0.0.1", 1}, {"10.0.0.2", 0}, {"10.1", 0}, {"not a version", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.required);
    EXPECT_EQ(certpick::IsPhoneLibraryCurrent(c.required), c.current);
  }
  ASSERT_TRUE(winpath::registry::CreateKey(Hive::kCurrentUser, "Control Panel\\International"));
  ASSERT_TRUE(winpath::registry::SetString(Hive::kCurrentUser, "Control Panel\\International", "Locale", "00000409"));
  EXPECT_EQ(certpick::IsPhoneLibraryCurrent("9.0"), 0) << "no English version text";

  winpath::Machine without = winpath::CurrentMachine();
  without.module_folder = machine.root + "/empty";
  fs::create_directories(without.module_folder);
  winpath::ScopedMachine scoped(without);
  // The Locale is set back first, so the final 0 comes from the empty module folder alone.
  ASSERT_TRUE(winpath::registry::SetString(Hive::kCurrentUser, "Control Panel\\International", "Locale", "00000412"));
  EXPECT_EQ(certpick::IsPhoneLibraryCurrent("1.0"), 0) << "no phone library at all";
}

TEST(PhoneParameters, PhoneWindow) {
  TestMachine machine("phone_window", false);
  browser::ForgetOpenedWindows();
  certpick::OpenPhoneWindow("https://phone.example/issue?x=1", 400, 300);
  // Only the https request opens a window; the file URL and the null pointer open nothing, as the
  // count of 1 shows.
  certpick::OpenPhoneWindow("file:///etc/passwd", 400, 300);
  certpick::OpenPhoneWindow(nullptr, 400, 300);
  const auto opened = browser::OpenedWindows();
  ASSERT_EQ(opened.size(), 1u);
  const browser::WindowRequest& w = opened[0];
  EXPECT_EQ(w.url, "https://phone.example/issue?x=1");
  EXPECT_EQ(w.left, 0);
  EXPECT_EQ(w.top, 0);
  EXPECT_EQ(w.width, 400 + browser::kFrameWidth);
  EXPECT_EQ(w.height, 300 + browser::kFrameHeight);
  EXPECT_FALSE(w.resizable || w.tool_bar || w.status_bar || w.address_bar || w.menu_bar);
  EXPECT_TRUE(w.top_most);
  EXPECT_TRUE(w.new_window);
  EXPECT_EQ(w.target_frame, "_top");
}

// Downloads from the loopback servers: plain, TLS with the test authority
// trusted by the setting, and TLS without it.
class Downloads : public ::testing::Test {
 protected:
  // The suite's state lives behind pointers that are created here and deleted in
  // TearDownTestSuite. Both servers serve one folder holding the root and HSM certificates under
  // certs/ and an empty file.
  static void SetUpTestSuite() {
    certpick_test::KeepCoreMapped();
    folder_ = new std::string(ts::ScratchDir("served"));
    certs_ = new std::string(ts::ScratchDir("tls"));
    // The script writes the TLS fixtures into certs_; ca.pem, server.pem and server.key from it
    // are used by the servers and by TrustTestAuthority.
    ts::Shell("bash " + ShellQuote(ts::SourceDir() + "/platform/http/tests/make_tls_fixtures.sh") + " " +
              ShellQuote(*certs_));
    fs::create_directories(*folder_ + "/certs");
    fs::copy_file(Media("root.der"), *folder_ + "/certs/root-rsa-3280.der");
    fs::copy_file(Media("hsm.der"), *folder_ + "/certs/hsm.der");
    ts::WriteFile(*folder_ + "/empty", "");
    plain_ = new ts::LoopbackServer(*folder_);
    tls_ = new ts::LoopbackServer(*folder_, *certs_ + "/server.pem", *certs_ + "/server.key");
  }
  static void TearDownTestSuite() {
    delete plain_;
    delete tls_;
    delete folder_;
    delete certs_;
  }
  // The setting holds the CA file as a machine path, converted by MachinePath from the host path.
  void TrustTestAuthority() { SetSetting(certpick::kTrustedCaFileSetting, ts::MachinePath(*certs_ + "/ca.pem")); }
  // Points the settings at a server, and pins the fixture root by sha1sum.
  void UseServer(const ts::LoopbackServer& server, const std::string& scheme) {
    SetSetting("RootCAScheme", scheme);
    SetSetting("RootCAServer", "127.0.0.1:" + std::to_string(server.port()));
    SetSetting("RootCertSHA1", ts::Shell("sha1sum " + ShellQuote(Media("root.der")) + " | cut -c1-40"));
  }
  std::string Host(const std::string& windows_path) { return winpath::ToHost(windows_path); }

  static std::string* folder_;
  static std::string* certs_;
  static ts::LoopbackServer* plain_;
  static ts::LoopbackServer* tls_;
  TestMachine machine_{"downloads", false};
};
std::string* Downloads::folder_;
std::string* Downloads::certs_;
ts::LoopbackServer* Downloads::plain_;
ts::LoopbackServer* Downloads::tls_;

TEST_F(Downloads, HttpGetKeepsExactlyTheBytesOrNothing) {
  const Bytes hsm = ts::ReadFile(Media("hsm.der"));
  const std::string port = std::to_string(plain_->port());
  // Every failure leaves the blob's old 3 bytes untouched. An empty file returns 0 but also keeps
  // them, so a success that brings no bytes does not clear the blob.
  struct Case {
    const char* name;
    std::string address;
    bool trust;
    int result;
    bool filled;
  } cases[] = {
      {"a file", plain_->base() + "/certs/hsm.der", false, 0, true},
      {"no scheme: http", "127.0.0.1:" + port + "/certs/hsm.der", false, 0, true},
      {"over TLS, trusted", tls_->base() + "/certs/hsm.der", true, 0, true},
      {"over TLS, not trusted", tls_->base() + "/certs/hsm.der", false, -1, false},
      {"an empty file", plain_->base() + "/empty", false, 0, false},
      {"404", plain_->base() + "/certs/missing.der", false, -1, false},
      {"500", plain_->base() + "/status/500", false, -1, false},
      {"a body cut short", plain_->base() + "/short/4000", false, -1, false},
      {"not http", "file:///etc/passwd", false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The trust setting is deleted before each case, so only the trusted case has it.
    winpath::registry::DeleteValue(Hive::kLocalMachine, kCertpickKey, certpick::kTrustedCaFileSetting);
    if (c.trust) TrustTestAuthority();
    CByteBlob blob;
    ASSERT_EQ(blob.Assign(3, "old"), 1);
    EXPECT_EQ(certpick::HttpGet(c.address.c_str(), &blob), c.result);
    EXPECT_EQ(BlobBytes(blob), c.filled ? hsm : Bytes({'o', 'l', 'd'}));
  }
  // A trust setting that names a missing file makes the TLS fetch fail.
  SetSetting(certpick::kTrustedCaFileSetting, "Z:\\nowhere\\ca.pem");
  CByteBlob blob;
  EXPECT_EQ(certpick::HttpGet((tls_->base() + "/certs/hsm.der").c_str(), &blob), -1);
}

// Which root certificate is taken: the local file or the download, and
// either only with the pinned digest.
TEST_F(Downloads, TheRootCertificateIsPinned) {
  CoreService core;
  const std::string root_file = Host(certpick::RootCertificatePath());
  const std::string pin = ts::Shell("sha1sum " + ShellQuote(Media("root.der")) + " | cut -c1-40");
  // The root file's name is fixed, and the test asserts it before copying fixtures to that path.
  ASSERT_EQ(certpick::RootCertificatePath(),
            certpick::GetNpkiFolder() + "\\KISA\\bfb627d8035a76654c6101415631e58b7b3ad9cc_4.der");
  // A local file is taken only if its digest matches the pin; otherwise the server is tried, and
  // the download must match as well. Deleting RootCertSHA1 leaves a default that the fixture does
  // not match. A pin in capitals still matches.
  struct Case {
    const char* name;
    const char* local;      // fixture copied to the root file, or ""
    const char* scheme;     // the server, or "" for one that is down
    std::string pin;        // "" keeps the default
    bool found;
  } cases[] = {
      {"the local file", "root.der", "", pin, true},
      {"downloaded", "", "http", pin, true},
      {"downloaded over TLS", "", "https", pin, true},
      {"a local file of another digest, then the download", "hsm.der", "http", pin, true},
      {"the default pin is not the fixture's", "root.der", "http", "", false},
      {"a pin in capitals", "root.der", "", std::string(), true},
      {"nothing local, server down", "", "", pin, false},
  };
  // The capitals case is filled in after the array, so that its pin is the upper-case form of the
  // fixture's digest.
  cases[5].pin = ascii::UpperText(pin);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(root_file);
    if (*c.local) {
      fs::create_directories(fs::path(root_file).parent_path());
      fs::copy_file(Media(c.local), root_file);
    }
    UseServer(std::string(c.scheme) == "https" ? *tls_ : *plain_, *c.scheme ? c.scheme : "http");
    // Cases without a scheme still point at the plain server, then move RootCAServer to port 1 so
    // that the download fails.
    if (!*c.scheme) SetSetting("RootCAServer", "127.0.0.1:1");
    TrustTestAuthority();
    if (c.pin.empty()) winpath::registry::DeleteValue(Hive::kLocalMachine, kCertpickKey, "RootCertSHA1");
    else SetSetting("RootCertSHA1", c.pin);
    // No driver is configured: a load succeeds exactly when a root was had.
    CSecurityTokenProvider provider(core.get());
    EXPECT_EQ(certpick::LoadTokenDrivers(core.get(), &provider), c.found ? 0 : -1);
  }
}

// The user's copy of the HSM certificate is replaced only by fetched bytes
// that loaded the driver list; a list that does not load with the fetched
// certificate loads with the user's copy, else the installed one.
TEST_F(Downloads, TheHsmCopyIsReplacedOnlyByAFetchThatLoaded) {
  CoreService core;
  ASSERT_TRUE(winpath::registry::CreateKey(Hive::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion"));
  ASSERT_TRUE(winpath::registry::SetString(Hive::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                                           "ProgramFilesDir", "C:\\Program Files"));
  // Every case runs with the fixture root in place locally and pinned, so the root never decides a
  // case.
  const std::string root_file = Host(certpick::RootCertificatePath());
  fs::create_directories(fs::path(root_file).parent_path());
  fs::copy_file(Media("root.der"), root_file);
  UseServer(*plain_, "http");
  const std::string cnf = Host("C:\\Windows\\system32\\npki_pkcs11.cnf");
  fs::create_directories(fs::path(cnf).parent_path());
  const std::string user_copy = Host(certpick::JoinPath(certpick::GetUserRuxFolder(), "hsm.cer"));
  const std::string installed = Host(certpick::JoinPath(certpick::GetInstallFolder(), "hsm.cer"));
  const std::string served = *folder_ + "/certs/hsm.der";
  // Fetched bytes replace the user's copy only when they load the list. Otherwise the user's copy
  // is tried, then the installed one, and the load fails with -1 when none loads it. With no list
  // configured, an empty fetch still succeeds and leaves the copy alone.
  struct Case {
    const char* name;
    bool configured;        // a signed driver list is installed
    const char* serve;      // the fetched HSM certificate: fixture, "empty", or "" for a 404
    const char* user;       // the user's copy before, "" none
    const char* install;    // the installed copy, "" none
    int result;
    const char* user_after; // "" none
  } cases[] = {
      {"fetched and loaded: kept", true, "hsm.der", "", "", 0, "hsm.der"},
      {"fetched from another root: the user's copy", true, "stray_hsm.der", "hsm.der", "", 0, "hsm.der"},
      {"not fetched: the installed copy", true, "", "", "hsm.der", 0, ""},
      {"no copy loads the list", true, "stray_hsm.der", "stray_hsm.der", "hsm.der", -1, "stray_hsm.der"},
      {"fetched from another root, no copies", true, "stray_hsm.der", "", "", -1, ""},
      {"no list, an empty fetch: the copy stays", false, "empty", "hsm.der", "", 0, "hsm.der"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(cnf);
    if (c.configured) fs::copy_file(Media("drivers/single.cnf"), cnf);
    fs::remove(served);
    if (std::string(c.serve) == "empty") ts::WriteFile(served, "");
    else if (*c.serve) fs::copy_file(Media(c.serve), served);
    // The user's and the installed copies are reset for each case from the fixture names, and
    // removed when the name is empty.
    for (const auto& [path, fixture] : {std::pair{user_copy, c.user}, std::pair{installed, c.install}}) {
      fs::remove(path);
      if (*fixture) {
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(Media(fixture), path);
      }
    }
    CSecurityTokenProvider provider(core.get());
    EXPECT_EQ(certpick::LoadTokenDrivers(core.get(), &provider), c.result);
    if (c.result == 0) {
      // A successful load has one driver when the signed list is installed and none without it.
      EXPECT_EQ(provider.driverCount(), c.configured ? 1 : 0);
    }
    if (*c.user_after) {
      ASSERT_TRUE(fs::exists(user_copy));
      EXPECT_EQ(ts::ReadFile(user_copy), ts::ReadFile(Media(c.user_after)));
    } else {
      EXPECT_FALSE(fs::exists(user_copy));
    }
  }
  // The served HSM certificate is put back to the fixture because the cases removed or replaced
  // it, and the other tests of the suite fetch it.
  fs::remove(served);
  fs::copy_file(Media("hsm.der"), served);
}

}  // namespace
