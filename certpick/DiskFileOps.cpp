#include "DiskFileOps.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "CertpickPaths.h"
#include "FileBlob.h"
#include "HostFile.h"
#include "SecureWipe.h"
#include "WinPath.h"

namespace certpick {
namespace {

// Certificates and keys are small; anything larger is no file of ours.
constexpr size_t kMaxCopy = size_t{64} << 20;

int CopyFileOp(const char* source, const char* destination) {
  if (!source || !destination) return 0;
  const std::string from = winpath::ToHost(source), to = winpath::ToHost(destination);
  struct stat st {};
  std::vector<uint8_t> bytes;
  if (from.empty() || to.empty() || stat(from.c_str(), &st) != 0 ||
      hostfile::ReadRegularFile(from, bytes, kMaxCopy) != hostfile::ReadStatus::kOk)
    return 0;
  // Replaced whole, with the source's permissions: a key file stays 0600.
  hostfile::WriteOptions options;
  options.mode = st.st_mode & 0777;
  const bool ok = hostfile::ReplaceFile(to, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                        options) == hostfile::WriteStatus::kOk;
  SecureWipe(bytes.data(), bytes.size());
  return ok ? 1 : 0;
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
