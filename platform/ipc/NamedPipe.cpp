#include "NamedPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "AsciiText.h"
#include "ObjectFolder.h"

namespace ipc {
namespace {

constexpr std::string_view kPipePrefix = "\\\\.\\pipe\\";
// Clients beyond those waiting side by side (PipeServer::kMostWaiting) queue
// here; a short queue keeps the wait of a client behind silent ones short.
constexpr int kBacklog = 8;

// The folder is reached through its open descriptor, so that the address
// stays short whatever the folder's path and nothing resolves the path again.
bool AddressOf(int folder_fd, const std::string& file, sockaddr_un& address, socklen_t& length) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string path = "/proc/self/fd/" + std::to_string(folder_fd) + "/" + file;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}

bool PeerUid(int fd, uid_t& uid) {
  ucred cred;
  socklen_t size = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  uid = cred.uid;
  return true;
}

// Rounded up, so that a wait ends at or after its deadline rather than
// waking early and spinning through the last fraction of a millisecond.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return left > INT32_MAX ? INT32_MAX : static_cast<int>(left);
}

// True when bytes or a hang-up are waiting on the connection now.
bool HasSpoken(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && p.revents != 0;
}

struct PipeAddress {
  ObjectFolder folder;
  std::string file;
  sockaddr_un address{};
  socklen_t length = 0;

  PipeAddress(std::string_view family, std::string_view pipe_name, std::string& error) : folder(family) {
    if (!folder.ok()) {
      error = folder.error();
      return;
    }
    file = ObjectFileName(PipeObjectName(pipe_name));
    if (file.empty()) {
      error = "not a pipe name: " + std::string(pipe_name);
      return;
    }
    if (!AddressOf(folder.fd(), file, address, length)) error = "pipe address too long";
  }
  bool ok() const { return length > 0; }
};

// The address a server binds: the socket's path, so that tools that list
// sockets name it, when it fits; else the one through the open folder.
void BindAddress(const PipeAddress& where, sockaddr_un& address, socklen_t& length) {
  const std::string path = where.folder.path() + "/" + where.file;
  if (path.size() >= sizeof address.sun_path) {
    address = where.address;
    length = where.length;
    return;
  }
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
}

}  // namespace

std::string PipeObjectName(std::string_view pipe_name) {
  if (ascii::EqualNoCase(pipe_name.substr(0, kPipePrefix.size()), kPipePrefix))
    pipe_name.remove_prefix(kPipePrefix.size());
  return std::string(pipe_name);
}

PipeConnection::~PipeConnection() {
  if (fd_ >= 0) close(fd_);
}

IoStatus PipeConnection::Receive(void* buffer, size_t size, size_t& got, Clock::time_point deadline, int flags) {
  got = 0;
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, MillisecondsLeft(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return IoStatus::kFailed;
    }
    if (ready == 0) return IoStatus::kTimedOut;
    const ssize_t n = recv(fd_, buffer, size, flags | MSG_DONTWAIT);
    if (n > 0) {
      got = static_cast<size_t>(n);
      return IoStatus::kOk;
    }
    if (n == 0) return size == 0 ? IoStatus::kOk : IoStatus::kClosed;
    if (errno == EINTR || errno == EAGAIN) continue;
    error_ = errno;
    return errno == ECONNRESET ? IoStatus::kClosed : IoStatus::kFailed;
  }
}

IoStatus PipeConnection::Read(void* buffer, size_t size, size_t& got, Clock::time_point deadline) {
  return Receive(buffer, size, got, deadline, 0);
}

IoStatus PipeConnection::Peek(void* buffer, size_t size, size_t& got, Clock::time_point deadline) {
  return Receive(buffer, size, got, deadline, MSG_PEEK);
}

bool PipeConnection::Write(const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = send(fd_, p, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void PipeConnection::ShutdownWrite() { shutdown(fd_, SHUT_WR); }

std::unique_ptr<PipeServer> PipeServer::Create(std::string_view family, std::string_view pipe_name,
                                               std::string& error) {
  PipeAddress where(family, pipe_name, error);
  if (!where.ok()) return nullptr;
  std::unique_ptr<PipeServer> server(new PipeServer);
  server->file_ = where.file;
  server->folder_fd_ = dup(where.folder.fd());
  struct stat st;
  if (fstatat(server->folder_fd_, server->file_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error = where.folder.path() + "/" + server->file_ + ": exists and is not a pipe";
      return nullptr;
    }
    unlinkat(server->folder_fd_, server->file_.c_str(), 0);
  }
  sockaddr_un address{};
  socklen_t length = 0;
  BindAddress(where, address, length);
  // The mode is set through the open folder: a path that no longer led to it
  // would leave no socket there, and the server would fail here.
  server->fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (server->fd_ < 0 || bind(server->fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      fchmodat(server->folder_fd_, server->file_.c_str(), 0600, 0) != 0 || listen(server->fd_, kBacklog) != 0) {
    error = where.folder.path() + "/" + server->file_ + ": " + std::strerror(errno);
    return nullptr;
  }
  return server;
}

PipeServer::~PipeServer() {
  for (const Waiting& w : waiting_) close(w.fd);
  if (fd_ >= 0) {
    close(fd_);
    unlinkat(folder_fd_, file_.c_str(), 0);
  }
  if (folder_fd_ >= 0) close(folder_fd_);
}

int PipeServer::AcceptOwn(const std::function<void(uid_t)>& refused, uid_t& uid, bool& failed) {
  failed = false;
  const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) {
    failed = errno != EINTR && errno != ECONNABORTED && errno != EAGAIN;
    return -1;
  }
  uid = 0;
  if (PeerUid(fd, uid) && uid == geteuid()) return fd;
  close(fd);
  if (refused) refused(uid);
  return -1;
}

std::unique_ptr<PipeConnection> PipeServer::Accept(const std::function<void(uid_t)>& refused) {
  for (;;) {
    uid_t uid = 0;
    bool failed = false;
    const int fd = AcceptOwn(refused, uid, failed);
    if (fd >= 0) return std::make_unique<PipeConnection>(fd, uid);
    if (failed) return nullptr;
  }
}

std::unique_ptr<PipeConnection> PipeServer::AcceptSpeaking(std::chrono::milliseconds first_bytes,
                                                           const std::function<void(uid_t)>& refused,
                                                           const std::function<void()>& silent) {
  // While the caller served the last client nobody here could be heard, so
  // that time is no one's wait.
  if (returned_at_) {
    const Clock::duration away = Clock::now() - *returned_at_;
    for (Waiting& w : waiting_) w.deadline += away;
    returned_at_.reset();
  }
  std::vector<pollfd> polled;
  for (;;) {
    Clock::time_point soonest = Clock::time_point::max();
    for (const Waiting& w : waiting_) soonest = std::min(soonest, w.deadline);
    polled.clear();
    for (const Waiting& w : waiting_) polled.push_back({w.fd, POLLIN, 0});
    const bool room = waiting_.size() < kMostWaiting;
    if (room) polled.push_back({fd_, POLLIN, 0});
    const int n = poll(polled.data(), static_cast<nfds_t>(polled.size()),
                       soonest == Clock::time_point::max() ? -1 : MillisecondsLeft(soonest));
    if (n < 0) {
      if (errno == EINTR) continue;
      return nullptr;
    }
    // The first to have spoken, in order of arrival; a hang-up counts, so
    // that the caller sees it. Whoever spoke is served, however long it
    // waited.
    for (size_t i = 0; i < waiting_.size(); ++i) {
      if (polled[i].revents == 0) continue;
      const Waiting w = waiting_[i];
      waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
      returned_at_ = Clock::now();
      return std::make_unique<PipeConnection>(w.fd, w.uid);
    }
    // Only a client that has sent no byte at all is given up on; one whose
    // bytes came in since the poll is heard on the next round.
    const Clock::time_point now = Clock::now();
    for (size_t i = 0; i < waiting_.size();) {
      if (waiting_[i].deadline > now || HasSpoken(waiting_[i].fd)) {
        ++i;
        continue;
      }
      close(waiting_[i].fd);
      waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
      if (silent) silent();
    }
    if (room && polled.back().revents != 0) {
      if ((polled.back().revents & POLLIN) == 0) return nullptr;
      uid_t uid = 0;
      bool failed = false;
      const int fd = AcceptOwn(refused, uid, failed);
      if (failed) return nullptr;
      if (fd >= 0) waiting_.push_back({fd, uid, Clock::now() + first_bytes});
    }
  }
}

bool PipeServer::WaitForClient(Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    const int n = poll(&p, 1, MillisecondsLeft(deadline));
    if (n > 0) return (p.revents & POLLIN) != 0;
    if (n == 0 || errno != EINTR) return false;
  }
}

std::unique_ptr<PipeConnection> ConnectPipe(std::string_view family, std::string_view pipe_name, std::string& error) {
  PipeAddress where(family, pipe_name, error);
  if (!where.ok()) return nullptr;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&where.address), where.length) != 0) {
    error = where.folder.path() + "/" + where.file + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  uid_t uid = 0;
  if (!PeerUid(fd, uid) || uid != geteuid()) {
    close(fd);
    error = "the pipe's server runs under another user";
    return nullptr;
  }
  return std::make_unique<PipeConnection>(fd, uid);
}

}  // namespace ipc
