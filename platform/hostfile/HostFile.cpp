#include "HostFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <random>
#include <stdexcept>

namespace hostfile {
namespace {

bool IsNoSpace(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

WriteStatus WriteFailure(int error) { return IsNoSpace(error) ? WriteStatus::kNoSpace : WriteStatus::kWriteFailed; }

std::atomic<StepHook> g_step_hook{nullptr};

void Step(const char* name) {
  if (const StepHook hook = g_step_hook.load()) hook(name);
}

// Every byte, or the errno of the write that failed; `written` says how many
// went out before it did.
int WriteAll(int fd, std::string_view bytes, size_t* written = nullptr) {
  size_t ignored = 0;
  size_t& done = written ? *written : ignored;
  done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

template <typename Buffer>
ReadStatus ReadInto(int fd, Buffer& out, size_t limit) {
  limit = std::min(limit, static_cast<size_t>(SIZE_MAX / 2));
  struct stat st;
  if (fstat(fd, &st) != 0) return ReadStatus::kReadFailed;
  if (!S_ISREG(st.st_mode)) return ReadStatus::kNotRegular;
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > limit) return ReadStatus::kTooLarge;
  // The size the file says it has, and one byte more to see it did not grow;
  // files of /proc say 0 and hold more, so the buffer grows while the limit
  // allows.
  Buffer buffer;
  size_t have = 0;
  try {
    buffer.resize(static_cast<size_t>(st.st_size) + 1);
    for (;;) {
      if (have == buffer.size()) {
        if (have > limit) return ReadStatus::kTooLarge;
        buffer.resize(std::min(limit + 1, std::max(buffer.size() * 2, size_t{65536})));
      }
      const ssize_t n = read(fd, &buffer[have], buffer.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return ReadStatus::kReadFailed;
      if (n == 0) break;
      have += static_cast<size_t>(n);
    }
  } catch (const std::bad_alloc&) {
    return ReadStatus::kNoMemory;
  } catch (const std::length_error&) {
    return ReadStatus::kNoMemory;
  }
  if (have > limit) return ReadStatus::kTooLarge;
  buffer.resize(have);
  out.swap(buffer);
  return ReadStatus::kOk;
}

template <typename Buffer>
ReadStatus ReadPath(const std::string& path, Buffer& out, size_t limit) {
  ReadStatus status = ReadStatus::kOk;
  Fd fd(OpenRegularFile(path, &status));
  if (fd.get() < 0) return status;
  return ReadInto(fd.get(), out, limit);
}

// Temporaries are ".<name cut to 200>.XXXXXX" beside the target: the cut keeps
// the name within a name's length.
// The folder and the file name of a path; false when the name is none.
bool SplitPath(const std::string& path, std::string& dir, std::string& base) {
  const size_t slash = path.rfind('/');
  base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return false;
  dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return true;
}

std::string TempPrefix(const std::string& base) { return "." + base.substr(0, 200) + "."; }

bool IsTempOf(const std::string& entry, const std::string& prefix) {
  return entry.size() == prefix.size() + 6 && entry.compare(0, prefix.size(), prefix) == 0;
}

// Six letters and digits for a temporary's name.
std::string RandomSuffix() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 engine{std::random_device{}() ^ (static_cast<uint64_t>(getpid()) << 32)};
  std::string s(6, 'x');
  for (char& c : s) c = kChars[engine() % (sizeof kChars - 1)];
  return s;
}

// A writer holds an exclusive lock on its temporary from the moment it has a
// name until it is renamed into place, and the lock goes with the process:
// a temporary whose lock can be had belongs to a writer that was killed, and
// the next writer of the same name removes it. Only a temporary that still
// is the file that was locked is removed.
void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  const int dfd = dirfd(d);
  while (const dirent* e = readdir(d)) {
    const std::string entry = e->d_name;
    if (!IsTempOf(entry, prefix)) continue;
    Fd fd(openat(dfd, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.ok() || flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    struct stat held, named;
    if (fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
    if (fstatat(dfd, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (held.st_dev != named.st_dev || held.st_ino != named.st_ino) continue;
    unlinkat(dfd, entry.c_str(), 0);
  }
  closedir(d);
}

// The new file's descriptor, locked, and its name (empty while it has none):
// a file without a name where the file system allows one (nothing to leave
// behind until it is linked), else a named temporary.
int CreateTemporary(const std::string& dir, const std::string& prefix, mode_t mode, std::string& name) {
  name.clear();
  int fd;
  do {
    fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    std::string temp = (dir == "/" ? "" : dir) + "/" + prefix + "XXXXXX";
    do {
      fd = mkostemp(temp.data(), O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) name = temp;
  }
  if (fd < 0) return -1;
  // Taken before anyone else could see the name of a named temporary but
  // for the moment between its creation and this call; a sweep in that
  // moment makes this writer's rename fail, which is reported.
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  return fd;
}

// Gives the nameless file a temporary name beside the target.
bool NameTemporary(int fd, const std::string& dir, const std::string& prefix, std::string& name) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = (dir == "/" ? "" : dir) + "/" + prefix + RandomSuffix();
    if (linkat(AT_FDCWD, self, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      name = temp;
      return true;
    }
    if (errno != EEXIST && errno != EINTR) return false;
  }
  return false;
}

}  // namespace

Fd::~Fd() {
  if (fd_ >= 0) close(fd_);
}

bool Fd::CloseChecked() {
  const int fd = fd_;
  fd_ = -1;
  return fd >= 0 && close(fd) == 0;
}

int OpenRegularFile(const std::string& path, ReadStatus* status) {
  ReadStatus ignored;
  if (!status) status = &ignored;
  if (path.empty()) {
    *status = ReadStatus::kNotFound;
    return -1;
  }
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    switch (errno) {
      case ENOENT:
      case ENOTDIR: *status = ReadStatus::kNotFound; break;
      case EACCES:
      case EPERM: *status = ReadStatus::kNoAccess; break;
      case ENXIO:
      case ENODEV: *status = ReadStatus::kNotRegular; break;   // a socket or an absent device
      case ENOMEM: *status = ReadStatus::kNoMemory; break;
      default: *status = ReadStatus::kOpenFailed; break;
    }
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *status = ReadStatus::kNotRegular;
    return -1;
  }
  // A regular file: reads may wait for the disk as usual.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    *status = ReadStatus::kOpenFailed;
    return -1;
  }
  *status = ReadStatus::kOk;
  return fd;
}

ReadStatus ReadOpenFile(int fd, std::string& out, size_t limit) { return ReadInto(fd, out, limit); }

ReadStatus ReadRegularFile(const std::string& path, std::string& out, size_t limit) {
  return ReadPath(path, out, limit);
}

ReadStatus ReadRegularFile(const std::string& path, std::vector<uint8_t>& out, size_t limit) {
  return ReadPath(path, out, limit);
}

WriteStatus ReplaceFile(const std::string& path, std::string_view bytes, const WriteOptions& options) {
  std::string dir, base;
  if (!SplitPath(path, dir, base)) return WriteStatus::kRefused;

  mode_t mode = options.mode & 07777;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return WriteStatus::kRefused;
    if (S_ISREG(st.st_mode)) {
      // Windows does not replace a read-only file; the owner's write bit is
      // what marks one here.
      if (!(st.st_mode & S_IWUSR)) return WriteStatus::kRefused;
      if (options.keep_mode) mode = st.st_mode & 07777;
    }
  } else if (errno != ENOENT) {
    return WriteStatus::kCreateFailed;
  }

  // Beside the target, so that the rename stays on one file system. The new
  // file has no name until it is whole, and a temporary that a killed writer
  // left is removed before a new one is made.
  const std::string prefix = TempPrefix(base);
  RemoveStaleTemporaries(dir, prefix);
  std::string temp;
  const int raw = CreateTemporary(dir, prefix, mode, temp);
  if (raw < 0) return IsNoSpace(errno) ? WriteStatus::kNoSpace : WriteStatus::kCreateFailed;
  Fd fd(raw);
  Step("created");
  WriteStatus status = WriteStatus::kOk;
  // The mode asked for, whatever the umask took away at creation.
  if (fchmod(fd.get(), mode) != 0) status = WriteStatus::kCreateFailed;
  if (status == WriteStatus::kOk) {
    if (const int error = WriteAll(fd.get(), bytes)) status = WriteFailure(error);
  }
  Step("written");
  if (status == WriteStatus::kOk && fsync(fd.get()) != 0) status = WriteFailure(errno);
  Step("flushed");
  if (status == WriteStatus::kOk && temp.empty() && !NameTemporary(fd.get(), dir, prefix, temp))
    status = IsNoSpace(errno) ? WriteStatus::kNoSpace : WriteStatus::kCreateFailed;
  Step("named");
  // The close is checked before the rename, as the last place a delayed write
  // error shows; a second descriptor keeps the lock until the file is in
  // place, so that a sweep meanwhile sees a writer alive.
  Fd keeps_lock(fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
  if (status == WriteStatus::kOk && !keeps_lock.ok()) status = WriteStatus::kWriteFailed;
  if (status == WriteStatus::kOk && !fd.CloseChecked()) status = WriteFailure(errno);
  if (status == WriteStatus::kOk && rename(temp.c_str(), path.c_str()) != 0) status = WriteStatus::kReplaceFailed;
  Step("renamed");
  if (status != WriteStatus::kOk && !temp.empty()) unlink(temp.c_str());
  return status;
}

void RemoveLeftTemporaries(const std::string& path) {
  std::string dir, base;
  if (SplitPath(path, dir, base)) RemoveStaleTemporaries(dir, TempPrefix(base));
}

WriteStatus AppendToFile(const std::string& path, std::string_view bytes) {
  if (path.empty() || path.back() == '/') return WriteStatus::kRefused;
  int raw = -1;
  bool created = false;
  bool link_replaced = false;
  // Opened without creating first, so that this call knows whether the file
  // is its own to take away again; the two kinds of open take turns while
  // another appender creates or removes the file meanwhile.
  for (int attempt = 0; raw < 0; ++attempt) {
    if (attempt >= 16) return WriteStatus::kCreateFailed;
    const int create = attempt % 2 == 0 ? 0 : O_CREAT | O_EXCL;
    raw = open(path.c_str(), O_WRONLY | O_APPEND | create | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (raw >= 0) {
      created = create != 0;
      break;
    }
    if (errno == EINTR || errno == EEXIST || (errno == ENOENT && create == 0)) continue;
    if (errno == ELOOP && !link_replaced) {
      // A link at the name: the log starts again in a file of its own.
      const WriteStatus replaced = ReplaceFile(path, {});
      if (replaced != WriteStatus::kOk) return replaced;
      link_replaced = true;
      attempt = -1;
      continue;
    }
    if (errno == EISDIR || errno == ENXIO) return WriteStatus::kRefused;
    return IsNoSpace(errno) ? WriteStatus::kNoSpace : WriteStatus::kCreateFailed;
  }
  Fd fd(raw);
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return WriteStatus::kRefused;
  size_t written = 0;
  if (const int error = WriteAll(fd.get(), bytes, &written)) {
    // Taken back when nobody else appended meanwhile: a full disk leaves the
    // log as it was, not with half a line or as an empty new file.
    struct stat now;
    if (fstat(fd.get(), &now) == 0 && now.st_size == st.st_size + static_cast<off_t>(written)) {
      if (ftruncate(fd.get(), st.st_size) == 0 && created && st.st_size == 0) {
        struct stat named;
        if (lstat(path.c_str(), &named) == 0 && named.st_ino == now.st_ino && named.st_dev == now.st_dev &&
            named.st_size == 0)
          unlink(path.c_str());
      }
    }
    return WriteFailure(error);
  }
  if (!fd.CloseChecked()) return WriteFailure(errno);
  return WriteStatus::kOk;
}

void SetReplaceStepHook(StepHook hook) { g_step_hook.store(hook); }

const char* Describe(ReadStatus status) {
  switch (status) {
    case ReadStatus::kOk: return "read";
    case ReadStatus::kNotFound: return "no such file";
    case ReadStatus::kNoAccess: return "not allowed to read it";
    case ReadStatus::kNotRegular: return "not a regular file";
    case ReadStatus::kTooLarge: return "too large";
    case ReadStatus::kNoMemory: return "out of memory";
    case ReadStatus::kOpenFailed: return "cannot open it";
    case ReadStatus::kReadFailed: return "reading failed";
  }
  return "reading failed";
}

const char* Describe(WriteStatus status) {
  switch (status) {
    case WriteStatus::kOk: return "written";
    case WriteStatus::kRefused: return "a folder or read-only file is in the way";
    case WriteStatus::kCreateFailed: return "cannot create it";
    case WriteStatus::kWriteFailed: return "writing failed";
    case WriteStatus::kNoSpace: return "the disk is full";
    case WriteStatus::kReplaceFailed: return "cannot put it in place";
  }
  return "writing failed";
}

}  // namespace hostfile
