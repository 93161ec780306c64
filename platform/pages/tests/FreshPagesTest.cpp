#include "FreshPages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Resizing keeps what the buffer held and value-initialises the rest, on
// either side of the size where the advice starts, for each buffer type the
// page-data paths use.
TEST(FreshPages, ResizeKeepsContentsAndZeroesTheRest) {
  struct Case {
    const char* name;
    size_t held;
    size_t size;
  };
  const Case cases[] = {
      {"empty to nothing", 0, 0},
      {"small", 0, 100},
      {"just below the advice", 0, freshpages::kLargeBuffer - 1},
      {"at the advice", 0, freshpages::kLargeBuffer},
      {"odd size above", 0, freshpages::kLargeBuffer + 12345},
      {"grows a held buffer", 5000, freshpages::kLargeBuffer + 7},
      {"smaller than held", 5000, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes(c.held, 0xA5);
    std::string text(c.held, 'x');
    std::u16string wide(c.held, u'y');
    freshpages::Resize(bytes, c.size);
    freshpages::Resize(text, c.size);
    freshpages::Resize(wide, c.size);
    ASSERT_EQ(bytes.size(), c.size);
    ASSERT_EQ(text.size(), c.size);
    ASSERT_EQ(wide.size(), c.size);
    for (size_t i = 0; i < c.size; ++i) {
      const bool held = i < c.held;
      if (bytes[i] != (held ? 0xA5 : 0) || text[i] != (held ? 'x' : '\0') || wide[i] != (held ? u'y' : u'\0'))
        FAIL() << "element " << i;
    }
    // The whole buffer is usable memory.
    for (size_t i = 0; i < c.size; i += 4096) bytes[i] = text[i] = static_cast<char>(wide[i] = u'z');
  }
  // Null and small ranges are left alone.
  freshpages::AdviseHuge(nullptr, freshpages::kLargeBuffer);
  uint8_t small[64] = {1};
  freshpages::AdviseHuge(small + 1, sizeof small - 1);
  EXPECT_EQ(small[0], 1);
}

size_t AnonHugeKB() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string key;
  size_t kb = 0;
  while (rollup >> key) {
    if (key == "AnonHugePages:") {
      rollup >> kb;
      return kb;
    }
    rollup.ignore(1 << 12, '\n');
  }
  return 0;
}

// Where the system hands out huge pages on request, an advised buffer gets
// them when it is filled: that is the whole point of the advice.
TEST(FreshPages, LargeBufferIsFilledInHugePages) {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes((std::istreambuf_iterator<char>(setting)), std::istreambuf_iterator<char>());
  if (modes.find("[never]") != std::string::npos || modes.empty())
    GTEST_SKIP() << "this system gives no transparent huge pages";
  const size_t before = AnonHugeKB();
  std::vector<uint8_t> bytes;
  freshpages::Resize(bytes, size_t{64} << 20);
  for (size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = 1;
  EXPECT_GE(AnonHugeKB(), before + 2048) << "no huge page came with 64 MB of advised memory";
}

size_t ResidentKB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      size_t kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

// Released slice by slice, a buffer gives its memory back as it goes; the
// bytes outside its whole pages (and beyond the range) stay as they were.
TEST(FreshPages, ReleaseGivesBackWholePagesOnly) {
  const size_t size = size_t{48} << 20;
  std::vector<uint8_t> bytes(size + 100, 0x5A);
  char* data = reinterpret_cast<char*>(bytes.data()) + 1;  // not on a page boundary
  const size_t before = ResidentKB();
  char* done = data;
  for (size_t at = 0; at < size; at += size / 6) done = freshpages::Release(done, data + at + size / 6);
  const size_t after = ResidentKB();
  EXPECT_LE(after + (size >> 10) - 1024, before) << "the pages stayed resident";
  EXPECT_LE(done, data + size);
  EXPECT_GT(done, data + size - 4096);
  EXPECT_EQ(bytes[0], 0x5A);
  EXPECT_EQ(bytes[1], 0x5A) << "the part of the first page before the range";
  EXPECT_EQ(bytes[size + 99], 0x5A) << "past the range";
  EXPECT_EQ(bytes[size / 2], 0) << "given back";
  // Ranges holding no whole page are left alone.
  uint8_t small[64];
  for (uint8_t& b : small) b = 7;
  char* s = reinterpret_cast<char*>(small);
  EXPECT_EQ(freshpages::Release(s, s + sizeof small), s);
  EXPECT_EQ(freshpages::Release(nullptr, nullptr), nullptr);
  for (uint8_t b : small) ASSERT_EQ(b, 7);
}

}  // namespace
