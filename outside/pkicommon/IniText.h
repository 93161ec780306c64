// INI texts: "[section]" lines and "key=value" lines; ";" and "#" start
// comment lines (read by the tree's INI reader with its configuration-file
// rules, ini::kConfigRules). Section and key names are compared without
// regard to ASCII case; values are kept as written, blanks around them
// trimmed. Sections of one name are one section, and a later key of a name
// replaces an earlier one.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace pki {

class IniText {
 public:
  // False (and nothing kept) for a text longer than 1 MiB or holding a NUL.
  bool Parse(std::string_view text);
  // The value, or null when the key is absent.
  const std::string* Find(std::string_view section, std::string_view key) const;

 private:
  std::map<std::string, std::map<std::string, std::string>> sections_;
};

}  // namespace pki
