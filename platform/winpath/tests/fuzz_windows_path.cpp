// Paths come from pages, profiles and files. Whatever they say, the host
// path they map to lies under a drive of the machine and climbs nowhere.
// Below 10,000 inputs a second (about 7,900 on a quiet machine): each mapping
// looks the path's folders up on disk, system calls an input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "WinPath.h"

namespace {

bool Under(const std::string& host, const std::string& folder) {
  return host.compare(0, folder.size(), folder) == 0 && (host.size() == folder.size() || host[folder.size()] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = [] {
    const std::string r = "/tmp/fuzz_windows_path." + std::to_string(getpid());
    winpath::Machine m;
    m.root = r;
    m.current_dir = "D:\\work\\here";
    m.drives = {winpath::Drive{'C', winpath::DriveType::kFixed, "", ""},
                winpath::Drive{'D', winpath::DriveType::kFixed, "", ""},
                winpath::Drive{'E', winpath::DriveType::kRemovable, r + "-stick", ""}};
    winpath::Configure(m);
    return r;
  }();
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const std::string host = winpath::ToHost(path);
  if (host.empty()) return 0;
  if (!Under(host, root + "/c") && !Under(host, root + "/d") && !Under(host, root + "-stick")) __builtin_trap();
  // No component may step anywhere: "." and ".." were folded away.
  for (size_t i = 0; i < host.size();) {
    size_t j = host.find('/', i);
    if (j == std::string::npos) j = host.size();
    const std::string_view part = std::string_view(host).substr(i, j - i);
    if (part == "." || part == "..") __builtin_trap();
    i = j + 1;
  }
  // The name comes back as a path of the machine that maps to the same place.
  const std::string windows = winpath::ToWindows(host);
  if (windows.empty()) __builtin_trap();
  std::string again = winpath::ToHost(windows);
  std::string first = host;
  while (first.size() > 1 && first.back() == '/') first.pop_back();
  while (again.size() > 1 && again.back() == '/') again.pop_back();
  if (again != first) __builtin_trap();
  return 0;
}
