/*
 * Fills a map from lowercased section names to lowercased keys and their values, and Find looks
 * names up with the same lowercasing.
 */
#include "IniText.h"

#include "AsciiText.h"
#include "IniReader.h"

namespace pki {

bool IniText::Parse(std::string_view text) {
  // Cleared first, so a refused text leaves no earlier entries behind.
  sections_.clear();
  if (text.size() > (size_t{1} << 20) || text.find('\0') != std::string_view::npos) return false;
  std::string section;
  ini::Reader reader(text, ini::kConfigRules);
  ini::Line line;
  while (reader.Next(&line)) {
    if (line.kind == ini::LineKind::kSection) section = ascii::LowerText(line.name);
    // Entries before any section header are kept under an empty section name.
    if (line.kind == ini::LineKind::kEntry) sections_[section][ascii::LowerText(line.name)] = std::string(line.value);
  }
  return true;
}

const std::string* IniText::Find(std::string_view section, std::string_view key) const {
  const auto s = sections_.find(ascii::LowerText(section));
  if (s == sections_.end()) return nullptr;
  const auto k = s->second.find(ascii::LowerText(key));
  return k == s->second.end() ? nullptr : &k->second;
}

}  // namespace pki
