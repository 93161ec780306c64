/*
 * Maps Windows paths of a configured machine onto host paths below a per-user root folder, and
 * maps host paths back. Configure, MapDrive and ScopedMachine store the machine as given, under
 * one mutex. Each query takes a Snapshot instead: a copy with defaults filled in, the root checked
 * again, the person's drives.txt merged and drive letters upper-cased and sorted. MapIn resolves a
 * Windows path against the current folder, and HostOfParts turns each name from code page 949 into
 * UTF-8, matching existing host names without regard to case. The file operations at the end all
 * go through ToHost, so an unusable root makes every one of them fail.
 */
#include "WinPath.h"

#include <dirent.h>
#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "AsciiText.h"
#include "Cp949.h"
#include "HostFile.h"
#include "internal/Lines.h"

namespace winpath {
namespace {

constexpr char kBundleFolder[] = "issuing-bundle";
constexpr char kDriveTableFile[] = "drives.txt";
// Passed as the read limit for drives.txt; a read that does not come back kOk makes the whole
// table ignored.
constexpr size_t kDriveTableMax = 64 * 1024;

// Guards g_machine, g_root and g_reported. Report and RefreshDriveTable are only reached from
// inside Snapshot, which holds it.
std::mutex g_mutex;
Machine g_machine;

// What the layer learnt about a root: whether it may be used now, and the
// person's drive table found in it (reread when the file changes).
struct RootState {
  std::string path;
  bool usable = false;
  std::string error;
  std::vector<Drive> table_drives;
  // Identity of drives.txt at the last read. table_seen false forces the next refresh to read the
  // file again.
  struct stat table_stat {};
  bool table_seen = false;
  // Set once the folders for drives without a host_root have been made in this root.
  bool drives_made = false;
};
// Replaced wholesale when the root path changes, so the table identity and drives_made belong to
// one root.
RootState g_root;                      // the root last looked at
// Keyed by the full message text, so the same problem under another root is reported again.
std::set<std::string> g_reported;      // problems already said on stderr

// A machine with every default filled in, and whether it may be used.
struct View {
  Machine m;
  bool usable = false;
  std::string error;
};


bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The size check keeps a lone "/": "///" becomes "/".
std::string StripTrailingSlashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool HasDriveLetter(std::string_view s) { return s.size() >= 2 && IsLetter(s[0]) && s[1] == ':'; }

// Windows reports drive letters in upper case whatever the setting says.
void UpperDriveLetter(std::string& path) {
  if (HasDriveLetter(path)) path[0] = ascii::Upper(path[0]);
}

// Says a problem once per process on standard error: a person who finds the
// bundle reading nothing must be able to learn why.
void Report(const std::string& text) {
  if (g_reported.insert(text).second) std::fprintf(stderr, "winpath: %s\n", text.c_str());
}

// mkdir -p with mode 0700 for every level it makes.
bool MakePrivateFolders(const std::string& path) {
  // Each prefix up to a "/" is made in turn. For "/a/b" the empty prefix is skipped, then "/a" and
  // "/a/b" are made; levels that already exist keep their mode.
  std::string sofar;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    sofar = path.substr(0, j);
    i = j + 1;
    if (sofar.empty()) continue;
    if (mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string OctalMode(mode_t mode) {
  char text[8];
  // Shows the permission and special bits, for example "0775".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Makes a missing root; refuses one that somebody else could have filled.
bool CheckRoot(const std::string& root, std::string& error) {
  struct stat st;
  if (stat(root.c_str(), &st) != 0) {
    // Only a missing root is made; any other stat error fails. The second stat fills `st` for the
    // checks below.
    if (errno != ENOENT || !MakePrivateFolders(root) || stat(root.c_str(), &st) != 0) {
      error = "cannot make the machine root " + root + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!S_ISDIR(st.st_mode)) {
    error = "the machine root " + root + " is not a folder: refused";
    return false;
  }
  // The owner must be the effective user; read bits for others are allowed, write bits are not.
  if (st.st_uid != geteuid()) {
    error = "the machine root " + root + " belongs to user " + std::to_string(st.st_uid) +
            ", not to this user (" + std::to_string(geteuid()) + "): refused";
    return false;
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    error = "the machine root " + root + " is writable by group or others (mode " +
            OctalMode(st.st_mode) + "): refused";
    return false;
  }
  return true;
}

bool ParseDriveType(std::string_view word, DriveType& type) {
  struct Name {
    const char* word;
    DriveType type;
  };
  static const Name kNames[] = {{"fixed", DriveType::kFixed},   {"removable", DriveType::kRemovable},
                                {"remote", DriveType::kRemote}, {"cdrom", DriveType::kCdRom},
                                {"ramdisk", DriveType::kRamDisk}};
  // Compared without regard to case; `type` is untouched when the word is unknown.
  for (const Name& n : kNames)
    if (ascii::EqualNoCase(word, n.word)) {
      type = n.type;
      return true;
    }
  return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads <root>/drives.txt when it changed since the last look. The table is
// opened first and its identity taken from that descriptor, so the bytes read
// are those of the file that was checked; a FIFO or a device under the name is
// refused without waiting and without reading, and only its identity (stat
// does not block) tells whether it was reported already.
void RefreshDriveTable(RootState& state) {
  const std::string file = state.path + "/" + kDriveTableFile;
  hostfile::ReadStatus opened = hostfile::ReadStatus::kOk;
  hostfile::Fd fd(hostfile::OpenRegularFile(file, &opened));
  struct stat st {};
  // When the open fails (missing, or not a regular file), stat by name still gives an identity, so
  // an unchanged FIFO is neither read nor reported again. With no identity at all, the table is
  // dropped and the next call looks afresh.
  if (fd.ok() ? fstat(fd.get(), &st) != 0 : stat(file.c_str(), &st) != 0) {
    state.table_drives.clear();
    state.table_seen = false;
    return;
  }
  // Same device, inode, size and modification time: the earlier result stands, including an
  // ignored table.
  if (state.table_seen && st.st_ino == state.table_stat.st_ino && st.st_dev == state.table_stat.st_dev &&
      st.st_size == state.table_stat.st_size && st.st_mtim.tv_sec == state.table_stat.st_mtim.tv_sec &&
      st.st_mtim.tv_nsec == state.table_stat.st_mtim.tv_nsec)
    return;
  // The identity is recorded before reading, so a bad file is not retried until it changes.
  state.table_seen = true;
  state.table_stat = st;
  state.table_drives.clear();
  std::string text;
  if (!fd.ok() || hostfile::ReadOpenFile(fd.get(), text, kDriveTableMax) != hostfile::ReadStatus::kOk) {
    Report("the drive table " + file + " is not a small regular file: ignored");
    return;
  }
  // One malformed line discards the whole table, not just that line.
  if (auto drives = ParseDriveTable(text)) {
    state.table_drives = std::move(*drives);
  } else {
    Report("the drive table " + file + " has a malformed line: ignored");
  }
}

// The folder of the running program, looked up once.
const std::string& ProgramFolder() {
  // A function-local static, so it is computed once even with several threads.
  static const std::string folder = [] {
    char full[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", full, sizeof full - 1);
    if (n <= 0) return std::string();
    std::string path(full, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    // "/usr/bin/app" gives "/usr/bin"; a program directly under "/" gives "/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
  }();
  return folder;
}

View Snapshot() {
  std::lock_guard<std::mutex> lock(g_mutex);
  View v;
  v.m = g_machine;
  Machine& m = v.m;
  // An empty root is resolved on every call, so changed environment variables take effect.
  if (m.root.empty()) m.root = DefaultRoot();
  m.root = StripTrailingSlashes(m.root);
  UpperDriveLetter(m.windows_dir);
  UpperDriveLetter(m.program_files);
  UpperDriveLetter(m.profile_dir);
  UpperDriveLetter(m.current_dir);

  // Checked on every use: a root is only as good as it is now.
  if (g_root.path != m.root) {
    g_root = RootState{};
    g_root.path = m.root;
  }
  g_root.error.clear();
  // Checked on every snapshot, even for the same root, because ownership or mode may have changed
  // since.
  g_root.usable = CheckRoot(m.root, g_root.error);
  if (!g_root.usable) Report(g_root.error);
  // Only drives with no host_root get a folder, mode 0700, and mkdir errors are ignored. Table
  // drives are merged after this step, so they get none.
  if (g_root.usable && !g_root.drives_made) {
    // The machine has its drives, even in a root that was made empty.
    for (const Drive& d : m.drives)
      if (d.host_root.empty()) mkdir((m.root + "/" + ascii::Lower(d.letter)).c_str(), 0700);
    g_root.drives_made = true;
  }
  v.usable = g_root.usable;
  v.error = g_root.error;
  if (v.usable) {
    RefreshDriveTable(g_root);
    // A table entry replaces a configured drive of the same letter, compared case-insensitively,
    // or else is added.
    for (const Drive& extra : g_root.table_drives) {
      auto same = std::find_if(m.drives.begin(), m.drives.end(),
                               [&](const Drive& d) { return ascii::Upper(d.letter) == ascii::Upper(extra.letter); });
      if (same != m.drives.end()) {
        *same = extra;
      } else {
        m.drives.push_back(extra);
      }
    }
  }
  for (Drive& d : m.drives) {
    d.letter = ascii::Upper(d.letter);
    // The default host folder is <root>/<lower-case letter>; with root "/r", drive C maps to
    // "/r/c".
    if (d.host_root.empty()) d.host_root = m.root + "/" + ascii::Lower(d.letter);
    d.host_root = StripTrailingSlashes(d.host_root);
  }
  // Upper-cased first, so the order is A to Z regardless of how the letters were given.
  std::sort(m.drives.begin(), m.drives.end(),
            [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  return v;
}

// The letter of the drive that holds the Windows folder; C when the Windows
// folder has no drive letter.
char WindowsDriveLetter(const Machine& m) {
  // "d:\Windows" gives 'D'.
  return HasDriveLetter(m.windows_dir) ? ascii::Upper(m.windows_dir[0]) : 'C';
}

const Drive* FindDrive(const Machine& m, char letter) {
  // Letters in a snapshot are already upper case, so only the argument needs folding.
  for (const Drive& d : m.drives)
    if (d.letter == ascii::Upper(letter)) return &d;
  return nullptr;
}

// Finds `name` in the host folder `dir` without regard to ASCII case; the
// stored spelling, or empty when there is none.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  // Linear scan. If two stored names differ only in case, the first one readdir reports wins.
  while (dirent* e = readdir(d)) {
    if (ascii::EqualNoCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

// Folds the "/"-separated `rest` onto `parts` as Windows does: "." stays,
// ".." goes up but never above the drive root, empty names vanish.
void Fold(std::vector<std::string>& parts, std::string_view rest) {
  // For parts {"a","b"} and rest "../c/./d" the result is {"a","c","d"}. A leading "/" only adds
  // an empty name, which is dropped.
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = rest.find('/', i);
    if (j == std::string_view::npos) j = rest.size();
    const std::string_view part = rest.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    i = j + 1;
  }
}

// A code page 949 name in UTF-8; nothing when the name holds bytes that code
// page 949 does not define (they would come back as something else).
std::optional<std::string> NameToHost(const std::string& cp949_name) {
  std::string utf8 = cp949::ToUtf8(cp949_name);
  // Bytes that do not survive the round trip would name a different file, so the name is refused.
  if (cp949::FromUtf8(utf8) != cp949_name) return std::nullopt;
  return utf8;
}

std::string NameFromHost(std::string_view utf8_name) { return cp949::FromUtf8(utf8_name); }

// Where a relative path starts: a drive and the names below its root.
struct Location {
  const Drive* drive = nullptr;
  std::vector<std::string> parts;
};

// Declared ahead because CurrentLocationIn maps the program folder through it.
std::string WindowsFormIn(const Machine& m, std::string_view host_path);

Location CurrentLocationIn(const Machine& m) {
  std::string current = m.current_dir;
  if (current.empty()) {
    // With no current folder set, the configured module folder or the running program's folder is
    // used, in Windows form.
    const std::string program = m.module_folder.empty() ? ProgramFolder() : m.module_folder;
    current = WindowsFormIn(m, program);
  }
  Location loc;
  if (HasDriveLetter(current)) {
    std::string s = current;
    std::replace(s.begin(), s.end(), '\\', '/');
    loc.drive = FindDrive(m, s[0]);
    // "C:\Work\..\Data" gives drive C with parts {"Data"}.
    if (loc.drive) Fold(loc.parts, std::string_view(s).substr(2));
  }
  // When the folder is not a known drive path, the Windows drive's root is used; the drive can
  // still be null if the machine lacks it.
  if (!loc.drive) {
    loc.parts.clear();
    loc.drive = FindDrive(m, WindowsDriveLetter(m));
  }
  return loc;
}

std::string HostOfParts(const Drive& drive, const std::vector<std::string>& parts, bool trailing) {
  std::string host = drive.host_root;
  bool looking = true;
  for (const std::string& part : parts) {
    const auto name = NameToHost(part);
    if (!name) return {};
    std::string next = host + "/" + *name;
    struct stat st;
    // The exact spelling is tried first, then a case-insensitive search. Once a level is missing,
    // later names are kept as given.
    if (looking && lstat(next.c_str(), &st) != 0) {
      const std::string stored = FindNoCase(host, *name);
      if (stored.empty()) {
        looking = false;   // nothing below a missing folder can exist
      } else {
        next = host + "/" + stored;
      }
    }
    host = std::move(next);
  }
  // The drive root itself, or a path given with a trailing separator, ends in "/", for example
  // "/r/c/".
  if (trailing || parts.empty()) host += '/';
  return host;
}

std::string MapIn(const View& v, std::string_view windows_path) {
  // An unusable root, an empty path or an embedded NUL all map to an empty result.
  if (!v.usable || windows_path.empty() || windows_path.find('\0') != std::string_view::npos) return {};
  std::string s(windows_path);
  std::replace(s.begin(), s.end(), '\\', '/');
  if (s.size() >= 2 && s[0] == '/' && s[1] == '/') return {};   // \\server\share, \\?\...
  const bool trailing = s.back() == '/';
  const Location current = CurrentLocationIn(v.m);
  const Drive* drive = current.drive;
  std::vector<std::string> parts;
  std::string_view rest(s);
  if (HasDriveLetter(s)) {
    drive = FindDrive(v.m, s[0]);
    rest.remove_prefix(2);
    // "X:name" is relative to the current folder only on the current drive. With current C:\Work,
    // "C:x" is C:\Work\x but "D:x" is D:\x.
    if (drive && drive == current.drive && (rest.empty() || rest[0] != '/')) parts = current.parts;
  } else if (s[0] != '/') {
    parts = current.parts;
  }
  // An unknown drive letter maps to an empty result.
  if (!drive) return {};
  Fold(parts, rest);
  return HostOfParts(*drive, parts, trailing);
}

std::string WindowsFormIn(const Machine& m, std::string_view host_path) {
  const Drive* best = nullptr;
  for (const Drive& d : m.drives) {
    const std::string& r = d.host_root;
    const bool under = host_path == r || r == "/" ||
                       (host_path.size() > r.size() && host_path.compare(0, r.size(), r) == 0 &&
                        host_path[r.size()] == '/');
    // The drive with the longest host root containing the path wins. Root "/" contains every
    // absolute path, so it is only a last resort.
    if (under && !host_path.empty() && host_path[0] == '/' && (!best || r.size() > best->host_root.size()))
      best = &d;
  }
  if (!best) return {};
  std::string out = DriveRoot(best->letter);
  std::string_view rest = host_path.substr(std::min(best->host_root.size(), host_path.size()));
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  // With C at "/r/c", "/r/c/x/y" becomes "C:\x\y", the names converted back to code page 949.
  std::string name = NameFromHost(rest);
  for (char c : name) out += (c == '/') ? '\\' : c;
  return out;
}

}  // namespace

std::string DefaultRoot() {
  // A non-empty BUNDLE_WINROOT wins and is taken as it is, even when relative.
  if (const char* v = std::getenv("BUNDLE_WINROOT"); v && *v) return StripTrailingSlashes(v);
  // The user's own data folder; relative settings are ignored, as the XDG
  // base directory rules ask.
  std::string base;
  if (const char* v = std::getenv("XDG_DATA_HOME"); v && v[0] == '/') {
    base = v;
  } else {
    std::string home;
    // An absolute HOME first, then the password entry. With neither, the base becomes
    // "/.local/share".
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
      home = h;
    } else if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) {
      home = pw->pw_dir;
    }
    base = StripTrailingSlashes(home) + "/.local/share";
  }
  return StripTrailingSlashes(base) + "/" + kBundleFolder;
}

void Configure(const Machine& machine) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Stored raw; defaults and normalisation are applied only to snapshots.
  g_machine = machine;
}

// Each of these runs a full Snapshot, including the root check and making drive folders.
Machine CurrentMachine() { return Snapshot().m; }

std::string Root() { return Snapshot().m.root; }

std::string RootError() { return Snapshot().error; }

// Replaces any drive of the same letter regardless of case; the letter is stored upper case.
void MapDrive(const Drive& drive) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Drive d = drive;
  d.letter = ascii::Upper(d.letter);
  auto same = std::find_if(g_machine.drives.begin(), g_machine.drives.end(),
                           [&](const Drive& x) { return ascii::Upper(x.letter) == d.letter; });
  if (same != g_machine.drives.end()) {
    *same = d;
  } else {
    g_machine.drives.push_back(d);
  }
}

ScopedMachine::ScopedMachine(const Machine& machine) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The destructor restores the whole machine, discarding drives mapped with MapDrive in between.
  previous_ = g_machine;
  g_machine = machine;
}

ScopedMachine::~ScopedMachine() { Configure(previous_); }

std::string ToHost(std::string_view windows_path) { return MapIn(Snapshot(), windows_path); }

bool IsDrivePath(std::string_view path) {
  // Needs a name after the separator: "C:\a" is true, "C:\" alone is false. Does not consult the
  // machine.
  return path.size() > 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
         path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

std::string ToWindows(std::string_view host_path) {
  const View v = Snapshot();
  // Empty when the root is unusable or the path lies under no drive.
  if (!v.usable) return {};
  return WindowsFormIn(v.m, host_path);
}

std::string CurrentFolder() {
  const View v = Snapshot();
  // Does not check the root; parts {"Work","Data"} on C give "C:\Work\Data", and no parts give
  // "C:\".
  const Location loc = CurrentLocationIn(v.m);
  if (!loc.drive) return {};
  std::string out = DriveRoot(loc.drive->letter);
  for (size_t i = 0; i < loc.parts.size(); ++i) {
    if (i) out += '\\';
    out += loc.parts[i];
  }
  return out;
}

std::string FolderPath(Folder folder) {
  // Built from the configured strings only; nothing is checked on disk.
  const Machine m = Snapshot().m;
  switch (folder) {
    case Folder::kWindows: return m.windows_dir;
    case Folder::kSystem: return m.windows_dir + "\\system32";
    case Folder::kProgramFiles: return m.program_files;
    // Always on the Windows drive: with "D:\Windows" this is "D:\ProgramData".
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
  // dladdr names the loaded object containing the address; realpath makes that name absolute.
  if (!address_in_module || dladdr(address_in_module, &info) == 0 || !info.dli_fname) return {};
  char full[PATH_MAX];
  if (realpath(info.dli_fname, full)) return full;
  // A program started by a bare name reports that name; ask the kernel.
  ssize_t n = readlink("/proc/self/exe", full, sizeof full - 1);
  if (n <= 0) return info.dli_fname;
  return std::string(full, static_cast<size_t>(n));
}

std::string ModuleFolder(const void* address_in_module) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A configured module folder overrides the lookup; the lock is released before dladdr runs.
    if (!g_machine.module_folder.empty()) return g_machine.module_folder;
  }
  std::string file = ModuleFileName(address_in_module);
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return {};
  // "/prog" gives "/".
  return slash == 0 ? "/" : file.substr(0, slash);
}

std::vector<Drive> Drives() { return Snapshot().m.drives; }

// 'd' gives "D:\".
std::string DriveRoot(char letter) { return std::string(1, ascii::Upper(letter)) + ":\\"; }

DriveType DriveTypeOf(std::string_view root) {
  // Only "C:", "C:\" and "C:/" are drive roots; "C:\x" is kNoRootDir.
  const bool shaped = (root.size() == 2 || (root.size() == 3 && (root[2] == '\\' || root[2] == '/'))) &&
                      HasDriveLetter(root);
  if (!shaped) return DriveType::kNoRootDir;
  const View v = Snapshot();
  const Drive* d = FindDrive(v.m, root[0]);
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
  // A label-less fixed drive C ends in " (C:)" after its default label.
  return label + " (" + ascii::Upper(drive.letter) + ":)";
}

// A double-NUL-terminated list such as "C:\", NUL, "D:\", NUL, NUL; with no drives it is a single
// NUL.
std::string LogicalDriveStrings() {
  std::string out;
  for (const Drive& d : Drives()) {
    out += DriveRoot(d.letter);
    out += '\0';
  }
  out += '\0';
  return out;
}

std::optional<std::vector<Drive>> ParseDriveTable(std::string_view text) {
  std::vector<Drive> drives;
  size_t pos = 0;
  while (pos < text.size()) {
    std::string_view line = NextLine(text, pos);
    line = ascii::Trim(line, ascii::kBlanks);
    if (line.empty() || line[0] == '#') continue;
    // "X:" blanks type blanks folder
    if (line.size() < 3 || !IsLetter(line[0]) || line[1] != ':' || !IsBlank(line[2])) return std::nullopt;
    Drive d;
    d.letter = ascii::Upper(line[0]);
    line.remove_prefix(2);
    line = ascii::TrimFront(line, ascii::kBlanks);
    size_t word_end = 0;
    while (word_end < line.size() && !IsBlank(line[word_end])) ++word_end;
    // A type with nothing after it leaves no folder, so the line is malformed.
    if (word_end == line.size() || !ParseDriveType(line.substr(0, word_end), d.type)) return std::nullopt;
    line.remove_prefix(word_end);
    line = ascii::TrimFront(line, ascii::kBlanks);
    if (line.empty() || line[0] != '/' || line.find('\0') != std::string_view::npos) return std::nullopt;
    // In that example the folder becomes "/media/usb". A later line for the same letter replaces
    // an earlier one.
    d.host_root = StripTrailingSlashes(std::string(line));
    auto same = std::find_if(drives.begin(), drives.end(), [&](const Drive& x) { return x.letter == d.letter; });
    if (same != drives.end()) {
      *same = d;
    } else {
      drives.push_back(d);
    }
  }
  return drives;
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
  // Directory-ness follows a link. For a dangling link the lstat result is used, so it is not a
  // directory.
  const struct stat& s = (a.symlink && stat(host.c_str(), &target) == 0) ? target : st;
  a.directory = S_ISDIR(s.st_mode);
  // Read-only means the owner write bit is clear; a link is never read-only.
  a.read_only = !a.symlink && (s.st_mode & S_IWUSR) == 0;
  return a;
}

bool RemoveFile(std::string_view windows_path) {
  const std::string host = ToHost(windows_path);
  struct stat st;
  if (host.empty() || lstat(host.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return false;
  // A file without the owner write bit counts as read-only and is kept. Links are removed
  // themselves, not their targets.
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return false;
  return unlink(host.c_str()) == 0;
}

bool MakeFolder(std::string_view windows_path) {
  const std::string host = ToHost(windows_path);
  // Only the last level is made; its mode is 0777 less the umask.
  return !host.empty() && mkdir(host.c_str(), 0777) == 0;
}

bool RemoveEmptyFolder(std::string_view windows_path) {
  const std::string host = ToHost(windows_path);
  struct stat st;
  if (host.empty() || lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // rmdir is given the path without the trailing "/" that HostOfParts may add.
  return rmdir(StripTrailingSlashes(host).c_str()) == 0;
}

bool SetReadOnly(std::string_view windows_path, bool read_only) {
  const std::string host = ToHost(windows_path);
  struct stat st;
  if (host.empty() || stat(host.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  // Read-only clears every write bit; writable adds back only the owner's. stat and chmod act on a
  // link's target.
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
    // ASCII letters compare without case; '?' takes any single character.
    if (p < pattern.size() && (pattern[p] == '?' || ascii::Lower(pattern[p]) == ascii::Lower(name[n]))) {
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
    const std::string stored = e->d_name;
    if (stored == "." || stored == "..") continue;
    DirEntry entry;
    entry.name = NameFromHost(stored);
    // Matched against the code page 949 form, the same form the caller's pattern uses.
    if (!MatchesWildcard(entry.name, pattern)) continue;
    const std::string full = host + "/" + stored;
    struct stat st;
    // Entries that vanish between readdir and lstat are skipped. The order is whatever readdir
    // gives.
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
