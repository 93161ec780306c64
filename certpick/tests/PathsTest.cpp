/*
 * Checks each certpick folder getter against a simulated Windows machine. Each test fills a
 * winpath::Machine, installs it with ScopedMachine for the rest of its scope, writes registry
 * values into it, and compares the strings the getters return. A further test checks the pure
 * string helpers JoinPath, FolderOf and NameOf. The last test shows that folders built from a long
 * profile are cut to 259 characters.
 */
#include "CertpickPaths.h"

#include <gtest/gtest.h>

#include "Registry.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

using winpath::Hive;

TEST(Paths, FoldersOfTheMachine) {
  struct Case {
    const char* name;
    const char* windows_dir;
    // With no version, the key is not created at all, and IsVistaOrLater must still answer 1.
    const char* version;           // "CurrentVersion" in the registry, or null for Windows 7
    const char* program_files_dir; // "ProgramFilesDir" in the registry, or null for the default
    const char* npki;
    const char* gpki;
    const char* pse;
    const char* user_folder;
    const char* rux;
    const char* install;
  };
  // In the D: case, the NPKI, GPKI and PSE folders follow the Windows drive, the install folder
  // follows ProgramFilesDir on E:, and the user folders stay under the profile on C:. The XP case
  // gives ProgramFilesDir a trailing backslash, yet its install path has no doubled separator.
  const Case cases[] = {
      {"Windows 7 on C:", "C:\\Windows", nullptr, nullptr, "C:\\Program Files\\NPKI", "C:\\gpki",
       "C:\\Program Files\\NVL\\PSE", "C:\\Users\\user\\AppData\\LocalLow\\VANTO",
       "C:\\Users\\user\\AppData\\LocalLow\\VANTO\\RUX", "C:\\Program Files\\NVL\\Lib\\ROVad3"},
      // The NPKI folder follows the Windows drive, whatever the registry says.
      {"Windows on D:", "D:\\Windows", "6.1", "E:\\Programs", "D:\\Program Files\\NPKI", "D:\\gpki",
       "D:\\Program Files\\NVL\\PSE", "C:\\Users\\user\\AppData\\LocalLow\\VANTO",
       "C:\\Users\\user\\AppData\\LocalLow\\VANTO\\RUX", "E:\\Programs\\NVL\\Lib\\ROVad3"},
      {"Windows XP: the roaming application data", "C:\\WINDOWS", "5.1", "C:\\Program Files\\",
       "C:\\Program Files\\NPKI", "C:\\gpki", "C:\\Program Files\\NVL\\PSE",
       "C:\\Users\\user\\AppData\\Roaming\\VANTO", "C:\\Users\\user\\AppData\\Roaming\\VANTO\\RUX",
       "C:\\Program Files\\NVL\\Lib\\ROVad3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winpath::Machine machine;
    machine.root = testing_support::ScratchDir("paths");
    machine.windows_dir = c.windows_dir;
    // C:, D: and E: all exist as fixed drives, so every drive letter the cases use can be
    // resolved.
    machine.drives = {{'C', winpath::DriveType::kFixed, "", ""},
                      {'D', winpath::DriveType::kFixed, "", ""},
                      {'E', winpath::DriveType::kFixed, "", ""}};
    winpath::ScopedMachine scoped(machine);
    const char* kVersionKey = "Software\\Microsoft\\Windows NT\\CurrentVersion";
    const char* kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";
    if (c.version) {
      ASSERT_TRUE(winpath::registry::CreateKey(Hive::kLocalMachine, kVersionKey));
      ASSERT_TRUE(winpath::registry::SetString(Hive::kLocalMachine, kVersionKey, "CurrentVersion", c.version));
    }
    // There is no CreateKey for this key; the ASSERT fails the case if the default machine lacks
    // it. The next test relies on the default machine carrying ProgramFilesDir there.
    if (c.program_files_dir) {
      ASSERT_TRUE(
          winpath::registry::SetString(Hive::kLocalMachine, kCurrentVersion, "ProgramFilesDir", c.program_files_dir));
    }
    // This parses as (version given and equal to "5.1") ? 0 : 1, so only the XP case expects 0.
    EXPECT_EQ(certpick::IsVistaOrLater(), c.version && std::string(c.version) == "5.1" ? 0 : 1);
    // The root is the first three characters of the Windows folder, for example "D:\\Windows"
    // gives "D:\\".
    EXPECT_EQ(certpick::GetWindowsRoot(), std::string(c.windows_dir).substr(0, 3));
    EXPECT_EQ(certpick::GetNpkiFolder(), c.npki);
    EXPECT_EQ(certpick::GetGpkiFolder(), c.gpki);
    EXPECT_EQ(certpick::GetPseFolder(), c.pse);
    EXPECT_EQ(certpick::GetUserFolder(), c.user_folder);
    EXPECT_EQ(certpick::GetUserRuxFolder(), c.rux);
    EXPECT_EQ(certpick::GetInstallFolder(), c.install);
  }
}

TEST(Paths, WithoutTheRegistryValueThereIsNoInstallFolder) {
  winpath::Machine machine;
  machine.root = testing_support::ScratchDir("paths_noreg");
  winpath::ScopedMachine scoped(machine);
  // With ProgramFilesDir deleted, both getters return an empty string instead of falling back to a
  // default.
  ASSERT_TRUE(winpath::registry::DeleteValue(Hive::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                                             "ProgramFilesDir"));
  EXPECT_EQ(certpick::GetProgramFilesDir(), "");
  EXPECT_EQ(certpick::GetInstallFolder(), "");
}

TEST(Paths, JoinAndSplit) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  };
  // JoinPath leaves exactly one backslash between the parts, whether there was none or one on each
  // side. An empty folder gives the name alone, and an empty name leaves the folder unchanged.
  const Case cases[] = {
      {"C:\\", "Program Files", "C:\\Program Files"},
      {"C:", "gpki", "C:\\gpki"},
      {"C:\\a\\", "\\b", "C:\\a\\b"},
      {"C:\\a", "b\\c", "C:\\a\\b\\c"},
      {"", "x", "x"},
      {"C:\\a", "", "C:\\a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    EXPECT_EQ(certpick::JoinPath(c.folder, c.name), c.joined);
  }
  EXPECT_EQ(certpick::FolderOf("C:\\a\\b\\signCert.der"), "C:\\a\\b");
  EXPECT_EQ(certpick::NameOf("C:\\a\\b\\signCert.der"), "signCert.der");
  // NameOf also splits at a forward slash.
  EXPECT_EQ(certpick::NameOf("C:/a/x_sig.cer"), "x_sig.cer");
  // A bare name has no folder, so FolderOf returns an empty string.
  EXPECT_EQ(certpick::FolderOf("file"), "");
}

TEST(Paths, LongPathsAreCutAsTheSystemBuffersHoldThem) {
  winpath::Machine machine;
  machine.root = testing_support::ScratchDir("paths_long");
  // "C:\\Users\\" plus 250 characters is already 259 long, so any subfolder appended to it would
  // pass the 259 characters that a 260-character system buffer holds with its terminating null.
  machine.profile_dir = "C:\\Users\\" + std::string(250, 'u');
  winpath::ScopedMachine scoped(machine);
  EXPECT_EQ(certpick::GetUserFolder().size(), 259u);
  EXPECT_EQ(certpick::GetUserRuxFolder().size(), 259u);
}

}  // namespace
