#include "WinPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <climits>
#include <filesystem>

#include <gtest/gtest.h>

#include "Cp949.h"
#include "TestSupport.h"

namespace {

using testing_support::RunCommand;
using testing_support::ScratchDir;
using testing_support::ShellQuote;
using winpath::DriveType;
using winpath::Folder;

namespace fs = std::filesystem;

// A machine with C: (Windows, fixed), D: (fixed), E: (a removable stick kept
// outside the root, as a test would fake one) and F: (CD-ROM).
struct FakeMachine {
  std::string root;
  std::string stick;
  winpath::Machine machine;

  explicit FakeMachine(const std::string& name) {
    const std::string base = ScratchDir(name);
    root = base + "/root";
    stick = base + "/stick";
    fs::create_directories(root + "/c");
    fs::create_directories(root + "/d");
    fs::create_directories(stick);
    machine.root = root;
    machine.drives = {{'C', DriveType::kFixed, "", ""},
                      {'e', DriveType::kRemovable, stick, ""},
                      {'D', DriveType::kFixed, "", ""},
                      {'F', DriveType::kCdRom, "", ""}};
  }
};

TEST(WinPath, MapsWindowsPathsUnderTheRoot) {
  FakeMachine m("map");
  winpath::ScopedMachine scoped(m.machine);
  struct Case {
    const char* name;
    const char* windows;
    std::string host;   // empty: cannot be mapped
  };
  const Case cases[] = {
      {"drive root", "C:\\", m.root + "/c/"},
      {"bare drive", "c:", m.root + "/c/"},
      {"nested", "C:\\Program Files\\NPKI", m.root + "/c/Program Files/NPKI"},
      {"forward slashes", "d:/x/y.txt", m.root + "/d/x/y.txt"},
      {"trailing separator kept", "C:\\a\\b\\", m.root + "/c/a/b/"},
      {"doubled separators", "C:\\\\a\\\\b", m.root + "/c/a/b"},
      {"dot dot stays on the drive", "C:\\a\\..\\..\\..\\b", m.root + "/c/b"},
      {"root of the Windows drive", "\\Windows\\win.ini", m.root + "/c/Windows/win.ini"},
      {"removable drive outside the root", "E:\\NPKI\\signCert.der", m.stick + "/NPKI/signCert.der"},
      {"drive without a folder", "G:\\x", ""},
      {"network path", "\\\\server\\share\\x", ""},
      {"empty", "", ""},
      {"host path passes", "/var/tmp/x", "/var/tmp/x"},
      {"relative path", "sub\\file.txt", "sub/file.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(winpath::ToHost(c.windows), c.host);
  }
}

// Python's ntpath folds "." and ".." of Windows paths as Windows does; our
// mapping must land on the folder it names.
TEST(WinPath, DotFoldingAgreesWithNtpath) {
  FakeMachine m("ntpath");
  winpath::ScopedMachine scoped(m.machine);
  const char* paths[] = {
      "C:\\a\\.\\b\\..\\c",   "C:\\..\\x",          "C:\\a\\b\\..\\..\\..\\y",
      "C:/a/./b/./",          "C:\\a\\b\\.",        "D:\\p\\q\\..\\r\\..\\s\\t",
      "C:\\a\\\\\\b\\..\\c\\d",
  };
  std::string input;
  for (const char* p : paths) input += std::string(p) + "\n";
  const auto r = RunCommand(
      "/usr/bin/python3 -c 'import ntpath,sys\n"
      "for l in sys.stdin.read().splitlines(): print(ntpath.normpath(l))'",
      input);
  ASSERT_EQ(r.exit_code, 0);
  size_t pos = 0;
  for (const char* p : paths) {
    SCOPED_TRACE(p);
    const size_t end = r.output.find('\n', pos);
    ASSERT_NE(end, std::string::npos);
    const std::string folded = r.output.substr(pos, end - pos);
    pos = end + 1;
    // "C:\a\c" -> <root>/c/a/c
    std::string expected = (folded[0] == 'C' ? m.root + "/c" : m.root + "/d");
    for (size_t i = 2; i < folded.size(); ++i) expected += folded[i] == '\\' ? '/' : folded[i];
    std::string got = winpath::ToHost(p);
    if (got.size() > 1 && got.back() == '/') got.pop_back();
    if (expected.back() == '/') expected.pop_back();
    EXPECT_EQ(got, expected);
  }
}

TEST(WinPath, LooksUpExistingNamesWithoutRegardToCase) {
  FakeMachine m("case");
  winpath::ScopedMachine scoped(m.machine);
  fs::create_directories(m.root + "/c/Program Files/NPKI/yessignCA/USER");
  testing_support::WriteFile(m.root + "/c/Program Files/NPKI/yessignCA/USER/signCert.der", "x");
  const std::string korean = KS("인증서");
  fs::create_directories(m.root + "/c/" + korean + "/Sub");

  struct Case {
    const char* name;
    std::string windows;
    std::string host;
  };
  const Case cases[] = {
      {"every component in another case", "c:\\PROGRAM FILES\\npki\\YesSignCA\\user\\SIGNCERT.DER",
       m.root + "/c/Program Files/NPKI/yessignCA/USER/signCert.der"},
      {"missing tail keeps its spelling", "C:\\program files\\NPKI\\NewCA\\New\\X.der",
       m.root + "/c/Program Files/NPKI/NewCA/New/X.der"},
      {"code page 949 names pass byte for byte", "C:\\" + korean + "\\SUB",
       m.root + "/c/" + korean + "/Sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(winpath::ToHost(c.windows), c.host);
  }
  EXPECT_TRUE(winpath::GetAttributes("C:\\PROGRAM FILES\\NPKI").directory);
  EXPECT_TRUE(winpath::GetAttributes("C:\\program files\\npki\\yessignca\\user\\SignCert.DER").exists);

  const auto listed = winpath::ListDirectory("C:\\program files\\npki\\YESSIGNCA\\user", "*.DER");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "signCert.der");
  EXPECT_EQ(listed[0].size, 1u);
}

TEST(WinPath, HostPathsComeBackInWindowsForm) {
  FakeMachine m("back");
  winpath::ScopedMachine scoped(m.machine);
  struct Case {
    const char* name;
    std::string host;
    std::string windows;
  };
  const Case cases[] = {
      {"drive root", m.root + "/c", "C:\\"},
      {"nested", m.root + "/d/x/y.txt", "D:\\x\\y.txt"},
      {"removable", m.stick + "/NPKI", "E:\\NPKI"},
      {"a sibling of a drive folder", m.root + "/cc/x", m.root + "/cc/x"},
      {"outside the root", "/usr/lib", "/usr/lib"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(winpath::ToWindows(c.host), c.windows);
  }
}

TEST(WinPath, DriveTableAnswersTypesAndNames) {
  FakeMachine m("drives");
  winpath::ScopedMachine scoped(m.machine);
  struct Case {
    const char* root;
    DriveType type;
  };
  const Case cases[] = {
      {"C:\\", DriveType::kFixed},     {"c:", DriveType::kFixed},
      {"E:/", DriveType::kRemovable},  {"e:\\", DriveType::kRemovable},
      {"F:\\", DriveType::kCdRom},     {"G:\\", DriveType::kNoRootDir},
      {"C:\\Windows", DriveType::kNoRootDir}, {"", DriveType::kNoRootDir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    EXPECT_EQ(winpath::DriveTypeOf(c.root), c.type);
  }
  EXPECT_EQ(winpath::LogicalDriveStrings(), std::string("C:\\\0D:\\\0E:\\\0F:\\\0\0", 17));

  const auto drives = winpath::Drives();
  ASSERT_EQ(drives.size(), 4u);
  EXPECT_EQ(winpath::DriveDisplayName(drives[0]), cp949::FromUtf8("로컬 디스크 (C:)"));
  EXPECT_EQ(winpath::DriveDisplayName(drives[2]), cp949::FromUtf8("이동식 디스크 (E:)"));
  winpath::Drive labelled{'H', DriveType::kRemovable, "", "USB"};
  EXPECT_EQ(winpath::DriveDisplayName(labelled), "USB (H:)");

  // What goes to the removable drive lands in the folder that fakes it.
  ASSERT_TRUE(winpath::MakeFolder("E:\\VANTO"));
  EXPECT_TRUE(fs::is_directory(m.stick + "/VANTO"));
}

TEST(WinPath, KnownFoldersFollowTheMachine) {
  FakeMachine m("folders");
  m.machine.windows_dir = "D:\\WINDOWS";
  m.machine.profile_dir = "C:\\Users\\kim";
  winpath::ScopedMachine scoped(m.machine);
  struct Case {
    Folder folder;
    const char* windows;
  };
  const Case cases[] = {
      {Folder::kWindows, "D:\\WINDOWS"},
      {Folder::kSystem, "D:\\WINDOWS\\system32"},
      {Folder::kProgramFiles, "C:\\Program Files"},
      {Folder::kCommonAppData, "D:\\ProgramData"},
      {Folder::kAppData, "C:\\Users\\kim\\AppData\\Roaming"},
      {Folder::kLocalAppData, "C:\\Users\\kim\\AppData\\Local"},
      {Folder::kLocalAppDataLow, "C:\\Users\\kim\\AppData\\LocalLow"},
      {Folder::kDocuments, "C:\\Users\\kim\\Documents"},
      {Folder::kDesktop, "C:\\Users\\kim\\Desktop"},
      {Folder::kTemp, "C:\\Users\\kim\\AppData\\Local\\Temp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows);
    EXPECT_EQ(winpath::FolderPath(c.folder), c.windows);
  }
  EXPECT_EQ(winpath::FolderHostPath(Folder::kLocalAppDataLow), m.root + "/c/Users/kim/AppData/LocalLow");
  // "\x" lands on the drive that holds the Windows folder.
  EXPECT_EQ(winpath::ToHost("\\x"), m.root + "/d/x");
}

TEST(WinPath, RootComesFromTheEnvironmentWhenNotConfigured) {
  winpath::ScopedMachine scoped(winpath::Machine{});
  const char* before = std::getenv("BUNDLE_WINROOT");
  const std::string saved = before ? before : "";
  setenv("BUNDLE_WINROOT", "/srv/machine/", 1);
  EXPECT_EQ(winpath::Root(), "/srv/machine");
  EXPECT_EQ(winpath::ToHost("C:\\x"), "/srv/machine/c/x");
  unsetenv("BUNDLE_WINROOT");
  EXPECT_EQ(winpath::Root(), std::filesystem::temp_directory_path().string() + "/bundle-winroot-" +
                                 std::to_string(getuid()));
  if (before) setenv("BUNDLE_WINROOT", saved.c_str(), 1);
}

TEST(WinPath, ModuleFolderIsWhereTheCodeIsLoadedFrom) {
  // The kernel's own record of the running program, not dladdr.
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  const std::string program(exe, static_cast<size_t>(n));
  static int here;
  // The test program is linked statically with the layer: the module of a
  // variable here is the program itself.
  EXPECT_EQ(winpath::ModuleFileName(&here), program);
  EXPECT_EQ(winpath::ModuleFolder(&here), program.substr(0, program.rfind('/')));

  winpath::Machine machine;
  machine.module_folder = "/opt/control";
  winpath::ScopedMachine scoped(machine);
  EXPECT_EQ(winpath::ModuleFolder(&here), "/opt/control");
}

TEST(WinPath, FileOperationsKeepWindowsRefusals) {
  FakeMachine m("fileops");
  winpath::ScopedMachine scoped(m.machine);
  const std::string dir = m.root + "/c/t";
  fs::create_directories(dir);
  testing_support::WriteFile(dir + "/ro.txt", "r");
  testing_support::WriteFile(dir + "/target.txt", "t");
  ASSERT_EQ(symlink((dir + "/target.txt").c_str(), (dir + "/link").c_str()), 0);
  ASSERT_TRUE(winpath::SetReadOnly("C:\\t\\ro.txt", true));

  EXPECT_TRUE(winpath::GetAttributes("C:\\t\\ro.txt").read_only);
  EXPECT_FALSE(winpath::RemoveFile("C:\\t\\ro.txt"));   // root could, Windows cannot
  EXPECT_TRUE(fs::exists(dir + "/ro.txt"));
  EXPECT_TRUE(winpath::GetAttributes("C:\\t\\link").symlink);
  EXPECT_TRUE(winpath::RemoveFile("C:\\t\\LINK"));
  EXPECT_FALSE(fs::is_symlink(dir + "/link"));
  EXPECT_TRUE(fs::exists(dir + "/target.txt"));
  EXPECT_FALSE(winpath::RemoveFile("C:\\t"));           // a folder is not a file
  EXPECT_FALSE(winpath::MakeFolder("C:\\t"));           // exists already
  EXPECT_FALSE(winpath::RemoveEmptyFolder("C:\\t"));    // not empty
  ASSERT_TRUE(winpath::SetReadOnly("C:\\t\\ro.txt", false));
  EXPECT_TRUE(winpath::RemoveFile("C:\\t\\ro.txt"));
  EXPECT_TRUE(winpath::RemoveFile("C:\\t\\target.txt"));
  EXPECT_TRUE(winpath::RemoveEmptyFolder("C:\\T\\"));
  EXPECT_FALSE(fs::exists(dir));
}

// FindFirstFile's wildcards, checked against Python's fnmatch with both sides
// folded to lower case (fnmatch knows no "*.*" rule, so those cases are ours).
TEST(WinPath, WildcardsMatchAsFindFirstFileDoes) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"signCert.der", "*.der", true},  {"signCert.der", "*.DER", true},
      {"signPri.key", "sign???.key", true}, {"signPri.key", "sign??.key", false},
      {"a_sig.cer", "*_sig.cer", true}, {"a_env.cer", "*_sig.cer", false},
      {"noext", "*.*", true},           {"noext", "noext.*", true},
      {"x.y.z", "*.z", true},           {"abc", "a*b*c*", true},
      {"abc", "a*d", false},            {"", "*", true},
  };
  std::string input;
  for (const Case& c : cases) input += std::string(c.name) + "\t" + c.pattern + "\n";
  const auto r = RunCommand(
      "/usr/bin/python3 -c 'import fnmatch,sys\n"
      "for l in sys.stdin.read().splitlines():\n"
      "  n,p=l.split(\"\\t\"); print(int(fnmatch.fnmatchcase(n.lower(),p.lower())))'",
      input);
  ASSERT_EQ(r.exit_code, 0);
  size_t i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
    EXPECT_EQ(winpath::MatchesWildcard(c.name, c.pattern), c.match);
    const char oracle = r.output.at(i * 2);
    ++i;
    if (std::string_view(c.pattern) != "*.*" && std::string_view(c.pattern) != "noext.*") {
      EXPECT_EQ(oracle == '1', c.match);
    }
  }
}

}  // namespace
