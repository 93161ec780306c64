#include "platform/profile/PrivateProfile.h"

#include <cstddef>

#include "AsciiText.h"
#include "Cp949.h"
#include "HostFile.h"
#include "IniReader.h"
#include "WinPath.h"

namespace profile {
namespace {

// Profile files are small; anything larger is not one.
constexpr size_t kMaxFileSize = size_t{1} << 20;

std::string_view Trim(std::string_view s) { return ascii::Trim(s, ini::kProfileRules.blanks); }

// Equal without ASCII case, as strncasecmp in the "C" locale compared them:
// a NUL at the same place in both ends the comparison there.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii::Lower(a[i]) != ascii::Lower(b[i])) return false;
    if (a[i] == '\0') break;
  }
  return true;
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
  ini::Reader reader(text, ini::kProfileRules);
  ini::Line line;
  while (reader.Next(&line)) {
    if (line.kind == ini::LineKind::kSection) {
      // Only the first section of a name is read.
      if (in_section) return std::nullopt;
      in_section = SameName(line.name, wanted_section);
    } else if (in_section && line.kind == ini::LineKind::kEntry && SameName(line.name, wanted_key)) {
      return std::string(line.value);
    }
  }
  return std::nullopt;
}

std::string GetString(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view fallback, size_t capacity) {
  std::string_view def = fallback;
  def = ascii::TrimBack(def, ini::kProfileRules.blanks);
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
  ini::Reader reader(text, ini::kProfileRules);
  ini::Line line;
  while (reader.Next(&line)) {
    if (line.kind == ini::LineKind::kSection) {
      if (in_section) break;  // only the first section of a name is written
      in_section = SameName(line.name, wanted_section);
      if (in_section) {
        seen_section = true;
        insert_at = line.next;
      }
    } else if (in_section && line.kind != ini::LineKind::kBlank) {
      if (line.kind == ini::LineKind::kEntry && SameName(line.name, wanted_key)) {
        std::string out(text.substr(0, line.begin));
        out += line_out;
        out += text.substr(line.end);
        return out;
      }
      insert_at = line.next;
    }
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
