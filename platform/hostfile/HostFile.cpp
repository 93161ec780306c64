#include "HostFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace hostfile {

ReadStatus ReadFile(const std::string& path, std::vector<uint8_t>& out, size_t limit) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kFailed;
  struct stat st {};
  ReadStatus status = ReadStatus::kOk;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) status = ReadStatus::kFailed;
  else if (static_cast<unsigned long long>(st.st_size) > limit) status = ReadStatus::kTooLarge;
  std::vector<uint8_t> bytes(status == ReadStatus::kOk ? static_cast<size_t>(st.st_size) : 0);
  size_t done = 0;
  while (status == ReadStatus::kOk && done < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) status = ReadStatus::kFailed;
    else done += static_cast<size_t>(n);
  }
  close(fd);
  if (status == ReadStatus::kOk) out.swap(bytes);
  return status;
}

bool ReplaceFile(const std::string& path, const uint8_t* data, size_t size, mode_t mode) {
  const std::string partial = path + ".partial";
  // Whatever lies there (a link included) is ours to replace.
  unlink(partial.c_str());
  const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(partial.c_str(), path.c_str()) != 0) {
    unlink(partial.c_str());
    return false;
  }
  return true;
}

}  // namespace hostfile
