// Windows locations on this machine. One configurable root directory stands
// for the Windows machine: drive C: is <root>/c, so "C:\Program Files\NPKI"
// is <root>/c/Program Files/NPKI. Every component that names a Windows
// location goes through here; nothing else knows the mapping.
//
// Paths are byte texts (code page 949), never converted: a name the program
// writes is the name it finds when it lists the folder again.
//
// What a path means:
//   "X:\a\b", "X:/a/b", "X:a"  drive X of the drive table (fails when X is
//                              not in the table)
//   "\a\b"                     the drive that holds the Windows folder
//   "/a/b"                     already a host path (build outputs, scratch
//                              folders of tests); "\" still separates
//   "\\server\share\..."       network paths: no mapping (fails)
//   "a\b"                      relative to the working directory
// "." and ".." are folded as Windows folds them: never above a drive root.
// Under a drive root each existing component is looked up without regard to
// ASCII letter case, as Windows does; a missing component keeps its spelling.
//
// The machine description (drives, Windows folder, user profile, module
// folder) is process-wide; tests change it with ScopedMachine.
#pragma once

#include <cstdint>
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
  std::string module_folder;                     // empty: taken with dladdr
  bool wow64_process = false;                    // IsWow64Process: a 32-bit process
                                                 // on 64-bit Windows
  std::vector<Drive> drives = {Drive{}};         // just C:, fixed
};

// The root used when none is configured: $BUNDLE_WINROOT, else
// <temp>/bundle-winroot-<uid>.
std::string DefaultRoot();

// The process-wide machine. Configure replaces it whole.
void Configure(const Machine& machine);
Machine CurrentMachine();
std::string Root();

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
// cannot be mapped (unknown drive, network path, empty text). A trailing
// separator is kept as "/".
std::string ToHost(std::string_view windows_path);

// A host path back to its Windows form ("X:\..." with backslashes) when it
// lies under a drive of the table; any other path comes back unchanged.
std::string ToWindows(std::string_view host_path);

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
// the folder dladdr reports. Host paths (they lie outside the root).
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
  std::string name;         // as stored on the host
  bool directory = false;
  bool symlink = false;
  uint64_t size = 0;
};
// FindFirstFile/FindNextFile over "folder\pattern", without "." and "..", in
// the order the file system returns entries. Empty when the folder is absent.
std::vector<DirEntry> ListDirectory(std::string_view windows_folder,
                                    std::string_view pattern = "*.*");

}  // namespace winpath
