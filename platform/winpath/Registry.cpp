#include "Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "AsciiText.h"
#include "HexDigits.h"
#include "HostFile.h"
#include "WinPath.h"
#include "internal/Lines.h"

namespace winpath {
namespace {

struct HiveNames {
  Hive hive;
  const char* name;
  const char* shorthand;
};
constexpr HiveNames kHives[] = {
    {Hive::kClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},
    {Hive::kCurrentUser, "HKEY_CURRENT_USER", "HKCU"},
    {Hive::kLocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"},
    {Hive::kUsers, "HKEY_USERS", "HKU"},
    {Hive::kCurrentConfig, "HKEY_CURRENT_CONFIG", "HKCC"},
};

constexpr char kCurrentVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";

std::vector<std::string> SplitKey(std::string_view key) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= key.size()) {
    size_t j = key.find('\\', i);
    if (j == std::string_view::npos) j = key.size();
    if (j > i) parts.emplace_back(key.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

std::string JoinKey(const std::vector<std::string>& parts, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  return out;
}

std::string NormalKey(std::string_view key) {
  const auto parts = SplitKey(key);
  return JoinKey(parts, parts.size());
}

bool NeedsEscape(uint8_t b) { return b < 0x20 || b == 0x7F || b == '%' || b == '"' || b == ']'; }

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (NeedsEscape(b)) {
      out += '%';
      hexdigits::Append(out, b, hexdigits::Upper);
    } else {
      out += c;
    }
  }
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (text.size() - i < 3) return std::nullopt;
    const int b = hexdigits::ByteValue(text[i + 1], text[i + 2]);
    if (b < 0) return std::nullopt;
    out += static_cast<char>(b);
    i += 2;
  }
  return out;
}

// The keys of a registry, indexed by hive and path with letter case folded,
// so that finding a key costs the length of its path and not the size of the
// registry: a registry of long key paths is read in time linear in its size.
class KeyTable {
 public:
  std::vector<RegistryKeyRecord>& keys() { return keys_; }
  const std::vector<RegistryKeyRecord>& keys() const { return keys_; }

  // `path` in normal form (see NormalKey).
  RegistryKeyRecord* Find(Hive hive, std::string_view path) {
    const auto it = index_.find(IndexKey(hive, path));
    return it == index_.end() ? nullptr : &keys_[it->second];
  }
  const RegistryKeyRecord* Find(Hive hive, std::string_view path) const {
    const auto it = index_.find(IndexKey(hive, path));
    return it == index_.end() ? nullptr : &keys_[it->second];
  }

  // The key, made with every missing key above it (parents first, which is
  // the order enumeration reports); `created` says whether any was new.
  size_t Ensure(Hive hive, std::string_view key, bool* created = nullptr) {
    const std::string path = NormalKey(key);
    if (created) *created = false;
    if (const auto it = index_.find(IndexKey(hive, path)); it != index_.end()) return it->second;
    // Where each key on the way ends: the hive itself, then each level.
    std::vector<size_t> ends{0};
    if (!path.empty()) {
      for (size_t i = 0; i < path.size(); ++i)
        if (path[i] == '\\') ends.push_back(i);
      ends.push_back(path.size());
    }
    // Up to the nearest key that exists; everything below it is new.
    size_t first_missing = ends.size() - 1;
    while (first_missing > 0 && !Find(hive, std::string_view(path).substr(0, ends[first_missing - 1])))
      --first_missing;
    for (size_t i = first_missing; i < ends.size(); ++i) {
      keys_.push_back({hive, path.substr(0, ends[i]), {}});
      index_.emplace(IndexKey(hive, keys_.back().path), keys_.size() - 1);
    }
    if (created) *created = true;
    return keys_.size() - 1;
  }

  bool Erase(Hive hive, std::string_view path) {
    const auto it = index_.find(IndexKey(hive, path));
    if (it == index_.end()) return false;
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(it->second));
    index_.clear();
    for (size_t i = 0; i < keys_.size(); ++i) index_.emplace(IndexKey(keys_[i].hive, keys_[i].path), i);
    return true;
  }

 private:
  static std::string IndexKey(Hive hive, std::string_view path) {
    std::string key(1, static_cast<char>('0' + static_cast<int>(hive)));
    key += ascii::LowerText(path);
    return key;
  }

  std::vector<RegistryKeyRecord> keys_;
  std::unordered_map<std::string, size_t> index_;
};

KeyTable Defaults() {
  KeyTable table;
  RegistryKeyRecord& cv = table.keys()[table.Ensure(Hive::kLocalMachine, kCurrentVersionKey)];
  const std::string program_files = FolderPath(Folder::kProgramFiles);
  RegValue v{kRegSz, std::vector<uint8_t>(program_files.begin(), program_files.end())};
  v.data.push_back(0);
  cv.values.emplace_back("ProgramFilesDir", std::move(v));
  table.Ensure(Hive::kCurrentUser, "Software");
  return table;
}

std::optional<KeyTable> ParseTable(std::string_view text) {
  KeyTable table;
  // Values already read, by key and folded name: a name given twice keeps
  // its first place and its last data.
  std::unordered_map<std::string, size_t> seen;
  size_t current = SIZE_MAX;
  size_t pos = 0;
  while (pos < text.size()) {
    std::string_view line = NextLine(text, pos);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.size() < 2 || line.back() != ']') return std::nullopt;
      const auto full = Unescape(line.substr(1, line.size() - 2));
      if (!full) return std::nullopt;
      const size_t sep = full->find('\\');
      const auto hive = HiveFromName(std::string_view(*full).substr(0, sep));
      if (!hive) return std::nullopt;
      const std::string key = sep == std::string::npos ? "" : full->substr(sep + 1);
      current = table.Ensure(*hive, key);
      continue;
    }
    // "name"=type:data
    if (current == SIZE_MAX || line[0] != '"') return std::nullopt;
    const size_t close = line.find('"', 1);
    if (close == std::string_view::npos || close + 1 >= line.size() || line[close + 1] != '=')
      return std::nullopt;
    const size_t colon = line.find(':', close + 2);
    if (colon == std::string_view::npos || colon == close + 2 || colon - (close + 2) > 10)
      return std::nullopt;
    uint64_t type = 0;
    for (size_t i = close + 2; i < colon; ++i) {
      if (line[i] < '0' || line[i] > '9') return std::nullopt;
      type = type * 10 + static_cast<uint64_t>(line[i] - '0');
    }
    if (type > 0xFFFFFFFFu) return std::nullopt;
    const auto name = Unescape(line.substr(1, close - 1));
    const auto data = Unescape(line.substr(colon + 1));
    if (!name || !data) return std::nullopt;
    RegValue value{static_cast<uint32_t>(type), std::vector<uint8_t>(data->begin(), data->end())};
    auto& values = table.keys()[current].values;
    const auto [it, added] = seen.emplace(std::to_string(current) + '\n' + ascii::LowerText(*name), values.size());
    if (added) {
      values.emplace_back(*name, std::move(value));
    } else {
      values[it->second].second = std::move(value);
    }
  }
  return table;
}

// What a change did: nothing (it was refused), nothing new, or something to
// keep.
enum class Change { kRefused, kSame, kChanged };

// Serialises the registry between the processes of a machine: a lock file
// beside the registry file, locked shared by readers and exclusively across
// the load, change and save of a writer.
class FileLock {
 public:
  FileLock(const std::string& registry_file, int operation) {
    const std::string path = registry_file.substr(0, registry_file.rfind('/') + 1) + "registry.lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    int r;
    do {
      r = flock(fd_, operation);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);   // releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The registry as last read, kept until the file changes. The file read
// stays open: while it is, its inode cannot be handed to another file, so a
// file at the name with the same inode, size and times is the same file. A
// save replaces the file (a new inode); a person's edit changes its times.
struct Cache {
  std::string path;
  int fd = -1;                        // the file read; -1 when there was none
  struct stat identity {};
  std::optional<KeyTable> table;      // nothing: the file is not a registry file

  void Reset() {
    if (fd >= 0) close(fd);
    fd = -1;
    path.clear();
    table.reset();
  }
  bool Holds(const std::string& name, const struct stat& st) const {
    return fd >= 0 && name == path && st.st_dev == identity.st_dev && st.st_ino == identity.st_ino &&
           st.st_size == identity.st_size && st.st_mtim.tv_sec == identity.st_mtim.tv_sec &&
           st.st_mtim.tv_nsec == identity.st_mtim.tv_nsec && st.st_ctim.tv_sec == identity.st_ctim.tv_sec &&
           st.st_ctim.tv_nsec == identity.st_ctim.tv_nsec;
  }
};

std::mutex g_mutex;   // the cache, and the lock between threads of this process
Cache g_cache;

constexpr size_t kMaxRegistryFile = size_t{64} << 20;

// Reads the file at `path` into the cache (which holds it open), or the
// machine's defaults when there is none. Nothing when the name holds
// something that is not a registry file.
KeyTable* Current(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      g_cache.Reset();
      return nullptr;
    }
    // No file yet: the defaults, made afresh as the machine may have changed.
    g_cache.Reset();
    g_cache.path = path;
    g_cache.table = Defaults();
    return &*g_cache.table;
  }
  if (g_cache.Holds(path, st)) return g_cache.table ? &*g_cache.table : nullptr;
  g_cache.Reset();
  hostfile::ReadStatus status;
  const int fd = hostfile::OpenRegularFile(path, &status);
  if (fd < 0) {
    if (status != hostfile::ReadStatus::kNotFound) return nullptr;
    g_cache.path = path;   // gone meanwhile: the defaults
    g_cache.table = Defaults();
    return &*g_cache.table;
  }
  std::string text;
  if (fstat(fd, &g_cache.identity) != 0 || hostfile::ReadOpenFile(fd, text, kMaxRegistryFile) != hostfile::ReadStatus::kOk) {
    close(fd);
    return nullptr;
  }
  g_cache.path = path;
  g_cache.fd = fd;
  g_cache.table = ParseTable(text);
  return g_cache.table ? &*g_cache.table : nullptr;
}

// Writes the cached table and takes note of the file now at the name.
bool Save(const std::string& path) {
  const std::string text = FormatRegistryFile(g_cache.table->keys());
  if (hostfile::ReplaceFile(path, text) != hostfile::WriteStatus::kOk) {
    g_cache.Reset();   // the table holds a change the file does not
    return false;
  }
  std::optional<KeyTable> table = std::move(g_cache.table);
  g_cache.Reset();
  const int fd = hostfile::OpenRegularFile(path, nullptr);
  if (fd < 0) return true;   // saved; the next call reads it again
  if (fstat(fd, &g_cache.identity) != 0) {
    close(fd);
    return true;
  }
  g_cache.path = path;
  g_cache.fd = fd;
  g_cache.table = std::move(table);
  return true;
}

template <typename ChangeFn>
bool Modify(ChangeFn change) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::string path = registry::FilePath();
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  FileLock file_lock(path, LOCK_EX);
  if (!file_lock.held()) return false;
  KeyTable* table = Current(path);
  if (!table) return false;
  switch (change(*table)) {
    case Change::kRefused: return false;
    case Change::kSame: return true;
    case Change::kChanged: return Save(path);
  }
  return false;
}

template <typename Read>
auto Inspect(Read read) -> decltype(read(std::declval<const KeyTable&>())) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::string path = registry::FilePath();
  if (path.empty()) return {};   // a refused root: nothing is read from it
  // Saves rename whole files into place, so a reader that cannot have the
  // lock (a machine it may not write) still reads a whole file.
  FileLock file_lock(path, LOCK_SH);
  const KeyTable* table = Current(path);
  if (!table) return {};
  return read(*table);
}

}  // namespace

std::optional<Hive> HiveFromName(std::string_view name) {
  for (const HiveNames& h : kHives)
    if (ascii::EqualNoCase(name, h.name) || ascii::EqualNoCase(name, h.shorthand)) return h.hive;
  return std::nullopt;
}

const char* HiveName(Hive hive) {
  for (const HiveNames& h : kHives)
    if (h.hive == hive) return h.name;
  return "";
}

std::optional<std::vector<RegistryKeyRecord>> ParseRegistryFile(std::string_view text) {
  std::optional<KeyTable> table = ParseTable(text);
  if (!table) return std::nullopt;
  return std::move(table->keys());
}

std::string FormatRegistryFile(const std::vector<RegistryKeyRecord>& keys) {
  std::string out;
  for (const RegistryKeyRecord& k : keys) {
    out += '[';
    std::string full = HiveName(k.hive);
    if (!k.path.empty()) full += "\\" + k.path;
    AppendEscaped(out, full);
    out += "]\n";
    for (const auto& [name, value] : k.values) {
      out += '"';
      AppendEscaped(out, name);
      out += "\"=" + std::to_string(value.type) + ":";
      AppendEscaped(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                          value.data.size()));
      out += '\n';
    }
  }
  return out;
}

namespace registry {

std::string FilePath() {
  if (!RootError().empty()) return {};
  return Root() + "/registry.txt";
}

bool KeyExists(Hive hive, std::string_view key) {
  const std::string path = NormalKey(key);
  return Inspect([&](const KeyTable& t) { return t.Find(hive, path) != nullptr; });
}

bool CreateKey(Hive hive, std::string_view key) {
  return Modify([&](KeyTable& t) {
    bool created = false;
    t.Ensure(hive, key, &created);
    return created ? Change::kChanged : Change::kSame;
  });
}

bool DeleteKey(Hive hive, std::string_view key) {
  const std::string path = NormalKey(key);
  if (path.empty()) return false;   // a hive itself cannot go
  return Modify([&](KeyTable& t) {
    if (!t.Find(hive, path)) return Change::kRefused;
    for (const RegistryKeyRecord& k : t.keys())
      if (k.hive == hive && k.path.size() > path.size() && k.path[path.size()] == '\\' &&
          ascii::EqualNoCase(std::string_view(k.path).substr(0, path.size()), path))
        return Change::kRefused;   // it still has sub-keys
    t.Erase(hive, path);
    return Change::kChanged;
  });
}

std::vector<std::string> SubKeys(Hive hive, std::string_view key) {
  const std::string path = NormalKey(key);
  return Inspect([&](const KeyTable& t) {
    std::vector<std::string> out;
    if (!t.Find(hive, path)) return out;
    const size_t skip = path.empty() ? 0 : path.size() + 1;
    for (const RegistryKeyRecord& k : t.keys()) {
      if (k.hive != hive || k.path.size() <= skip) continue;
      if (skip && !(k.path[path.size()] == '\\' &&
                    ascii::EqualNoCase(std::string_view(k.path).substr(0, path.size()), path)))
        continue;
      std::string_view rest = std::string_view(k.path).substr(skip);
      if (rest.find('\\') == std::string_view::npos) out.emplace_back(rest);
    }
    return out;
  });
}

std::optional<RegValue> GetValue(Hive hive, std::string_view key, std::string_view name) {
  const std::string path = NormalKey(key);
  return Inspect([&](const KeyTable& t) -> std::optional<RegValue> {
    const RegistryKeyRecord* k = t.Find(hive, path);
    if (!k) return std::nullopt;
    for (const auto& [n, v] : k->values)
      if (ascii::EqualNoCase(n, name)) return v;
    return std::nullopt;
  });
}

bool SetValue(Hive hive, std::string_view key, std::string_view name, const RegValue& value) {
  const std::string path = NormalKey(key);
  return Modify([&](KeyTable& t) {
    RegistryKeyRecord* k = t.Find(hive, path);
    if (!k) return Change::kRefused;
    for (auto& [n, v] : k->values)
      if (ascii::EqualNoCase(n, name)) {
        if (v.type == value.type && v.data == value.data) return Change::kSame;
        v = value;
        return Change::kChanged;
      }
    k->values.emplace_back(std::string(name), value);
    return Change::kChanged;
  });
}

bool DeleteValue(Hive hive, std::string_view key, std::string_view name) {
  const std::string path = NormalKey(key);
  return Modify([&](KeyTable& t) {
    RegistryKeyRecord* k = t.Find(hive, path);
    if (!k) return Change::kRefused;
    for (auto it = k->values.begin(); it != k->values.end(); ++it)
      if (ascii::EqualNoCase(it->first, name)) {
        k->values.erase(it);
        return Change::kChanged;
      }
    return Change::kRefused;
  });
}

std::vector<std::string> ValueNames(Hive hive, std::string_view key) {
  const std::string path = NormalKey(key);
  return Inspect([&](const KeyTable& t) {
    std::vector<std::string> out;
    if (const RegistryKeyRecord* k = t.Find(hive, path))
      for (const auto& entry : k->values) out.push_back(entry.first);
    return out;
  });
}

std::optional<std::string> GetString(Hive hive, std::string_view key, std::string_view name) {
  const auto v = GetValue(hive, key, name);
  if (!v || (v->type != kRegSz && v->type != kRegExpandSz)) return std::nullopt;
  std::string text(v->data.begin(), v->data.end());
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

bool SetString(Hive hive, std::string_view key, std::string_view name, std::string_view text) {
  RegValue v{kRegSz, std::vector<uint8_t>(text.begin(), text.end())};
  v.data.push_back(0);
  return SetValue(hive, key, name, v);
}

std::optional<uint32_t> GetDword(Hive hive, std::string_view key, std::string_view name) {
  const auto v = GetValue(hive, key, name);
  if (!v || v->type != kRegDword || v->data.size() != 4) return std::nullopt;
  return static_cast<uint32_t>(v->data[0]) | static_cast<uint32_t>(v->data[1]) << 8 |
         static_cast<uint32_t>(v->data[2]) << 16 | static_cast<uint32_t>(v->data[3]) << 24;
}

bool SetDword(Hive hive, std::string_view key, std::string_view name, uint32_t value) {
  RegValue v{kRegDword, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                         static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)}};
  return SetValue(hive, key, name, v);
}

}  // namespace registry
}  // namespace winpath
