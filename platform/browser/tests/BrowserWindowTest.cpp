// Browser windows: what is recorded, which addresses are refused, and the
// configured browser started without a shell between it and the address.
#include "BrowserWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Registry.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;
using winpath::Hive;

// Each test installs a scratch machine through ScopedMachine and clears the record, which is
// process-wide, so counts start at zero.
class BrowserWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.root = ts::ScratchDir("machine");
    scoped_ = std::make_unique<winpath::ScopedMachine>(machine_);
    browser::ForgetOpenedWindows();
  }
  // The key is created before the Program value is set in it.
  void SetProgram(const std::string& program) {
    ASSERT_TRUE(winpath::registry::CreateKey(Hive::kCurrentUser, "Software\\NVL\\Browser"));
    ASSERT_TRUE(winpath::registry::SetString(Hive::kCurrentUser, "Software\\NVL\\Browser", "Program", program));
  }
  winpath::Machine machine_;
  std::unique_ptr<winpath::ScopedMachine> scoped_;
};

TEST_F(BrowserWindowTest, RecordsWebAddressesAndRefusesOthers) {
  struct Case {
    const char* url;
    bool taken;
  } cases[] = {
      {"https://phone.example/issue?a=1&b=2", true},
      {"HTTP://phone.example/", true},
      {"http://", true},
      {"", false},
      {"phone.example/page", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://phone.example/", false},
      {"https://phone.example/\nSet-Cookie: x", false},
      {"https://phone.example/\x7F", false},
  };
  // The number of accepted cases so far: the record must grow by exactly one for each accepted
  // address and not at all for a refused one.
  size_t taken = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    browser::WindowRequest r;
    r.url = c.url;
    // 400 plus the 16-pixel frame, checked below as 416, shows that the rectangle is recorded as
    // given.
    r.width = 400 + browser::kFrameWidth;
    const browser::OpenResult result = browser::OpenWindow(r);
    // No Program is set here, so an accepted address gives kRecorded rather than kStarted.
    EXPECT_EQ(result, c.taken ? browser::OpenResult::kRecorded : browser::OpenResult::kRefused);
    if (c.taken) ++taken;
    const auto opened = browser::OpenedWindows();
    ASSERT_EQ(opened.size(), taken);
    if (c.taken) {
      EXPECT_EQ(opened.back().url, c.url);
      EXPECT_EQ(opened.back().width, 416);
    }
  }
  browser::ForgetOpenedWindows();
  EXPECT_TRUE(browser::OpenedWindows().empty());
}

// The configured program receives the address as one argument, byte for
// byte; shell syntax in it stays text.
TEST_F(BrowserWindowTest, StartsTheConfiguredBrowserWithoutAShell) {
  const std::string dir = ts::ScratchDir("browser");
  const std::string script = dir + "/fake-browser";
  // The script writes its argument count and first argument to a temporary file and then renames
  // it, so the poll below never reads a half-written file.
  ts::WriteFile(script, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
  fs::permissions(script, fs::perms::owner_all);
  // Blanks, a semicolon, a command substitution and quotes: a shell would split this address or
  // run the touch commands.
  const std::string url = "https://x.example/a b;touch " + dir + "/pwned;$(touch " + dir + "/pwned2)'\"";
  SetProgram(script);
  EXPECT_EQ(browser::OpenAddress(url), browser::OpenResult::kStarted);
  const std::string args = script + ".args";
  // The browser runs in its own process, so the test polls up to 200 times at 50 ms, about ten
  // seconds.
  for (int i = 0; i < 200 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(args));
  const ts::Bytes got = ts::ReadFile(args);
  EXPECT_EQ(std::string(got.begin(), got.end()), "1|" + url);
  EXPECT_FALSE(fs::exists(dir + "/pwned"));
  EXPECT_FALSE(fs::exists(dir + "/pwned2"));

  SetProgram("fake-browser");   // not an absolute path: never searched for
  EXPECT_EQ(browser::OpenAddress("https://x.example/"), browser::OpenResult::kStartFailed);
  SetProgram(dir + "/missing");
  EXPECT_EQ(browser::OpenAddress("https://x.example/"), browser::OpenResult::kStartFailed);
  // Both failed starts are still recorded, so the first address plus these two makes three.
  EXPECT_EQ(browser::OpenedWindows().size(), 3u);
}

}  // namespace
