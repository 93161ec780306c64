#include "Registry.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "WinPath.h"

namespace {

using winpath::Hive;
using winpath::RegValue;
namespace reg = winpath::registry;
namespace fs = std::filesystem;

constexpr char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";

winpath::Machine MachineAt(const std::string& name) {
  winpath::Machine m;
  m.root = testing_support::ScratchDir(name);
  return m;
}

TEST(Registry, AnswersTheMachineDefaultsWithoutAFile) {
  winpath::Machine m = MachineAt("reg-defaults");
  m.program_files = "D:\\Apps";
  winpath::ScopedMachine scoped(m);
  EXPECT_EQ(reg::GetString(Hive::kLocalMachine, kCurrentVersion, "ProgramFilesDir"), "D:\\Apps");
  const auto raw = reg::GetValue(Hive::kLocalMachine, kCurrentVersion, "ProgramFilesDir");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->type, winpath::kRegSz);
  EXPECT_EQ(raw->data.back(), 0);   // stored with its terminator, as Windows does
  EXPECT_TRUE(reg::KeyExists(Hive::kCurrentUser, "Software"));
  EXPECT_FALSE(fs::exists(reg::FilePath()));
}

TEST(Registry, KeysAndNamesIgnoreCaseAndPersistPerRoot) {
  const winpath::Machine first = MachineAt("reg-first");
  const winpath::Machine second = MachineAt("reg-second");
  {
    winpath::ScopedMachine scoped(first);
    ASSERT_TRUE(reg::CreateKey(Hive::kCurrentUser, "Software\\VANTO\\Cert\\Key1"));
    ASSERT_TRUE(reg::SetString(Hive::kCurrentUser, "software\\vanto\\CERT\\key1", "Sign", "PEM"));
    ASSERT_TRUE(reg::SetDword(Hive::kCurrentUser, "Software\\VANTO", "Count", 0x01020304));
    ASSERT_TRUE(reg::SetString(Hive::kCurrentUser, "Software\\VANTO\\Cert\\Key1", "Km", "KM"));
  }
  {
    winpath::ScopedMachine scoped(second);
    EXPECT_FALSE(reg::KeyExists(Hive::kCurrentUser, "Software\\VANTO"));
  }
  winpath::ScopedMachine scoped(first);
  struct Case {
    const char* name;
    const char* key;
    const char* value;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"exact", "Software\\VANTO\\Cert\\Key1", "Sign", "PEM"},
      {"other case", "SOFTWARE\\vanto\\cert\\KEY1", "sign", "PEM"},
      {"extra separators", "\\Software\\\\VANTO\\Cert\\Key1\\", "Km", "KM"},
      {"missing value", "Software\\VANTO\\Cert\\Key1", "Other", std::nullopt},
      {"missing key", "Software\\VANTO\\Cert\\Key2", "Sign", std::nullopt},
      {"other hive", "Software\\VANTO\\Cert\\Key1", "Sign", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Hive hive = std::string_view(c.name) == "other hive" ? Hive::kLocalMachine : Hive::kCurrentUser;
    EXPECT_EQ(reg::GetString(hive, c.key, c.value), c.text);
  }
  EXPECT_EQ(reg::GetDword(Hive::kCurrentUser, "Software\\VANTO", "Count"), 0x01020304u);
  EXPECT_EQ(reg::ValueNames(Hive::kCurrentUser, "Software\\VANTO\\Cert\\Key1"),
            (std::vector<std::string>{"Sign", "Km"}));
  EXPECT_EQ(reg::SubKeys(Hive::kCurrentUser, "Software\\VANTO"), (std::vector<std::string>{"Cert"}));
  // The file is plain text a person can read.
  const auto bytes = testing_support::ReadFile(reg::FilePath());
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\VANTO\\Cert\\Key1]\n\"Sign\"=1:PEM%00\n"),
            std::string::npos);
}

TEST(Registry, RefusesWhatWindowsRefuses) {
  winpath::ScopedMachine scoped(MachineAt("reg-refuse"));
  ASSERT_TRUE(reg::CreateKey(Hive::kCurrentUser, "Software\\A\\B"));
  EXPECT_FALSE(reg::SetString(Hive::kCurrentUser, "Software\\Missing", "v", "x"));
  EXPECT_FALSE(reg::DeleteKey(Hive::kCurrentUser, "Software\\A"));   // has a sub-key
  EXPECT_FALSE(reg::DeleteValue(Hive::kCurrentUser, "Software\\A", "absent"));
  EXPECT_FALSE(reg::DeleteKey(Hive::kCurrentUser, ""));
  ASSERT_TRUE(reg::SetString(Hive::kCurrentUser, "Software\\A\\B", "v", "x"));
  EXPECT_TRUE(reg::DeleteKey(Hive::kCurrentUser, "software\\a\\b"));
  EXPECT_FALSE(reg::KeyExists(Hive::kCurrentUser, "Software\\A\\B"));
  EXPECT_TRUE(reg::DeleteKey(Hive::kCurrentUser, "Software\\A"));
  // A DWORD read of a string value is no DWORD.
  EXPECT_EQ(reg::GetDword(Hive::kLocalMachine, kCurrentVersion, "ProgramFilesDir"), std::nullopt);
}

TEST(Registry, AForeignFileIsNeitherReadNorOverwritten) {
  winpath::ScopedMachine scoped(MachineAt("reg-foreign"));
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"value before any key", "\"v\"=1:x\n"},
      {"unknown hive", "[HKEY_NOWHERE\\x]\n"},
      {"bad escape", "[HKCU\\x]\n\"v\"=1:%G0\n"},
      {"cut escape", "[HKCU\\x]\n\"v\"=1:%4\n"},
      {"type not a number", "[HKCU\\x]\n\"v\"=sz:x\n"},
      {"type too large", "[HKCU\\x]\n\"v\"=4294967296:x\n"},
      {"unclosed key", "[HKCU\\x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(winpath::ParseRegistryFile(c.text));
    testing_support::WriteFile(reg::FilePath(), c.text);
    EXPECT_FALSE(reg::KeyExists(Hive::kCurrentUser, "x"));
    EXPECT_FALSE(reg::GetString(Hive::kLocalMachine, kCurrentVersion, "ProgramFilesDir"));
    EXPECT_FALSE(reg::CreateKey(Hive::kCurrentUser, "y"));
    const auto after = testing_support::ReadFile(reg::FilePath());
    EXPECT_EQ(std::string(after.begin(), after.end()), c.text);
  }
}

TEST(Registry, EveryByteSurvivesTheFile) {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  std::vector<winpath::RegistryKeyRecord> keys(1);
  keys[0].hive = Hive::kUsers;
  keys[0].path = "odd]\"%\nkey";
  keys[0].values.emplace_back(std::string("na\"me%\r\n]", 9), RegValue{winpath::kRegBinary, all});
  const std::string text = winpath::FormatRegistryFile(keys);
  const auto back = winpath::ParseRegistryFile(text);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2u);   // the hive record comes first
  EXPECT_EQ((*back)[1].path, keys[0].path);
  ASSERT_EQ((*back)[1].values.size(), 1u);
  EXPECT_EQ((*back)[1].values[0].first, keys[0].values[0].first);
  EXPECT_EQ((*back)[1].values[0].second.data, all);
  EXPECT_EQ((*back)[1].values[0].second.type, winpath::kRegBinary);
}

}  // namespace
