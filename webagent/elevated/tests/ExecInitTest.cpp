// Keeping the printer lists current as a page does: the list server's
// address and the version enciphered by openssl (SEED-CBC under the key text
// padded with "0" and combined with the session key set on the machine), the
// lists sealed by openssl and sha1sum and served by python's http.server,
// "Update.conf" read back by python's configparser. Both paths: the control
// installs the lists itself (XP) or the elevated server program does
// (Windows 7).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ControlErrors.h"
#include "ElevationTestSupport.h"
#include "LoopbackServer.h"
#include "CWebAgentCtrl.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;
using elevation_test::Machine;
using elevation_test::Path;
using page::Str;

constexpr char kSessionKeyHex[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
const char* const kLists[3] = {"PrinterList_98.dat", "PrinterList_XP.dat", "PrinterList1200_XP.dat"};

// What the page and the service make: Base64 of SEED-CBC under the key text
// (cut or padded with "0" to 16 bytes) XOR the session key, fixed IV.
std::string Encipher(const std::string& key_text, const std::string& plain) {
  std::string padded = key_text.substr(0, 16);
  padded.resize(16, '0');
  const ts::Bytes session = ts::FromHex(kSessionKeyHex);
  ts::Bytes key(16);
  for (size_t i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(padded[i]) ^ session[i];
  std::string out = oracles::OpensslSeed("seed-cbc", ts::ToHex(key), oracles::kIvHex, plain, "-a -A");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string ConfVersion(const std::string& path) {
  return ts::Python(R"(
import configparser, sys
c = configparser.ConfigParser(interpolation=None)
c.optionxform = str
print(c.read(sys.argv[1], encoding="latin-1") and c.get("Update", "Version", fallback="-") or "no file")
)",
                    {path});
}

std::string Contents(const std::string& path) {
  const ts::Bytes b = ts::ReadFile(path);
  return std::string(b.begin(), b.end());
}

class ListMachine : public Machine {
 public:
  ListMachine(const std::string& name, Path path, bool register_server = true)
      : Machine(name, path, register_server) {
    namespace reg = winpath::registry;
    EXPECT_TRUE(reg::SetValue(winpath::Hive::kLocalMachine, elevation_test::kSettingsKey, "SessionKey",
                              {winpath::kRegBinary, ts::FromHex(kSessionKeyHex)}));
    served_ = dir() + "/served";
    fs::create_directories(served_);
    for (int i = 0; i < 3; ++i) {
      ts::WriteFile(InFolder(kLists[i]), "old list " + std::to_string(i));
      ts::WriteFile(served_ + "/" + kLists[i], NewList(i));
    }
    ts::WriteFile(InFolder("Update.conf"), "[Update]\r\nVersion=20200101\r\n");
  }

  // The served lists are sealed once per process: the oracle takes a while.
  static const std::string& NewList(int i) {
    static std::string lists[3];
    if (lists[i].empty())
      lists[i] = Sealed("<xml><p co=\"vendor" + std::to_string(i) + "$\"><n co=\"m$\" xp=\"1,1,1,0\"/></p></xml>");
    return lists[i];
  }

  bool OldListsInPlace() const {
    bool same = true;
    for (int i = 0; i < 3; ++i) same = same && Contents(InFolder(kLists[i])) == "old list " + std::to_string(i);
    return same;
  }
  bool NewListsInPlace() const {
    bool same = true;
    for (int i = 0; i < 3; ++i) same = same && Contents(InFolder(kLists[i])) == NewList(i);
    return same;
  }
  size_t FilesInFolder() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(Host(elevation_test::kControlFolder))) n += e.is_regular_file();
    return n;
  }

  const std::string& served() const { return served_; }

 private:
  std::string served_;
};

int32_t Init(page::ControlPage& p, const std::string& url, const std::string& version, const std::string& key) {
  return p.Run("ExecInit", {Str(Encipher(key, url)), Str(Encipher(key, version)), Str(key)}).Long();
}

class ExecInit : public ::testing::TestWithParam<Path> {};

TEST_P(ExecInit, InstallsTheListsAndRecordsTheVersion) {
  ListMachine m("init-ok", GetParam());
  page::ControlPage p;
  {
    ts::LoopbackServer server(m.served());
    // An address without a scheme is reached over HTTP.
    const std::string url = GetParam() == Path::kDirect ? server.base().substr(7) : server.base();
    ASSERT_EQ(Init(p, url, "20240105", "page-key"), 0) << p.ErrCode();
  }
  EXPECT_TRUE(m.NewListsInPlace());
  EXPECT_EQ(ConfVersion(m.InFolder("Update.conf")), "20240105");
  EXPECT_EQ(m.FilesInFolder(), 4u);
  // The same version again asks nothing of the (now gone) server.
  EXPECT_EQ(Init(p, "http://127.0.0.1:9/gone", "20240105", "page-key"), 0);
  // A new one does, and fails without touching anything.
  EXPECT_EQ(Init(p, "http://127.0.0.1:9/gone", "20240106", "page-key"), -1);
  EXPECT_EQ(p.ErrCode(), ctl_err::kDownload);
  EXPECT_EQ(p.ErrText(), ts::Cp949("다운로드에 실패하였습니다."));
  EXPECT_TRUE(m.NewListsInPlace());
  EXPECT_EQ(ConfVersion(m.InFolder("Update.conf")), "20240105");
}

TEST_P(ExecInit, AnyFailureKeepsTheOldListsAndVersion) {
  const std::string certs = ts::MakeTlsFixtures("init-certs");
  struct Case {
    const char* name;
    std::function<void(const std::string& served)> spoil;
    bool tls;
  };
  const Case cases[] = {
      {"second list missing (404)", [](const std::string& s) { fs::remove(s + "/" + kLists[1]); }, false},
      {"a list that does not open under the list key",
       [](const std::string& s) { ts::WriteFile(s + "/" + kLists[2], std::string(64, 'x')); }, false},
      {"a sealed list that is not a list",
       [](const std::string& s) { ts::WriteFile(s + "/" + kLists[0], Machine::Sealed("<html>moved</html>")); },
       false},
      {"an empty answer", [](const std::string& s) { ts::WriteFile(s + "/" + kLists[1], ""); }, false},
      {"server certificate from an authority not trusted", [](const std::string&) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListMachine m("init-fail", GetParam());
    c.spoil(m.served());
    page::ControlPage p;
    std::unique_ptr<ts::LoopbackServer> server;
    if (c.tls)
      server = std::make_unique<ts::LoopbackServer>(m.served(), certs + "/server.pem", certs + "/server.key");
    else
      server = std::make_unique<ts::LoopbackServer>(m.served());
    EXPECT_EQ(Init(p, server->base(), "20240105", "k"), -1);
    EXPECT_EQ(p.ErrCode(), ctl_err::kDownload);
    EXPECT_TRUE(m.OldListsInPlace());
    EXPECT_EQ(ConfVersion(m.InFolder("Update.conf")), "20200101");
    EXPECT_EQ(m.FilesInFolder(), 4u);
  }

  // The list server's own authority, named by the setting, is trusted.
  ListMachine m("init-tls", GetParam());
  fs::create_directories(m.Host("C:\\certs"));
  ts::WriteFile(m.Host("C:\\certs\\lists-ca.pem"), Contents(certs + "/ca.pem"));
  ASSERT_TRUE(winpath::registry::SetString(winpath::Hive::kLocalMachine, elevation_test::kSettingsKey,
                                           "ListServerCA", "C:\\certs\\lists-ca.pem"));
  ts::LoopbackServer server(m.served(), certs + "/server.pem", certs + "/server.key");
  page::ControlPage p;
  EXPECT_EQ(Init(p, server.base(), "20240105", "k"), 0) << p.ErrCode();
  EXPECT_TRUE(m.NewListsInPlace());
  EXPECT_EQ(ConfVersion(m.InFolder("Update.conf")), "20240105");
}

INSTANTIATE_TEST_SUITE_P(Paths, ExecInit, ::testing::Values(Path::kDirect, Path::kElevated),
                         [](const ::testing::TestParamInfo<Path>& i) {
                           return std::string(i.param == Path::kDirect ? "Direct" : "Elevated");
                         });

// The key text: three characters stand for themselves and thirteen "0"s,
// twenty for their first sixteen. A matching version proves the decipher
// without any download.
TEST(ExecInitKey, KeyTextIsPaddedOrCut) {
  ListMachine m("init-key", Path::kDirect);
  struct Case {
    const char* name;
    std::string enciphered_under;
    std::string given;
    int32_t result;
    int32_t error;
  };
  const Case cases[] = {
      {"three characters", "abc", "abc", 0, 0},
      {"three characters are padded with zeros", "abc0000000000000", "abc", 0, 0},
      {"sixteen characters", "0123456789abcdef", "0123456789abcdef", 0, 0},
      {"only the first sixteen count", "0123456789abcdef", "0123456789abcdefXYZW", 0, 0},
      {"another key text", "abc", "abd", -1, ctl_err::kDecrypt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page::ControlPage p;
    const int32_t got = p.Run("ExecInit", {Str(Encipher(c.enciphered_under, "http://127.0.0.1:9")),
                                           Str(Encipher(c.enciphered_under, "20200101")), Str(c.given)})
                            .Long();
    EXPECT_EQ(got, c.result);
    EXPECT_EQ(p.ErrCode(), c.error);
  }
}

TEST(ExecInitKey, BadArguments) {
  ListMachine m("init-args", Path::kDirect);
  const std::string url = Encipher("k", "http://127.0.0.1:9");
  const std::string version = Encipher("k", "20200101");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int32_t error;
  };
  const Case cases[] = {
      {"empty key text", {url, version, ""}, ctl_err::kBadArgument},
      {"address not Base64", {"%%%", version, "k"}, ctl_err::kDecrypt},
      {"version not whole blocks", {url, "QUJD", "k"}, ctl_err::kDecrypt},
      {"empty version", {url, "", "k"}, ctl_err::kDecrypt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page::ControlPage p;
    EXPECT_EQ(p.Run("ExecInit", {Str(c.args[0]), Str(c.args[1]), Str(c.args[2])}).Long(), -1);
    EXPECT_EQ(p.ErrCode(), c.error);
    EXPECT_TRUE(m.OldListsInPlace());
  }
  // Without "Update.conf" the lists are fetched even for the default version.
  fs::remove(m.InFolder("Update.conf"));
  page::ControlPage p;
  EXPECT_EQ(p.Run("ExecInit", {Str(Encipher("k", "http://127.0.0.1:9")), Str(Encipher("k", "20101022")), Str("k")})
                .Long(),
            -1);
  EXPECT_EQ(p.ErrCode(), ctl_err::kDownload);
}

TEST(ExecInitKey, ElevatedServerThatCannotStartGives52) {
  ListMachine m("init-noserver", Path::kElevated, /*register_server=*/false);
  page::ControlPage p;
  EXPECT_EQ(Init(p, "http://127.0.0.1:9", "20240105", "k"), -1);
  EXPECT_EQ(p.ErrCode(), ctl_err::kElevation);
  EXPECT_TRUE(m.OldListsInPlace());
  // An installed version that matches needs no server at all.
  EXPECT_EQ(Init(p, "http://127.0.0.1:9", "20200101", "k"), 0);
}

}  // namespace
