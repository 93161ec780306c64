/*
 * Checks StringCchPrintfA against the shell printf's output for the same format, and checks the
 * sizes it must refuse. Buffers are filled with 'Z' first, so any byte written out of range shows.
 */
#include "StrSafe.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Cp949.h"
#include "TestSupport.h"

namespace {

// The text printf(1) makes of the same format is what fits, cut to size - 1.
TEST(StrSafe, FormatsLikePrintfAndCutsToTheBuffer) {
  struct Case {
    const char* name;
    size_t size;
    int32_t result;
  };
  const Case cases[] = {
      {"roomy", 64, kStrSafeOk},
      {"exact fit", 21, kStrSafeOk},   // 20 characters and the terminator
      {"one short", 20, kStrSafeInsufficientBuffer},
      {"one byte", 1, kStrSafeInsufficientBuffer},
  };
  const auto oracle = testing_support::RunCommand("printf '%s-%05d-%x' 'disk (C:)' 42 48879");
  ASSERT_EQ(oracle.exit_code, 0);
  // 20 characters, so size 21 fits exactly and size 20 cuts one character.
  ASSERT_EQ(oracle.output.size(), 20u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char buf[80];
    std::memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(StringCchPrintfA(buf, c.size, "%s-%05d-%x", "disk (C:)", 42, 48879), c.result);
    // For size 1 the expected text is substr(0, 0), the empty string.
    EXPECT_EQ(std::string(buf), oracle.output.substr(0, c.size - 1));
    // buf[c.size] is the first byte past the buffer the call was given.
    EXPECT_EQ(buf[c.size], 'Z');   // nothing written past the buffer
  }
}

TEST(StrSafe, RefusesImpossibleSizesWithoutTouchingTheBuffer) {
  const size_t sizes[] = {0, kStrSafeMaxChars + 1};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    char buf[4] = {'Z', 'Z', 'Z', 'Z'};
    // kStrSafeMaxChars + 1 claims far more room than buf has; it must be refused before anything
    // is written.
    EXPECT_EQ(StringCchPrintfA(buf, size, "%d", 1), kStrSafeInvalidParameter);
    EXPECT_EQ(buf[0], 'Z');
  }
}

}  // namespace
