/*
 * Runs each FileUtil helper against a fake Windows machine whose drives are folders under a
 * per-test scratch directory, installed for the test's scope by winpath::ScopedMachine, then
 * checks the host files and folders each call left. File dialogs are answered by a
 * ScopedFileDialogHandler installed per case, so no window appears. Tables of cases run in order
 * under SCOPED_TRACE, and later cases may rely on folders that earlier ones made.
 */
#include "FileUtil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Cp949.h"
#include "FileDialog.h"
#include "FileTraps.h"
#include "Registry.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

namespace fs = std::filesystem;
using winpath::DriveType;

// A machine of C: (Windows, fixed), D: (fixed), E: (a faked removable stick)
// and F: (CD-ROM), rooted in the test's own scratch folder.
struct TestMachine {
  std::string root;
  winpath::Machine machine;
  explicit TestMachine(const std::string& name) {
    root = testing_support::ScratchDir(name);
    fs::create_directories(root + "/c");
    fs::create_directories(root + "/d");
    fs::create_directories(root + "/stick");
    machine.root = root;
    // Only E: names its host folder; the cases below expect C: and D: at root/c and root/d. F:
    // gets no folder and serves only as a CD-ROM that the drive list must skip.
    machine.drives = {{'C', DriveType::kFixed, "", ""},
                      {'D', DriveType::kFixed, "", ""},
                      {'E', DriveType::kRemovable, root + "/stick", ""},
                      {'F', DriveType::kCdRom, "", ""}};
  }
};

std::string Read(const std::string& host) {
  const auto b = testing_support::ReadFile(host);
  return std::string(b.begin(), b.end());
}

TEST(FileUtil, MakeDirectoryBuildsEveryLevel) {
  TestMachine m("mkdir");
  winpath::ScopedMachine scoped(m.machine);
  fs::create_directories(m.root + "/c/exists");
  testing_support::WriteFile(m.root + "/c/afile", "x");
  struct Case {
    const char* name;
    const char* path;
    int result;
    const char* host_dir;   // must be a folder afterwards (relative to the root)
  };
  // Order matters: the first case makes a, b and c under exists, so the case-changed path later
  // finds exists, a and b and makes only d. A file in the way, an unknown drive and an empty path
  // all give -2.
  const Case cases[] = {
      {"three levels under an existing folder", "C:\\exists\\a\\b\\c", 0, "c/exists/a/b/c"},
      {"existing folder", "C:\\exists", 0, "c/exists"},
      {"forward slashes make the same tree", "C:/slash/x/y", 0, "c/slash/x/y"},
      {"trailing separator", "C:\\trail\\end\\", 0, "c/trail/end"},
      {"another case reaches the same folder", "c:\\EXISTS\\a\\B\\d", 0, "c/exists/a/b/d"},
      {"removable drive", "E:\\NPKI\\yessign", 0, "stick/NPKI/yessign"},
      {"a file in the way", "C:\\afile\\sub", -2, nullptr},
      {"unknown drive", "Q:\\x", -2, nullptr},
      {"empty", "", -2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakeDirectory(c.path), c.result);
    if (c.host_dir) {
      EXPECT_TRUE(fs::is_directory(m.root + "/" + c.host_dir));
    }
  }
  EXPECT_FALSE(fs::exists(m.root + "/c/EXISTS"));   // found, not made again
  // A host path is a rooted path of the machine's current drive: the
  // recursion through its parents ends at "", which Windows cannot make
  // either, and nothing appears on the host.
  const std::string host = m.root + "/hostside/p/q";
  EXPECT_EQ(MakeDirectory(host.c_str()), -2);
  EXPECT_FALSE(fs::exists(m.root + "/hostside"));
}

TEST(FileUtil, RemoveDirectoryTreeStopsAtWhatWindowsCannotDelete) {
  TestMachine m("rmtree");
  winpath::ScopedMachine scoped(m.machine);
  const std::string tree = m.root + "/c/tree";
  fs::create_directories(tree + "/sub/deeper");
  testing_support::WriteFile(tree + "/a.txt", "a");
  testing_support::WriteFile(tree + "/sub/deeper/b.txt", "b");
  // Links into the world outside the tree: removed, never followed.
  const std::string outside = m.root + "/c/outside";
  fs::create_directories(outside);
  testing_support::WriteFile(outside + "/keep.txt", "k");
  fs::create_directory_symlink(outside, tree + "/sub/dirlink");
  fs::create_symlink(outside + "/keep.txt", tree + "/filelink");

  EXPECT_EQ(RemoveDirectoryTree("C:\\absent"), 0);
  // The upper-case name reaches the lower-case tree; both links are removed as entries while
  // keep.txt, which they point at, stays.
  EXPECT_EQ(RemoveDirectoryTree("C:\\TREE"), 0);
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_TRUE(fs::exists(outside + "/keep.txt"));

  // A read-only file stops the removal with -1 and stays, with its folder.
  fs::create_directories(tree + "/locked");
  testing_support::WriteFile(tree + "/locked/ro.txt", "r");
  // Only the file's own mode changes, not its folder's, and that alone is expected to stop the
  // removal, as the read-only attribute does on Windows.
  chmod((tree + "/locked/ro.txt").c_str(), 0444);
  EXPECT_EQ(RemoveDirectoryTree("C:\\tree"), -1);
  EXPECT_TRUE(fs::exists(tree + "/locked/ro.txt"));
  chmod((tree + "/locked/ro.txt").c_str(), 0644);
  EXPECT_EQ(RemoveDirectoryTree("C:\\tree"), 0);
  EXPECT_FALSE(fs::exists(tree));

  // A link given as the tree itself goes; its target stays.
  fs::create_directory_symlink(outside, m.root + "/c/toplink");
  EXPECT_EQ(RemoveDirectoryTree("C:\\toplink"), 0);
  EXPECT_FALSE(fs::is_symlink(m.root + "/c/toplink"));
  EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
}

TEST(FileUtil, ReadWholeFileAsksWhenThereIsNoPath) {
  TestMachine m("read");
  winpath::ScopedMachine scoped(m.machine);
  // Cleared so the dialog's answer comes only from the handler each case installs.
  unsetenv("BUNDLE_FILE_DIALOG_ANSWER");
  fs::create_directories(m.root + "/c/certs");
  // Eight bytes with CR LF, a zero and 0xFF: they come back unchanged only if the file is read as
  // raw bytes, with no text conversion and no stop at zero.
  const std::string bytes("\x30\x82\x00\x0a\r\n\x00\xff", 8);
  testing_support::WriteFile(m.root + "/c/certs/signCert.der", bytes);
  testing_support::WriteFile(m.root + "/c/certs/empty", "");
  // Opening a FIFO with no writer would block; the case expects -2 at once, as for anything that
  // is not a regular file.
  ASSERT_EQ(mkfifo((m.root + "/c/certs/fifo").c_str(), 0644), 0);
  struct Case {
    const char* name;
    const char* path;
    std::optional<std::string> dialog;   // the dialog's answer; nothing: cancelled
    int result;
    std::string content;
  };
  // A missing file picked in the dialog gives 1, like a cancel, while the same missing path given
  // directly gives -2.
  const Case cases[] = {
      {"binary file, another case", "C:\\CERTS\\SIGNCERT.DER", std::nullopt, 0, bytes},
      {"empty file", "C:\\certs\\empty", std::nullopt, 0, ""},
      {"missing file", "C:\\certs\\none", std::nullopt, -2, ""},
      {"a folder", "C:\\certs", std::nullopt, -2, ""},
      {"a pipe nobody writes to", "C:\\certs\\fifo", std::nullopt, -2, ""},
      {"dialog cancelled", "", std::nullopt, 1, ""},
      {"dialog picks a file", "", std::string("C:\\certs\\signCert.der"), 0, bytes},
      {"dialog picks a missing file", "", std::string("C:\\certs\\none"), 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winpath::ScopedFileDialogHandler dialog([&](const winpath::FileDialogRequest& r) {
      EXPECT_FALSE(r.save);
      EXPECT_EQ(r.filter, "All Files(*.*)|*.*||");
      return c.dialog;
    });
    // Both outputs start at values no successful read produces, so the failing cases can prove
    // they were left alone.
    unsigned char sentinel = 0;
    unsigned char* data = &sentinel;
    int length = -7;
    EXPECT_EQ(ReadWholeFile(c.path, &data, &length, kFileTypeBinary), c.result);
    if (c.result == 0) {
      ASSERT_NE(data, &sentinel);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<size_t>(length)), c.content);
      EXPECT_EQ(data[length], 0);   // the byte behind the file
      std::free(data);
    } else {
      EXPECT_EQ(data, &sentinel);   // outputs untouched
      EXPECT_EQ(length, -7);
    }
  }
  // Nobody installed a handler: the dialog counts as cancelled at once.
  unsigned char* data = nullptr;
  int length = 0;
  EXPECT_EQ(ReadWholeFile("", &data, &length, 0), 1);
  // A null path is handled like an empty one and reaches the same absent dialog.
  EXPECT_EQ(ReadWholeFile(nullptr, &data, &length, 0), 1);
}

TEST(FileUtil, WriteWholeFileCreatesOrEmpties) {
  TestMachine m("write");
  winpath::ScopedMachine scoped(m.machine);
  unsetenv("BUNDLE_FILE_DIALOG_ANSWER");
  testing_support::WriteFile(m.root + "/c/old.txt", "a much longer old content");
  testing_support::WriteFile(m.root + "/c/ro.txt", "keep");
  chmod((m.root + "/c/ro.txt").c_str(), 0444);
  testing_support::WriteFile(m.root + "/c/patch.txt", "0123456789");
  const std::string data("new\0data", 8);
  struct Case {
    const char* name;
    const char* path;
    std::optional<std::string> dialog;
    unsigned flags;
    int result;
    const char* host;        // relative to the root
    std::string content;     // what the file holds afterwards
  };
  // patch.txt holds ten digits; the 8 data bytes overwrite the first eight, and with
  // kFileModeNoTruncate the last two digits, 89, remain. Without it, old.txt, longer than the
  // data, is emptied first.
  const Case cases[] = {
      {"new file", "C:\\new.bin", std::nullopt, 0, 0, "c/new.bin", data},
      {"existing file emptied first", "C:\\OLD.TXT", std::nullopt, 0, 0, "c/old.txt", data},
      {"without truncation", "C:\\patch.txt", std::nullopt, kFileModeNoTruncate, 0, "c/patch.txt",
       data + "89"},
      {"read-only file refused", "C:\\ro.txt", std::nullopt, 0, -2, "c/ro.txt", "keep"},
      {"missing folder", "C:\\nofolder\\x.bin", std::nullopt, 0, -2, nullptr, ""},
      {"dialog cancelled", "", std::nullopt, 0, 1, nullptr, ""},
      {"dialog picks a path", "", std::string("E:\\saved.bin"), 0, 0, "stick/saved.bin", data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winpath::ScopedFileDialogHandler dialog([&](const winpath::FileDialogRequest& r) {
      EXPECT_TRUE(r.save);
      EXPECT_TRUE(r.prompt_overwrite);
      return c.dialog;
    });
    EXPECT_EQ(WriteWholeFile(c.path, reinterpret_cast<const unsigned char*>(data.data()),
                             static_cast<int>(data.size()), c.flags),
              c.result);
    if (c.host) {
      EXPECT_EQ(Read(m.root + "/" + c.host), c.content);
    }
  }
  // A negative length is refused with -2 and no file appears at the name.
  EXPECT_EQ(WriteWholeFile("C:\\neg.bin", reinterpret_cast<const unsigned char*>("x"), -1, 0), -2);
  EXPECT_FALSE(fs::exists(m.root + "/c/neg.bin"));
}

// A link planted at the name is replaced, never written through; a disk
// that fills up is reported and the old file stays whole.
TEST(FileUtil, WriteWholeFileReplacesLinksAndReportsAFullDisk) {
  TestMachine m("write-safe");
  winpath::ScopedMachine scoped(m.machine);
  // The link's target lies in a scratch folder outside the machine root, so any write through the
  // link would show there.
  const std::string outside = testing_support::ScratchDir("write-safe-outside") + "/victim";
  testing_support::WriteFile(outside, "not the page's");
  fs::create_symlink(outside, m.root + "/c/planted.txt");
  testing_support::WriteFile(m.root + "/c/kept.txt", "the old content");
  const std::string data = "new";
  ASSERT_EQ(WriteWholeFile("C:\\planted.txt", reinterpret_cast<const unsigned char*>(data.data()),
                           static_cast<int>(data.size()), 0),
            0);
  EXPECT_EQ(Read(outside), "not the page's");
  EXPECT_FALSE(fs::is_symlink(m.root + "/c/planted.txt"));
  EXPECT_EQ(Read(m.root + "/c/planted.txt"), "new");

  const std::string big(20000, 'b');
  {
    // The file size limit of 4096 bytes lasts for this block, so the 20000-byte writes fail part
    // way like a full disk, both with and without truncation.
    testing_support::FileSizeLimit limit(4096);
    EXPECT_EQ(WriteWholeFile("C:\\kept.txt", reinterpret_cast<const unsigned char*>(big.data()),
                             static_cast<int>(big.size()), 0),
              -2);
    EXPECT_EQ(WriteWholeFile("C:\\kept.txt", reinterpret_cast<const unsigned char*>(big.data()),
                             static_cast<int>(big.size()), kFileModeNoTruncate),
              -2);
  }
  EXPECT_EQ(Read(m.root + "/c/kept.txt"), "the old content");
  std::vector<std::string> names;
  // Only the two original names remain, so the failed writes also removed the new file they wrote
  // into.
  for (const auto& e : fs::directory_iterator(m.root + "/c")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kept.txt", "planted.txt"}));
}

TEST(FileUtil, ProgramFilesAndWindowsDrive) {
  TestMachine m("machine");
  m.machine.program_files = "D:\\Program Files";
  winpath::ScopedMachine scoped(m.machine);
  char buf[64];
  // Sixteen characters plus the terminator give 17; a 16-byte buffer cannot hold the terminator,
  // so the next call gives 0.
  EXPECT_EQ(GetProgramFilesDir(buf, sizeof buf), 17);   // the text and its terminator
  EXPECT_STREQ(buf, "D:\\Program Files");
  EXPECT_EQ(GetProgramFilesDir(buf, 16), 0);            // does not fit
  namespace reg = winpath::registry;
  ASSERT_TRUE(reg::DeleteValue(winpath::Hive::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                               "ProgramFilesDir"));
  EXPECT_EQ(GetProgramFilesDir(buf, sizeof buf), 0);

  struct Case {
    const char* name;
    const char* windows_dir;
    int size;
    int result;
    const char* text;   // nullptr: the buffer is untouched
  };
  // Size 3 keeps size - 1 = 2 characters, "C:", and returns 2; a lower-case letter comes back
  // upper-case. A network folder or "C:" with no separator after it has no drive-letter root: 0,
  // buffer unchanged.
  const Case cases[] = {
      {"drive root", "C:\\Windows", 64, 3, "C:\\"},
      {"other drive", "d:\\WINNT", 64, 3, "D:\\"},
      {"cut to the buffer", "C:\\Windows", 3, 2, "C:"},
      {"network folder", "\\\\server\\windows", 64, 0, nullptr},
      {"no separator", "C:Windows", 64, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winpath::Machine other = m.machine;
    other.windows_dir = c.windows_dir;
    winpath::ScopedMachine inner(other);
    char out[64] = "untouched";
    EXPECT_EQ(GetWindowsDrive(out, c.size), c.result);
    EXPECT_STREQ(out, c.text ? c.text : "untouched");
  }
}

TEST(FileUtil, DriveListNamesDataDrivesOnly) {
  TestMachine m("drivelist");
  struct Case {
    const char* name;
    const char* windows_dir;
    std::vector<std::string> expected;
  };
  // Expected names are written in UTF-8 and converted with cp949::FromUtf8 to match the helper's
  // code page 949 text. The Windows drive and the CD-ROM are left out; with no Windows drive
  // letter every fixed and removable drive is listed.
  const Case cases[] = {
      {"Windows on C:", "C:\\Windows",
       {"first", cp949::FromUtf8("하드디스크 (D:)"), cp949::FromUtf8("이동식디스크 (E:)")}},
      {"Windows on D:", "D:\\Windows",
       {"first", cp949::FromUtf8("하드디스크 (C:)"), cp949::FromUtf8("이동식디스크 (E:)")}},
      {"Windows without a drive", "\\\\server\\win",
       {"first", cp949::FromUtf8("하드디스크 (C:)"), cp949::FromUtf8("하드디스크 (D:)"),
        cp949::FromUtf8("이동식디스크 (E:)")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winpath::Machine machine = m.machine;
    machine.windows_dir = c.windows_dir;
    winpath::ScopedMachine scoped(machine);
    // The list starts with one entry to show that names are appended after it and that the count
    // returned is the whole size, 3 or 4 here; 12345 shows the unused argument changes nothing.
    std::vector<std::string> list = {"first"};
    EXPECT_EQ(GetDriveList(list, 12345), static_cast<int>(c.expected.size()));
    EXPECT_EQ(list, c.expected);
  }
}

TEST(FileUtil, FileExistsSeesFilesAndFolders) {
  TestMachine m("exists");
  winpath::ScopedMachine scoped(m.machine);
  fs::create_directories(m.root + "/c/Folder");
  testing_support::WriteFile(m.root + "/c/Folder/File.txt", "x");
  struct Case {
    const char* path;
    bool exists;
  };
  // Folders count, names match whatever their case, a trailing separator is allowed, and an empty
  // path or a drive the machine lacks gives false.
  const Case cases[] = {
      {"C:\\Folder", true},        {"c:\\folder\\file.TXT", true}, {"C:\\Folder\\", true},
      {"C:\\Folder\\none", false}, {"", false},                    {"Z:\\Folder", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileExists(c.path), c.exists);
  }
  EXPECT_FALSE(FileExists(nullptr));
}

}  // namespace
