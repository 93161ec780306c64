#include "ListUpdate.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HostFile.h"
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
    if (!fs::exists(folder_ + "/" + kPrinterListFiles[i])) return "(missing)";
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

// A list that an update moved aside before it was killed (its name missing,
// its content under the second name) is put back by the next update, even
// one that fails at once.
TEST_F(ListUpdateTest, AListLeftAsideIsPutBackByTheNextUpdate) {
  const std::string list = folder_ + "/" + kPrinterListFiles[0];
  fs::rename(list, list + ".previous");
  EXPECT_EQ(webagent::UpdateLists("http://127.0.0.1:1", "20240105", kFolder, LooksLikeList, {}),
            ListUpdateStatus::kDownloadFailed);
  EXPECT_EQ(Installed(0), "OLD 0");
  EXPECT_EQ(FilesInFolder(), 4u);
}

// The steps of an update, in order: our own, and, inside each of our file
// writes, the point where the new file has a temporary name. A child process
// that runs the update kills itself (SIGKILL) at one of them.
std::vector<std::string>* g_steps = nullptr;  // a dry run records here
int g_kill_at = -1;
int g_step = 0;
std::string g_last;

void Reached(const std::string& step) {
  if (g_steps) g_steps->push_back(step);
  if (g_step++ == g_kill_at) raise(SIGKILL);
}
void OurStep(const char* step) {
  g_last = step;
  Reached(step);
}
void WriterStep(const char* step) {
  if (std::string(step) == "named") Reached(g_last + " / temporary named");
}

// A kill at any step leaves every list whole under its name (the old one or
// the new one), names the new version only once every list is new, and
// leaves nothing that the next update (even one that fails at once) does not
// sweep; the update after that installs as usual.
TEST_F(ListUpdateTest, AKillAtAnyStepLeavesTheListsWhole) {
  ts::LoopbackServer server(served_);
  const std::string base = server.base();
  const std::vector<std::string> want_steps = {
      "downloading PrinterList_98.dat", "downloading PrinterList_98.dat / temporary named",
      "downloaded PrinterList_98.dat", "downloading PrinterList_XP.dat",
      "downloading PrinterList_XP.dat / temporary named", "downloaded PrinterList_XP.dat",
      "downloading PrinterList1200_XP.dat", "downloading PrinterList1200_XP.dat / temporary named",
      "downloaded PrinterList1200_XP.dat", "kept PrinterList_98.dat", "installed PrinterList_98.dat",
      "kept PrinterList_XP.dat", "installed PrinterList_XP.dat", "kept PrinterList1200_XP.dat",
      "installed PrinterList1200_XP.dat", "recording", "recording / temporary named", "recorded",
      "swept PrinterList_98.dat", "swept PrinterList_XP.dat", "swept PrinterList1200_XP.dat",
  };
  auto run_child = [&](int kill_at, std::vector<std::string>* steps) {
    const pid_t child = fork();
    if (child == 0) {
      g_kill_at = kill_at;
      g_steps = steps;
      g_step = 0;
      webagent::SetListUpdateStepHook(OurStep);
      hostfile::SetReplaceStepHook(WriterStep);
      const auto status = webagent::UpdateLists(base, "20240105", kFolder, LooksLikeList, {});
      if (steps) {
        // The dry run hands its steps back through a file.
        std::string all;
        for (const std::string& s : *steps) all += s + "\n";
        ts::WriteFile(root_ + "/steps.txt", all);
      }
      _exit(status == ListUpdateStatus::kOk ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return status;
  };
  {
    std::vector<std::string> steps;
    const int status = run_child(-1, &steps);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const ts::Bytes b = ts::ReadFile(root_ + "/steps.txt");
    std::vector<std::string> got;
    std::string line;
    for (char c : b) {
      if (c != '\n') { line += c; continue; }
      got.push_back(line);
      line.clear();
    }
    ASSERT_EQ(got, want_steps);
  }
  for (size_t k = 0; k < want_steps.size(); ++k) {
    SCOPED_TRACE("killed at " + want_steps[k]);
    SetUp();
    const int status = run_child(static_cast<int>(k), nullptr);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Every name holds a whole list, old or new.
    std::vector<std::string> after_kill;
    bool all_new = true;
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(kPrinterListFiles[i]);
      EXPECT_TRUE(fs::exists(folder_ + "/" + kPrinterListFiles[i])) << "the list's name is missing";
      after_kill.push_back(Installed(i));
      EXPECT_TRUE(after_kill[i] == "OLD " + std::to_string(i) || after_kill[i] == Served(i)) << after_kill[i];
      all_new = all_new && after_kill[i] == Served(i);
    }
    const std::string version = PythonVersion(folder_ + "/Update.conf");
    EXPECT_TRUE(version == "20200101" || version == "20240105") << version;
    if (version == "20240105") {
      EXPECT_TRUE(all_new) << "the new version is named before every list is new";
    }
    // The next update sweeps what the killed one left, even when it fails at
    // once, and changes no list.
    EXPECT_EQ(webagent::UpdateLists("http://127.0.0.1:1", "20240106", kFolder, LooksLikeList, {}),
              ListUpdateStatus::kDownloadFailed);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names.size(), 4u) << ::testing::PrintToString(names);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Installed(i), after_kill[i]) << kPrinterListFiles[i];
    // And the update after that installs.
    ASSERT_EQ(webagent::UpdateLists(base, "20240107", kFolder, LooksLikeList, {}), ListUpdateStatus::kOk);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Installed(i), Served(i));
    EXPECT_EQ(PythonVersion(folder_ + "/Update.conf"), "20240107");
    EXPECT_EQ(FilesInFolder(), 4u);
  }
}

}  // namespace
