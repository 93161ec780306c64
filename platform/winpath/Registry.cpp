#include "Registry.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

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

std::mutex g_mutex;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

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
  static const char kHex[] = "0123456789ABCDEF";
  for (char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (NeedsEscape(b)) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (text.size() - i < 3) return std::nullopt;
    const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi << 4 | lo);
    i += 2;
  }
  return out;
}

using Store = std::vector<RegistryKeyRecord>;

RegistryKeyRecord* FindKey(Store& store, Hive hive, std::string_view path) {
  for (RegistryKeyRecord& k : store)
    if (k.hive == hive && EqualNoCase(k.path, path)) return &k;
  return nullptr;
}

RegistryKeyRecord& EnsureKey(Store& store, Hive hive, std::string_view key) {
  const auto parts = SplitKey(key);
  RegistryKeyRecord* found = FindKey(store, hive, "");
  if (!found) {
    store.push_back({hive, "", {}});
    found = &store.back();
  }
  for (size_t n = 1; n <= parts.size(); ++n) {
    const std::string path = JoinKey(parts, n);
    found = FindKey(store, hive, path);
    if (!found) {
      store.push_back({hive, path, {}});
      found = &store.back();
    }
  }
  return *found;
}

Store Defaults() {
  Store store;
  RegistryKeyRecord& cv = EnsureKey(store, Hive::kLocalMachine, kCurrentVersionKey);
  const std::string program_files = FolderPath(Folder::kProgramFiles);
  RegValue v{kRegSz, std::vector<uint8_t>(program_files.begin(), program_files.end())};
  v.data.push_back(0);
  cv.values.emplace_back("ProgramFilesDir", std::move(v));
  EnsureKey(store, Hive::kCurrentUser, "Software");
  return store;
}

// The registry as it is now; nothing when the file exists but is not ours.
std::optional<Store> Load() {
  const std::string path = registry::FilePath();
  if (path.empty()) return std::nullopt;   // a refused root: nothing is read from it
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return std::nullopt;
    return Defaults();
  }
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return ParseRegistryFile(text);
}

bool Save(const Store& store) {
  const std::string path = registry::FilePath();
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  const std::string tmp = path + ".new." + std::to_string(getpid());
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    const std::string text = FormatRegistryFile(store);
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!f.flush()) return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

template <typename Change>
bool Modify(Change change) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::optional<Store> store = Load();
  if (!store || !change(*store)) return false;
  return Save(*store);
}

template <typename Read>
auto Inspect(Read read) -> decltype(read(std::declval<const Store&>())) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::optional<Store> store = Load();
  if (!store) return {};
  return read(*store);
}

const RegistryKeyRecord* FindKeyConst(const Store& store, Hive hive, std::string_view key) {
  return FindKey(const_cast<Store&>(store), hive, NormalKey(key));
}

}  // namespace

std::optional<Hive> HiveFromName(std::string_view name) {
  for (const HiveNames& h : kHives)
    if (EqualNoCase(name, h.name) || EqualNoCase(name, h.shorthand)) return h.hive;
  return std::nullopt;
}

const char* HiveName(Hive hive) {
  for (const HiveNames& h : kHives)
    if (h.hive == hive) return h.name;
  return "";
}

std::optional<std::vector<RegistryKeyRecord>> ParseRegistryFile(std::string_view text) {
  Store store;
  RegistryKeyRecord* current = nullptr;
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
      current = &EnsureKey(store, *hive, key);
      continue;
    }
    // "name"=type:data
    if (!current || line[0] != '"') return std::nullopt;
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
    bool replaced = false;
    for (auto& [n, v] : current->values)
      if (EqualNoCase(n, *name)) {
        v = value;
        replaced = true;
      }
    if (!replaced) current->values.emplace_back(*name, std::move(value));
  }
  return store;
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
  return Inspect([&](const Store& s) { return FindKeyConst(s, hive, key) != nullptr; });
}

bool CreateKey(Hive hive, std::string_view key) {
  return Modify([&](Store& s) {
    EnsureKey(s, hive, key);
    return true;
  });
}

bool DeleteKey(Hive hive, std::string_view key) {
  const std::string path = NormalKey(key);
  if (path.empty()) return false;   // a hive itself cannot go
  return Modify([&](Store& s) {
    for (const RegistryKeyRecord& k : s)
      if (k.hive == hive && k.path.size() > path.size() && k.path[path.size()] == '\\' &&
          EqualNoCase(std::string_view(k.path).substr(0, path.size()), path))
        return false;   // it still has sub-keys
    for (auto it = s.begin(); it != s.end(); ++it)
      if (it->hive == hive && EqualNoCase(it->path, path)) {
        s.erase(it);
        return true;
      }
    return false;
  });
}

std::vector<std::string> SubKeys(Hive hive, std::string_view key) {
  const std::string path = NormalKey(key);
  return Inspect([&](const Store& s) {
    std::vector<std::string> out;
    if (!FindKeyConst(s, hive, path)) return out;
    const size_t skip = path.empty() ? 0 : path.size() + 1;
    for (const RegistryKeyRecord& k : s) {
      if (k.hive != hive || k.path.size() <= skip) continue;
      if (skip && !(k.path[path.size()] == '\\' &&
                    EqualNoCase(std::string_view(k.path).substr(0, path.size()), path)))
        continue;
      std::string_view rest = std::string_view(k.path).substr(skip);
      if (rest.find('\\') == std::string_view::npos) out.emplace_back(rest);
    }
    return out;
  });
}

std::optional<RegValue> GetValue(Hive hive, std::string_view key, std::string_view name) {
  return Inspect([&](const Store& s) -> std::optional<RegValue> {
    const RegistryKeyRecord* k = FindKeyConst(s, hive, key);
    if (!k) return std::nullopt;
    for (const auto& [n, v] : k->values)
      if (EqualNoCase(n, name)) return v;
    return std::nullopt;
  });
}

bool SetValue(Hive hive, std::string_view key, std::string_view name, const RegValue& value) {
  return Modify([&](Store& s) {
    RegistryKeyRecord* k = FindKey(s, hive, NormalKey(key));
    if (!k) return false;
    for (auto& [n, v] : k->values)
      if (EqualNoCase(n, name)) {
        v = value;
        return true;
      }
    k->values.emplace_back(std::string(name), value);
    return true;
  });
}

bool DeleteValue(Hive hive, std::string_view key, std::string_view name) {
  return Modify([&](Store& s) {
    RegistryKeyRecord* k = FindKey(s, hive, NormalKey(key));
    if (!k) return false;
    for (auto it = k->values.begin(); it != k->values.end(); ++it)
      if (EqualNoCase(it->first, name)) {
        k->values.erase(it);
        return true;
      }
    return false;
  });
}

std::vector<std::string> ValueNames(Hive hive, std::string_view key) {
  return Inspect([&](const Store& s) {
    std::vector<std::string> out;
    if (const RegistryKeyRecord* k = FindKeyConst(s, hive, key))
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
