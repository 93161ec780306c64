/*
 * Runs serve.py under the build's python as a child process and learns its port from the first
 * line the child prints. The constructor forks, points the child's standard output at a pipe and
 * reads up to the first newline. The destructor sends SIGTERM and reaps the child; the constructor
 * does the same when no port came.
 */
#include "LoopbackServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "TestSupport.h"

namespace testing_support {

LoopbackServer::LoopbackServer(const std::string& folder, const std::string& cert, const std::string& key)
    : tls_(!cert.empty()) {
  const std::string script = SourceDir() + "/platform/http/tests/serve.py";
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    if (tls_)
      execl(BUNDLE_ORACLE_PYTHON, "python3", script.c_str(), folder.c_str(), cert.c_str(), key.c_str(), nullptr);
    else
      execl(BUNDLE_ORACLE_PYTHON, "python3", script.c_str(), folder.c_str(), nullptr);
    // Reached only when execl fails; _exit skips the atexit handlers and stream buffers the child
    // inherited.
    _exit(127);
  }
  close(fds[1]);
  std::string line;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(fds[0]);
  // A line such as "8080" gives 8080; an empty or non-numeric line gives 0 and counts as a failed
  // start.
  port_ = line.empty() ? 0 : std::atoi(line.c_str());
  if (port_ <= 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("the loopback web server did not start");
  }
}

LoopbackServer::~LoopbackServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string MakeTlsFixtures(const std::string& name) {
  const std::string folder = ScratchDir(name);
  Shell("bash " + ShellQuote(SourceDir() + "/platform/http/tests/make_tls_fixtures.sh") + " " + ShellQuote(folder));
  return folder;
}

std::string LoopbackServer::base() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

}  // namespace testing_support
