#include "UFile.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "ByteStringTestSupport.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using bytestring_tests::Str;
using testing_support::ScratchDir;

std::string Contents(const std::string& path) {
  const auto bytes = testing_support::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string AllBytes() {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  return all;
}

TEST(UFileWrite, Cases) {
  const std::string dir = ScratchDir("write");
  testing_support::WriteFile(dir + "/plain", "not a directory");
  testing_support::WriteFile(dir + "/longer", "old contents that are longer");
  const std::string tooLong(300, 'n');  // beyond the longest file name
  struct Case {
    const char* name;
    std::string path;
    std::string data;
    int code;
  };
  const Case cases[] = {
      {"new file with every byte value", dir + "/all.bin", AllBytes(), 0},
      {"missing directories are created", dir + "/d1/d2/d3/f.txt", "deep", 0},
      {"existing file is truncated", dir + "/longer", "short", 0},
      {"empty data gives an empty file", dir + "/empty", "", 0},
      {"empty path", "", "x", 1},
      {"bare name that cannot be created", tooLong, "x", 4},
      {"top-level name that cannot be created", "/" + tooLong, "x", 4},
      {"a directory on the way is a file", dir + "/plain/sub/f.txt", "x", 5},
      {"the write fails", "/dev/full", "x", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UFile::writeFile(c.path.c_str(), ByteString(c.data.data(), static_cast<int>(c.data.size()))),
              c.code);
    if (c.code == 0) {
      EXPECT_EQ(Contents(c.path), c.data);
    }
  }
  EXPECT_EQ(UFile::writeFile(nullptr, ByteString("x")), 1);
  EXPECT_EQ(Contents(dir + "/plain"), "not a directory");

  // The text and pointer forms write the same bytes through the same writer.
  EXPECT_EQ(UFile::writeFile((dir + "/text").c_str(), "a text"), 0);
  EXPECT_EQ(Contents(dir + "/text"), "a text");
  EXPECT_EQ(UFile::writeFile((dir + "/x/bytes").c_str(), "a\0b", 3), 0);
  EXPECT_EQ(Contents(dir + "/x/bytes"), std::string("a\0b", 3));
  EXPECT_EQ(UFile::writeFile((dir + "/y/bytes").c_str(), "ab", -1), 0);
  EXPECT_EQ(Contents(dir + "/y/bytes"), "");
}

TEST(UFileRead, Cases) {
  const std::string dir = ScratchDir("read");
  testing_support::WriteFile(dir + "/all.bin", AllBytes());
  testing_support::WriteFile(dir + "/empty", "");
  struct Case {
    const char* name;
    std::string path;
    int code;
    std::optional<std::string> contents;  // none: a null result
    bool exists;
  };
  const Case cases[] = {
      {"every byte value", dir + "/all.bin", 0, AllBytes(), true},
      {"empty file gives a null result", dir + "/empty", 0, std::nullopt, true},
      {"missing file", dir + "/missing", 2, "kept", false},
      {"directory", dir, 2, "kept", false},
      {"empty path", "", 1, "kept", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteString out("kept");
    EXPECT_EQ(UFile::readFile(c.path.c_str(), out), c.code);
    EXPECT_EQ(out.isNull(), !c.contents.has_value());
    if (c.contents) {
      EXPECT_EQ(Str(out), *c.contents);
    }
    EXPECT_EQ(UFile::exists(c.path.c_str()), c.exists);
  }
  ByteString out;
  EXPECT_EQ(UFile::readFile(nullptr, out), 1);
  EXPECT_FALSE(UFile::exists(nullptr));
}

TEST(UFileAppend, Cases) {
  const std::string dir = ScratchDir("append");
  struct Case {
    const char* name;
    const char* old;  // null: no file yet
    const char* data;
    const char* separator;
    int position;
    int code;
    const char* result;  // the file afterwards; null: no file
  };
  const Case cases[] = {
      {"separator and data at the end", "old", "new", "\r\n", 0, 0, "old\r\nnew"},
      {"data and separator in front", "old", "new", "\r\n", 1, 0, "new\r\nold"},
      {"no separator at the end", "old", "new", "", 0, 0, "oldnew"},
      {"no separator in front", "old", "new", "", 1, 0, "newold"},
      {"no separator, any other position in front", "old", "new", "", 7, 0, "newold"},
      {"separator alone", "old", "", "|", 0, 0, "old|"},
      {"bad position with a separator", "old", "new", "|", 2, 2, "old"},
      {"neither data nor separator", "old", "", "", 0, 3, "old"},
      {"new file gets separator and data", nullptr, "new", "|", 0, 0, "|new"},
      {"new file in front", nullptr, "new", "|", 1, 0, "new|"},
      {"new file without data", nullptr, "", "", 0, 3, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/f" + std::to_string(n++);
    if (c.old) testing_support::WriteFile(path, c.old);
    EXPECT_EQ(UFile::appendFile(path.c_str(), ByteString(c.data), ByteString(c.separator), c.position),
              c.code);
    if (c.result) {
      EXPECT_EQ(Contents(path), c.result);
    } else {
      EXPECT_FALSE(fs::exists(path));
    }
  }
  // The rewrite leaves no temporary file behind and keeps the file's mode.
  const std::string moded = dir + "/moded";
  testing_support::WriteFile(moded, "old");
  chmod(moded.c_str(), 0600);
  EXPECT_EQ(UFile::appendFile(moded.c_str(), "new", ",", 1), 0);
  EXPECT_EQ(Contents(moded), "new,old");
  EXPECT_EQ(fs::status(moded).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename().string()[0] == '.';
  EXPECT_EQ(entries, 0);
}

TEST(UFileAppend, TextFormsAndFailures) {
  const std::string dir = ScratchDir("append-forms");
  const std::string path = dir + "/f";
  struct Case {
    const char* name;
    int code;
    int expected;
  };
  const Case cases[] = {
      {"empty path", UFile::appendFile("", "d", "|", 0), 1},
      {"null data text", UFile::appendFile(path.c_str(), static_cast<const char*>(nullptr), "|", 0), 1},
      {"empty data text", UFile::appendFile(path.c_str(), "", ByteString("|"), 0), 1},
      {"null separator text means none", UFile::appendFile(path.c_str(), ByteString("a"),
                                                           static_cast<const char*>(nullptr), 5), 0},
      {"empty separator text means none", UFile::appendFile(path.c_str(), "b", "", 9), 0},
      {"both texts", UFile::appendFile(path.c_str(), "c", "-", 0), 0},
      {"a new file in a missing folder", UFile::appendFile((dir + "/x/y").c_str(), "z", "-", 1), 0},
      {"a new file that cannot be created", UFile::appendFile("/dev/null/x", "z", "-", 1), 4},
      {"appending to a device that is full", UFile::appendFile("/dev/full", "z", "-", 0), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.code, c.expected);
  }
  EXPECT_EQ(Contents(path), "ba-c");
  EXPECT_EQ(Contents(dir + "/x/y"), "z-");
}

// A rewrite that cannot be completed (here: the file-size limit stops the
// write) must leave the old contents whole.
TEST(UFileAppend, FailedRewriteKeepsOldContents) {
  const std::string dir = ScratchDir("append-limit");
  const std::string path = dir + "/f";
  const std::string old(4000, 'o');
  testing_support::WriteFile(path, old);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int code = UFile::appendFile(path.c_str(), ByteString(std::string(200, 'n').c_str()), "\r\n", 1);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(code, 10);
  EXPECT_EQ(Contents(path), old);
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename() != "f";
  EXPECT_EQ(entries, 0);
}

TEST(UFileCopy, Cases) {
  const std::string dir = ScratchDir("copy");
  testing_support::WriteFile(dir + "/src", AllBytes());
  struct Case {
    const char* name;
    std::string source;
    std::string target;
    int code;
  };
  const Case cases[] = {
      {"into a missing folder", dir + "/src", dir + "/a/b/dst", 0},
      {"missing source", dir + "/none", dir + "/dst2", 1},
      {"target cannot be written", dir + "/src", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UFile::copyFile(c.source.c_str(), c.target.c_str()), c.code);
    if (c.code == 0) {
      EXPECT_EQ(Contents(c.target), AllBytes());
    }
  }
  EXPECT_FALSE(fs::exists(dir + "/dst2"));
}

}  // namespace
