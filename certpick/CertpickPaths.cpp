/*
 * Builds the picker's folder paths as Windows paths from three bases: the root of the Windows
 * drive, the registry's ProgramFilesDir, and a user data folder chosen by OS version. Every getter
 * passes its result through Cut, and every path is joined with JoinPath. The same file turns a
 * subject DN into one folder name, checks with realpath whether a path resolves inside some
 * drive's host folder, and splits a path into folder and last part.
 */
#include "CertpickPaths.h"

#include <climits>
#include <cstdlib>

#include "Cp949.h"
#include "Registry.h"
#include "SysInfo.h"
#include "WinPath.h"

namespace certpick {
namespace {

constexpr size_t kMaxPath = 259;

// The new length comes from CutOnCharBoundary rather than a plain 259, so a cut is meant to fall
// between CP949 characters.
std::string Cut(std::string text) {
  text.resize(cp949::CutOnCharBoundary(text, kMaxPath));
  return text;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

int IsVistaOrLater() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  // A failed version query counts as pre-Vista, which sends GetUserDataRoot to the roaming
  // application-data folder.
  if (!GetVersionExA(&info)) return 0;
  return info.dwMajorVersion > 5 ? 1 : 0;
}

std::string GetModuleFolder() {
  // This function's own address locates the module that contains it, so the folder is the picker
  // library's, not the host program's.
  return Cut(winpath::ModuleFolder(reinterpret_cast<const void*>(&GetModuleFolder)));
}

std::string GetWindowsRoot() {
  const std::string windows = Cut(winpath::FolderPath(winpath::Folder::kWindows));
  // A Windows folder not of the form "X:..." gives an empty root, and JoinPath then yields
  // relative paths, e.g. GetGpkiFolder gives "gpki".
  if (windows.size() < 2 || windows[1] != ':') return {};
  // E.g. "C:\Windows" becomes "C:\".
  return windows.substr(0, 2) + "\\";
}

std::string GetProgramFilesDir() {
  const auto value = winpath::registry::GetString(winpath::Hive::kLocalMachine,
                                                  "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
  return value ? Cut(*value) : std::string();
}

std::string GetRootProgramFiles() { return Cut(JoinPath(GetWindowsRoot(), "Program Files")); }
std::string GetPseFolder() { return Cut(JoinPath(GetRootProgramFiles(), "NVL\\PSE")); }
std::string GetNpkiFolder() { return Cut(JoinPath(GetRootProgramFiles(), "NPKI")); }
std::string GetGpkiFolder() { return Cut(JoinPath(GetWindowsRoot(), "gpki")); }

std::string GetUserDataRoot() {
  return Cut(winpath::FolderPath(IsVistaOrLater() ? winpath::Folder::kLocalAppDataLow : winpath::Folder::kAppData));
}

std::string GetUserFolder() { return Cut(JoinPath(GetUserDataRoot(), "VANTO")); }
std::string GetUserRuxFolder() { return Cut(JoinPath(GetUserDataRoot(), "VANTO\\RUX")); }

std::string GetInstallFolder() {
  const std::string program_files = GetProgramFilesDir();
  // No registry value means no install folder at all.
  if (program_files.empty()) return {};
  return Cut(JoinPath(program_files, "NVL\\Lib\\ROVad3"));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  while (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
  if (folder.empty()) return std::string(name);
  while (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
  std::string out(folder);
  // A bare drive keeps its backslash so it stays the root: JoinPath("C:\\", "") gives "C:\", while
  // JoinPath("C:\\Data\\", "") gives "C:\Data".
  if (!name.empty() || (out.size() == 2 && out[1] == ':')) out += '\\';
  out.append(name);
  return out;
}

std::string FolderNameFromDN(std::string_view dn) {
  std::string out;
  out.reserve(dn.size());
  for (size_t i = 0; i < dn.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(dn[i]);
    // A trail byte is never a separator, whatever it looks like.
    if (cp949::IsLeadByte(c) && i + 1 < dn.size()) {
      out += dn[i];
      out += dn[++i];
      continue;
    }
    // A dot is replaced only beside another dot: "a.b" stays, "a..b" becomes "a__b".
    const bool dot_run = c == '.' && ((i + 1 < dn.size() && dn[i + 1] == '.') || (i > 0 && dn[i - 1] == '.'));
    out += (c == '\\' || c == '/' || c == ':' || dot_run) ? '_' : static_cast<char>(c);
  }
  // The only way to get "." here is a DN of "."; it would name the current folder.
  if (out == ".") out = "_";
  return out;
}

bool StaysOnMachine(std::string_view windows_path) {
  const std::string host = winpath::ToHost(windows_path);
  char resolved[PATH_MAX];
  // realpath fails for a path that does not exist, so a missing file also counts as off the
  // machine.
  if (host.empty() || !realpath(host.c_str(), resolved)) return false;
  const std::string_view target(resolved);
  for (const winpath::Drive& drive : winpath::Drives()) {
    // Drive folders are compared resolved too: the machine's own root may
    // sit below a link on the host.
    const std::string root_host = winpath::ToHost(std::string(1, drive.letter) + ":\\");
    char root[PATH_MAX];
    if (root_host.empty() || !realpath(root_host.c_str(), root)) continue;
    const std::string_view r(root);
    // A drive mapped to "/" holds every resolved path. The prefix test needs a "/" right after the
    // root, so "/mnt/c2" is not taken as inside "/mnt/c".
    if (r == "/" || target == r ||
        (target.size() > r.size() && target.compare(0, r.size(), r) == 0 && target[r.size()] == '/'))
      return true;
  }
  return false;
}

std::string_view FolderOf(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  // Without a separator the folder is empty and NameOf gives the whole path; "C:\" gives folder
  // "C:" and an empty name.
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
}

std::string_view NameOf(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace certpick
