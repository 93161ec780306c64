// Folder and file helpers of the control and its certificate dialogs. Paths
// are Windows paths (code page 949) resolved through the path layer, so they
// land under the configured machine root; host paths ("/...") pass as they
// are. No state, no locks, no messages: results only.
#pragma once

#include <string>
#include <vector>

// Open flags of the class library's file class that these helpers honour.
// Files are read and written as bytes whatever the text/binary flag says.
constexpr unsigned kFileModeRead = 0x0000;
constexpr unsigned kFileModeWrite = 0x0001;
constexpr unsigned kFileModeCreate = 0x1000;
constexpr unsigned kFileModeNoTruncate = 0x2000;
constexpr unsigned kFileTypeBinary = 0x8000;

// 0 when the folder exists or was made (parents first), -2 on failure.
int MakeDirectory(const char* path);

// 0 when the tree is gone or was absent; -1 on the first entry that cannot be
// deleted (a read-only file, for one), the rest left as it is. Symbolic links
// are deleted, never followed.
int RemoveDirectoryTree(const char* path);

// An empty path asks the user through the open dialog. 0: *data is a new
// calloc block of the file length plus one zero byte (release with free) and
// *length the bytes read; 1: the dialog was cancelled; -2: the file could not
// be opened or read, is no regular file (a folder, FIFO or device is refused
// at once), or is too large for an int length. The outputs are left alone on
// 1 and -2.
int ReadWholeFile(const char* path, unsigned char** data, int* length, unsigned flags);

// An empty path asks the user through the save dialog. 0 written (a new or
// emptied file); 1 cancelled; -2 the file could not be opened or written.
// The bytes go to a new file that then takes the name: a link planted there
// is replaced, not followed, and a failed write (a full disk) leaves the old
// file whole.
int WriteWholeFile(const char* path, const unsigned char* data, int length, unsigned flags);

// The "ProgramFilesDir" value of HKEY_LOCAL_MACHINE
// "Software\Microsoft\Windows\CurrentVersion" into `buffer`: the value's size
// in bytes (terminator included), 0 when it is missing or does not fit.
int GetProgramFilesDir(char* buffer, int size);

// "C:\" of the Windows folder, cut to size - 1 characters; its length, or 0
// when the Windows folder has no drive-letter root (buffer untouched).
int GetWindowsDrive(char* buffer, int size);

// Appends "하드디스크 (D:)" for each fixed and "이동식디스크 (E:)" for each
// removable drive other than the Windows drive, in drive order; returns the
// array's size. `unused` has no effect.
int GetDriveList(std::vector<std::string>& drives, int unused = 0);

// True when the path's attributes can be read (a folder counts).
bool FileExists(const char* path);

// The folder the control is installed in, as a path of the machine: the
// folder of the control's own library when that lies on a drive of the
// machine, else "<Program Files>\NVL\WebAgent". The printer lists, the list
// version and the government library's "gpkiapi.conf" live there.
std::string ControlFolder();

// The government CA's root certificates the government library is to trust:
// the machine paths of the "*.der" files of the folder
// "c:\Program Files\NVL\PSE\CaCert\GPKIRootCA" (folders left out), in
// the order the folder lists them; none when the folder is missing.
std::vector<std::string> GovernmentRootFiles();

// The government library's settings, "gpkiapi.conf" in ControlFolder().
std::string GovernmentConfigPath();
