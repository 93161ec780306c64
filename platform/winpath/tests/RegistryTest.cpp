/*
 * These tests drive the winpath::registry calls under scratch machine roots installed with
 * ScopedMachine, and check both the answers and the plain-text file that FilePath names. Each test
 * builds its own Machine through MachineAt, so one test's registry file is never read by another.
 * The checks cover the defaults answered when no file exists, case-blind lookup of keys and value
 * names, the refusals Windows makes, a malformed file that is neither read nor rewritten, and
 * byte-exact round trips through FormatRegistryFile and ParseRegistryFile. They also cover
 * concurrent writers in forked processes, a save that fails under a file size limit, and edits
 * made to the file from outside. Python reads the file independently where the layer's own reader
 * is not to be trusted to judge itself.
 */
#include "Registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "FileTraps.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

using winpath::Hive;
using winpath::RegValue;
namespace reg = winpath::registry;
namespace fs = std::filesystem;

// HKLM key under which the machine defaults answer ProgramFilesDir; several tests use it to tell
// whether defaults are being served.
constexpr char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";

// Only root is set, so every other Machine field keeps its default and the scratch folder name
// keeps tests apart.
winpath::Machine MachineAt(const std::string& name) {
  winpath::Machine m;
  m.root = testing_support::ScratchDir(name);
  return m;
}

// The default for ProgramFilesDir follows the Machine's program_files field, here set to D:\Apps.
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
  // Queries alone must leave the registry file uncreated.
  EXPECT_FALSE(fs::exists(reg::FilePath()));
}

// Values written under the first root are absent under the second, then read back under the first;
// the braces end each ScopedMachine before the next one is made.
TEST(Registry, KeysAndNamesIgnoreCaseAndPersistPerRoot) {
  const winpath::Machine first = MachineAt("reg-first");
  const winpath::Machine second = MachineAt("reg-second");
  {
    winpath::ScopedMachine scoped(first);
    ASSERT_TRUE(reg::CreateKey(Hive::kCurrentUser, "Software\\VANTO\\Cert\\Key1"));
    // The key was created with one spelling and is written with another; both must reach the same
    // key, so the Km value set below lands beside Sign rather than in a second key.
    ASSERT_TRUE(reg::SetString(Hive::kCurrentUser, "software\\vanto\\CERT\\key1", "Sign", "PEM"));
    // The intermediate key made by CreateKey can hold values of its own.
    ASSERT_TRUE(reg::SetDword(Hive::kCurrentUser, "Software\\VANTO", "Count", 0x01020304));
    ASSERT_TRUE(reg::SetString(Hive::kCurrentUser, "Software\\VANTO\\Cert\\Key1", "Km", "KM"));
  }
  {
    winpath::ScopedMachine scoped(second);
    // A separate root has a separate registry, so nothing written under the first root shows here.
    EXPECT_FALSE(reg::KeyExists(Hive::kCurrentUser, "Software\\VANTO"));
  }
  // Reinstalling the first root must bring back what was saved to its file.
  winpath::ScopedMachine scoped(first);
  struct Case {
    const char* name;
    const char* key;
    const char* value;
    // nullopt means the lookup must fail.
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
    // Only the "other hive" case reads HKLM, where the same path holds nothing.
    const Hive hive = std::string_view(c.name) == "other hive" ? Hive::kLocalMachine : Hive::kCurrentUser;
    EXPECT_EQ(reg::GetString(hive, c.key, c.value), c.text);
  }
  EXPECT_EQ(reg::GetDword(Hive::kCurrentUser, "Software\\VANTO", "Count"), 0x01020304u);
  // The names come back in the order they were first written and with their first spelling, not
  // sorted: sorted order would put Km first.
  EXPECT_EQ(reg::ValueNames(Hive::kCurrentUser, "Software\\VANTO\\Cert\\Key1"),
            (std::vector<std::string>{"Sign", "Km"}));
  // Only the direct child of the key is listed, not the deeper Key1.
  EXPECT_EQ(reg::SubKeys(Hive::kCurrentUser, "Software\\VANTO"), (std::vector<std::string>{"Cert"}));
  // The file is plain text a person can read.
  const auto bytes = testing_support::ReadFile(reg::FilePath());
  const std::string text(bytes.begin(), bytes.end());
  // As checked here, a key line holds the full hive name in brackets, and a value line holds the
  // quoted name, type 1 for a string, a colon, and the data with its terminating NUL written as
  // %00.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\VANTO\\Cert\\Key1]\n\"Sign\"=1:PEM%00\n"),
            std::string::npos);
}

// These mirror the Windows refusals: writing to a missing key, deleting a key that still has a
// sub-key, deleting an absent value, and deleting the empty path.
TEST(Registry, RefusesWhatWindowsRefuses) {
  winpath::ScopedMachine scoped(MachineAt("reg-refuse"));
  ASSERT_TRUE(reg::CreateKey(Hive::kCurrentUser, "Software\\A\\B"));
  // SetString does not create a missing key, unlike CreateKey.
  EXPECT_FALSE(reg::SetString(Hive::kCurrentUser, "Software\\Missing", "v", "x"));
  EXPECT_FALSE(reg::DeleteKey(Hive::kCurrentUser, "Software\\A"));   // has a sub-key
  EXPECT_FALSE(reg::DeleteValue(Hive::kCurrentUser, "Software\\A", "absent"));
  EXPECT_FALSE(reg::DeleteKey(Hive::kCurrentUser, ""));
  ASSERT_TRUE(reg::SetString(Hive::kCurrentUser, "Software\\A\\B", "v", "x"));
  // A leaf key that still holds a value may be deleted, and the path is matched without regard to
  // case.
  EXPECT_TRUE(reg::DeleteKey(Hive::kCurrentUser, "software\\a\\b"));
  EXPECT_FALSE(reg::KeyExists(Hive::kCurrentUser, "Software\\A\\B"));
  // Once its one sub-key is gone, A may be deleted.
  EXPECT_TRUE(reg::DeleteKey(Hive::kCurrentUser, "Software\\A"));
  // A DWORD read of a string value is no DWORD.
  EXPECT_EQ(reg::GetDword(Hive::kLocalMachine, kCurrentVersion, "ProgramFilesDir"), std::nullopt);
}

// Each text is malformed. Written as the registry file, it must make every read fail rather than
// fall back to the defaults, and make CreateKey refuse. The file must also keep its exact bytes.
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
    // The parser is asked first; the file is then written so that the next registry call reads
    // this text.
    testing_support::WriteFile(reg::FilePath(), c.text);
    EXPECT_FALSE(reg::KeyExists(Hive::kCurrentUser, "x"));
    EXPECT_FALSE(reg::GetString(Hive::kLocalMachine, kCurrentVersion, "ProgramFilesDir"));
    EXPECT_FALSE(reg::CreateKey(Hive::kCurrentUser, "y"));
    const auto after = testing_support::ReadFile(reg::FilePath());
    // The refused CreateKey must not have rewritten the foreign file.
    EXPECT_EQ(std::string(after.begin(), after.end()), c.text);
  }
}

// All 256 byte values go through Format and Parse as binary data. The key path and value name both
// carry brackets, quotes, percent signs and line breaks, which the format uses as delimiters or
// escapes.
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
  // One record was formatted, but two come back.
  ASSERT_EQ(back->size(), 2u);   // the hive record comes first
  EXPECT_EQ((*back)[1].path, keys[0].path);
  ASSERT_EQ((*back)[1].values.size(), 1u);
  EXPECT_EQ((*back)[1].values[0].first, keys[0].values[0].first);
  EXPECT_EQ((*back)[1].values[0].second.data, all);
  EXPECT_EQ((*back)[1].values[0].second.type, winpath::kRegBinary);
}

}  // namespace

namespace {

// Two processes of one machine change its registry at the same time; every
// change that reported success is kept.
TEST(Registry, ProcessesSharingARootKeepEveryChange) {
  winpath::ScopedMachine scoped(MachineAt("reg-processes"));
  ASSERT_TRUE(reg::CreateKey(Hive::kCurrentUser, "Software\\Race"));
  constexpr int kPerProcess = 200;
  std::vector<pid_t> children;
  for (int p = 0; p < 2; ++p) {
    // Both children fork after the key exists and write under the same root, so they contend for
    // one file.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failed = 0;
      for (int i = 0; i < kPerProcess; ++i)
        if (!reg::SetDword(Hive::kCurrentUser, "Software\\Race", "p" + std::to_string(p) + "-" + std::to_string(i),
                           static_cast<uint32_t>(i)))
          ++failed;
      // _exit leaves the child without running the forked copy's destructors and atexit handlers;
      // the exit status alone tells the parent whether any write failed.
      _exit(failed == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a change reported failure";
  }
  // Read back by Python from the file itself, not through our reader.
  const auto count = testing_support::RunCommand(
      testing_support::OraclePython() + " -c " +
      testing_support::ShellQuote("import re,sys; t=open(sys.argv[1],'rb').read().decode('latin-1'); "
                                  "print(len(set(re.findall(r'^\"(p[01]-\\d+)\"=4:', t, re.M))))") +
      " " + testing_support::ShellQuote(reg::FilePath()));
  // Python counts the distinct names p0-N and p1-N written with type 4 at a line start, decoding
  // as latin-1 so that any byte maps to a character. It must find 2 × 200 = 400, so neither
  // process overwrote a change the other had saved.
  EXPECT_EQ(count.output, std::to_string(2 * kPerProcess) + "\n");
  EXPECT_EQ(reg::ValueNames(Hive::kCurrentUser, "Software\\Race").size(), 2u * kPerProcess);
  // The last value written by the second child holds its loop index.
  EXPECT_EQ(reg::GetDword(Hive::kCurrentUser, "Software\\Race", "p1-199"), 199u);
}

// A save that cannot be written leaves the registry as it was and no
// temporary file behind.
TEST(Registry, AFailedSaveLeavesNoTraces) {
  winpath::ScopedMachine scoped(MachineAt("reg-full"));
  ASSERT_TRUE(reg::SetString(Hive::kCurrentUser, "Software", "Small", "kept"));
  // The file bytes and the folder listing are snapshotted so that a leftover temporary file or a
  // partial write would show.
  const auto before = testing_support::ReadFile(reg::FilePath());
  std::vector<std::string> names_before;
  for (const auto& e : fs::directory_iterator(fs::path(reg::FilePath()).parent_path()))
    names_before.push_back(e.path().filename().string());
  {
    // The limit is set to the current size plus 100 bytes, too small for a file that must hold
    // 1000 more characters, so the save fails; the block ends the limit before the checks.
    testing_support::FileSizeLimit limit(before.size() + 100);
    EXPECT_FALSE(reg::SetString(Hive::kCurrentUser, "Software", "Large", std::string(1000, 'x')));
  }
  EXPECT_EQ(testing_support::ReadFile(reg::FilePath()), before);
  std::vector<std::string> names_after;
  for (const auto& e : fs::directory_iterator(fs::path(reg::FilePath()).parent_path()))
    names_after.push_back(e.path().filename().string());
  // directory_iterator order is unspecified, so both listings are sorted before they are compared.
  std::sort(names_before.begin(), names_before.end());
  std::sort(names_after.begin(), names_after.end());
  EXPECT_EQ(names_after, names_before);
  // What failed is not believed to be there.
  EXPECT_EQ(reg::GetString(Hive::kCurrentUser, "Software", "Large"), std::nullopt);
  // The value saved before the failure is still answered.
  EXPECT_EQ(reg::GetString(Hive::kCurrentUser, "Software", "Small"), "kept");
}

// Changes made by someone else (a person's editor, another process) are
// seen at the next call; a change that changes nothing does not touch the
// file.
TEST(Registry, SeesChangesToTheFileAndSkipsEmptyOnes) {
  winpath::ScopedMachine scoped(MachineAt("reg-reread"));
  ASSERT_TRUE(reg::SetString(Hive::kCurrentUser, "Software", "Name", "first"));
  EXPECT_EQ(reg::GetString(Hive::kCurrentUser, "Software", "Name"), "first");
  // Held open, the file's inode cannot pass to a replacement.
  const int held = open(reg::FilePath().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // Setting the same string again and creating a key that exists both change nothing. Holding the
  // old file open keeps its inode from being reused, so an equal inode number after these calls
  // proves the file was not replaced.
  ASSERT_TRUE(reg::SetString(Hive::kCurrentUser, "Software", "Name", "first"));
  ASSERT_TRUE(reg::CreateKey(Hive::kCurrentUser, "software"));
  struct stat before {}, after {};
  ASSERT_EQ(fstat(held, &before), 0);
  ASSERT_EQ(stat(reg::FilePath().c_str(), &after), 0);
  close(held);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // An edit in place: the same file, other text.
  testing_support::WriteFile(reg::FilePath(), "[HKEY_CURRENT_USER\\Software]\n\"Name\"=1:other%00\n");
  EXPECT_EQ(reg::GetString(Hive::kCurrentUser, "Software", "Name"), "other");
  // Once a file exists, its text alone is the registry: it has no HKLM key, and the defaults are
  // not mixed in.
  EXPECT_FALSE(reg::KeyExists(Hive::kLocalMachine, kCurrentVersion));
  // Gone: the defaults again.
  fs::remove(reg::FilePath());
  EXPECT_EQ(reg::GetString(Hive::kCurrentUser, "Software", "Name"), std::nullopt);
  // Without the file the defaults answer again, and the HKLM key exists once more.
  EXPECT_TRUE(reg::KeyExists(Hive::kLocalMachine, kCurrentVersion));
}

// A registry whose keys run deep holds them all, parents first, however
// long the key line.
TEST(Registry, DeepKeysKeepTheirParents) {
  winpath::ScopedMachine scoped(MachineAt("reg-deep"));
  std::string key = "Software";
  for (int i = 0; i < 600; ++i) key += "\\k";   // a key line of about 1.2 KB
  // CreateKey must make every level of the 601-component path, parents included.
  ASSERT_TRUE(reg::CreateKey(Hive::kCurrentUser, key));
  ASSERT_TRUE(reg::SetString(Hive::kCurrentUser, key, "Deep", "yes"));
  const auto parsed = winpath::ParseRegistryFile([] {
    const auto b = testing_support::ReadFile(reg::FilePath());
    return std::string(b.begin(), b.end());
  }());
  ASSERT_TRUE(parsed);
  size_t user_keys = 0;
  // Only records of the current-user hive are counted.
  for (const auto& k : *parsed) user_keys += k.hive == Hive::kCurrentUser;
  EXPECT_EQ(user_keys, 602u);   // the hive, Software and 600 levels
  // Dropping the final two characters, a backslash and a k, names the parent of the deepest key,
  // whose one sub-key is k.
  EXPECT_EQ(reg::SubKeys(Hive::kCurrentUser, key.substr(0, key.size() - 2)), (std::vector<std::string>{"k"}));
  EXPECT_EQ(reg::GetString(Hive::kCurrentUser, key, "Deep"), "yes");
}

}  // namespace
