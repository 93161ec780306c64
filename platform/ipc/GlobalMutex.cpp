/*
 * Takes a global mutex as a non-blocking flock on a lock file in the family's ObjectFolder,
 * retried every 5 ms until it succeeds, fails or the timeout runs out. The returned object owns
 * the descriptor, and closing it in the destructor drops the lock.
 */
#include "GlobalMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "ObjectFolder.h"

namespace ipc {
namespace {

constexpr std::string_view kGlobalPrefix = "Global\\";
constexpr std::string_view kLocalPrefix = "Local\\";
constexpr auto kRetryEvery = std::chrono::milliseconds(5);

std::string_view WithoutNamespace(std::string_view name) {
  // At most one prefix is stripped, and the match is case-sensitive, so "Global\\" alone leaves an
  // empty name, which Acquire refuses.
  for (std::string_view prefix : {kGlobalPrefix, kLocalPrefix})
    if (name.substr(0, prefix.size()) == prefix) return name.substr(prefix.size());
  return name;
}

}  // namespace

std::unique_ptr<GlobalMutex> GlobalMutex::Acquire(std::string_view family, std::string_view mutex_name,
                                                  std::chrono::milliseconds timeout, Outcome& outcome,
                                                  std::string& error) {
  outcome = Outcome::kFailed;
  ObjectFolder folder(family);
  if (!folder.ok()) {
    error = folder.error();
    return nullptr;
  }
  const std::string_view name = WithoutNamespace(mutex_name);
  // A backslash left after the prefix marks a nested name. A "/" or another bad file name is
  // caught instead by ObjectFileName returning empty.
  const bool one_object = !name.empty() && name.find('\\') == std::string_view::npos;
  const std::string file = one_object ? ObjectFileName(std::string(name) + ".lock") : "";
  if (file.empty()) {
    error = "not a mutex name: " + std::string(mutex_name);
    return nullptr;
  }
  const int fd = openat(folder.fd(), file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = folder.path() + "/" + file + ": " + std::strerror(errno);
    return nullptr;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      outcome = Outcome::kAcquired;
      return std::unique_ptr<GlobalMutex>(new GlobalMutex(fd));
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error = folder.path() + "/" + file + ": " + std::strerror(errno);
      close(fd);
      return nullptr;
    }
    // This is checked after a failed try, so a zero timeout makes exactly one attempt before
    // kHeldElsewhere.
    if (std::chrono::steady_clock::now() >= deadline) {
      outcome = Outcome::kHeldElsewhere;
      close(fd);
      return nullptr;
    }
    std::this_thread::sleep_for(kRetryEvery);
  }
}

GlobalMutex::~GlobalMutex() { close(fd_); }

}  // namespace ipc
