// INI ("private profile") files as GetPrivateProfileStringA reads them:
// "[section]" lines and "key=value" lines; section and key names compare
// without regard to ASCII letter case; blanks around names and values are
// dropped, and one pair of matching quotes (" or ') around a value too.
// Lines starting with ";" are comments. The first section of a name and its
// first key of a name count. Texts are bytes (code page 949).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace profile {

// The value of `key` under `section` in an INI text; nothing when absent.
std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key);

// GetPrivateProfileStringA for one key of the file at `file` (a Windows path,
// through the path layer). The answer is the value, or `fallback` without its
// trailing blanks when the file, the section or the key is missing, cut to
// capacity - 1 bytes on a character boundary, as the caller's buffer of
// `capacity` characters would hold it.
std::string GetString(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view fallback, size_t capacity);

// `text` with `key` under `section` set to `value`, as
// WritePrivateProfileStringA leaves a file: the first such key's line is
// replaced, a missing key is added after the section's last line, a missing
// section is added at the end. Everything else is kept byte for byte. Nothing
// when a name is empty or a name or the value holds a line end or a zero
// byte, which would make lines of its own, or a name holds "]" or "=" or
// starts with "[" or ";".
std::optional<std::string> SetValue(std::string_view text, std::string_view section, std::string_view key,
                                    std::string_view value);

// WritePrivateProfileStringA for one key of the file at `file` (a Windows
// path): the file is replaced whole, or made. False when the path does not
// map, the file cannot be read or written, or SetValue refuses.
bool WriteString(std::string_view file, std::string_view section, std::string_view key, std::string_view value);

}  // namespace profile
