/*
 * Tests the trace configuration reader initLogFilePath and the trace entry point mwxTrace on a
 * simulated Windows machine whose drives map onto a scratch folder. initLogFilePath reads the
 * first of kTraceConfigPaths that opens as a regular file and returns 0, keeping what it read for
 * the rest of the process. It returns -1 when neither place yields a configuration.
 * ResetTraceConfig clears the kept state, so each test calls it first and last. mwxTrace only
 * makes sure that a private, empty log file exists.
 */
#include "TraceLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "FileTraps.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing_support::ScratchDir("tracelog");
    winpath::Machine m;
    m.root = root_;
    winpath::Drive q;
    q.letter = 'Q';
    m.drives = {winpath::Drive(), q};
    // The simulated machine stays in force while machine_ lives, which is the whole test.
    machine_ = std::make_unique<winpath::ScopedMachine>(m);
    codemint::ResetTraceConfig();
  }
  void TearDown() override { codemint::ResetTraceConfig(); }
  std::string Host(const char* windows_path) { return winpath::ToHost(windows_path); }
  void WriteConfig(const char* windows_path, const std::string& text) {
    const std::string host = Host(windows_path);
    // The parent folders of the mapped host path may not exist yet, so they are made before
    // writing.
    fs::create_directories(fs::path(host).parent_path());
    WriteFile(host, text);
  }
  std::string root_;
  std::unique_ptr<winpath::ScopedMachine> machine_;
};

TEST_F(TraceLogTest, WithoutConfigurationEveryCallFails) {
  // A failed read is not kept: the second call looks again and fails again.
  EXPECT_EQ(initLogFilePath(), -1);
  EXPECT_EQ(initLogFilePath(), -1);
  EXPECT_FALSE(codemint::CurrentTraceConfig().loaded);
}

TEST_F(TraceLogTest, SecondPlaceIsReadOnceAndValuesAreCutToTheirFields) {
  WriteConfig(codemint::kTraceConfigPaths[1],
              "logcreate=yes\nServer=" + std::string(40, 's') + " trailing\nlogPath=c:\\logs\n");
  ASSERT_EQ(initLogFilePath(), 0);
  const auto& c = codemint::CurrentTraceConfig();
  EXPECT_EQ(c.logcreate, "yes");
  EXPECT_EQ(c.server, std::string(35, 's'));
  EXPECT_EQ(c.log_path, "c:\\logs");
  fs::remove(Host(codemint::kTraceConfigPaths[1]));
  // The file is gone, yet the kept configuration still answers, which shows the file is read only
  // once per process.
  EXPECT_EQ(initLogFilePath(), 0) << "read once per process";
}

TEST_F(TraceLogTest, FirstPlaceWins) {
  // Both places hold a configuration, and only the first is read.
  WriteConfig(codemint::kTraceConfigPaths[0], "logcreate=no\nServer=a\nlogPath=b\n");
  WriteConfig(codemint::kTraceConfigPaths[1], "logcreate=yes\nServer=x\nlogPath=y\n");
  ASSERT_EQ(initLogFilePath(), 0);
  EXPECT_EQ(codemint::CurrentTraceConfig().logcreate, "no");
}

// A FIFO or a link to an endless device at either name is passed over at
// once, as a name that cannot be opened is: the caller neither waits for a
// writer nor reads without end, and a real file at the other name still counts.
TEST_F(TraceLogTest, FifoOrEndlessDeviceAtEitherNameIsPassedOver) {
  using Trap = testing_support::ReadTrap;
  struct Case {
    const char* name;
    Trap trap;
    int at;           // which of the two names holds the trap
    bool other_file;  // a real configuration at the other name
    int result;
    const char* server;
  };
  // at picks the name that holds the trap, and the real file, when there is one, goes at the other
  // name, 1 - at. Its Server value names the place it sits in, so the checks show which file was
  // read.
  const Case cases[] = {
      {"fifo first, file second", Trap::kFifo, 0, true, 0, "second"},
      {"fifo second, file first", Trap::kFifo, 1, true, 0, "first"},
      {"fifo first alone", Trap::kFifo, 0, false, -1, ""},
      {"fifo second alone", Trap::kFifo, 1, false, -1, ""},
      {"/dev/zero first, file second", Trap::kDevZeroLink, 0, true, 0, "second"},
      {"/dev/zero second, file first", Trap::kDevZeroLink, 1, true, 0, "first"},
      {"/dev/zero first alone", Trap::kDevZeroLink, 0, false, -1, ""},
      {"/dev/zero second alone", Trap::kDevZeroLink, 1, false, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one scratch machine, so each starts from a cleared configuration and no file
    // at either name.
    codemint::ResetTraceConfig();
    for (const char* p : codemint::kTraceConfigPaths) fs::remove(Host(p));
    const std::string trap = Host(codemint::kTraceConfigPaths[c.at]);
    fs::create_directories(fs::path(trap).parent_path());
    if (c.other_file)
      WriteConfig(codemint::kTraceConfigPaths[1 - c.at],
                  std::string("logcreate=yes\nServer=") + (c.at == 0 ? "second" : "first") + "\nlogPath=p\n");
    // The trap is planted after the real file, so both exist when initLogFilePath runs.
    testing_support::PlantedReadTrap planted(trap, c.trap);
    ASSERT_TRUE(planted.planted());
    EXPECT_EQ(initLogFilePath(), c.result);
    EXPECT_EQ(codemint::CurrentTraceConfig().loaded, c.result == 0);
    EXPECT_EQ(codemint::CurrentTraceConfig().server, c.server);
    EXPECT_FALSE(planted.reader_waited());
  }
}

TEST_F(TraceLogTest, TraceCreatesAPrivateLogAndWritesNothing) {
  const std::string log = Host(codemint::kTraceLogPath);
  fs::create_directories(fs::path(log).parent_path());  // the machine's C:\ exists
  // mwxTrace returns 0 and leaves a log with mode 0600 and size 0: it creates the file but does
  // not write the message.
  EXPECT_EQ(mwxTrace("create barcode start\n"), 0);
  struct stat st;
  ASSERT_EQ(stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
  // Once content is put there by hand, a second call neither truncates it nor appends to it.
  WriteFile(log, "kept");
  mwxTrace("more");
  EXPECT_EQ(ReadFile(log), (testing_support::Bytes{'k', 'e', 'p', 't'}));
}

TEST_F(TraceLogTest, TraceDoesNotFollowALinkAtTheLogsName) {
  const std::string log = Host(codemint::kTraceLogPath);
  const std::string target = root_ + "/elsewhere";
  fs::create_directories(fs::path(log).parent_path());
  // The link points at a name that does not exist, so following it while opening would have
  // created the target.
  ASSERT_EQ(symlink(target.c_str(), log.c_str()), 0);
  EXPECT_EQ(mwxTrace("x"), 0);
  EXPECT_FALSE(fs::exists(target));
}

// Outside the tests nobody configures the machine: its default drives hold
// the configuration's place.
TEST(TraceLogDefaults, TheDefaultMachineHasTheConfigurationDrive) {
  winpath::Machine m;
  m.root = testing_support::ScratchDir("tracelog-default");
  winpath::ScopedMachine machine(m);
  codemint::ResetTraceConfig();
  // With only the root set, drive Q maps to the q folder under the root, and that is where the
  // configuration is looked for.
  const std::string conf = m.root + "/q/Program Files/VANTO/issuerconf/MintworkCore.conf";
  fs::create_directories(fs::path(conf).parent_path());
  WriteFile(conf, "logcreate=yes\nServer=s\nlogPath=p\n");
  EXPECT_EQ(initLogFilePath(), 0);
  EXPECT_EQ(codemint::CurrentTraceConfig().server, "s");
  codemint::ResetTraceConfig();
}

TEST(Bin2Hex, LowerCaseHexOrNothing) {
  const unsigned char bytes[] = {0x00, 0xAB, 0xFF};
  char out[7];
  // Each byte becomes two lowercase hex digits, followed by a closing NUL, so three bytes need
  // seven chars.
  bin2hex(bytes, 3, out);
  EXPECT_STREQ(out, "00abff");
  char untouched[4] = "xyz";
  // A zero or negative count, or a null input, writes nothing, not even a NUL.
  bin2hex(bytes, 0, untouched);
  bin2hex(nullptr, 3, untouched);
  bin2hex(bytes, -1, untouched);
  EXPECT_STREQ(untouched, "xyz");
}

}  // namespace
