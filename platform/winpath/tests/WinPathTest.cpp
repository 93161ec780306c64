/*
 * These tests cover the Windows path layer: mapping Windows paths to host folders under a machine
 * root and back, the drive table together with the per-root drives.txt, known folders, the default
 * root and the ownership checks that can refuse it, case-blind and code page 949 lookup of host
 * names, file operations, and wildcard matching. Each test installs a Machine with ScopedMachine,
 * most of them starting from the four-drive FakeMachine. Python's ntpath, fnmatch and cp949 codec
 * serve as outside oracles and are run through RunCommand.
 */
#include "WinPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <climits>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "Cp949.h"
#include "FileTraps.h"
#include "Registry.h"
#include "TestSupport.h"

namespace {

using testing_support::RunCommand;
using testing_support::ScratchDir;
using testing_support::ShellQuote;
using testing_support::WriteFile;
using winpath::DriveType;
using winpath::Folder;

namespace fs = std::filesystem;

// A machine with C: (Windows, fixed), D: (fixed), E: (a removable stick kept
// outside the root, as a test would fake one) and F: (CD-ROM).
struct FakeMachine {
  // Host folder of the machine; its c and d subfolders hold drives C: and D:.
  std::string root;
  // Lies beside the root rather than inside it, and holds drive E:.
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
    // Each entry is a letter, a type, a host folder and a label. C: and D: give no host folder and
    // map to the root's c and d folders. The lower-case e and the unsorted order are normalised by
    // the layer, as DriveTableAnswersTypesAndNames shows.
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
      {"root of the current drive", "\\Windows\\win.ini", m.root + "/c/Windows/win.ini"},
      {"removable drive outside the root", "E:\\NPKI\\signCert.der", m.stick + "/NPKI/signCert.der"},
      {"drive without a folder", "G:\\x", ""},
      {"network path", "\\\\server\\share\\x", ""},
      {"device path", "\\\\?\\C:\\x", ""},
      {"network path with slashes", "//server/share/x", ""},
      {"empty", "", ""},
      // What a page may hand in to reach this host: all of it stays on the
      // machine's drive.
      {"a host path is a path of the current drive", "/etc/passwd", m.root + "/c/etc/passwd"},
      {"so is a host path with backslashes", "\\proc\\self\\environ", m.root + "/c/proc/self/environ"},
      {"climbing out of the current folder", "..\\..\\..\\etc\\passwd", m.root + "/c/etc/passwd"},
      {"climbing out of a drive-relative path", "C:..\\..\\etc\\shadow", m.root + "/c/etc/shadow"},
      {"relative path", "sub\\file.txt", m.root + "/c/sub/file.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(winpath::ToHost(c.windows), c.host);
  }
  // A NUL byte inside the text cannot be cut off into another path.
  EXPECT_EQ(winpath::ToHost(std::string_view("C:\\a\0/../../../etc", 18)), "");
}

// Relative paths start from the current folder, which starts as the
// program's own folder when that lies on the machine.
TEST(WinPath, RelativePathsStartFromTheCurrentFolder) {
  FakeMachine m("current");
  struct Case {
    const char* name;
    const char* current_dir;
    std::string module_folder;
    const char* windows_dir;
    const char* current;     // CurrentFolder()
    const char* path;
    std::string host;
  };
  // Cases with no current_dir derive the current folder from the program folder when that lies
  // under the root. Otherwise the current folder is the root of the drive that holds the Windows
  // folder, and a current folder on a missing drive gives way to C:\. D:y resolves against D:'s
  // current folder, while C:y on the other drive starts at C:\.
  const Case cases[] = {
      {"set current folder", "D:\\work\\here", "", "C:\\Windows", "D:\\work\\here", "a.txt",
       m.root + "/d/work/here/a.txt"},
      {"dot dot from it", "D:\\work\\here", "", "C:\\Windows", "D:\\work\\here", "..\\..\\..\\x",
       m.root + "/d/x"},
      {"rooted path on its drive", "D:\\work\\here", "", "C:\\Windows", "D:\\work\\here", "\\x",
       m.root + "/d/x"},
      {"drive-relative on its drive", "d:\\work\\here", "", "C:\\Windows", "D:\\work\\here", "D:y",
       m.root + "/d/work/here/y"},
      {"drive-relative on another drive", "D:\\work\\here", "", "C:\\Windows", "D:\\work\\here", "C:y",
       m.root + "/c/y"},
      {"program on the machine", "", m.root + "/c/Program Files/NVL", "C:\\Windows",
       "C:\\Program Files\\NVL", "x.conf", m.root + "/c/Program Files/NVL/x.conf"},
      {"program outside the machine", "", "/opt/bundle/bin", "D:\\WINDOWS", "D:\\", "x.conf",
       m.root + "/d/x.conf"},
      {"current folder on a missing drive", "G:\\gone", "", "C:\\Windows", "C:\\", "x", m.root + "/c/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a copy, so it changes only the three fields it names.
    winpath::Machine machine = m.machine;
    machine.current_dir = c.current_dir;
    machine.module_folder = c.module_folder;
    machine.windows_dir = c.windows_dir;
    winpath::ScopedMachine scoped(machine);
    EXPECT_EQ(winpath::CurrentFolder(), c.current);
    EXPECT_EQ(winpath::ToHost(c.path), c.host);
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
  // Python's ntpath.normpath folds one path per input line and prints each result on its own line.
  const auto r = RunCommand(
      testing_support::OraclePython() + " -c 'import ntpath,sys\n"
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
    // Index 2 skips the drive letter and colon, and backslashes become host separators.
    for (size_t i = 2; i < folded.size(); ++i) expected += folded[i] == '\\' ? '/' : folded[i];
    std::string got = winpath::ToHost(p);
    // ToHost keeps a trailing separator while normpath drops it, so both sides lose a trailing
    // slash; the size check spares a lone /.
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
  fs::create_directories(m.root + "/c/인증서/Sub");

  struct Case {
    const char* name;
    std::string windows;
    std::string host;
  };
  // Each existing component resolves to its spelling on disk. From the first missing component on,
  // the text keeps the spelling it was given, so NewCA\New\X.der stays as written.
  const Case cases[] = {
      {"every component in another case", "c:\\PROGRAM FILES\\npki\\YesSignCA\\user\\SIGNCERT.DER",
       m.root + "/c/Program Files/NPKI/yessignCA/USER/signCert.der"},
      {"missing tail keeps its spelling", "C:\\program files\\NPKI\\NewCA\\New\\X.der",
       m.root + "/c/Program Files/NPKI/NewCA/New/X.der"},
      {"code page 949 names are UTF-8 on the host", "C:\\" + korean + "\\SUB",
       m.root + "/c/인증서/Sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(winpath::ToHost(c.windows), c.host);
  }
  EXPECT_TRUE(winpath::GetAttributes("C:\\PROGRAM FILES\\NPKI").directory);
  EXPECT_TRUE(winpath::GetAttributes("C:\\program files\\npki\\yessignca\\user\\SignCert.DER").exists);

  // The pattern is matched without regard to case, and the listing gives the name and size on
  // disk; the file holds one byte.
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
  // A host path maps back to the drive whose folder contains it. /cc/x shares its first characters
  // with the c folder but is not inside it, and relative host paths are refused.
  const Case cases[] = {
      {"drive root", m.root + "/c", "C:\\"},
      {"nested", m.root + "/d/x/y.txt", "D:\\x\\y.txt"},
      {"removable", m.stick + "/NPKI", "E:\\NPKI"},
      {"UTF-8 names in code page 949", m.root + "/c/문서/서류.pdf", KS("C:\\문서\\서류.pdf")},
      {"a sibling of a drive folder", m.root + "/cc/x", ""},
      {"outside the machine", "/usr/lib", ""},
      {"relative", "c/x", ""},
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
  // An unlabelled drive is named by its type in Korean followed by its letter, in code page 949.
  EXPECT_EQ(winpath::DriveDisplayName(drives[0]), cp949::FromUtf8("로컬 디스크 (C:)"));
  EXPECT_EQ(winpath::DriveDisplayName(drives[2]), cp949::FromUtf8("이동식 디스크 (E:)"));
  // A label takes the place of the type name; this drive need not be on the machine.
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
  // Program Files stays on C: while the Windows folder sits on D:, CommonAppData follows the
  // Windows drive, and the per-user folders come from profile_dir.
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

// Restores an environment variable when the test ends.
class ScopedEnv {
 public:
  // The old value is saved before anything changes; a null value unsets the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Kept as a pointer, not copied: the name must outlive the object, as the string literals used
  // here do.
  const char* name_;
  // Empty when the variable was unset, so the destructor unsets it again.
  std::optional<std::string> old_;
};

// Without a configured root the machine is the user's own: a private folder
// in their data folder, made on first use.
TEST(WinPath, DefaultRootIsAPrivateFolderOfTheUser) {
  // An empty Machine has no configured root, so Root() must derive one from the environment.
  winpath::ScopedMachine scoped(winpath::Machine{});
  const std::string base = ScratchDir("defaultroot");
  struct Case {
    const char* name;
    const char* winroot;
    std::string xdg;   // empty: unset
    std::string home;
    std::string root;
  };
  // In winroot, an empty string means BUNDLE_WINROOT is set to the named folder and nullptr means
  // it is unset. A relative XDG_DATA_HOME falls back to HOME/.local/share.
  const Case cases[] = {
      {"named by BUNDLE_WINROOT", "", "", base + "/home1", base + "/home1/.local/share/issuing-bundle"},
      {"in XDG_DATA_HOME", nullptr, base + "/xdg", base + "/home2", base + "/xdg/issuing-bundle"},
      {"a relative XDG_DATA_HOME is ignored", nullptr, "rel/xdg", base + "/home3",
       base + "/home3/.local/share/issuing-bundle"},
      {"in the home folder", nullptr, "", base + "/home4", base + "/home4/.local/share/issuing-bundle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string named = base + "/named";
    ScopedEnv winroot("BUNDLE_WINROOT", c.winroot ? named.c_str() : nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg.empty() ? nullptr : c.xdg.c_str());
    ScopedEnv home("HOME", c.home.c_str());
    // When BUNDLE_WINROOT is set it wins over XDG_DATA_HOME and HOME.
    const std::string expected = c.winroot ? named : c.root;
    EXPECT_EQ(winpath::Root(), expected);
    EXPECT_EQ(winpath::RootError(), "");
    EXPECT_EQ(winpath::ToHost("C:\\x"), expected + "/c/x");
    struct stat st;
    ASSERT_EQ(stat(expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // A root made on first use must be private, mode 0700, and owned by the effective user.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_TRUE(fs::is_directory(expected + "/c")) << "a new machine has its drive";
  }
}

// A root somebody else made or can write to is refused whole: nothing planted
// in it is read, and nothing is written there.
TEST(WinPath, RefusesARootOthersCouldHaveFilled) {
  // The cases chown folders to another user, which takes root.
  ASSERT_EQ(geteuid(), 0u) << "handing a folder to another user needs root";
  const std::string base = ScratchDir("foreignroot");
  struct Case {
    const char* name;
    uid_t owner;
    mode_t mode;
    const char* why;
  };
  // 0770 has the group write bit set and 0703 the others write bit; the reason text quotes the
  // mode in octal.
  const Case cases[] = {
      {"owned by another user", 65534, 0700, "belongs to user 65534"},
      {"owned by another user, open to all", 65534, 0755, "belongs to user 65534"},
      {"writable by the group", 0, 0770, "writable by group or others (mode 0770)"},
      {"writable by others", 0, 0703, "writable by group or others (mode 0703)"},
  };
  // n gives each case a root folder of its own.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = base + "/r" + std::to_string(n++);
    fs::create_directories(root + "/c");
    // What the other user planted: a session key of their choice, a drive
    // table reaching the host's /etc.
    WriteFile(root + "/registry.txt",
              "[HKEY_LOCAL_MACHINE\\Software\\NVL\\WebAgent]\n\"SessionKey\"=3:%00%00%00%00%00%00%00%00"
              "%00%00%00%00%00%00%00%00\n");
    // A planted table that would map E: to the host's /etc.
    WriteFile(root + "/drives.txt", "E: fixed /etc\n");
    ASSERT_EQ(chown(root.c_str(), c.owner, 0), 0);
    ASSERT_EQ(chmod(root.c_str(), c.mode), 0);

    winpath::Machine machine;
    machine.root = root;
    winpath::ScopedMachine scoped(machine);
    // The error must name the folder, the reason and the word refused.
    const std::string error = winpath::RootError();
    EXPECT_NE(error.find(root), std::string::npos) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
    // With the root refused, every call fails: path mapping, attributes, registry reads including
    // the defaults, registry writes, and folder creation.
    EXPECT_EQ(winpath::ToHost("C:\\x"), "");
    EXPECT_EQ(winpath::ToHost("E:\\passwd"), "");
    EXPECT_FALSE(winpath::GetAttributes("C:\\").exists);
    EXPECT_EQ(winpath::registry::GetValue(winpath::Hive::kLocalMachine, "Software\\NVL\\WebAgent", "SessionKey"),
              std::nullopt);
    EXPECT_EQ(winpath::registry::GetString(winpath::Hive::kLocalMachine,
                                           "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"),
              std::nullopt);
    EXPECT_FALSE(winpath::registry::CreateKey(winpath::Hive::kCurrentUser, "Software\\Mine"));
    EXPECT_FALSE(winpath::MakeFolder("C:\\new"));
    EXPECT_FALSE(fs::exists(root + "/c/new"));
    // Two drives come from the default Machine; the planted E: is not among them.
    EXPECT_EQ(winpath::Drives().size(), 2u) << "the planted drive table is not read";

    // Once the folder is the user's own and private again, it is used.
    ASSERT_EQ(chown(root.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(root.c_str(), 0700), 0);
    EXPECT_EQ(winpath::RootError(), "");
    EXPECT_EQ(winpath::ToHost("C:\\x"), root + "/c/x");
  }
  // A file is no root either.
  WriteFile(base + "/file", "x");
  winpath::Machine machine;
  machine.root = base + "/file";
  winpath::ScopedMachine scoped(machine);
  EXPECT_NE(winpath::RootError().find("is not a folder"), std::string::npos);
}

// A person puts their own folders on the machine as drives.
TEST(WinPath, DriveTableOfThePersonAddsDrives) {
  FakeMachine m("drivetable");
  const std::string mine = ScratchDir("drivetable-mine");
  // The table mixes a comment line, runs of spaces, a tab, a lower-case letter, a CRLF ending and
  // a folder name with spaces and a trailing slash.
  WriteFile(m.root + "/drives.txt",
            "# my folders\n"
            "H:  fixed   " + mine + "/Documents and Settings/\n"
            "\te: cdrom " + mine + "/disc\r\n");
  winpath::ScopedMachine scoped(m.machine);
  EXPECT_EQ(winpath::ToHost("H:\\a.txt"), mine + "/Documents and Settings/a.txt");
  EXPECT_EQ(winpath::ToHost("E:\\x"), mine + "/disc/x") << "the table replaces the configured drive";
  EXPECT_EQ(winpath::DriveTypeOf("E:\\"), DriveType::kCdRom);
  // The table adds H: to the four configured drives: 5 × 4 + 1 = 21 characters.
  EXPECT_EQ(winpath::LogicalDriveStrings(), std::string("C:\\\0D:\\\0E:\\\0F:\\\0H:\\\0\0", 21));
  // ToWindows uses the table's drives as well.
  EXPECT_EQ(winpath::ToWindows(mine + "/Documents and Settings/b"), "H:\\b");

  // A changed table is read again; a malformed one is ignored whole.
  WriteFile(m.root + "/drives.txt", "H: fixed " + mine + "/other\nJ: floppy /x\n");
  EXPECT_EQ(winpath::ToHost("H:\\a.txt"), "");
  EXPECT_EQ(winpath::ToHost("E:\\x"), m.stick + "/x");

  struct Case {
    const char* name;
    const char* text;
    bool ok;
    size_t count;
  };
  const Case cases[] = {
      {"empty", "", true, 0},
      {"comments and blank lines", "# x\n\n   \n", true, 0},
      {"one drive", "d: removable /media/x", true, 1},
      {"a later line wins", "D: fixed /a\nD: remote /b\n", true, 1},
      {"every type", "A: fixed /a\nB: removable /b\nC: remote /c\nD: cdrom /d\nE: ramdisk /e\n", true, 5},
      {"relative folder", "D: fixed media/x\n", false, 0},
      {"unknown type", "D: tape /x\n", false, 0},
      {"no folder", "D: fixed\n", false, 0},
      {"no colon", "D fixed /x\n", false, 0},
      {"two letters", "DD: fixed /x\n", false, 0},
      {"not a letter", "1: fixed /x\n", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // nullopt marks a malformed table; count is the number of distinct letters.
    const auto drives = winpath::ParseDriveTable(c.text);
    ASSERT_EQ(drives.has_value(), c.ok);
    if (drives) {
      EXPECT_EQ(drives->size(), c.count);
    }
  }
  // Letters fold to upper case, a later line for the same letter wins, and trailing slashes leave
  // the folder: /b// becomes /b.
  const auto d = winpath::ParseDriveTable("D: fixed /a\nd: remote /b//\n");
  ASSERT_TRUE(d && d->size() == 1);
  EXPECT_EQ((*d)[0].letter, 'D');
  EXPECT_EQ((*d)[0].type, DriveType::kRemote);
  EXPECT_EQ((*d)[0].host_root, "/b");
}

// A FIFO or a link to an endless device as the drive table is refused
// without waiting or reading, the machine keeps its own drives, and a real
// table put there afterwards is read.
TEST(WinPath, DriveTableThatIsNoRegularFileIsRefusedAtOnce) {
  using Trap = testing_support::ReadTrap;
  const struct {
    const char* name;
    Trap trap;
  } cases[] = {{"fifo", Trap::kFifo}, {"/dev/zero link", Trap::kDevZeroLink}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine m(std::string("drivetable-trap-") + (c.trap == Trap::kFifo ? "fifo" : "zero"));
    const std::string mine = ScratchDir("drivetable-trap-mine");
    const std::string table = m.root + "/drives.txt";
    // PlantedReadTrap puts a FIFO or a link to /dev/zero at the table's path, and the test asks it
    // afterwards whether a reader waited on it.
    auto planted = std::make_unique<testing_support::PlantedReadTrap>(table, c.trap);
    ASSERT_TRUE(planted->planted());
    winpath::ScopedMachine scoped(m.machine);
    // Nothing from the trap is used, and E: keeps the configured stick.
    EXPECT_EQ(winpath::ToHost("H:\\a.txt"), "");
    EXPECT_EQ(winpath::ToHost("E:\\x"), m.stick + "/x");
    EXPECT_FALSE(planted->reader_waited());
    // Reset ends the trap before a real table is written at the same path.
    planted.reset();
    WriteFile(table, "H: fixed " + mine + "\n");
    // The refusal is not remembered: the real table is read at the next call.
    EXPECT_EQ(winpath::ToHost("H:\\a.txt"), mine + "/a.txt");
  }
}

// Names a person gave their files on this host (UTF-8, made here with
// Python) are found, listed, written and deleted under their code page 949
// names; Python's own cp949 codec says what those names are.
TEST(WinPath, HostNamesAreUtf8) {
  FakeMachine m("utf8");
  winpath::ScopedMachine scoped(m.machine);
  const std::string docs = m.root + "/c/Users/user/Documents";
  fs::create_directories(docs);
  // Python makes five files and a folder with UTF-8 names, then prints, in sorted order, each
  // listed name's cp949 bytes in hex, or - when cp949 cannot encode it.
  const auto made = RunCommand(
      testing_support::OraclePython() + " -c " +
      ShellQuote("import os,sys\n"
                 "d=sys.argv[1]\n"
                 "for n in ['문서.pdf','漢字.txt','①②★ 메모.txt','😀.txt','Ünïcödé.txt']:\n"
                 "  open(os.path.join(d,n),'w',encoding='utf-8').write(n)\n"
                 "os.mkdir(os.path.join(d,'새 폴더'))\n"
                 "for n in sorted(os.listdir(d)):\n"
                 "  try: print(n.encode('cp949').hex())\n"
                 "  except UnicodeEncodeError: print('-')\n") +
      " " + ShellQuote(docs));
  ASSERT_EQ(made.exit_code, 0);

  // The code page 949 names, as Python's codec writes them.
  std::vector<std::string> expected;
  for (size_t pos = 0; pos < made.output.size();) {
    const size_t end = made.output.find('\n', pos);
    const std::string line = made.output.substr(pos, end - pos);
    pos = end + 1;
    if (line != "-") {
      const auto bytes = testing_support::FromHex(line);
      expected.emplace_back(bytes.begin(), bytes.end());
    }
  }
  // Two of the six names, the emoji one and the accented Latin one, have no cp949 form, which
  // leaves four.
  ASSERT_EQ(expected.size(), 4u);

  std::vector<std::string> listed, unnamable;
  for (const auto& e : winpath::ListDirectory("C:\\Users\\user\\Documents")) {
    SCOPED_TRACE(e.name);
    const auto a = winpath::GetAttributes("C:\\Users\\user\\Documents\\" + e.name);
    // A ? stands for a character with no code page 949 form; such a name must not open, since the
    // ? is not in the host name.
    if (e.name.find('?') == std::string::npos) {
      listed.push_back(e.name);
      EXPECT_TRUE(a.exists) << "a listed name opens again";
    } else {
      unnamable.push_back(e.name);
      EXPECT_FALSE(a.exists);
    }
  }
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  std::sort(unnamable.begin(), unnamable.end());
  // Each character without a code page 949 form becomes one ?.
  EXPECT_EQ(unnamable, (std::vector<std::string>{"?.txt", "?n?c?d?.txt"}));

  // Wildcards see the code page 949 names.
  EXPECT_EQ(winpath::ListDirectory("C:\\Users\\user\\Documents", KS("*.pdf")).size(), 1u);
  // A name made here is the name Python sees; removing works by the
  // code page 949 name.
  ASSERT_TRUE(winpath::MakeFolder(KS("C:\\Users\\user\\Documents\\서류함")));
  ASSERT_TRUE(winpath::RemoveFile(KS("C:\\Users\\user\\Documents\\漢字.txt")));
  ASSERT_TRUE(winpath::RemoveEmptyFolder(KS("C:\\Users\\user\\Documents\\새 폴더")));
  const auto after = RunCommand(testing_support::OraclePython() + " -c " +
                                ShellQuote("import os,sys\nprint('|'.join(sorted(os.listdir(sys.argv[1]))))") +
                                " " + ShellQuote(docs));
  // 漢字.txt and 새 폴더 are gone and 서류함 has been added, all under their UTF-8 names, in Python's
  // sorted order.
  EXPECT_EQ(after.output, "Ünïcödé.txt|①②★ 메모.txt|문서.pdf|서류함|😀.txt\n");

  // Bytes that are not code page 949 name nothing.
  EXPECT_EQ(winpath::ToHost("C:\\\x80\x41.txt"), "");
  EXPECT_EQ(winpath::ToHost("C:\\\xC8"), "");
}

TEST(WinPath, ModuleFolderIsWhereTheCodeIsLoadedFrom) {
  // The kernel's own record of the running program, not dladdr.
  char exe[PATH_MAX];
  // One byte is held back because readlink does not terminate the text; n gives the length
  // instead.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  const std::string program(exe, static_cast<size_t>(n));
  // Static storage gives an address inside the program's own image.
  static int here;
  // The test program is linked statically with the layer: the module of a
  // variable here is the program itself.
  EXPECT_EQ(winpath::ModuleFileName(&here), program);
  // The folder is the file name up to its last slash.
  EXPECT_EQ(winpath::ModuleFolder(&here), program.substr(0, program.rfind('/')));

  winpath::Machine machine;
  machine.module_folder = "/opt/control";
  winpath::ScopedMachine scoped(machine);
  // A module_folder set on the Machine takes the place of the real folder.
  EXPECT_EQ(winpath::ModuleFolder(&here), "/opt/control");
}

TEST(WinPath, FileOperationsKeepWindowsRefusals) {
  FakeMachine m("fileops");
  winpath::ScopedMachine scoped(m.machine);
  const std::string dir = m.root + "/c/t";
  fs::create_directories(dir);
  testing_support::WriteFile(dir + "/ro.txt", "r");
  testing_support::WriteFile(dir + "/target.txt", "t");
  // A symlink inside the drive, used to check that removal deletes the link and not its target.
  ASSERT_EQ(symlink((dir + "/target.txt").c_str(), (dir + "/link").c_str()), 0);
  ASSERT_TRUE(winpath::SetReadOnly("C:\\t\\ro.txt", true));

  EXPECT_TRUE(winpath::GetAttributes("C:\\t\\ro.txt").read_only);
  EXPECT_FALSE(winpath::RemoveFile("C:\\t\\ro.txt"));   // root could, Windows cannot
  EXPECT_TRUE(fs::exists(dir + "/ro.txt"));
  EXPECT_TRUE(winpath::GetAttributes("C:\\t\\link").symlink);
  // LINK matches link without regard to case, and removing it leaves the target in place.
  EXPECT_TRUE(winpath::RemoveFile("C:\\t\\LINK"));
  EXPECT_FALSE(fs::is_symlink(dir + "/link"));
  EXPECT_TRUE(fs::exists(dir + "/target.txt"));
  EXPECT_FALSE(winpath::RemoveFile("C:\\t"));           // a folder is not a file
  EXPECT_FALSE(winpath::MakeFolder("C:\\t"));           // exists already
  EXPECT_FALSE(winpath::RemoveEmptyFolder("C:\\t"));    // not empty
  ASSERT_TRUE(winpath::SetReadOnly("C:\\t\\ro.txt", false));
  EXPECT_TRUE(winpath::RemoveFile("C:\\t\\ro.txt"));
  EXPECT_TRUE(winpath::RemoveFile("C:\\t\\target.txt"));
  // The folder name is matched without regard to case, a trailing separator is accepted, and the
  // folder is empty by now.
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
  // An empty name matches *.
  const Case cases[] = {
      {"signCert.der", "*.der", true},  {"signCert.der", "*.DER", true},
      {"signPri.key", "sign???.key", true}, {"signPri.key", "sign??.key", false},
      {"a_sig.cer", "*_sig.cer", true}, {"a_env.cer", "*_sig.cer", false},
      {"noext", "*.*", true},           {"noext", "noext.*", true},
      {"x.y.z", "*.z", true},           {"abc", "a*b*c*", true},
      {"abc", "a*d", false},            {"", "*", true},
  };
  std::string input;
  // Each line holds a name and a pattern separated by a tab.
  for (const Case& c : cases) input += std::string(c.name) + "\t" + c.pattern + "\n";
  const auto r = RunCommand(
      testing_support::OraclePython() + " -c 'import fnmatch,sys\n"
      "for l in sys.stdin.read().splitlines():\n"
      "  n,p=l.split(\"\\t\"); print(int(fnmatch.fnmatchcase(n.lower(),p.lower())))'",
      input);
  ASSERT_EQ(r.exit_code, 0);
  size_t i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
    EXPECT_EQ(winpath::MatchesWildcard(c.name, c.pattern), c.match);
    // The oracle prints one digit and a newline per case, so case i's digit sits at index 2 × i.
    const char oracle = r.output.at(i * 2);
    ++i;
    // Windows lets a trailing .* match a name with no extension, so noext matches both *.* and
    // noext.*; fnmatch says no, and the remaining ten cases are compared with it.
    if (std::string_view(c.pattern) != "*.*" && std::string_view(c.pattern) != "noext.*") {
      EXPECT_EQ(oracle == '1', c.match);
    }
  }
}

}  // namespace
