/*
 * Windows-style file helpers for the control: making and removing folder trees, reading and
 * writing whole files, and finding the Program Files folder, the Windows drive, the fixed and
 * removable drives, the control's folder and the government root certificates. Paths stay in
 * Windows form for winpath and are turned into host paths through ToHost before hostfile reads or
 * writes bytes. When no path is given, a file dialog asks for one, and cancelling it returns 1.
 * Other results follow the control's conventions: 0 on success, -2 on failure (-1 when removing a
 * tree), and byte or entry counts for the lookups.
 */
#include "FileUtil.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Cp949.h"
#include "FileDialog.h"
#include "HostFile.h"
#include "Registry.h"
#include "StrSafe.h"
#include "WinPath.h"

namespace {

// Description and pattern pairs separated by "|" and ended by "||", the form the file dialog
// takes.
constexpr char kAllFilesFilter[] = "All Files(*.*)|*.*||";
constexpr char kCurrentVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr char kProgramFilesValue[] = "ProgramFilesDir";
constexpr char kInstallFolder[] = "NVL\\WebAgent";
// GovernmentRootFiles lists this fixed folder directly, not the Program Files folder the registry
// names.
constexpr char kGovernmentRootFolder[] = "c:\\Program Files\\NVL\\PSE\\CaCert\\GPKIRootCA";

// Folder trees deeper than this are not ours to remove in one call.
constexpr int kMaxTreeDepth = 256;

// Whole files are handed out with an int length.
constexpr size_t kMaxWholeFile = INT_MAX - 1;

// Built once on first use and kept for the process; %s takes the drive root.
const std::string& FixedDriveFormat() {
  static const std::string text = KS("하드디스크 (%s)");
  return text;
}
const std::string& RemovableDriveFormat() {
  static const std::string text = KS("이동식디스크 (%s)");
  return text;
}

bool Exists(const std::string& path) { return winpath::GetAttributes(path).exists; }

// The path with its separators made "\", as the recursion through the
// parents splits it there.
std::string Backslashed(std::string_view path) {
  std::string s(path);
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// Works depth first, removing files and subfolders before the folder itself; a missing path counts
// as removed. A link, even one to a folder, is removed as a link and never entered. The first
// failure stops the walk with -1, and anything not yet reached stays in place.
int RemoveTree(const std::string& path, int depth) {
  const winpath::Attributes top = winpath::GetAttributes(path);
  if (!top.exists) return 0;
  if (top.symlink) return winpath::RemoveFile(path) ? 0 : -1;
  if (depth > kMaxTreeDepth) return -1;
  for (const winpath::DirEntry& e : winpath::ListDirectory(path, "*.*")) {
    const std::string full = path + "\\" + e.name;
    // Folder entries that are links go to RemoveFile along with plain files.
    if (e.directory && !e.symlink) {
      const int r = RemoveTree(full, depth + 1);
      if (r != 0) return r;
    } else if (!winpath::RemoveFile(full)) {
      return -1;
    }
  }
  return winpath::RemoveEmptyFolder(path) ? 0 : -1;
}

}  // namespace

// For example, with "c:\a" present and the path "c:\a\b\c", missing holds "c:\a\b\c" and then
// "c:\a\b", and the loop below makes them in reverse order. The result is -2 at the first level
// that cannot be made.
int MakeDirectory(const char* path) {
  const std::string p = Backslashed(path ? path : "");
  // Each missing level from the top down, as a recursion through the parents
  // would make them, without the recursion.
  std::vector<std::string> missing;
  std::string level = p;
  while (!Exists(level)) {
    missing.push_back(level);
    const size_t sep = level.rfind('\\');
    // When no separator is left the walk stops, and that top level is among the levels to make.
    if (sep == std::string::npos) break;
    level = level.substr(0, sep);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (winpath::MakeFolder(*it)) continue;
    // "x\" names the folder its parent step has just made.
    const bool last = it + 1 == missing.rend();
    // For example, "c:\a\" gives the levels "c:\a\" and "c:\a". Once "c:\a" is made, making
    // "c:\a\" fails, and this check counts it as done.
    if (last && !it->empty() && it->back() == '\\' && winpath::GetAttributes(*it).directory) return 0;
    return -2;
  }
  return 0;
}

int RemoveDirectoryTree(const char* path) { return RemoveTree(path ? path : "", 0); }

// On success the caller owns a malloc-family block that holds the file's bytes followed by one
// zero byte, so text can be read as a C string.
int ReadWholeFile(const char* path, unsigned char** data, int* length, unsigned flags) {
  std::string chosen = path ? path : "";
  if (chosen.empty()) {
    winpath::FileDialogRequest request;
    request.filter = kAllFilesFilter;
    request.file_must_exist = true;
    const auto answer = winpath::RunFileDialog(request);
    if (!answer) return 1;
    chosen = *answer;
  }
  const std::string host = winpath::ToHost(chosen);
  if (host.empty()) return -2;
  // Regular files only, never waiting on a FIFO or device; the length must
  // fit the int the caller gets.
  std::string bytes;
  if (hostfile::ReadRegularFile(host, bytes, kMaxWholeFile) != hostfile::ReadStatus::kOk) return -2;
  // Asking for size + 1 gives a nonzero request even for an empty file, and the extra byte stays
  // zero.
  auto* block = static_cast<unsigned char*>(std::calloc(bytes.size() + 1, 1));
  if (!block) return -2;
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  // With no data pointer the bytes are read and dropped, and only the length is returned.
  if (data) {
    *data = block;
  } else {
    std::free(block);
  }
  if (length) *length = static_cast<int>(bytes.size());
  return 0;
}

// Length 0 with null data writes an empty file; every failure other than a cancelled dialog
// returns -2.
int WriteWholeFile(const char* path, const unsigned char* data, int length, unsigned flags) {
  std::string chosen = path ? path : "";
  if (chosen.empty()) {
    winpath::FileDialogRequest request;
    request.save = true;
    request.filter = kAllFilesFilter;
    request.prompt_overwrite = true;
    const auto answer = winpath::RunFileDialog(request);
    if (!answer) return 1;
    chosen = *answer;
  }
  if (length < 0 || (!data && length > 0)) return -2;
  const winpath::Attributes a = winpath::GetAttributes(chosen);
  if (a.directory || (a.exists && a.read_only)) return -2;   // Windows refuses both
  const std::string host = winpath::ToHost(chosen);
  if (host.empty()) return -2;
  std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)) : std::string();
  // For example, writing 3 bytes over a 10-byte file keeps its last 7 bytes. A missing file gets
  // only the new bytes, and any other read failure stops the write.
  if (flags & kFileModeNoTruncate) {
    // The old bytes past the new ones stay, as an open without truncation
    // leaves them.
    std::string old;
    const hostfile::ReadStatus read = hostfile::ReadRegularFile(host, old, kMaxWholeFile);
    if (read == hostfile::ReadStatus::kOk && old.size() > bytes.size()) {
      bytes.append(old, bytes.size(), std::string::npos);
    } else if (read != hostfile::ReadStatus::kOk && read != hostfile::ReadStatus::kNotFound) {
      return -2;
    }
  }
  // A new file takes the name: a link planted there is replaced, never
  // followed, and a failed write leaves the old file as it was.
  return hostfile::ReplaceFile(host, bytes) == hostfile::WriteStatus::kOk ? 0 : -2;
}

// Copies the registry value's bytes as they are and returns their count; the result is 0 when the
// value is missing or longer than size.
int GetProgramFilesDir(char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const auto value = winpath::registry::GetValue(winpath::Hive::kLocalMachine, kCurrentVersionKey,
                                                 kProgramFilesValue);
  if (!value || value->data.size() > static_cast<size_t>(size)) return 0;
  std::memcpy(buffer, value->data.data(), value->data.size());
  return static_cast<int>(value->data.size());
}

// Only a Windows path of the form "X:\..." gives a drive. For example, "C:\Windows" gives "C:\"
// and 3 when size is 4 or more; with size 3 it gives "C:" and 2, keeping one byte for the NUL.
int GetWindowsDrive(char* buffer, int size) {
  std::string windows = winpath::FolderPath(winpath::Folder::kWindows);
  windows = windows.substr(0, 259);   // GetWindowsDirectoryA into 260 bytes
  if (windows.size() < 3 || windows[1] != ':' || windows[2] != '\\') return 0;
  if (!buffer || size <= 0) return 0;
  const size_t n = std::min<size_t>(3, static_cast<size_t>(size) - 1);
  std::memcpy(buffer, windows.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int GetDriveList(std::vector<std::string>& drives, int /*unused*/) {
  // The roots arrive as NUL-ended strings followed by an empty one ("C:\", NUL, "D:\", NUL, NUL),
  // and the loop stops at that empty string. Drives that are neither fixed nor removable are
  // skipped, and so is the Windows drive.
  std::string roots = winpath::LogicalDriveStrings().substr(0, 500);
  char windows_root[260] = "";
  const bool has_windows_root = GetWindowsDrive(windows_root, sizeof windows_root) > 0;
  size_t pos = 0;
  while (pos < roots.size() && roots[pos] != '\0') {
    const size_t end = roots.find('\0', pos);
    const std::string root = roots.substr(pos, end - pos);
    pos = end + 1;
    const winpath::DriveType type = winpath::DriveTypeOf(root);
    const bool is_windows = has_windows_root && root == windows_root;
    const std::string* format = nullptr;
    if (type == winpath::DriveType::kFixed && !is_windows) format = &FixedDriveFormat();
    if (type == winpath::DriveType::kRemovable && !is_windows) format = &RemovableDriveFormat();
    if (!format) continue;
    // StringCchPrintfA cuts the root to fit the 20-byte buffer and the label to fit 260 bytes.
    char copied[20];
    StringCchPrintfA(copied, sizeof copied, "%s", root.c_str());
    char text[260];
    StringCchPrintfA(text, sizeof text, format->c_str(), copied);
    std::string entry;
    // Dropping backslashes makes "C:\" show as "C:" in the label, which is then limited to 19
    // bytes through cp949::CutOnCharBoundary.
    for (const char* c = text; *c; ++c)
      if (*c != '\\') entry += *c;
    entry.resize(cp949::CutOnCharBoundary(entry, 19));
    drives.push_back(std::move(entry));
  }
  // This counts the whole vector, so any entries it already held are included.
  return static_cast<int>(drives.size());
}

bool FileExists(const char* path) { return path && winpath::GetAttributes(path).exists; }

// Uses the folder of the module that holds this function, in Windows form; when that is not found,
// it falls back to the install folder under Program Files.
std::string ControlFolder() {
  const std::string own = winpath::ToWindows(winpath::ModuleFolder(reinterpret_cast<const void*>(&ControlFolder)));
  if (!own.empty()) return own;
  return winpath::FolderPath(winpath::Folder::kProgramFiles) + "\\" + kInstallFolder;
}

// Collects only the *.der entries directly in that folder, each as a full path; folders are
// skipped.
std::vector<std::string> GovernmentRootFiles() {
  std::vector<std::string> paths;
  for (const winpath::DirEntry& entry : winpath::ListDirectory(kGovernmentRootFolder, "*.der"))
    if (!entry.directory) paths.push_back(std::string(kGovernmentRootFolder) + "\\" + entry.name);
  return paths;
}

// Looks for gpkiapi.conf in the folder that ControlFolder finds.
std::string GovernmentConfigPath() { return ControlFolder() + "\\gpkiapi.conf"; }
