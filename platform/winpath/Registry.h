// The Windows registry of the machine that WinPath.h describes, kept in one
// text file per root (<root>/registry.txt). Keys and value names compare
// without regard to ASCII letter case; values keep the order they were first
// written in, which is the order enumeration reports.
//
// When the file does not exist yet the registry holds the machine's defaults:
//   HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion
//       "ProgramFilesDir" = the machine's Program Files folder (REG_SZ)
//   HKEY_CURRENT_USER\Software (empty)
// The first change writes the file (defaults included); a change that
// changes nothing writes nothing. Writes replace the file atomically.
//
// Processes that share a root share its registry: each change reads, changes
// and saves the file under an exclusive lock of <root>/registry.lock, and
// reads hold it shared, so that no process loses another's change. The text
// is parsed again only when the file at the name has changed.
//
// A file that is not a registry file is never overwritten:
// every read finds nothing and every change fails until it is mended. A
// refused root (see WinPath.h) has no registry at all: reads find nothing,
// not even the defaults, and changes fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace winpath {

enum class Hive { kClassesRoot, kCurrentUser, kLocalMachine, kUsers, kCurrentConfig };

// "HKEY_CURRENT_USER" or "HKCU" (either case) to its hive.
std::optional<Hive> HiveFromName(std::string_view name);
const char* HiveName(Hive hive);

// Value types, with the numbers Windows gives them.
constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;

struct RegValue {
  uint32_t type = kRegNone;
  std::vector<uint8_t> data;   // as Windows stores it: REG_SZ with its NUL
};

namespace registry {

// A key path is "Software\Microsoft\..." below the hive; "" is the hive.
bool KeyExists(Hive hive, std::string_view key);
// Creates the key and every missing key above it (RegCreateKeyEx).
bool CreateKey(Hive hive, std::string_view key);
// Deletes a key that has no sub-keys, with its values (RegDeleteKey).
bool DeleteKey(Hive hive, std::string_view key);
// Names of the direct sub-keys, in the order they were created.
std::vector<std::string> SubKeys(Hive hive, std::string_view key);

// Values. SetValue fails when the key does not exist (open, then set).
std::optional<RegValue> GetValue(Hive hive, std::string_view key, std::string_view name);
bool SetValue(Hive hive, std::string_view key, std::string_view name, const RegValue& value);
bool DeleteValue(Hive hive, std::string_view key, std::string_view name);
std::vector<std::string> ValueNames(Hive hive, std::string_view key);

// REG_SZ helpers: the text without its terminating NUL.
std::optional<std::string> GetString(Hive hive, std::string_view key, std::string_view name);
bool SetString(Hive hive, std::string_view key, std::string_view name, std::string_view text);
std::optional<uint32_t> GetDword(Hive hive, std::string_view key, std::string_view name);
bool SetDword(Hive hive, std::string_view key, std::string_view name, uint32_t value);

// The file behind the registry of the current root; empty when the root is
// refused.
std::string FilePath();

}  // namespace registry

// The file format, for whoever reads or checks such a file:
//   [HKEY_LOCAL_MACHINE\Software\Microsoft]      a key (created with its parents)
//   "ProgramFilesDir"=1:C:\Program Files%00      a value: "name"=type:data
// Bytes below 0x20, 0x7F, "%", "\"" and "]" are written as %XX; anything
// else is kept as it is. Lines starting with "#" and empty lines are skipped.
struct RegistryKeyRecord {
  Hive hive = Hive::kLocalMachine;
  std::string path;   // below the hive, components joined by "\"
  std::vector<std::pair<std::string, RegValue>> values;
};
// Parses a whole file; nothing when any line is malformed.
std::optional<std::vector<RegistryKeyRecord>> ParseRegistryFile(std::string_view text);
std::string FormatRegistryFile(const std::vector<RegistryKeyRecord>& keys);
}  // namespace winpath
