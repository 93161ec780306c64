#include "PrivateProfile.h"

#include <strings.h>

#include <cstddef>

#include "Cp949.h"
#include "HostFile.h"
#include "WinPath.h"

namespace profile {
namespace {

// Profile files are small; anything larger is not one.
constexpr size_t kMaxFileSize = size_t{1} << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

std::string Cut(std::string_view text, size_t capacity) {
  if (capacity == 0) return {};
  return std::string(text.substr(0, cp949::CutOnCharBoundary(text, capacity - 1)));
}

}  // namespace

std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
  const std::string_view wanted_section = Trim(section);
  const std::string_view wanted_key = Trim(key);
  bool in_section = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // Only the first section of a name is read.
      if (in_section) return std::nullopt;
      const size_t close = line.find(']');
      const std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? close : close - 1));
      in_section = SameName(name, wanted_section);
      continue;
    }
    if (!in_section) continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (SameName(Trim(line.substr(0, eq)), wanted_key)) return std::string(Unquote(Trim(line.substr(eq + 1))));
  }
  return std::nullopt;
}

std::string GetString(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view fallback, size_t capacity) {
  std::string_view def = fallback;
  while (!def.empty() && IsBlank(def.back())) def.remove_suffix(1);
  const std::string host = winpath::ToHost(file);
  if (host.empty()) return Cut(def, capacity);
  // Regular files only: a FIFO or device under the name gives the default
  // at once.
  std::string text;
  if (hostfile::ReadRegularFile(host, text, kMaxFileSize) != hostfile::ReadStatus::kOk) return Cut(def, capacity);
  const std::optional<std::string> value = FindValue(text, section, key);
  return Cut(value ? std::string_view(*value) : def, capacity);
}

}  // namespace profile
