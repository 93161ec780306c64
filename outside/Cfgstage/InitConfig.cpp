#include "Cfgstage.h"

#include "WinPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

namespace {

thread_local std::string t_path;

std::string ConfigPath(const char* name) {
  if (name && *name) return name;
  if (const char* env = std::getenv("VXTCORE_CONFIG"); env && *env) return env;
  return winpath::FolderPath(winpath::Folder::kProgramFiles) + "\\NVL\\VXTCore.conf";
}

bool EnsureFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode);
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // Made exclusively, and readable by its owner alone like every other file
  // the flows write: it tells how this person signs.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!f) {
    if (fd >= 0) close(fd);
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }
  const char kText[] = "; Settings of the crypto core; absent keys take the built-in values.\n[VXTCore]\n";
  const bool ok = std::fwrite(kText, 1, sizeof kText - 1, f) == sizeof kText - 1;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" BUNDLE_EXPORT const char* InitConfig(const char* name) {
  try {
    const std::string host = winpath::ToHost(ConfigPath(name));
    // The machine's form names the same file for whoever maps it again.
    t_path = !host.empty() && EnsureFile(host) ? winpath::ToWindows(host) : std::string();
  } catch (const std::bad_alloc&) {
    t_path.clear();
  }
  return t_path.c_str();
}
