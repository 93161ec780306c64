#include "SecureWipe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AllocationProbe.h"
#include "SecretBytes.h"

namespace {

// Only the asked range is cleared; the bytes around it stay.
TEST(SecureWipe, ClearsExactlyTheRange) {
  struct Case {
    const char* name;
    size_t offset;
    size_t size;
  };
  const Case cases[] = {
      {"middle", 3, 5},
      {"one byte", 0, 1},
      {"nothing", 4, 0},
      {"whole", 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes(16, 0xA5);
    SecureWipe(bytes.data() + c.offset, c.size);
    for (size_t i = 0; i < bytes.size(); ++i) {
      const bool inside = i >= c.offset && i < c.offset + c.size;
      EXPECT_EQ(bytes[i], inside ? 0x00 : 0xA5) << "byte " << i;
    }
  }
  SecureWipe(nullptr, 8);  // nothing to clear, and no fault
}

// No buffer a SecretBytes lets go of still holds its secret: not on
// destruction, replacement, move-assignment, shrinking or growing.
TEST(SecretBytes, WipesEveryBufferItReleases) {
  static const char kSecret[] = "secret-pattern-3f9a";
  const auto* secret = reinterpret_cast<const uint8_t*>(kSecret);
  const size_t n = sizeof kSecret - 1;
  allocation_probe::WatchReleases watch(kSecret);
  {
    SecretBytes dropped(secret, n);
  }
  SecretBytes replaced(secret, n);
  replaced.Assign(reinterpret_cast<const uint8_t*>("other"), 5);
  SecretBytes moved(secret, n);
  SecretBytes target(secret, n);
  target = std::move(moved);
  SecretBytes grown(secret, n);
  grown.resize(4096);
  EXPECT_EQ(std::memcmp(grown.data(), secret, n), 0);
  EXPECT_EQ(grown.data()[4095], 0);
  grown.resize(0);
  target.Wipe();
  EXPECT_TRUE(target.empty());
  EXPECT_EQ(watch.releasedWithPattern(), 0u);
}

}  // namespace
