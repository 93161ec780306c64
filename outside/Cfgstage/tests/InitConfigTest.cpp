// Where the configuration file lands and that it is made only once.
#include "Cfgstage.h"

#include "TestSupport.h"
#include "WinPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

// The first call, with "" and no environment variable, makes the default file with a settings
// section and mode 0600. The file is then overwritten, and a second call with a null name must
// answer the same path and leave those bytes alone, because EnsureFile only checks a file that
// already exists.
TEST(InitConfig, MakesTheFileOnceAndKeepsWhatIsThere) {
  winpath::Machine m;
  m.root = ScratchDir("winroot");
  winpath::ScopedMachine machine(m);
  const std::string root = m.root;
  unsetenv("VXTCORE_CONFIG");
  // On this machine, C: lives in the scratch root's "c" folder, so the machine path and the host
  // path name the same file.
  const std::string expected = root + "/c/Program Files/NVL/VXTCore.conf";
  ASSERT_EQ(std::string(InitConfig("")), "C:\\Program Files\\NVL\\VXTCore.conf");
  const testing_support::Bytes made = ReadFile(expected);
  EXPECT_NE(std::string(made.begin(), made.end()).find("[VXTCore]"), std::string::npos);
  struct stat made_stat {};
  ASSERT_EQ(stat(expected.c_str(), &made_stat), 0);
  EXPECT_EQ(made_stat.st_mode & 07777, 0600u);
  WriteFile(expected, "[VXTCore]\nTrustFolder=x\n");
  EXPECT_EQ(std::string(InitConfig(nullptr)), "C:\\Program Files\\NVL\\VXTCore.conf");
  const testing_support::Bytes kept = ReadFile(expected);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "[VXTCore]\nTrustFolder=x\n");

  // Each case sets or clears the variable, passes a name, and expects both the answer and, when
  // one is given, the file at that host path.
  struct Case {
    const char* name;
    std::string env;
    std::string arg;
    std::string expected;        // what InitConfig answers
    std::string host;            // where the file is
  } cases[] = {
      {"named by the environment", "c:\\env\\core.conf", "", "C:\\env\\core.conf", root + "/c/env/core.conf"},
      {"named by the caller", "", "C:/Config/my.conf", "C:\\Config\\my.conf", root + "/c/Config/my.conf"},
      {"a host path is the machine's", "", "/etc/host.conf", "C:\\etc\\host.conf", root + "/c/etc/host.conf"},
      {"a folder in the way", "", "C:\\", "", ""},
      {"a drive that is not there", "", "R:\\x.conf", "", ""},
  };
  // The cases share one machine, so each one sets the environment variable itself rather than
  // taking what the previous case left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.env.empty()) {
      unsetenv("VXTCORE_CONFIG");
    } else {
      setenv("VXTCORE_CONFIG", c.env.c_str(), 1);
    }
    // "C:\" is a folder, so stat succeeds but the path is not a regular file and the answer is "".
    // R: is not one of the machine's drives, so that answer is "" too.
    EXPECT_EQ(std::string(InitConfig(c.arg.c_str())), c.expected);
    struct stat st {};
    // Only the cases that succeed name a host path, so a refusal has nothing to stat.
    if (!c.host.empty()) {
      EXPECT_EQ(stat(c.host.c_str(), &st), 0);
    }
  }
  // Cleared so that later tests start from the default path.
  unsetenv("VXTCORE_CONFIG");
}

// The machine a host sets up is the one the library sees: one copy of the
// path layer per process.
TEST(InitConfig, FollowsTheHostsMachine) {
  winpath::Machine m;
  m.root = ScratchDir("hostroot");
  winpath::Drive q;
  q.letter = 'Q';
  m.drives = {winpath::Drive(), q};
  winpath::ScopedMachine machine(m);
  unsetenv("VXTCORE_CONFIG");
  // A Q: path is answered unchanged in the machine's form, and the file appears in the root's "q"
  // folder.
  EXPECT_EQ(std::string(InitConfig("Q:\\x.conf")), "Q:\\x.conf");
  struct stat st {};
  EXPECT_EQ(stat((m.root + "/q/x.conf").c_str(), &st), 0);
}
