/*
 * Tests the whole-file read and write helpers against a TestMachine whose drive C maps onto the
 * scratch folder's c directory, so C:\data\key.bin is m.root + "/c/data/key.bin". The tests cover
 * round trips, owner-only permissions, empty blobs and the inputs that must fail with -1, then
 * FIFOs and planted symlinks, then temporary file names and drive display names. Each test builds
 * its own machine, so no test depends on another's files.
 */
#include "FileBlob.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "CByteBlob.h"
#include "CertpickTestSupport.h"
#include "Cp949.h"
#include "FileTraps.h"

namespace {

namespace fs = std::filesystem;
using certpick_test::TestMachine;

TEST(FileBlob, ReadAndWriteWholeFiles) {
  TestMachine m("file_blob", false);
  fs::create_directories(m.root + "/c/data");
  testing_support::WriteFile(m.root + "/c/data/key.bin", std::string("\x30\x82\x00\x01\x00", 5));

  CByteBlob blob;
  ASSERT_EQ(certpick::ReadFileBlob("C:\\data\\key.bin", &blob), 0);
  EXPECT_EQ(blob.length, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(blob.data), 5), std::string("\x30\x82\x00\x01\x00", 5));

  ASSERT_EQ(certpick::WriteFileBlob("C:\\data\\copy.bin", &blob), 0);
  EXPECT_EQ(testing_support::ReadFile(m.root + "/c/data/copy.bin").size(), 5u);
  struct stat st {};
  ASSERT_EQ(stat((m.root + "/c/data/copy.bin").c_str(), &st), 0);
  // 0077 masks every group and other permission bit, so a written file must have none of them set.
  EXPECT_EQ(st.st_mode & 0077, 0u) << "certificate and key files are the user's alone";

  // An empty blob makes an empty file, replacing what was there.
  CByteBlob empty;
  ASSERT_EQ(certpick::WriteFileBlob("C:\\data\\copy.bin", &empty), 0);
  EXPECT_EQ(fs::file_size(m.root + "/c/data/copy.bin"), 0u);
  // The blob still holds the 5 bytes read earlier, so a length of 0 shows that reading an empty
  // file resets the blob.
  ASSERT_EQ(certpick::ReadFileBlob("C:\\data\\copy.bin", &blob), 0);
  EXPECT_EQ(blob.length, 0);

  struct Case {
    const char* name;
    const char* path;
  };
  const Case failures[] = {
      {"missing file", "C:\\data\\none.bin"},
      {"a folder", "C:\\data"},
      {"an unknown drive", "Q:\\x.bin"},
      {"a network path", "\\\\server\\share\\x.bin"},
  };
  // Each failing read gets a fresh blob. A folder, an unmapped drive letter and a UNC path all
  // count as failures, just like a missing file.
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    CByteBlob b;
    EXPECT_EQ(certpick::ReadFileBlob(c.path, &b), -1);
  }
  EXPECT_EQ(certpick::ReadFileBlob(nullptr, &blob), -1);
  EXPECT_EQ(certpick::ReadFileBlob("C:\\data\\key.bin", nullptr), -1);
  EXPECT_EQ(certpick::WriteFileBlob("C:\\no such folder\\x.bin", &blob), -1);
  EXPECT_EQ(certpick::WriteFileBlob(nullptr, &blob), -1);
  EXPECT_EQ(certpick::WriteFileBlob("C:\\data\\x.bin", nullptr), -1);
}

// Key files come from regular files only: a FIFO under the name fails at
// once. Written files replace a link planted at their name.
TEST(FileBlob, FifosAreRefusedAndLinksReplaced) {
  TestMachine m("file_blob_traps", false);
  fs::create_directories(m.root + "/c/data");
  testing_support::BlockingFifo fifo(m.root + "/c/data/pipe.key");
  ASSERT_TRUE(fifo.made());
  CByteBlob blob;
  EXPECT_EQ(certpick::ReadFileBlob("C:\\data\\pipe.key", &blob), -1);
  // The helper reports that no reader blocked on the pipe, so the refusal happened before any open
  // that would wait for a writer.
  EXPECT_FALSE(fifo.reader_waited());

  const std::string victim = testing_support::ScratchDir("file_blob_victim") + "/victim";
  testing_support::WriteFile(victim, "kept");
  fs::create_symlink(victim, m.root + "/c/data/planted.bin");
  ASSERT_EQ(blob.Assign(3, "new"), 1);
  ASSERT_EQ(certpick::WriteFileBlob("C:\\data\\planted.bin", &blob), 0);
  // The link's target keeps its 4 bytes ("kept"), and the name is now a regular 3-byte file, so
  // the write replaced the link instead of following it.
  EXPECT_EQ(testing_support::ReadFile(victim).size(), 4u);
  EXPECT_FALSE(fs::is_symlink(m.root + "/c/data/planted.bin"));
  EXPECT_EQ(testing_support::ReadFile(m.root + "/c/data/planted.bin").size(), 3u);
}

TEST(FileBlob, TemporaryFilesAreNewAndTheUsersOwn) {
  TestMachine m("temp_names", false);
  std::set<std::string> names;
  // Twenty calls must give twenty distinct names. Each must be an existing empty file in the
  // user's Temp folder, start with the rx prefix and end in .tmp.
  for (int i = 0; i < 20; ++i) {
    const std::string name = certpick::MakeTempFileName();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.rfind("C:\\Users\\user\\AppData\\Local\\Temp\\rx", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    const std::string host = winpath::ToHost(name);
    ASSERT_TRUE(fs::is_regular_file(host));
    EXPECT_EQ(fs::file_size(host), 0u);
    EXPECT_TRUE(names.insert(name).second) << "a name handed out twice: " << name;
  }
}

TEST(FileBlob, DriveDisplayNames) {
  winpath::Machine machine;
  machine.root = testing_support::ScratchDir("drive_names");
  // C is a fixed drive with no label, and E is removable with a label. F has no entry, so its
  // display name is empty, as it is for a text that is not a drive root.
  machine.drives = {{'C', winpath::DriveType::kFixed, "", ""}, {'E', winpath::DriveType::kRemovable, "", "USB"}};
  winpath::ScopedMachine scoped(machine);
  EXPECT_EQ(certpick::GetDriveDisplayName("C:\\"), winpath::DriveDisplayName(machine.drives[0]));
  EXPECT_EQ(certpick::GetDriveDisplayName("e:\\"), winpath::DriveDisplayName(machine.drives[1]));
  EXPECT_NE(certpick::GetDriveDisplayName("E:\\").find("(E:)"), std::string::npos);
  EXPECT_EQ(certpick::GetDriveDisplayName("F:\\"), "");
  EXPECT_EQ(certpick::GetDriveDisplayName("x"), "");
}

}  // namespace
