/*
 * Finds the library a medium loads, from a machine-wide registry setting named by the medium's
 * type or else from the system folder. A library is opened only when its path names a drive and
 * maps to an absolute host path.
 */
#include "internal/MediumLibrary.h"

#include <dlfcn.h>

#include "Registry.h"
#include "WinPath.h"

namespace certui {

std::string MediumLibraryPath(const std::string& typeName, const std::string& libraryFile) {
  if (const auto setting = winpath::registry::GetValue(winpath::Hive::kLocalMachine, kMediumLibrariesKey, typeName)) {
    // A setting that exists but holds no text gives an empty path, not the system-folder default,
    // so OpenMediumLibrary then refuses it.
    if (setting->type != winpath::kRegSz && setting->type != winpath::kRegExpandSz) return {};
    std::string path(setting->data.begin(), setting->data.end());
    while (!path.empty() && path.back() == '\0') path.pop_back();
    return path;
  }
  return winpath::FolderPath(winpath::Folder::kSystem) + "\\" + libraryFile;
}

void* OpenMediumLibrary(const std::string& windowsPath) {
  if (!winpath::IsDrivePath(windowsPath)) return nullptr;
  const std::string host = winpath::ToHost(windowsPath);
  // Only an absolute host path reaches dlopen, so the loader never searches its directories for a
  // bare name.
  if (host.empty() || host.front() != '/') return nullptr;
  return dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace certui
