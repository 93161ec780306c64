// Whole host files: the size limit, replacing in place, and what a failed
// replacement leaves.
#include "HostFile.h"

#include "TestSupport.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(HostFile, ReadsWithinItsLimitAndReplacesWhole) {
  const std::string dir = testing_support::ScratchDir("hostfile");
  const std::string path = dir + "/f";
  std::vector<uint8_t> out;
  EXPECT_EQ(hostfile::ReadFile(path, out, 10), hostfile::ReadStatus::kMissing);
  const std::vector<uint8_t> ten(10, 7);
  ASSERT_TRUE(hostfile::ReplaceFile(path, ten.data(), ten.size(), 0640));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(hostfile::ReadFile(path, out, 10), hostfile::ReadStatus::kOk);
  EXPECT_EQ(out, ten);
  out.assign(3, 1);
  EXPECT_EQ(hostfile::ReadFile(path, out, 9), hostfile::ReadStatus::kTooLarge);
  EXPECT_EQ(out.size(), 3u) << "nothing read";
  EXPECT_EQ(hostfile::ReadFile(dir, out, 100), hostfile::ReadStatus::kFailed) << "a folder is no file";

  // A stale partial file, even a link to elsewhere, is replaced, never
  // written through.
  const std::string elsewhere = dir + "/elsewhere";
  testing_support::WriteFile(elsewhere, "keep");
  fs::create_symlink(elsewhere, path + ".partial");
  const std::vector<uint8_t> two = {1, 2};
  ASSERT_TRUE(hostfile::ReplaceFile(path, two.data(), two.size()));
  EXPECT_EQ(testing_support::ReadFile(path), two);
  EXPECT_EQ(testing_support::ReadFile(elsewhere), testing_support::Bytes({'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(fs::exists(path + ".partial"));
  // A folder that does not exist: nothing is made, the call fails.
  EXPECT_FALSE(hostfile::ReplaceFile(dir + "/missing/f", two.data(), two.size()));
}

}  // namespace
