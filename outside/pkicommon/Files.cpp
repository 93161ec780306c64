#include "Files.h"

#include "WinPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

namespace pki {
namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool EndsWithNoCase(const std::string& name, const std::string& suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

std::string HostPath(std::string_view path) {
  if (path.empty()) return {};
  return winpath::ToHost(path);
}

FileStatus ReadWholeFile(std::string_view path, Bytes& out, size_t limit) {
  const std::string host = HostPath(path);
  if (host.empty()) return FileStatus::kNotFound;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return FileStatus::kNotFound;
  if (!S_ISREG(st.st_mode)) return FileStatus::kReadFailed;
  if (static_cast<unsigned long long>(st.st_size) > limit) return FileStatus::kTooLarge;
  FilePtr f(std::fopen(host.c_str(), "rb"));
  if (!f) return FileStatus::kReadFailed;
  Bytes data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
    if (data.size() + n > limit) return FileStatus::kTooLarge;
    data.insert(data.end(), buf, buf + n);
  }
  if (std::ferror(f.get())) return FileStatus::kReadFailed;
  out.swap(data);
  return FileStatus::kOk;
}

FileStatus WriteWholeFile(std::string_view path, const uint8_t* data, size_t size) {
  const std::string host = HostPath(path);
  if (host.empty()) return FileStatus::kWriteFailed;
  FilePtr f(std::fopen(host.c_str(), "wb"));
  if (!f) return FileStatus::kWriteFailed;
  if (size > 0 && std::fwrite(data, 1, size, f.get()) != size) return FileStatus::kWriteFailed;
  FILE* raw = f.release();
  return std::fclose(raw) == 0 ? FileStatus::kOk : FileStatus::kWriteFailed;
}

std::vector<std::string> FilesInFolder(std::string_view folder,
                                       const std::vector<std::string>& suffixes) {
  std::vector<std::string> found;
  std::string base(folder);
  while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  for (const winpath::DirEntry& e : winpath::ListDirectory(folder, "*.*")) {
    if (e.directory) continue;
    const bool wanted = std::any_of(suffixes.begin(), suffixes.end(),
                                    [&](const std::string& s) { return EndsWithNoCase(e.name, s); });
    if (wanted) found.push_back(base + "\\" + e.name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace pki
