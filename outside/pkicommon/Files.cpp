/*
 * Maps caller paths to host paths through winpath, then reads whole files, replaces whole files
 * and lists folders through hostfile. Each call maps its path first with HostPath; a path that
 * maps to nothing counts as not found for reads and as a failed write for writes.
 */
#include "Files.h"

#include "AsciiText.h"
#include "HostFile.h"
#include "WinPath.h"

#include <algorithm>

namespace pki {

std::string HostPath(std::string_view path) {
  // An empty path never reaches the path layer and gives the same empty result as an unmappable
  // one.
  if (path.empty()) return {};
  return winpath::ToHost(path);
}

FileStatus ReadWholeFile(std::string_view path, Bytes& out, size_t limit) {
  const std::string host = HostPath(path);
  if (host.empty()) return FileStatus::kNotFound;
  switch (hostfile::ReadRegularFile(host, out, limit)) {
    case hostfile::ReadStatus::kOk: return FileStatus::kOk;
    case hostfile::ReadStatus::kNotFound: return FileStatus::kNotFound;
    case hostfile::ReadStatus::kTooLarge:
    // Running out of memory is reported the same as an oversized file; every other read failure
    // becomes kReadFailed.
    case hostfile::ReadStatus::kNoMemory: return FileStatus::kTooLarge;
    default: return FileStatus::kReadFailed;
  }
}

FileStatus WriteWholeFile(std::string_view path, const uint8_t* data, size_t size) {
  const std::string host = HostPath(path);
  if (host.empty()) return FileStatus::kWriteFailed;
  // A zero size yields an empty view, so data may be null when there is nothing to write.
  const std::string_view bytes = size ? std::string_view(reinterpret_cast<const char*>(data), size) : std::string_view();
  return hostfile::ReplaceFile(host, bytes) == hostfile::WriteStatus::kOk ? FileStatus::kOk : FileStatus::kWriteFailed;
}

std::vector<std::string> FilesInFolder(std::string_view folder,
                                       const std::vector<std::string>& suffixes) {
  std::vector<std::string> found;
  std::string base(folder);
  while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  for (const winpath::DirEntry& e : winpath::ListDirectory(folder, "*.*")) {
    if (e.directory) continue;
    const bool wanted = std::any_of(suffixes.begin(), suffixes.end(),
                                    [&](const std::string& s) { return ascii::EndsWithNoCase(e.name, s); });
    if (wanted) found.push_back(base + "\\" + e.name);
  }
  // A plain string sort: order is by byte value and case-sensitive, though suffix matching ignores
  // case.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace pki
