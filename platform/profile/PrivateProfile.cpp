#include "platform/profile/PrivateProfile.h"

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

namespace {

// A name that would read back as another kind of line is refused too.
bool IsSafeName(std::string_view name) {
  const std::string_view t = Trim(name);
  return !t.empty() && t.front() != '[' && t.front() != ';' &&
         name.find_first_of(std::string_view("\r\n\0]=", 5)) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> SetValue(std::string_view text, std::string_view section, std::string_view key,
                                    std::string_view value) {
  if (!IsSafeName(section) || !IsSafeName(key) ||
      value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    return std::nullopt;
  const std::string_view wanted_section = Trim(section);
  const std::string_view wanted_key = Trim(key);
  const std::string line_out = std::string(wanted_key) + "=" + std::string(value);
  bool in_section = false;
  bool seen_section = false;
  size_t insert_at = std::string_view::npos;  // after the section's last line
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    size_t next = end;
    if (next < text.size() && text[next] == '\r') ++next;
    if (next < text.size() && text[next] == '\n') ++next;
    const std::string_view line = Trim(text.substr(pos, end - pos));
    if (!line.empty() && line.front() == '[') {
      if (in_section) break;  // only the first section of a name is written
      const size_t close = line.find(']');
      in_section = SameName(Trim(line.substr(1, close == std::string_view::npos ? close : close - 1)), wanted_section);
      if (in_section) {
        seen_section = true;
        insert_at = next;
      }
    } else if (in_section && !line.empty()) {
      const size_t eq = line.front() == ';' ? std::string_view::npos : line.find('=');
      if (eq != std::string_view::npos && SameName(Trim(line.substr(0, eq)), wanted_key)) {
        std::string out(text.substr(0, pos));
        out += line_out;
        out += text.substr(end);
        return out;
      }
      insert_at = next;
    }
    pos = next > end ? next : end + 1;
  }
  if (seen_section) {
    std::string out(text.substr(0, insert_at));
    // The section's last line may end the file without a line end.
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    out += line_out + "\r\n";
    out += text.substr(insert_at);
    return out;
  }
  std::string out(text);
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  out += "[" + std::string(wanted_section) + "]\r\n" + line_out + "\r\n";
  return out;
}

bool WriteString(std::string_view file, std::string_view section, std::string_view key, std::string_view value) {
  const std::string host = winpath::ToHost(file);
  if (host.empty()) return false;
  std::string text;
  const hostfile::ReadStatus read = hostfile::ReadRegularFile(host, text, kMaxFileSize);
  if (read != hostfile::ReadStatus::kOk && read != hostfile::ReadStatus::kNotFound) return false;
  if (read == hostfile::ReadStatus::kNotFound) text.clear();
  const std::optional<std::string> updated = SetValue(text, section, key, value);
  if (!updated) return false;
  hostfile::WriteOptions options;
  options.mode = 0644;
  options.keep_mode = true;
  return hostfile::ReplaceFile(host, *updated, options) == hostfile::WriteStatus::kOk;
}

}  // namespace profile
