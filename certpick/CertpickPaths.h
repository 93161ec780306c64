// The folders the picker works with, as Windows paths (code page 949) of the
// machine the path layer describes, each cut to 259 characters as the
// 260-character buffers of the system calls would hold them. Parts are joined
// with one backslash between them.
#pragma once

#include <string>
#include <string_view>

namespace certpick {

// 1 when the Windows major version is above 5.
int IsVistaOrLater();

// The folder of the picker's own module file (a host path, no trailing
// separator).
std::string GetModuleFolder();
// The root of the drive that holds the Windows folder, such as "C:\";
// empty when the Windows folder has no drive letter.
std::string GetWindowsRoot();
// "ProgramFilesDir" of HKEY_LOCAL_MACHINE
// "Software\Microsoft\Windows\CurrentVersion"; empty when it cannot be read.
std::string GetProgramFilesDir();
std::string GetRootProgramFiles();   // <Windows root>Program Files
std::string GetPseFolder();          // <Windows root>Program Files\NVL\PSE
std::string GetNpkiFolder();         // <Windows root>Program Files\NPKI
std::string GetGpkiFolder();         // <Windows root>gpki
// The user's data root: LocalAppDataLow from Vista on, the roaming
// application-data folder before.
std::string GetUserDataRoot();
std::string GetUserFolder();         // <user data root>\VANTO
std::string GetUserRuxFolder();      // <user data root>\VANTO\RUX
// <ProgramFilesDir>\NVL\Lib\ROVad3: "policy.conf", "issuer.conf", "hsm.cer".
std::string GetInstallFolder();

// Joins two path parts with exactly one backslash, as the shell's path
// functions do; an empty first part gives the second.
std::string JoinPath(std::string_view folder, std::string_view name);

// A subject DN as one folder name: the characters that steer a path ("\",
// "/", ":" and runs of dots) become "_", everything else stays as it is.
// Empty for an empty DN.
std::string FolderNameFromDN(std::string_view dn);

// True when the path, with every symbolic link along it followed, names
// something on a drive of the machine; false when a link leads off the
// machine (a certificate folder linked to a host folder no drive holds), and
// for a path that cannot be mapped or resolved.
bool StaysOnMachine(std::string_view windows_path);

// The folder part and the last component of a Windows path ("\" or "/").
std::string_view FolderOf(std::string_view path);
std::string_view NameOf(std::string_view path);

}  // namespace certpick
