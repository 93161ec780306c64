#include "HexDigits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The C library's reading of a lone character is the yardstick: strtol
// converts it only when it is a digit of either case.
int LibraryValue(char c) {
  const char text[2] = {c, '\0'};
  char* end = nullptr;
  const long v = std::strtol(text, &end, 16);
  return end == text + 1 ? static_cast<int>(v) : -1;
}

TEST(HexDigits, ValueOfEveryCharacterMatchesTheCLibrary) {
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(hexdigits::Value(c), LibraryValue(c));
  }
}

TEST(HexDigits, ByteValueNeedsTwoDigits) {
  for (int h = 0; h < 256; ++h) {
    for (int l = 0; l < 256; ++l) {
      const int hv = LibraryValue(static_cast<char>(h)), lv = LibraryValue(static_cast<char>(l));
      const int expected = hv < 0 || lv < 0 ? -1 : hv * 16 + lv;
      ASSERT_EQ(hexdigits::ByteValue(static_cast<char>(h), static_cast<char>(l)), expected) << h << " " << l;
    }
  }
}

TEST(HexDigits, TextOfEveryByteMatchesPrintf) {
  uint8_t all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  std::string upper, lower;
  for (int i = 0; i < 256; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", i);
    upper += two;
    std::snprintf(two, sizeof two, "%02x", i);
    lower += two;
  }
  EXPECT_EQ(hexdigits::UpperText(all, sizeof all), upper);
  EXPECT_EQ(hexdigits::LowerText(all, sizeof all), lower);
  EXPECT_EQ(hexdigits::UpperText(all, 0), "");
  // Only the low four bits choose the digit.
  EXPECT_EQ(hexdigits::Upper(0x1A), 'A');
  EXPECT_EQ(hexdigits::Lower(0xF0 | 0xC), 'c');
}

}  // namespace
