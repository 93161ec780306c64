// Named pipes as Unix-domain stream sockets. The pipe "\\.\pipe\<name>" of
// a program family is the socket ObjectFileName(<name>) in the family's
// ObjectFolder, bound by its path so that ss and lsof name it (by the open
// folder when the path is too long for a socket address); the socket is 0600, and a server hands out only connections
// whose peer runs under the server's own user id (SO_PEERCRED). Both ends
// derive the same path from the same pipe name.
//
// A byte stream, as a byte-mode pipe is: writes do not keep their
// boundaries, so a reader that must not take more than one message peeks
// first (Peek) and then takes exactly what belongs to it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ipc {

using Clock = std::chrono::steady_clock;

// The object name of a pipe: its name without "\\.\pipe\" (the prefix is
// optional; letters of the prefix in any case).
std::string PipeObjectName(std::string_view pipe_name);

enum class IoStatus {
  kOk,
  kClosed,     // the peer closed its end (no more bytes will come)
  kTimedOut,   // nothing arrived before the deadline
  kFailed,     // see error()
};

class PipeConnection {
 public:
  explicit PipeConnection(int fd, uid_t peer_uid) : fd_(fd), peer_uid_(peer_uid) {}
  ~PipeConnection();
  PipeConnection(const PipeConnection&) = delete;
  PipeConnection& operator=(const PipeConnection&) = delete;

  // Waits until bytes arrive or the deadline passes, then takes at most
  // `size` of them (Read) or copies them and leaves them waiting (Peek).
  // `got` is 0 unless the answer is kOk.
  IoStatus Read(void* buffer, size_t size, size_t& got, Clock::time_point deadline);
  IoStatus Peek(void* buffer, size_t size, size_t& got, Clock::time_point deadline);
  // Writes all bytes; false when the peer is gone or the write failed.
  bool Write(const void* data, size_t size);
  // Tells the peer that nothing more will be written.
  void ShutdownWrite();

  uid_t peer_uid() const { return peer_uid_; }
  // errno of the last failure.
  int error() const { return error_; }

 private:
  IoStatus Receive(void* buffer, size_t size, size_t& got, Clock::time_point deadline, int flags);

  int fd_;
  uid_t peer_uid_;
  int error_ = 0;
};

class PipeServer {
 public:
  // Creates the pipe. A socket left at its path by an earlier server is
  // replaced: callers make sure only one server runs (GlobalMutex.h).
  // Null on failure, with the reason in `error`.
  static std::unique_ptr<PipeServer> Create(std::string_view family, std::string_view pipe_name, std::string& error);
  ~PipeServer();   // closes the pipe and removes its socket
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  // Waits for the next client of this user. A client of another user is
  // disconnected at once and reported to `refused`; waiting goes on. Null
  // only when the pipe itself failed.
  std::unique_ptr<PipeConnection> Accept(const std::function<void(uid_t)>& refused = {});
  // Waits for the next client of this user that has sent something (or hung
  // up), so that clients who say nothing cannot hold up one who does: up to
  // kMostWaiting accepted clients wait side by side, each for at most
  // `first_bytes` of the time spent in this call (the time the caller spends
  // serving between calls does not count); one that has sent no byte by then
  // is disconnected and reported to `silent`. A client that has spoken is
  // never disconnected here, whenever its bytes came. Further clients wait in
  // the pipe's short queue. Null only when the pipe itself failed.
  std::unique_ptr<PipeConnection> AcceptSpeaking(std::chrono::milliseconds first_bytes,
                                                 const std::function<void(uid_t)>& refused = {},
                                                 const std::function<void()>& silent = {});
  static constexpr size_t kMostWaiting = 8;
  // True when a client is waiting to be accepted before the deadline, so a
  // server can stop serving when it has been idle long enough.
  bool WaitForClient(Clock::time_point deadline);

 private:
  struct Waiting {
    int fd;
    uid_t uid;
    Clock::time_point deadline;
  };
  PipeServer() = default;
  // A client of this user taken from the queue: its descriptor, or -1 when
  // none could be (`failed` tells whether the pipe itself failed).
  int AcceptOwn(const std::function<void(uid_t)>& refused, uid_t& uid, bool& failed);
  int folder_fd_ = -1;
  int fd_ = -1;
  std::string file_;
  std::vector<Waiting> waiting_;  // accepted, not yet handed out; in arrival order
  std::optional<Clock::time_point> returned_at_;  // when AcceptSpeaking last handed out a client
};

// Connects to the family's pipe. Null on failure, with the reason in `error`.
std::unique_ptr<PipeConnection> ConnectPipe(std::string_view family, std::string_view pipe_name, std::string& error);

}  // namespace ipc
