/*
 * Starts a child whose first stdout line is its listening port, keeps that port, and kills and
 * reaps the child on destruction. The script constructor writes the script into a fresh scratch
 * folder and runs cva_test_peer with that folder as its capture folder, where Request later looks
 * for request-<n>.bin.
 */
#include "PeerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>

extern char** environ;

PeerProcess::PeerProcess(const std::vector<std::string>& connections) {
  // The counter gives each instance in this process its own scratch folder.
  static std::atomic<int> serial{0};
  dir_ = testing_support::ScratchDir("peer" + std::to_string(serial++));
  std::string script;
  for (const std::string& line : connections) script += line + "\n";
  testing_support::WriteFile(dir_ + "/script", script);
  Start({testing_support::BinDir() + "/cva_test_peer", dir_ + "/script", dir_});
}

PeerProcess::PeerProcess(const Command& command) { Start(command.argv); }

void PeerProcess::Start(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // posix_spawn does not search PATH, so argv[0] must be a path to the program.
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so a read sees end of file once the child exits or closes
  // stdout.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + args[0]);
  }
  std::string line;
  pollfd reading{out[0], POLLIN, 0};
  char c;
  while (poll(&reading, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  // An empty line, as when the 10-second poll times out, counts as no port; std::stoi throws on
  // text with no leading number.
  port_ = line.empty() ? 0 : std::stoi(line);
  if (port_ == 0) throw std::runtime_error("the peer announced no port");
}

PeerProcess::~PeerProcess() {
  if (pid_ > 0) {
    // SIGTERM, then a blocking waitpid so the child is reaped before the object is gone.
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

testing_support::Bytes PeerProcess::Request(int n) const {
  const std::string path = dir_ + "/request-" + std::to_string(n) + ".bin";
  if (!std::filesystem::exists(path)) return {};
  return testing_support::ReadFile(path);
}

// Binding to port 0 on loopback lets the kernel pick a free port; the socket closes without
// listening, so connects there are refused.
int RefusingPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}
