#include "ListUpdate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "LoopbackServer.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

namespace ts = testing_support;
namespace fs = std::filesystem;
using webagent::kPrinterListFiles;
using webagent::ListUpdateStatus;

constexpr char kFolder[] = "C:\\Program Files\\WebAgent";

// Stands in for opening a sealed list: the tests' lists start with "LIST".
bool LooksLikeList(const std::string& path) {
  const ts::Bytes b = ts::ReadFile(path);
  return b.size() >= 4 && std::string(b.begin(), b.begin() + 4) == "LIST";
}

// What configparser finds under [Update] Version, or "-" without one.
std::string PythonVersion(const std::string& path) {
  return ts::Python(R"(
import configparser, sys
c = configparser.ConfigParser(interpolation=None)
c.read(sys.argv[1], encoding="latin-1")
print(c.get("Update", "Version", fallback="-"))
)",
                    {path});
}

class ListUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = ts::ScratchDir("lists");
    winpath::Machine m;
    m.root = root_ + "/machine";
    machine_.reset();  // the previous machine goes back before this one is set
    machine_ = std::make_unique<winpath::ScopedMachine>(m);
    folder_ = winpath::ToHost(kFolder);
    fs::create_directories(folder_);
    served_ = root_ + "/served";
    fs::create_directories(served_);
    for (int i = 0; i < 3; ++i) {
      ts::WriteFile(folder_ + "/" + kPrinterListFiles[i], "OLD " + std::to_string(i));
      ts::WriteFile(served_ + "/" + kPrinterListFiles[i], "LIST new " + std::to_string(i) + std::string(500, 'x'));
    }
    ts::WriteFile(folder_ + "/Update.conf", "[Update]\r\nVersion=20200101\r\n");
  }

  std::string Installed(int i) const {
    const ts::Bytes b = ts::ReadFile(folder_ + "/" + kPrinterListFiles[i]);
    return std::string(b.begin(), b.end());
  }
  std::string Served(int i) const {
    const ts::Bytes b = ts::ReadFile(served_ + "/" + kPrinterListFiles[i]);
    return std::string(b.begin(), b.end());
  }
  // Only the lists and "Update.conf": nothing left half-way.
  size_t FilesInFolder() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder_)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }

  std::string root_, folder_, served_;
  std::unique_ptr<winpath::ScopedMachine> machine_;
};

TEST_F(ListUpdateTest, InstallsAllListsThenRecordsTheVersion) {
  ts::LoopbackServer server(served_);
  EXPECT_EQ(webagent::InstalledListVersion(kFolder), "20200101");
  std::string detail;
  ASSERT_EQ(webagent::UpdateLists(server.base(), "20240105", kFolder, LooksLikeList, {}, &detail),
            ListUpdateStatus::kOk)
      << detail;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Installed(i), Served(i)) << kPrinterListFiles[i];
  EXPECT_EQ(PythonVersion(folder_ + "/Update.conf"), "20240105");
  EXPECT_EQ(webagent::InstalledListVersion(kFolder), "20240105");
  EXPECT_EQ(FilesInFolder(), 4u);

  // A first installation: no lists and no "Update.conf" yet.
  for (int i = 0; i < 3; ++i) fs::remove(folder_ + "/" + kPrinterListFiles[i]);
  fs::remove(folder_ + "/Update.conf");
  EXPECT_EQ(webagent::InstalledListVersion(kFolder), webagent::kDefaultListVersion);
  ASSERT_EQ(webagent::UpdateLists(server.base(), "20240106", kFolder, LooksLikeList, {}), ListUpdateStatus::kOk);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Installed(i), Served(i));
  EXPECT_EQ(PythonVersion(folder_ + "/Update.conf"), "20240106");
}

TEST_F(ListUpdateTest, AnyFailureKeepsTheOldListsAndVersion) {
  const std::string certs = ts::MakeTlsFixtures("list_certs");
  struct Case {
    const char* name;
    std::function<void()> spoil;  // run on the served folder before the update
    bool tls;
    size_t cap;
    ListUpdateStatus want;
  };
  const std::string second = served_ + "/" + kPrinterListFiles[1];
  const std::string third = served_ + "/" + kPrinterListFiles[2];
  const Case cases[] = {
      {"second list missing (404)", [&] { fs::remove(second); }, false, 1 << 20, ListUpdateStatus::kDownloadFailed},
      {"last list is not a list", [&] { ts::WriteFile(third, "<html>moved</html>"); }, false, 1 << 20,
       ListUpdateStatus::kBadList},
      {"empty list", [&] { ts::WriteFile(second, ""); }, false, 1 << 20, ListUpdateStatus::kBadList},
      {"list over the size cap", [] {}, false, 100, ListUpdateStatus::kDownloadFailed},
      {"server certificate not trusted", [] {}, true, 1 << 20, ListUpdateStatus::kDownloadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.spoil();
    std::unique_ptr<ts::LoopbackServer> server =
        c.tls ? std::make_unique<ts::LoopbackServer>(served_, certs + "/selfsigned.pem", certs + "/selfsigned.key")
              : std::make_unique<ts::LoopbackServer>(served_);
    http::Options options;
    options.max_body = c.cap;
    options.ca_file = certs + "/ca.pem";
    EXPECT_EQ(webagent::UpdateLists(server->base(), "20240105", kFolder, LooksLikeList, options), c.want);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Installed(i), "OLD " + std::to_string(i));
    EXPECT_EQ(PythonVersion(folder_ + "/Update.conf"), "20200101");
    EXPECT_EQ(FilesInFolder(), 4u);
  }
}

TEST_F(ListUpdateTest, HttpsWithATrustedAuthorityInstalls) {
  const std::string certs = ts::MakeTlsFixtures("list_certs_ok");
  ts::LoopbackServer server(served_, certs + "/server.pem", certs + "/server.key");
  http::Options options;
  options.ca_file = certs + "/ca.pem";
  ASSERT_EQ(webagent::UpdateLists(server.base(), "20240105", kFolder, LooksLikeList, options), ListUpdateStatus::kOk);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Installed(i), Served(i));
  EXPECT_EQ(PythonVersion(folder_ + "/Update.conf"), "20240105");
}

}  // namespace
