#include "FileBlob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>

#include "AsciiText.h"
#include "CByteBlob.h"
#include "CertpickPaths.h"
#include "HostFile.h"
#include "WinPath.h"

namespace certpick {
namespace {

using hostfile::Fd;

bool ReadAll(int fd, uint8_t* out, size_t size) {
  while (size > 0) {
    const ssize_t n = read(fd, out, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void MakeFolders(const std::string& folder) {
  if (folder.empty() || winpath::GetAttributes(folder).exists) return;
  MakeFolders(std::string(FolderOf(folder)));
  winpath::MakeFolder(folder);
}

int ReadFileBlob(const char* path, CByteBlob* blob) {
  if (!path || !blob) return -1;
  const std::string host = winpath::ToHost(path);
  if (host.empty()) return -1;
  // Regular files only, so that a FIFO or device under the name fails at
  // once; the bytes go straight into the blob, which is wiped when released.
  Fd fd(hostfile::OpenRegularFile(host, nullptr));
  if (fd.get() < 0) return -1;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || st.st_size < 0 || st.st_size > INT32_MAX - 1) return -1;
  const int32_t size = static_cast<int32_t>(st.st_size);
  if (!blob->Alloc(size)) return -1;
  // The whole size in one go, or nothing counts.
  if (!ReadAll(fd.get(), blob->data, static_cast<size_t>(size))) return -1;
  blob->length = size;
  return 0;
}

int WriteFileBlob(const char* path, const CByteBlob* blob) {
  if (!path || !blob) return -1;
  const std::string host = winpath::ToHost(path);
  if (host.empty()) return -1;
  if (blob->length > 0 && !blob->data) return -1;
  const std::string_view bytes =
      blob->length > 0 ? std::string_view(reinterpret_cast<const char*>(blob->data), static_cast<size_t>(blob->length))
                       : std::string_view();
  // A new file takes the name: a link planted there is replaced, and a
  // failed write leaves the old file.
  return hostfile::ReplaceFile(host, bytes) == hostfile::WriteStatus::kOk ? 0 : -1;
}

std::string MakeTempFileName() {
  const std::string folder = winpath::FolderPath(winpath::Folder::kTemp);
  MakeFolders(folder);
  std::random_device seed;
  std::mt19937 pick(seed());
  // As GetTempFileName: the prefix, up to four hex digits, ".tmp"; the file
  // is created here so that nobody else gets the name.
  for (int attempt = 0; attempt < 0x10000; ++attempt) {
    unsigned unique = static_cast<unsigned>(pick() & 0xFFFF);
    if (unique == 0) unique = 1;
    char name[16];
    std::snprintf(name, sizeof name, "rx%X.tmp", unique);
    const std::string path = JoinPath(folder, name);
    if (path.size() > 259) return {};
    const std::string host = winpath::ToHost(path);
    if (host.empty()) return {};
    const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

std::string GetDriveDisplayName(std::string_view root) {
  if (root.size() < 2 || root[1] != ':') return {};
  const char letter = ascii::Upper(root[0]);
  for (const winpath::Drive& drive : winpath::Drives()) {
    if (drive.letter == letter && winpath::DriveTypeOf(root) != winpath::DriveType::kNoRootDir)
      return winpath::DriveDisplayName(drive);
  }
  return {};
}

}  // namespace certpick
