/*
 * Tests GlobalMutex::Acquire with holders in one process and in a forked child, each test with its
 * own RuntimeDir over a scratch folder. It also checks the lock file's mode and the refusal of bad
 * names.
 */
#include "GlobalMutex.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "IpcTestSupport.h"
#include "TestSupport.h"

namespace {

using Outcome = ipc::GlobalMutex::Outcome;
constexpr char kFamily[] = "mutextest";
// After its prefix the name is 43 bytes, so ObjectFileName keeps it whole, and the lock file's
// path below can be spelled out.
constexpr char kName[] = "Global\\504331-LeafviewSV Should Only Run One Time!";
const auto kWait = std::chrono::milliseconds(100);

std::unique_ptr<ipc::GlobalMutex> Take(Outcome& outcome) {
  std::string error;
  auto m = ipc::GlobalMutex::Acquire(kFamily, kName, kWait, outcome, error);
  EXPECT_TRUE(outcome != Outcome::kFailed) << error;
  return m;
}

TEST(GlobalMutex, OneHolderAtATimeAndTheLockFileIsPrivate) {
  ipc_test::RuntimeDir runtime(testing_support::ScratchDir("mutex-one"));
  Outcome outcome;
  auto first = Take(outcome);
  ASSERT_TRUE(first);
  EXPECT_EQ(outcome, Outcome::kAcquired);
  // This Acquire opens its own descriptor, so the flock conflicts even within one process, and the
  // wait ends in kHeldElsewhere.
  EXPECT_FALSE(Take(outcome));
  EXPECT_EQ(outcome, Outcome::kHeldElsewhere);
  struct stat st;
  ASSERT_EQ(stat((runtime.path() + "/mutextest/504331-LeafviewSV Should Only Run One Time!.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  first.reset();
  EXPECT_TRUE(Take(outcome));
}

// A process that dies holding the mutex hands it on, as an abandoned mutex
// on Windows does.
TEST(GlobalMutex, AProcessThatDiesLetsGo) {
  ipc_test::RuntimeDir runtime(testing_support::ScratchDir("mutex-died"));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child writes only after Acquire returns and then pauses while holding the lock, so the
  // parent's try is sure to find it held.
  if (child == 0) {
    Outcome o;
    std::string e;
    auto held = ipc::GlobalMutex::Acquire(kFamily, kName, kWait, o, e);
    const char c = held ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  Outcome outcome;
  EXPECT_FALSE(Take(outcome));
  EXPECT_EQ(outcome, Outcome::kHeldElsewhere);
  // SIGKILL runs no destructor. The lock goes only when the kernel closes the child's descriptors,
  // and waitpid waits for that.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(Take(outcome));
}

TEST(GlobalMutex, RefusesNamesThatAreNotOneObject) {
  ipc_test::RuntimeDir runtime(testing_support::ScratchDir("mutex-names"));
  for (const char* name : {"Global\\a\\b", "Global\\a/b", "Global\\"}) {
    SCOPED_TRACE(name);
    Outcome outcome;
    std::string error;
    EXPECT_FALSE(ipc::GlobalMutex::Acquire(kFamily, name, kWait, outcome, error));
    EXPECT_EQ(outcome, Outcome::kFailed);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
