#include "SecureWipe.h"

#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
