/*
 * Opens the folder that holds one family's named objects, making it 0700 when it is missing, and
 * maps object names to file names inside it. fd_ is set only once the folder proves to be a
 * directory of this user with no group or other bits; otherwise error_ holds the reason.
 */
#include "ObjectFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "WinPath.h"

namespace ipc {
namespace {

constexpr size_t kLongestName = 64;
constexpr size_t kKeptPrefix = 47;

uint64_t Fnv1a64(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Empty when the machine root stands in and is refused.
std::string BaseFolder(std::string& error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative or unset XDG_RUNTIME_DIR falls back to the machine root, unless RootError gives a
  // reason to refuse it.
  if (runtime && runtime[0] == '/') return runtime;
  error = winpath::RootError();
  return error.empty() ? winpath::Root() : "";
}

}  // namespace

ObjectFolder::ObjectFolder(std::string_view family) {
  // A family must be its own file name. A name over 64 bytes comes back hashed, so it fails this
  // test as well.
  if (family.empty() || ObjectFileName(family) != family) {
    error_ = "not a folder name: " + std::string(family);
    return;
  }
  const std::string base = BaseFolder(error_);
  if (base.empty()) return;
  path_ = base + "/" + std::string(family);
  // The machine root may not exist yet; the runtime folder always does.
  std::error_code ignored;
  std::filesystem::create_directories(base, ignored);
  if (mkdir(path_.c_str(), 0700) != 0 && errno != EEXIST) {
    error_ = path_ + ": " + std::strerror(errno);
    return;
  }
  const int fd = open(path_.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error_ = path_ + ": " + std::strerror(errno);
    return;
  }
  struct stat st;
  // mkdir lets an existing folder through via EEXIST, so only this check refuses one with, say,
  // mode 0750 or another owner.
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    close(fd);
    error_ = path_ + ": not a folder of this user closed to others";
    return;
  }
  fd_ = fd;
}

ObjectFolder::~ObjectFolder() {
  if (fd_ >= 0) close(fd_);
}

std::string ObjectFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return {};
  if (name.size() <= kLongestName) return std::string(name);
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llX", static_cast<unsigned long long>(Fnv1a64(name)));
  // A 70-byte name keeps its first 47 bytes and adds "~" and 16 hex digits: 47 + 1 + 16 = 64, the
  // same bound as a name kept whole.
  return std::string(name.substr(0, kKeptPrefix)) + "~" + hash;
}

}  // namespace ipc
