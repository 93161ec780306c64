// Whole-file reads that never block or run away, and replacements that
// never follow a link, never lose the old file and never report a failed
// write as done.
#include "HostFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FileTraps.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using hostfile::ReadStatus;
using hostfile::WriteStatus;

std::string Contents(const std::string& path) {
  const testing_support::Bytes b = testing_support::ReadFile(path);
  return std::string(b.begin(), b.end());
}

// The names in a folder, so that a left-behind temporary file shows.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Sorted so the result compares against literal vectors whatever order the directory lists its
  // entries in.
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  // lstat rather than stat: a link left at the name shows as a link, so S_ISREG after a replace
  // proves the link itself was replaced.
  lstat(path.c_str(), &st);
  return st.st_mode;
}

TEST(HostFile, ReadsRegularFilesOnlyAndWithinTheLimit) {
  const std::string dir = testing_support::ScratchDir("read");
  // Seven bytes with a NUL in the middle; reads must not stop at the NUL.
  testing_support::WriteFile(dir + "/text", std::string("abc\0def", 7));
  testing_support::WriteFile(dir + "/empty", "");
  // 4097 bytes against the 4096 limit used below: exactly one byte over.
  testing_support::WriteFile(dir + "/big", std::string(4097, 'x'));
  fs::create_directory(dir + "/folder");
  fs::create_symlink(dir + "/text", dir + "/link");
  // Links are followed when reading, so this case shows that the target's kind, a device here, is
  // what gets refused.
  fs::create_symlink("/dev/zero", dir + "/zero");
  struct Case {
    const char* name;
    std::string path;
    size_t limit;
    ReadStatus status;
    std::optional<std::string> content;
  };
  // The "exactly the limit" case reads the 7-byte file with limit 7 and succeeds, so the limit is
  // inclusive. A path under a regular file is expected to report kNotFound.
  const Case cases[] = {
      {"a file with a NUL in it", dir + "/text", 4096, ReadStatus::kOk, std::string("abc\0def", 7)},
      {"an empty file", dir + "/empty", 4096, ReadStatus::kOk, std::string()},
      {"exactly the limit", dir + "/text", 7, ReadStatus::kOk, std::string("abc\0def", 7)},
      {"one byte over the limit", dir + "/big", 4096, ReadStatus::kTooLarge, std::nullopt},
      {"a link to a file is read", dir + "/link", 4096, ReadStatus::kOk, std::string("abc\0def", 7)},
      {"missing", dir + "/none", 4096, ReadStatus::kNotFound, std::nullopt},
      {"under a file", dir + "/text/x", 4096, ReadStatus::kNotFound, std::nullopt},
      {"a folder", dir + "/folder", 4096, ReadStatus::kNotRegular, std::nullopt},
      {"a link to /dev/zero", dir + "/zero", 4096, ReadStatus::kNotRegular, std::nullopt},
      {"/dev/zero itself", "/dev/zero", 4096, ReadStatus::kNotRegular, std::nullopt},
      {"no name", "", 4096, ReadStatus::kNotFound, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Preset so the check below proves that a failed read leaves the output alone.
    std::string out = "untouched";
    EXPECT_EQ(hostfile::ReadRegularFile(c.path, out, c.limit), c.status);
    EXPECT_EQ(out, c.content ? *c.content : "untouched");
    // The vector overload must give the same status, and the same bytes on success.
    std::vector<uint8_t> bytes;
    EXPECT_EQ(hostfile::ReadRegularFile(c.path, bytes, c.limit), c.status);
    if (c.content) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), *c.content);
    }
  }
}

// Files of /proc say they are empty and are not: the limit still holds, and
// what is there is read.
TEST(HostFile, ReadsFilesThatUnderstateTheirSize) {
  std::string out;
  ASSERT_EQ(hostfile::ReadRegularFile("/proc/self/status", out), ReadStatus::kOk);
  EXPECT_NE(out.find("Name:"), std::string::npos);
  // The status text is longer than 16 bytes, so a 16-byte limit must refuse it even though the
  // file reports itself as empty.
  EXPECT_EQ(hostfile::ReadRegularFile("/proc/self/status", out, 16), ReadStatus::kTooLarge);
}

TEST(HostFile, ReadingAFifoDoesNotWaitForAWriter) {
  const std::string dir = testing_support::ScratchDir("fifo");
  testing_support::BlockingFifo fifo(dir + "/pipe");
  ASSERT_TRUE(fifo.made());
  std::string out;
  // kNotRegular without reader_waited shows that the open itself did not block waiting for a
  // writer.
  EXPECT_EQ(hostfile::ReadRegularFile(dir + "/pipe", out), ReadStatus::kNotRegular);
  EXPECT_FALSE(fifo.reader_waited());
  // The descriptor of a regular file is blocking again for its reader.
  testing_support::WriteFile(dir + "/file", "x");
  ReadStatus status;
  const int fd = hostfile::OpenRegularFile(dir + "/file", &status);
  ASSERT_GE(fd, 0);
  // The descriptor must have O_NONBLOCK cleared and FD_CLOEXEC set, as OpenRegularFile promises.
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  close(fd);
}

TEST(HostFile, ReplacesWholeFilesWithoutFollowingLinks) {
  const std::string dir = testing_support::ScratchDir("replace");
  // The victim lives in a separate scratch folder, so writing through the planted link would show
  // as a change there and not in dir.
  const std::string outside = testing_support::ScratchDir("replace-outside") + "/victim";
  testing_support::WriteFile(outside, "not yours");
  testing_support::WriteFile(dir + "/old", "a much longer old content");
  testing_support::WriteFile(dir + "/readonly", "keep");
  chmod((dir + "/readonly").c_str(), 0444);
  fs::create_directory(dir + "/folder");
  fs::create_symlink(outside, dir + "/planted");
  // A link to a name that does not exist; the check after the loop shows the replace did not
  // create that name.
  fs::create_symlink(dir + "/nowhere", dir + "/dangling");
  struct Case {
    const char* name;
    const char* file;
    WriteStatus status;
    std::optional<std::string> content;   // of the name afterwards
  };
  // A trailing slash leaves no file name, so the path is refused. A missing folder gives
  // kCreateFailed, because nothing can be made beside the target there. The 0444 file keeps its
  // content "keep".
  const Case cases[] = {
      {"a new file", "new", WriteStatus::kOk, "data"},
      {"an existing file", "old", WriteStatus::kOk, "data"},
      {"a planted link is replaced", "planted", WriteStatus::kOk, "data"},
      {"a dangling link is replaced", "dangling", WriteStatus::kOk, "data"},
      {"a read-only file is left alone", "readonly", WriteStatus::kRefused, "keep"},
      {"a folder is left alone", "folder", WriteStatus::kRefused, std::nullopt},
      {"a missing folder", "nofolder/x", WriteStatus::kCreateFailed, std::nullopt},
      {"no file name", "folder/", WriteStatus::kRefused, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.file;
    EXPECT_EQ(hostfile::ReplaceFile(path, "data"), c.status);
    if (c.content) {
      EXPECT_EQ(Contents(path), *c.content);
      if (c.status == WriteStatus::kOk) {
        EXPECT_TRUE(S_ISREG(ModeOf(path)));
        // Default WriteOptions give 0600 even where the old file or a link target had other bits.
        EXPECT_EQ(ModeOf(path) & 07777, 0600u);
      }
    }
  }
  EXPECT_EQ(Contents(outside), "not yours");
  EXPECT_FALSE(fs::exists(dir + "/nowhere"));
  // Exactly the six names made above: no temporary file remains, and neither "nowhere" nor
  // "nofolder" was created.
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"dangling", "folder", "new", "old", "planted", "readonly"}));
}

TEST(HostFile, KeepsTheModeWhenAsked) {
  const std::string dir = testing_support::ScratchDir("mode");
  testing_support::WriteFile(dir + "/shared", "old");
  chmod((dir + "/shared").c_str(), 0644);
  // keep_mode keeps the existing file's 0644 over the requested 0600.
  ASSERT_EQ(hostfile::ReplaceFile(dir + "/shared", "new", {0600, true}), WriteStatus::kOk);
  EXPECT_EQ(ModeOf(dir + "/shared") & 07777, 0644u);
  // There is no existing file to keep bits from, so the requested 0640 applies.
  ASSERT_EQ(hostfile::ReplaceFile(dir + "/fresh", "new", {0640, true}), WriteStatus::kOk);
  EXPECT_EQ(ModeOf(dir + "/fresh") & 07777, 0640u);
  // Without keep_mode the default 0600 replaces the 0644.
  ASSERT_EQ(hostfile::ReplaceFile(dir + "/shared", "newer"), WriteStatus::kOk);
  EXPECT_EQ(ModeOf(dir + "/shared") & 07777, 0600u);
}

// A disk that fills up part-way: the failure is reported, the old file is
// whole and no temporary file stays behind.
TEST(HostFile, AFullDiskIsReportedAndTheOldFileKept) {
  const std::string dir = testing_support::ScratchDir("full");
  testing_support::WriteFile(dir + "/kept", "the old content");
  testing_support::WriteFile(dir + "/log", "first\n");
  {
    // The file size limit applies only inside this block, so the checks below can read and list
    // freely.
    testing_support::FileSizeLimit limit(4096);
    // 10000 bytes against a 4096-byte limit fails part-way through the write.
    EXPECT_EQ(hostfile::ReplaceFile(dir + "/kept", std::string(10000, 'n')), WriteStatus::kNoSpace);
    EXPECT_EQ(hostfile::ReplaceFile(dir + "/new", std::string(10000, 'n')), WriteStatus::kNoSpace);
    EXPECT_EQ(hostfile::AppendToFile(dir + "/log", std::string(10000, 'n')), WriteStatus::kNoSpace);
    // fresh.log does not exist yet, so the append creates it and must remove it again on failure.
    EXPECT_EQ(hostfile::AppendToFile(dir + "/fresh.log", std::string(10000, 'n')), WriteStatus::kNoSpace);
  }
  EXPECT_EQ(Contents(dir + "/kept"), "the old content");
  EXPECT_EQ(Contents(dir + "/log"), "first\n") << "a failed append is taken back";
  // Only the two files written beforehand remain: no temporary file, no "new" and no "fresh.log".
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"kept", "log"}));
}

// A writer killed at each step of a replacement: the name holds the old or
// the new content whole, never a part; nothing but the name is left, except
// the temporary of a writer killed between naming it and renaming it, which
// the next writer of the name removes.
const char* g_kill_at = nullptr;

void KillAtStep(const char* step) {
  // SIGKILL cannot be caught, so nothing in ReplaceFile runs after this point, as in a real crash.
  if (std::string(step) == g_kill_at) raise(SIGKILL);
}

TEST(HostFile, AKilledWriterLeavesNothingBehind) {
  struct Case {
    const char* step;
    const char* content;   // of the name after the kill
    bool temporary_left;   // until the next writer
  };
  // The old content holds until the rename. Only a kill at "named" is expected to leave the
  // temporary behind, because it has a name only from that step on.
  const Case cases[] = {
      {"created", "old", false}, {"written", "old", false}, {"flushed", "old", false},
      {"named", "old", true},    {"renamed", "new", false},
  };
  const std::string dir = testing_support::ScratchDir("killed");
  const std::string target = dir + "/registry.txt";
  // Differs from both "old" and "new", so the check at the end of each case proves the sweeping
  // writer's bytes landed.
  const std::string big(1 << 20, 'n');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // Each case starts from the same one-file folder holding "old".
    testing_support::WriteFile(target, "old");
    // The kill is confined to the child; the parent inspects what the child left.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The flag and hook are set only in the child, so the parent's ReplaceFile below runs
      // without the hook.
      g_kill_at = c.step;
      hostfile::SetReplaceStepHook(KillAtStep);
      hostfile::ReplaceFile(target, "new");
      // Reached only if the hook never fired, which then fails the WIFSIGNALED check.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(Contents(target), c.content);
    // Two names means the target plus the killed writer's temporary.
    EXPECT_EQ(Names(dir).size(), c.temporary_left ? 2u : 1u);
    // The temporary's lock died with the killed writer, so this writer removes it.
    ASSERT_EQ(hostfile::ReplaceFile(target, big), WriteStatus::kOk);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"registry.txt"}) << "the next writer sweeps";
    EXPECT_EQ(Contents(target), big);
  }
}

// A live writer's temporary is not swept away by another writer of the name.
TEST(HostFile, ALiveWritersTemporaryIsKept) {
  const std::string dir = testing_support::ScratchDir("live");
  const std::string target = dir + "/shared.txt";
  // ready carries the child's signal that it has reached "named"; go carries the parent's word to
  // continue.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Static because a lambda that converts to the StepHook function pointer cannot capture; the
    // hook reaches the pipe ends through these.
    static int s_ready, s_go;
    s_ready = ready[1];
    s_go = go[0];
    // Stops once named: tells the parent and waits for its word.
    hostfile::SetReplaceStepHook([](const char* step) {
      if (std::string(step) != "named") return;
      char b = 1;
      // Any pipe failure ends the child with exit code 3, which fails the exit-status check
      // instead of hanging the test.
      if (write(s_ready, &b, 1) != 1 || read(s_go, &b, 1) != 1) _exit(3);
    });
    _exit(hostfile::ReplaceFile(target, "first") == WriteStatus::kOk ? 0 : 2);
  }
  char b;
  ASSERT_EQ(read(ready[0], &b, 1), 1);
  // Runs while the child holds the lock on its named temporary, so this writer must leave that
  // temporary alone.
  EXPECT_EQ(hostfile::ReplaceFile(target, "second"), WriteStatus::kOk);
  ASSERT_EQ(write(go[1], &b, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "its rename found its temporary";
  // The child renames after the parent's write has finished, so its content wins.
  EXPECT_EQ(Contents(target), "first");
  // The child's temporary was used up by its own rename, leaving only the name.
  EXPECT_EQ(Names(dir), std::vector<std::string>{"shared.txt"});
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

TEST(HostFile, AppendsToRegularFilesOnly) {
  const std::string dir = testing_support::ScratchDir("append");
  const std::string outside = testing_support::ScratchDir("append-outside") + "/victim";
  testing_support::WriteFile(outside, "not yours\n");
  fs::create_symlink(outside, dir + "/planted.log");
  fs::create_directory(dir + "/folder");

  ASSERT_EQ(hostfile::AppendToFile(dir + "/page.log", "one\n"), WriteStatus::kOk);
  ASSERT_EQ(hostfile::AppendToFile(dir + "/page.log", "two\n"), WriteStatus::kOk);
  EXPECT_EQ(Contents(dir + "/page.log"), "one\ntwo\n");
  // A file created by an append gets mode 0600.
  EXPECT_EQ(ModeOf(dir + "/page.log") & 07777, 0600u);

  ASSERT_EQ(hostfile::AppendToFile(dir + "/planted.log", "line\n"), WriteStatus::kOk);
  EXPECT_TRUE(S_ISREG(ModeOf(dir + "/planted.log")));
  // The link was first replaced by an empty file, so only the appended line is there and the
  // victim is unchanged.
  EXPECT_EQ(Contents(dir + "/planted.log"), "line\n");
  EXPECT_EQ(Contents(outside), "not yours\n");

  EXPECT_EQ(hostfile::AppendToFile(dir + "/folder", "x"), WriteStatus::kRefused);
  testing_support::BlockingFifo fifo(dir + "/pipe.log");
  ASSERT_TRUE(fifo.made());
  // A FIFO is refused without waiting for a reader, as reading one is.
  EXPECT_EQ(hostfile::AppendToFile(dir + "/pipe.log", "x"), WriteStatus::kRefused);
  EXPECT_FALSE(fifo.reader_waited());
}

}  // namespace
