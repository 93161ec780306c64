/*
 * Tests the named-pipe layer end to end. Each test first points XDG_RUNTIME_DIR at a scratch or
 * /tmp folder through RuntimeDir, then creates a PipeServer under the family "pipetest", connects
 * with ConnectPipe and accepts, in that order. The tests check the socket's path and modes, peer
 * identity, the peek, read, half-close and timeout statuses, which folders and names are refused,
 * and how AcceptSpeaking chooses among waiting clients. The expected socket file name is worked
 * out by a separate Python script, so the layer's naming is checked against an independent
 * computation.
 */
#include "NamedPipe.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "IpcTestSupport.h"
#include "ObjectFolder.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

namespace fs = std::filesystem;
using ipc::IoStatus;
using testing_support::RunCommand;
using testing_support::ShellQuote;

// Every test's sockets sit in this subfolder of the runtime folder; several tests also spell
// "pipetest" literally in paths and shell commands, so both must change together.
constexpr char kFamily[] = "pipetest";
// A generous deadline for reads expected to succeed promptly; only the timeout test uses a short
// one.
const auto kSoon = std::chrono::milliseconds(2000);

// lstat reports a symlink's own mode rather than its target's, and the mask keeps permission and
// special bits, so results compare directly with values such as 0700.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// FNV-1a as its authors publish it, written apart from the layer's own.
std::string PythonShortName(const std::string& name) {
  // Names of 64 bytes or fewer pass unchanged; a longer one becomes its first 47 bytes, '~' and
  // the 64-bit hash as 16 upper-case hex digits, e.g. 70 bytes in gives 47 + 1 + 16 = 64 out. The
  // hash covers the whole name, so long names sharing a prefix still differ.
  const std::string script =
      "import sys\n"
      "n = sys.argv[1].encode()\n"
      "h = 0xcbf29ce484222325\n"
      "for c in n: h = ((h ^ c) * 0x100000001b3) % 2**64\n"
      "print((n[:47] + b'~' + b'%016X' % h).decode() if len(n) > 64 else n.decode(), end='')\n";
  // Quoting keeps the script and backslash-laden names intact through the shell; end='' leaves no
  // trailing newline in the output.
  const auto r = RunCommand("python3 -c " + ShellQuote(script) + " " + ShellQuote(name));
  EXPECT_EQ(r.exit_code, 0);
  return r.output;
}

TEST(NamedPipe, ClientAndServerMeetAtTheSocketOfThePipeName) {
  ipc_test::RuntimeDir runtime(testing_support::ScratchDir("pipe-meet"));
  struct Case {
    const char* name;
    std::string pipe_name;
  };
  // The third name is far over 64 bytes, so its file takes the shortened form.
  const Case cases[] = {
      {"short", "\\\\.\\pipe\\_504331_leaf_broker_"},
      {"prefix in capitals", "\\\\.\\PIPE\\plain"},
      {"longer than a socket address", "\\\\.\\pipe\\_" + std::string(200, 'A') + "_leaf_broker_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto server = ipc::PipeServer::Create(kFamily, c.pipe_name, error);
    ASSERT_TRUE(server) << error;
    const std::string object = ipc::PipeObjectName(c.pipe_name);
    const std::string file = runtime.path() + "/" + kFamily + "/" + PythonShortName(object);
    // The family folder must be private to the user, and the socket readable and writable only by
    // its owner.
    EXPECT_EQ(ModeOf(runtime.path() + "/" + kFamily), 0700);
    EXPECT_EQ(ModeOf(file), 0600);
    EXPECT_EQ(fs::status(file).type(), fs::file_type::socket);

    auto client = ipc::ConnectPipe(kFamily, c.pipe_name, error);
    ASSERT_TRUE(client) << error;
    auto served = server->Accept();
    ASSERT_TRUE(served);
    // The peer here is this same process, so its uid is the test's effective uid.
    EXPECT_EQ(served->peer_uid(), geteuid());
    // Ten bytes with an embedded NUL show that lengths, not string ends, bound the data.
    ASSERT_TRUE(client->Write("hello\0body", 10));
    char buf[16];
    size_t got = 0;
    // A peek leaves the bytes for the next read.
    ASSERT_EQ(served->Peek(buf, sizeof buf, got, ipc::Clock::now() + kSoon), IoStatus::kOk);
    ASSERT_EQ(got, 10u);
    // Reading 6 bytes consumes "hello\0" and leaves "body" queued.
    ASSERT_EQ(served->Read(buf, 6, got, ipc::Clock::now() + kSoon), IoStatus::kOk);
    EXPECT_EQ(std::string(buf, got), std::string("hello\0", 6));
    // Only the client's sending half closes: the served side drains "body" and then sees kClosed,
    // while the client can still read the reply.
    client->ShutdownWrite();
    ASSERT_EQ(served->Read(buf, sizeof buf, got, ipc::Clock::now() + kSoon), IoStatus::kOk);
    EXPECT_EQ(std::string(buf, got), "body");
    EXPECT_EQ(served->Read(buf, sizeof buf, got, ipc::Clock::now() + kSoon), IoStatus::kClosed);
    ASSERT_TRUE(served->Write("ok", 2));
    ASSERT_EQ(client->Read(buf, sizeof buf, got, ipc::Clock::now() + kSoon), IoStatus::kOk);
    EXPECT_EQ(std::string(buf, got), "ok");
    server.reset();
    EXPECT_FALSE(fs::exists(file));   // the server takes its socket with it
  }
}

// Without a runtime folder the pipes live under the machine root.
TEST(NamedPipe, WithoutARuntimeFolderThePipeLivesUnderTheMachineRoot) {
  ipc_test::RuntimeDir runtime(testing_support::ScratchDir("pipe-root-run"));
  // RuntimeDir has saved the old value to restore; removing the variable here makes the layer fall
  // back to the machine root.
  unsetenv("XDG_RUNTIME_DIR");
  winpath::Machine m;
  m.root = testing_support::ScratchDir("pipe-root") + "/machine";
  winpath::ScopedMachine machine(m);
  std::string error;
  auto server = ipc::PipeServer::Create(kFamily, "rooted", error);
  ASSERT_TRUE(server) << error;
  // The name is short and plain, so the socket file carries it unchanged under root/family.
  EXPECT_EQ(fs::status(m.root + "/pipetest/rooted").type(), fs::file_type::socket);
  EXPECT_TRUE(ipc::ConnectPipe(kFamily, "rooted", error)) << error;
}

TEST(NamedPipe, ASilentPeerTimesOut) {
  ipc_test::RuntimeDir runtime(testing_support::ScratchDir("pipe-silent"));
  std::string error;
  auto server = ipc::PipeServer::Create(kFamily, "silent", error);
  ASSERT_TRUE(server) << error;
  auto client = ipc::ConnectPipe(kFamily, "silent", error);
  ASSERT_TRUE(client) << error;
  auto served = server->Accept();
  char buf[4];
  // got starts non-zero so the check below shows that a timed-out read sets it back to zero.
  size_t got = 7;
  EXPECT_EQ(served->Read(buf, sizeof buf, got, ipc::Clock::now() + std::chrono::milliseconds(50)),
            IoStatus::kTimedOut);
  EXPECT_EQ(got, 0u);
}

TEST(NamedPipe, RefusesAFolderOthersCouldReachAndNamesThatAreNotFiles) {
  ipc_test::RuntimeDir runtime(testing_support::ScratchDir("pipe-folder"));
  const std::string folder = runtime.path() + "/" + kFamily;
  struct Case {
    const char* name;
    const char* setup;   // shell, run in the runtime folder
  };
  // Each setup leaves the family folder too open, owned by another user, a symlink or not a folder
  // at all; the link points at a private folder, so the link itself must be the reason for
  // refusal.
  const Case cases[] = {
      {"open to the group", "mkdir -m 0750 pipetest"},
      {"open to everyone", "mkdir -m 0777 pipetest"},
      {"another user's", "mkdir -m 0700 pipetest && chown 65534 pipetest"},
      {"a link to a private folder", "mkdir -m 0700 real && ln -s real pipetest"},
      {"a file", "touch pipetest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the folder between cases lets each setup's mkdir, ln or touch start from nothing.
    RunCommand("rm -rf " + ShellQuote(runtime.path()) + "/*");
    ASSERT_EQ(RunCommand("cd " + ShellQuote(runtime.path()) + " && " + c.setup).exit_code, 0);
    std::string error;
    EXPECT_FALSE(ipc::PipeServer::Create(kFamily, "p", error));
    // The error must name the folder at fault.
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    EXPECT_FALSE(ipc::ConnectPipe(kFamily, "p", error));
  }
  RunCommand("rm -rf " + ShellQuote(runtime.path()) + "/*");
  // Empty, prefix-only, slash-bearing and dot names, none of which may become a file in the family
  // folder.
  for (const char* name : {"", "\\\\.\\pipe\\", "a/b", "..", "\\\\.\\pipe\\."}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(ipc::PipeServer::Create(kFamily, name, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(NamedPipe, ReplacesAStaleSocketButNoOtherFile) {
  // A short /tmp path keeps the socket path inside sun_path, and RuntimeDir removes it afterwards.
  ipc_test::RuntimeDir runtime(ipc_test::ShortTempDir());
  std::string error;
  ASSERT_TRUE(ipc::PipeServer::Create(kFamily, "data", error)) << error;   // makes the folder
  // A socket left behind, as by a server that was killed.
  const std::string stale = runtime.path() + "/pipetest/stale";
  // Binding and closing leaves a socket file with nothing listening, so the connect below fails.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, stale.c_str(), sizeof a.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  close(fd);
  EXPECT_FALSE(ipc::ConnectPipe(kFamily, "stale", error));
  // The new server replaces the stale file and listens at the same path.
  auto server = ipc::PipeServer::Create(kFamily, "stale", error);
  ASSERT_TRUE(server) << error;
  EXPECT_TRUE(ipc::ConnectPipe(kFamily, "stale", error)) << error;

  testing_support::WriteFile(runtime.path() + "/pipetest/plain", "keep me");
  // A regular file is not a socket, so Create fails and the file keeps its 7 bytes.
  EXPECT_FALSE(ipc::PipeServer::Create(kFamily, "plain", error));
  EXPECT_EQ(testing_support::ReadFile(runtime.path() + "/pipetest/plain").size(), 7u);
}

// Even with the folder and the socket opened to everyone, a process of
// another user is disconnected before it is heard.
TEST(NamedPipe, ServerRefusesAPeerOfAnotherUser) {
  // setuid in the child needs root.
  ASSERT_EQ(geteuid(), 0u) << "switching to another user needs root";
  ipc_test::RuntimeDir runtime(ipc_test::ShortTempDir());
  std::string error;
  auto server = ipc::PipeServer::Create(kFamily, "guarded", error);
  ASSERT_TRUE(server) << error;
  const std::string path = runtime.path() + "/pipetest/guarded";
  // Every level is opened up so permissions cannot stop the other user's connect; only the
  // server's peer check remains.
  ASSERT_EQ(chmod(runtime.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((runtime.path() + "/pipetest").c_str(), 0777), 0);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit codes: 10 means the user switch failed, 11 the connect failed, 12 a reply arrived; 0
    // only when the connection ended unanswered.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(11);
    const char request[] = "ADDCERT 1";
    // MSG_NOSIGNAL turns a send on a closed socket into an error instead of a SIGPIPE that would
    // kill the child.
    send(fd, request, sizeof request, MSG_NOSIGNAL);
    char reply[8];
    _exit(recv(fd, reply, sizeof reply, 0) <= 0 ? 0 : 12);   // closed without a word
  }
  // Accept blocks this thread until it returns an allowed peer, so the child is reaped and the
  // trusted client connects from a second thread.
  std::thread own([&] {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Our own client checks the folder is private again before it trusts it.
    chmod((runtime.path() + "/pipetest").c_str(), 0700);
    // Restoring 0700 first matters: an open family folder makes ConnectPipe refuse, as an earlier
    // test shows.
    std::string e;
    auto c = ipc::ConnectPipe(kFamily, "guarded", e);
    EXPECT_TRUE(c) << e;
    if (c) c->Write("x", 1);
  });
  std::vector<uid_t> refused;
  // The callback gets each refused peer's uid; Accept goes on waiting and returns the next peer it
  // allows.
  auto served = server->Accept([&](uid_t uid) { refused.push_back(uid); });
  own.join();
  ASSERT_TRUE(served);
  EXPECT_EQ(served->peer_uid(), 0u);
  EXPECT_EQ(refused, std::vector<uid_t>{65534});
  char buf[2];
  size_t got = 0;
  ASSERT_EQ(served->Read(buf, sizeof buf, got, ipc::Clock::now() + kSoon), IoStatus::kOk);
  EXPECT_EQ(std::string(buf, got), "x");   // the next client's bytes, nothing of the refused one
}

// The kernel's list of Unix sockets names the listening socket by its path,
// as ss and lsof show it; a path too long for a socket address is reached
// through the open folder instead.
TEST(NamedPipe, TheSocketIsBoundByItsPath) {
  struct Case {
    const char* name;
    std::string pipe_name;
    // by_path says whether the full socket path must appear in the kernel's table.
    size_t folder_padding;  // bytes added to the runtime folder's path
    bool by_path;
  };
  // The 120-byte names are shortened to 64 bytes: with /tmp/ipcXXXXXX and /pipetest the path is 88
  // bytes, within sun_path's 108, but 41 more bytes of padding push it to 129.
  const Case cases[] = {
      {"broker pipe", "\\\\.\\pipe\\_504331_leaf_broker_", 0, true},
      {"longest file name", std::string(120, 'n'), 0, true},
      {"path too long for an address", std::string(120, 'L'), 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string top = ipc_test::ShortTempDir();
    {
      ipc_test::RuntimeDir runtime(c.folder_padding ? top + "/" + std::string(c.folder_padding, 'd') : top);
      std::string error;
      auto server = ipc::PipeServer::Create(kFamily, c.pipe_name, error);
      ASSERT_TRUE(server) << error;
      const std::string file = PythonShortName(ipc::PipeObjectName(c.pipe_name));
      const std::string path = runtime.path() + "/" + kFamily + "/" + file;
      // /proc/net/unix ends each socket's line with its bound path, hence the match on " path\n".
      const auto listed = testing_support::ReadFile("/proc/net/unix");
      const std::string table(listed.begin(), listed.end());
      EXPECT_EQ(table.find(" " + path + "\n") != std::string::npos, c.by_path) << path;
      if (!c.by_path) {
        EXPECT_NE(table.find("/" + file + "\n"), std::string::npos);
      }
      EXPECT_TRUE(ipc::ConnectPipe(kFamily, c.pipe_name, error)) << error;
    }
    // RuntimeDir removes only its own, possibly padded, folder; the top folder is removed here.
    fs::remove_all(top);
  }
}

// Clients that say nothing do not hold up one that speaks after them; they
// are dropped, each reported once, when their first-bytes wait is over.
TEST(NamedPipe, AcceptSpeakingServesWhoeverSpeaksFirst) {
  ipc_test::RuntimeDir runtime(ipc_test::ShortTempDir());
  std::string error;
  auto server = ipc::PipeServer::Create(kFamily, "speak", error);
  ASSERT_TRUE(server) << error;
  // Five silent clients are queued ahead of the speaker.
  std::vector<std::unique_ptr<ipc::PipeConnection>> silent;
  for (int i = 0; i < 5; ++i) {
    silent.push_back(ipc::ConnectPipe(kFamily, "speak", error));
    ASSERT_TRUE(silent.back()) << error;
  }
  auto speaker = ipc::ConnectPipe(kFamily, "speak", error);
  ASSERT_TRUE(speaker) << error;
  ASSERT_TRUE(speaker->Write("first", 5));
  size_t dropped = 0;
  const auto count = [&] { ++dropped; };
  const auto wait = std::chrono::milliseconds(1500);
  char buf[8];
  size_t got = 0;
  {
    // count runs once per client dropped for staying silent past the wait.
    auto served = server->AcceptSpeaking(wait, {}, count);
    ASSERT_TRUE(served);
    ASSERT_EQ(served->Read(buf, sizeof buf, got, ipc::Clock::now() + kSoon), IoStatus::kOk);
    EXPECT_EQ(std::string(buf, got), "first");
    EXPECT_EQ(dropped, 0u);
  }
  // A late client speaks only once every silent one has been disconnected.
  std::thread late([&] {
    // Each silent read returns kClosed only after the server drops that client, so the late client
    // connects only after every silent one is gone; its half-close and final read keep it
    // connected until served.reset.
    for (auto& s : silent) {
      size_t n = 0;
      EXPECT_EQ(s->Read(buf, sizeof buf, n, ipc::Clock::now() + std::chrono::seconds(30)), IoStatus::kClosed);
    }
    std::string e;
    auto c = ipc::ConnectPipe(kFamily, "speak", e);
    ASSERT_TRUE(c) << e;
    ASSERT_TRUE(c->Write("late", 4));
    c->ShutdownWrite();
    size_t n = 0;
    c->Read(buf, sizeof buf, n, ipc::Clock::now() + std::chrono::seconds(30));
  });
  // This call blocks until the silent clients' waits of 1500 ms run out and the late client
  // speaks.
  auto served = server->AcceptSpeaking(wait, {}, count);
  ASSERT_TRUE(served);
  char late_buf[8];
  ASSERT_EQ(served->Read(late_buf, sizeof late_buf, got, ipc::Clock::now() + kSoon), IoStatus::kOk);
  EXPECT_EQ(std::string(late_buf, got), "late");
  EXPECT_EQ(dropped, 5u);
  // Closing the served connection ends the late thread's last read at once rather than after its
  // 30 s deadline.
  served.reset();
  late.join();
}

// The time the caller spends serving one client is nobody's wait: a client
// that spoke meanwhile is handed out, not dropped, and a silent one still has
// the rest of its first-bytes wait afterwards.
TEST(NamedPipe, AcceptSpeakingDoesNotCountTheTimeSpentServing) {
  ipc_test::RuntimeDir runtime(ipc_test::ShortTempDir());
  std::string error;
  auto server = ipc::PipeServer::Create(kFamily, "serving", error);
  ASSERT_TRUE(server) << error;
  const auto connect = [&] {
    std::string e;
    auto c = ipc::ConnectPipe(kFamily, "serving", e);
    EXPECT_TRUE(c) << e;
    return c;
  };
  auto first = connect();
  auto spoke_later = connect();
  auto silent = connect();
  ASSERT_TRUE(first && spoke_later && silent);
  size_t dropped = 0;
  const auto count = [&] { ++dropped; };
  const auto wait = std::chrono::milliseconds(1000);
  char buf[8];
  size_t got = 0;
  // All three are taken in while silent; the first speaks a little later.
  std::thread speak([&] {
    // The delay lets all three clients be accepted while still silent.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    first->Write("a", 1);
  });
  auto served = server->AcceptSpeaking(wait, {}, count);
  speak.join();
  ASSERT_TRUE(served);
  ASSERT_EQ(served->Read(buf, sizeof buf, got, ipc::Clock::now() + kSoon), IoStatus::kOk);
  EXPECT_EQ(std::string(buf, got), "a");
  // While it is being served, longer than anyone's first-bytes wait, one
  // waiting client speaks and a new one arrives and speaks.
  ASSERT_TRUE(spoke_later->Write("b", 1));
  auto queued = connect();
  ASSERT_TRUE(queued && queued->Write("c", 1));
  // The served connection is held for longer than the 1000 ms wait; the next calls must not count
  // this time against the waiting clients.
  std::this_thread::sleep_for(wait + std::chrono::milliseconds(500));
  served.reset();
  struct Step {
    const char* name;
    const char* heard;
  };
  for (const Step& step : {Step{"spoke while the first was served", "b"}, Step{"arrived meanwhile", "c"}}) {
    SCOPED_TRACE(step.name);
    served = server->AcceptSpeaking(wait, {}, count);
    ASSERT_TRUE(served);
    ASSERT_EQ(served->Read(buf, sizeof buf, got, ipc::Clock::now() + kSoon), IoStatus::kOk);
    EXPECT_EQ(std::string(buf, got), step.heard);
    // Only about 200 ms of the silent client's wait had passed before serving began, so it is
    // still within its wait.
    EXPECT_EQ(dropped, 0u);   // the silent one still has most of its wait
  }
  served.reset();
  // It goes once that wait is over.
  std::thread late([&] {
    // The silent client's read ends with kClosed once the rest of its wait is over; only then does
    // "d" connect and speak.
    size_t n = 0;
    EXPECT_EQ(silent->Read(buf, sizeof buf, n, ipc::Clock::now() + std::chrono::seconds(30)), IoStatus::kClosed);
    auto c = connect();
    if (c) c->Write("d", 1);
    if (c) c->Read(buf, sizeof buf, n, ipc::Clock::now() + std::chrono::seconds(30));
  });
  served = server->AcceptSpeaking(wait, {}, count);
  ASSERT_TRUE(served);
  char late_buf[8];
  ASSERT_EQ(served->Read(late_buf, sizeof late_buf, got, ipc::Clock::now() + kSoon), IoStatus::kOk);
  EXPECT_EQ(std::string(late_buf, got), "d");
  // The silent client is dropped exactly once.
  EXPECT_EQ(dropped, 1u);
  served.reset();
  late.join();
}

}  // namespace
