/*
 * Opens a library by trying each absolute folder in turn with dlopen. All symbols are bound at
 * load and kept local to the library, and RTLD_NODELETE carries out OnClose::kKeepMapped.
 */
#include "internal/LibraryLoad.h"

#include <dlfcn.h>

#include "CertpickPaths.h"
#include "WinPath.h"
#include "internal/Debug.h"

namespace certpick {

void* LoadLibraryFrom(const std::vector<std::string>& host_folders, const char* file, std::string* loaded_from,
                      OnClose on_close) {
  const int flags = RTLD_NOW | RTLD_LOCAL | (on_close == OnClose::kKeepMapped ? RTLD_NODELETE : 0);
  for (const std::string& folder : host_folders) {
    // An empty or relative folder is passed over, so dlopen always gets a path containing a slash
    // and never searches.
    if (folder.empty() || folder.front() != '/') continue;
    std::string path = folder;
    if (path.back() != '/') path += '/';
    path += file;
    if (void* lib = dlopen(path.c_str(), flags)) {
      if (loaded_from) *loaded_from = path;
      return lib;
    }
    const char* why = dlerror();
    DebugText(std::string(file) + ": " + (why ? why : path) + "\n");
  }
  return nullptr;
}

void* FindSymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

std::vector<std::string> PickerLibraryFolders() {
  const std::string install = GetInstallFolder();
  // An empty install folder gives an empty entry, which LoadLibraryFrom skips.
  return {GetModuleFolder(), install.empty() ? std::string() : winpath::ToHost(install)};
}

}  // namespace certpick
