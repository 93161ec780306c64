#include "HostFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace hostfile {
namespace {

bool IsNoSpace(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

WriteStatus WriteFailure(int error) { return IsNoSpace(error) ? WriteStatus::kNoSpace : WriteStatus::kWriteFailed; }

// Every byte, or the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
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
  const size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return WriteStatus::kRefused;
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);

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

  // Beside the target, so that the rename stays on one file system. The
  // name is cut so that the temporary name stays within a name's length.
  std::string temp = (dir == "/" ? "" : dir) + "/." + base.substr(0, 200) + ".XXXXXX";
  int raw;
  do {
    raw = mkostemp(temp.data(), O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return IsNoSpace(errno) ? WriteStatus::kNoSpace : WriteStatus::kCreateFailed;
  Fd fd(raw);
  WriteStatus status = WriteStatus::kOk;
  if (mode != 0600 && fchmod(fd.get(), mode) != 0) status = WriteStatus::kCreateFailed;
  if (status == WriteStatus::kOk) {
    if (const int error = WriteAll(fd.get(), bytes)) status = WriteFailure(error);
  }
  if (status == WriteStatus::kOk && fsync(fd.get()) != 0) status = WriteFailure(errno);
  if (status == WriteStatus::kOk && !fd.CloseChecked()) status = WriteFailure(errno);
  if (status == WriteStatus::kOk && rename(temp.c_str(), path.c_str()) != 0)
    status = WriteStatus::kReplaceFailed;
  if (status != WriteStatus::kOk) unlink(temp.c_str());
  return status;
}

WriteStatus AppendToFile(const std::string& path, std::string_view bytes) {
  if (path.empty() || path.back() == '/') return WriteStatus::kRefused;
  int raw = -1;
  for (int attempt = 0; raw < 0; ++attempt) {
    raw = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (raw >= 0) break;
    if (errno == EINTR) continue;
    if (errno == ELOOP && attempt == 0) {
      // A link at the name: the log starts again in a file of its own.
      const WriteStatus replaced = ReplaceFile(path, {});
      if (replaced != WriteStatus::kOk) return replaced;
      continue;
    }
    if (errno == EISDIR || errno == ENXIO) return WriteStatus::kRefused;
    return IsNoSpace(errno) ? WriteStatus::kNoSpace : WriteStatus::kCreateFailed;
  }
  Fd fd(raw);
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return WriteStatus::kRefused;
  if (const int error = WriteAll(fd.get(), bytes)) return WriteFailure(error);
  if (!fd.CloseChecked()) return WriteFailure(errno);
  return WriteStatus::kOk;
}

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
