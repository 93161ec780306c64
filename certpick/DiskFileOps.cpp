#include "DiskFileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "CertpickPaths.h"
#include "FileBlob.h"
#include "WinPath.h"
#include "internal/FdIo.h"

namespace certpick {
namespace {

bool CopyBytes(int from, int to) {
  uint8_t buf[65536];
  for (;;) {
    const ssize_t n = read(from, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(to, buf, static_cast<size_t>(n))) return false;
  }
}

int CopyFileOp(const char* source, const char* destination) {
  if (!source || !destination) return 0;
  const std::string from = winpath::ToHost(source), to = winpath::ToHost(destination);
  if (from.empty() || to.empty()) return 0;
  Fd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (in.get() < 0 || fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  // Written beside the destination and renamed over it: a reader sees the
  // old file or the new one, never a part.
  const std::string partial = to + ".partial";
  unlink(partial.c_str());
  Fd out(open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777));
  if (out.get() < 0) return 0;
  const bool ok = CopyBytes(in.get(), out.get()) && fsync(out.get()) == 0;
  if (!ok || rename(partial.c_str(), to.c_str()) != 0) {
    unlink(partial.c_str());
    return 0;
  }
  return 1;
}

int DeleteFileOp(const char* path) { return path && winpath::RemoveFile(path) ? 1 : 0; }

int CreateFolderOp(const char* path, int withParents) {
  if (!path || !*path) return 0;
  if (withParents) MakeFolders(path);
  else winpath::MakeFolder(path);
  const winpath::Attributes a = winpath::GetAttributes(path);
  return a.exists && a.directory ? 1 : 0;
}

int DeleteFolderOp(const char* path, int withContents) {
  if (!path) return 0;
  const std::string folder(path);
  // "X:", "X:\" or a path that names no folder of a drive.
  if (FolderOf(folder).empty() || NameOf(folder).empty()) return 0;
  if (!withContents) return winpath::RemoveEmptyFolder(folder) ? 1 : 0;
  const std::string host = winpath::ToHost(folder);
  const winpath::Attributes a = winpath::GetAttributes(folder);
  if (host.empty() || !a.exists || !a.directory || a.symlink) return 0;
  std::error_code ec;
  // remove_all takes symbolic links away themselves, never what they point at.
  std::filesystem::remove_all(host, ec);
  return ec ? 0 : 1;
}

const DiskFileOps kHostOps = {CopyFileOp, DeleteFileOp, CreateFolderOp, DeleteFolderOp};

}  // namespace

const DiskFileOps* HostDiskFileOps() { return &kHostOps; }

}  // namespace certpick
