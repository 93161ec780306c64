#include "WinPath.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "Cp949.h"

namespace winpath {
namespace {

std::mutex g_mutex;
Machine g_machine;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string StripTrailingSlashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Windows reports drive letters in upper case whatever the setting says.
void UpperDriveLetter(std::string& path) {
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') path[0] = Upper(path[0]);
}

// The machine with every default filled in.
Machine Resolved(Machine m) {
  if (m.root.empty()) m.root = DefaultRoot();
  UpperDriveLetter(m.windows_dir);
  UpperDriveLetter(m.program_files);
  UpperDriveLetter(m.profile_dir);
  m.root = StripTrailingSlashes(m.root);
  for (Drive& d : m.drives) {
    d.letter = Upper(d.letter);
    if (d.host_root.empty()) d.host_root = m.root + "/" + Lower(d.letter);
    d.host_root = StripTrailingSlashes(d.host_root);
  }
  std::sort(m.drives.begin(), m.drives.end(),
            [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  return m;
}

Machine Snapshot() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Resolved(g_machine);
}

// The letter of the drive that holds the Windows folder; C when the Windows
// folder has no drive letter.
char WindowsDriveLetter(const Machine& m) {
  const std::string& w = m.windows_dir;
  if (w.size() >= 2 && IsLetter(w[0]) && w[1] == ':') return Upper(w[0]);
  return 'C';
}

const Drive* FindDrive(const Machine& m, char letter) {
  for (const Drive& d : m.drives)
    if (d.letter == Upper(letter)) return &d;
  return nullptr;
}

// Finds `name` in the host folder `dir` without regard to ASCII case; the
// stored spelling, or empty when there is none.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (EqualNoCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

std::string HostOfDrivePath(const Drive& drive, std::string_view rest, bool trailing) {
  // Fold "." and ".." lexically; ".." never climbs above the drive root.
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = rest.find('/', i);
    if (j == std::string_view::npos) j = rest.size();
    std::string_view part = rest.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    i = j + 1;
  }
  std::string host = drive.host_root;
  bool looking = true;
  for (const std::string& part : parts) {
    std::string next = host + "/" + part;
    struct stat st;
    if (looking && lstat(next.c_str(), &st) != 0) {
      std::string stored = FindNoCase(host, part);
      if (stored.empty()) {
        looking = false;   // nothing below a missing folder can exist
      } else {
        next = host + "/" + stored;
      }
    }
    host = std::move(next);
  }
  if (trailing && !parts.empty()) host += '/';
  if (parts.empty()) host += '/';
  return host;
}

}  // namespace

std::string DefaultRoot() {
  if (const char* v = std::getenv("BUNDLE_WINROOT"); v && *v) return v;
  std::error_code ec;
  std::string tmp = std::filesystem::temp_directory_path(ec).string();
  if (ec || tmp.empty()) tmp = "/tmp";
  return StripTrailingSlashes(tmp) + "/bundle-winroot-" + std::to_string(getuid());
}

void Configure(const Machine& machine) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_machine = machine;
}

Machine CurrentMachine() { return Snapshot(); }

std::string Root() { return Snapshot().root; }

ScopedMachine::ScopedMachine(const Machine& machine) {
  std::lock_guard<std::mutex> lock(g_mutex);
  previous_ = g_machine;
  g_machine = machine;
}

ScopedMachine::~ScopedMachine() { Configure(previous_); }

std::string ToHost(std::string_view windows_path) {
  if (windows_path.empty()) return {};
  std::string s(windows_path);
  std::replace(s.begin(), s.end(), '\\', '/');
  const bool trailing = s.back() == '/';
  const Machine m = Snapshot();

  if (s.size() >= 2 && IsLetter(s[0]) && s[1] == ':') {
    const Drive* d = FindDrive(m, s[0]);
    if (!d) return {};
    return HostOfDrivePath(*d, std::string_view(s).substr(2), trailing);
  }
  if (s.size() >= 2 && s[0] == '/' && s[1] == '/') return {};   // \\server\share
  if (windows_path[0] == '\\') {
    const Drive* d = FindDrive(m, WindowsDriveLetter(m));
    if (!d) return {};
    return HostOfDrivePath(*d, s, trailing);
  }
  return s;   // a host path, or relative to the working directory
}

std::string ToWindows(std::string_view host_path) {
  const Machine m = Snapshot();
  const Drive* best = nullptr;
  for (const Drive& d : m.drives) {
    const std::string& r = d.host_root;
    const bool under = host_path == r ||
                       (host_path.size() > r.size() && host_path.compare(0, r.size(), r) == 0 &&
                        host_path[r.size()] == '/');
    if (under && (!best || r.size() > best->host_root.size())) best = &d;
  }
  if (!best) return std::string(host_path);
  std::string out = DriveRoot(best->letter);
  std::string_view rest = host_path.substr(best->host_root.size());
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  for (char c : rest) out += (c == '/') ? '\\' : c;
  return out;
}

std::string FolderPath(Folder folder) {
  const Machine m = Snapshot();
  switch (folder) {
    case Folder::kWindows: return m.windows_dir;
    case Folder::kSystem: return m.windows_dir + "\\system32";
    case Folder::kProgramFiles: return m.program_files;
    case Folder::kCommonAppData: return DriveRoot(WindowsDriveLetter(m)) + "ProgramData";
    case Folder::kProfile: return m.profile_dir;
    case Folder::kAppData: return m.profile_dir + "\\AppData\\Roaming";
    case Folder::kLocalAppData: return m.profile_dir + "\\AppData\\Local";
    case Folder::kLocalAppDataLow: return m.profile_dir + "\\AppData\\LocalLow";
    case Folder::kDocuments: return m.profile_dir + "\\Documents";
    case Folder::kDesktop: return m.profile_dir + "\\Desktop";
    case Folder::kTemp: return m.profile_dir + "\\AppData\\Local\\Temp";
  }
  return {};
}

std::string ModuleFileName(const void* address_in_module) {
  Dl_info info{};
  if (!address_in_module || dladdr(address_in_module, &info) == 0 || !info.dli_fname) return {};
  char full[PATH_MAX];
  if (realpath(info.dli_fname, full)) return full;
  // A program started by a bare name reports that name; ask the kernel.
  ssize_t n = readlink("/proc/self/exe", full, sizeof full - 1);
  if (n <= 0) return info.dli_fname;
  return std::string(full, static_cast<size_t>(n));
}

std::string ModuleFolder(const void* address_in_module) {
  const Machine m = Snapshot();
  if (!m.module_folder.empty()) return m.module_folder;
  std::string file = ModuleFileName(address_in_module);
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : file.substr(0, slash);
}

std::vector<Drive> Drives() { return Snapshot().drives; }

std::string DriveRoot(char letter) { return std::string(1, Upper(letter)) + ":\\"; }

DriveType DriveTypeOf(std::string_view root) {
  const bool shaped = (root.size() == 2 || (root.size() == 3 && (root[2] == '\\' || root[2] == '/'))) &&
                      IsLetter(root[0]) && root[1] == ':';
  if (!shaped) return DriveType::kNoRootDir;
  const Machine m = Snapshot();
  const Drive* d = FindDrive(m, root[0]);
  return d ? d->type : DriveType::kNoRootDir;
}

std::string DriveDisplayName(const Drive& drive) {
  std::string label = drive.label;
  if (label.empty()) {
    switch (drive.type) {
      case DriveType::kFixed: label = KS("로컬 디스크"); break;
      case DriveType::kRemovable: label = KS("이동식 디스크"); break;
      case DriveType::kCdRom: label = KS("CD 드라이브"); break;
      case DriveType::kRemote: label = KS("네트워크 드라이브"); break;
      case DriveType::kRamDisk: label = KS("RAM 디스크"); break;
      default: label = KS("디스크"); break;
    }
  }
  return label + " (" + Upper(drive.letter) + ":)";
}

std::string LogicalDriveStrings() {
  std::string out;
  for (const Drive& d : Drives()) {
    out += DriveRoot(d.letter);
    out += '\0';
  }
  out += '\0';
  return out;
}

Attributes GetAttributes(std::string_view windows_path) {
  Attributes a;
  const std::string host = ToHost(windows_path);
  if (host.empty()) return a;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return a;
  a.exists = true;
  a.symlink = S_ISLNK(st.st_mode);
  struct stat target;
  const struct stat& s = (a.symlink && stat(host.c_str(), &target) == 0) ? target : st;
  a.directory = S_ISDIR(s.st_mode);
  a.read_only = !a.symlink && (s.st_mode & S_IWUSR) == 0;
  return a;
}

bool RemoveFile(std::string_view windows_path) {
  const std::string host = ToHost(windows_path);
  struct stat st;
  if (host.empty() || lstat(host.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return false;
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return false;
  return unlink(host.c_str()) == 0;
}

bool MakeFolder(std::string_view windows_path) {
  const std::string host = ToHost(windows_path);
  return !host.empty() && mkdir(host.c_str(), 0777) == 0;
}

bool RemoveEmptyFolder(std::string_view windows_path) {
  const std::string host = ToHost(windows_path);
  struct stat st;
  if (host.empty() || lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return rmdir(StripTrailingSlashes(host).c_str()) == 0;
}

bool SetReadOnly(std::string_view windows_path, bool read_only) {
  const std::string host = ToHost(windows_path);
  struct stat st;
  if (host.empty() || stat(host.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  mode = read_only ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
  return chmod(host.c_str(), mode) == 0;
}

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*" || pattern == "*") return true;
  // "name.*" also matches a name without an extension, as FindFirstFile does.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      MatchesWildcard(name, pattern.substr(0, pattern.size() - 2)))
    return true;
  size_t n = 0, p = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<DirEntry> ListDirectory(std::string_view windows_folder, std::string_view pattern) {
  std::vector<DirEntry> out;
  const std::string host = StripTrailingSlashes(ToHost(windows_folder));
  if (host.empty()) return out;
  DIR* d = opendir(host.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !MatchesWildcard(name, pattern)) continue;
    DirEntry entry;
    entry.name = name;
    const std::string full = host + "/" + name;
    struct stat st;
    if (lstat(full.c_str(), &st) != 0) continue;
    entry.symlink = S_ISLNK(st.st_mode);
    struct stat target;
    const struct stat& s = (entry.symlink && stat(full.c_str(), &target) == 0) ? target : st;
    entry.directory = S_ISDIR(s.st_mode);
    entry.size = entry.directory ? 0 : static_cast<uint64_t>(s.st_size);
    out.push_back(std::move(entry));
  }
  closedir(d);
  return out;
}

}  // namespace winpath
