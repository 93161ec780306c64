// Windows locations on this machine. One root folder stands for the Windows
// machine: drive C: is <root>/c, so "C:\Program Files\NPKI" is
// <root>/c/Program Files/NPKI. Every component that names a Windows location
// goes through here; nothing else knows the mapping.
//
// The root. Configured (Machine::root), else $BUNDLE_WINROOT, else
// $XDG_DATA_HOME/issuing-bundle (~/.local/share/issuing-bundle without
// XDG_DATA_HOME). A missing root is created with mode 0700, and the folders
// of its drives are made when missing. A root that is not a folder, not owned by this user, or
// writable by group or others is refused: RootError() says why (and the
// layer says it once on standard error), every path fails to map, and the
// registry reads nothing. Someone else's root is someone else's machine.
//
// What a path means. Every path a page, a profile or a file gives names
// something on the Windows machine, never on this host:
//   "X:\a\b", "X:/a/b"   drive X of the drive table (fails when X is not there)
//   "X:a"                relative to the current folder when that is on X,
//                        else to the root of X
//   "\a\b", "/a/b"       the root of the current folder's drive
//   "a\b"                relative to the current folder
//   "\\server\share\..." network and device paths: no mapping (fails)
// "." and ".." fold as Windows folds them, never above a drive root. Under a
// drive root each existing name is looked up without regard to ASCII letter
// case, as Windows does; a missing name keeps its spelling.
//
// Names. Paths are code page 949 texts; host file names are UTF-8. Each name
// is converted on the way in (a name with bytes that are not code page 949
// fails to map) and listed names are converted back; a host name with no
// code page 949 form lists with "?" in place of each such character, and
// that listed name does not open the file again.
//
// Host folders reach the machine only as drives: the machine description's
// drive table (MapDrive for a test's or a host program's own folders), and
// the person's own table in <root>/drives.txt, which adds or replaces drives:
//   # letter  type       host folder
//   D:        fixed      /home/kim/Documents
//   E:        removable  /media/kim/STICK
// Types: fixed, removable, remote, cdrom, ramdisk. The host folder is an
// absolute path and runs to the end of the line. A file with a malformed line
// is ignored whole (and said so on standard error).
//
// The machine description (drives, Windows folder, user profile, current
// folder) is process-wide; tests change it with ScopedMachine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winpath {

// The values GetDriveType reports.
enum class DriveType : unsigned {
  kUnknown = 0,
  kNoRootDir = 1,
  kRemovable = 2,
  kFixed = 3,
  kRemote = 4,
  kCdRom = 5,
  kRamDisk = 6,
};

struct Drive {
  char letter = 'C';                   // upper case, 'A' to 'Z'
  DriveType type = DriveType::kFixed;
  std::string host_root;               // empty: <root>/<lower-case letter>
  std::string label;                   // empty: the usual shell text by type
};

struct Machine {
  std::string root;                              // empty: DefaultRoot()
  std::string windows_dir = "C:\\Windows";
  std::string program_files = "C:\\Program Files";
  std::string profile_dir = "C:\\Users\\user";   // the current user's profile
  std::string module_folder;                     // host path; empty: taken with dladdr
  std::string current_dir;                       // the current folder, Windows form;
                                                 // empty: see CurrentFolder()
  bool wow64_process = false;                    // IsWow64Process: a 32-bit process
                                                 // on 64-bit Windows
  // C:, fixed, and Q:, a network drive, where the barcode library keeps the
  // configuration of its trace.
  std::vector<Drive> drives = {Drive{}, Drive{'Q', DriveType::kRemote, "", ""}};
};

// The root used when none is configured: $BUNDLE_WINROOT, else
// $XDG_DATA_HOME/issuing-bundle, else ~/.local/share/issuing-bundle.
std::string DefaultRoot();

// The process-wide machine. Configure replaces it whole.
void Configure(const Machine& machine);
Machine CurrentMachine();
std::string Root();
// Empty when the root is in use; otherwise why it is refused.
std::string RootError();

// Adds a drive to the process-wide machine, or replaces the drive of that
// letter: the one way for a program or a test to put a host folder of its own
// on the machine (host_root must be an absolute host path).
void MapDrive(const Drive& drive);

// Sets a machine for the lifetime of the object and puts the previous one
// back afterwards (tests).
class ScopedMachine {
 public:
  explicit ScopedMachine(const Machine& machine);
  ~ScopedMachine();
  ScopedMachine(const ScopedMachine&) = delete;
  ScopedMachine& operator=(const ScopedMachine&) = delete;

 private:
  Machine previous_;
};

// A Windows path to the host path that stands for it; empty when the path
// cannot be mapped (unknown drive, network path, a name that is not code page
// 949, a refused root, empty text). A trailing separator is kept as "/".
std::string ToHost(std::string_view windows_path);
// True for a path that names its drive and starts at its root ("X:\..."),
// the only form under which code is loaded: never a name the loader searches.
bool IsDrivePath(std::string_view windows_path);

// A host path back to its Windows form ("X:\..." with backslashes, names in
// code page 949) when it lies on a drive of the machine; empty otherwise.
std::string ToWindows(std::string_view host_path);

// The current folder that relative paths start from, in Windows form:
// machine.current_dir when set; else the folder of the running program when
// it lies on a drive of the machine (as a process starts in its own folder);
// else the root of the Windows drive.
std::string CurrentFolder();

// Known folders, in Windows form without a trailing separator.
enum class Folder {
  kWindows,          // machine.windows_dir
  kSystem,           // <Windows>\system32
  kProgramFiles,     // machine.program_files
  kCommonAppData,    // <drive of Windows>\ProgramData
  kProfile,          // machine.profile_dir
  kAppData,          // <profile>\AppData\Roaming   (CSIDL_APPDATA)
  kLocalAppData,     // <profile>\AppData\Local
  kLocalAppDataLow,  // <profile>\AppData\LocalLow
  kDocuments,        // <profile>\Documents
  kDesktop,          // <profile>\Desktop
  kTemp,             // <profile>\AppData\Local\Temp
};
std::string FolderPath(Folder folder);
inline std::string FolderHostPath(Folder folder) { return ToHost(FolderPath(folder)); }

// The full file name of the module (shared library or program) that holds
// `address_in_module`, and its folder: machine.module_folder when set, else
// the folder dladdr reports. Host paths: for loading and registering code,
// never for the calls above that take Windows paths.
std::string ModuleFileName(const void* address_in_module);
std::string ModuleFolder(const void* address_in_module);

// The drive table, in letter order.
std::vector<Drive> Drives();
// "C:\" for a drive letter (either case).
std::string DriveRoot(char letter);
// The drive type of a root such as "C:\", "c:" or "C:/"; kNoRootDir for a
// letter not in the table or a text that is not a drive root.
DriveType DriveTypeOf(std::string_view root);
// The shell's display text of a drive, ending in "(X:)", such as
// "로컬 디스크 (C:)" (code page 949).
std::string DriveDisplayName(const Drive& drive);
// GetLogicalDriveStrings: "C:\<NUL>D:\<NUL>...<NUL>".
std::string LogicalDriveStrings();

// The drives of a drives.txt text (format above); nothing when a line is
// malformed.
std::optional<std::vector<Drive>> ParseDriveTable(std::string_view text);

// File attributes as Windows reports them, for a Windows path.
struct Attributes {
  bool exists = false;
  bool directory = false;
  bool read_only = false;   // no owner write permission on the host
  bool symlink = false;     // the name itself is a symbolic link
};
Attributes GetAttributes(std::string_view windows_path);

// The Win32 file operations whose refusals matter to callers, named apart
// from the Win32 ones so that no stand-in macro can capture them. RemoveFile
// (DeleteFileA) refuses a read-only file, which the host would let root
// delete, and removes a symbolic link itself, never its target. All return
// true on success.
bool RemoveFile(std::string_view windows_path);
bool MakeFolder(std::string_view windows_path);          // fails when it exists
bool RemoveEmptyFolder(std::string_view windows_path);   // empty folders only
bool SetReadOnly(std::string_view windows_path, bool read_only);

// Windows wildcard match ("*", "?", "*.*" matches every name) without regard
// to ASCII letter case.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

struct DirEntry {
  std::string name;         // code page 949 ("?" for what it cannot hold)
  bool directory = false;
  bool symlink = false;
  uint64_t size = 0;
};
// FindFirstFile/FindNextFile over "folder\pattern", without "." and "..", in
// the order the file system returns entries. Empty when the folder is absent.
std::vector<DirEntry> ListDirectory(std::string_view windows_folder,
                                    std::string_view pattern = "*.*");

}  // namespace winpath
