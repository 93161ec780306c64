// Results read once into what the page receives, slice by slice: every byte
// arrives in order across the slice boundaries, on either side of the size
// where slices start, and the source is left empty.
#include "internal/Drain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(Drain, EveryByteArrivesOnceInOrder) {
  struct Case {
    const char* name;
    size_t size;
  };
  const Case cases[] = {
      {"empty", 0},
      {"small, read whole", 1000},
      {"just below slices", freshpages::kLargeBuffer - 1},
      {"at slices", freshpages::kLargeBuffer},
      {"three slices and a bit", 3 * drain::kSlice + 5},
      {"one byte past a slice", 2 * drain::kSlice + 1},
  };
  std::mt19937_64 rng(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> source(c.size);
    for (uint8_t& b : source) b = static_cast<uint8_t>(rng());
    const std::vector<uint8_t> original = source;
    std::vector<uint8_t> copy;
    size_t expected_at = 0;
    const bool whole = drain::ReadOnce(source, [&](size_t at, const uint8_t* bytes, size_t n) {
      EXPECT_EQ(at, expected_at);
      expected_at += n;
      copy.insert(copy.end(), bytes, bytes + n);
      return true;
    });
    EXPECT_TRUE(whole);
    EXPECT_TRUE(copy == original);
    EXPECT_TRUE(source.empty());
  }
}

// A reader that stops leaves the rest unread, and the block still holds
// nothing of its bytes.
TEST(Drain, AStopLeavesNothingBehind) {
  std::vector<uint8_t> block(3 * drain::kSlice + 77, 0xC3);
  int calls = 0;
  EXPECT_FALSE(drain::ReadOnce(block.data(), block.size(), [&](size_t, const uint8_t*, size_t) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
  for (size_t i = 0; i < block.size(); ++i)
    if (block[i] != 0) FAIL() << "byte " << i << " kept";
}

}  // namespace
