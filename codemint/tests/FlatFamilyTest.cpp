// The flat family's life cycle: loading again, and many rounds (run under the
// sanitizer preset to see that nothing leaks).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Codemint.h"
#include "ControlProfile.h"
#include "Cp949.h"

namespace {

TEST(FlatFamily, LoadingAgainReplacesTheProfile) {
  const std::string xml = ControlProfile("doc", {"p1"});
  const std::string items = std::string("\xA5\x11\x00\x00\x00\x04", 6) + "data";
  const auto* bytes = reinterpret_cast<const unsigned char*>(items.data());
  ASSERT_STREQ(LoadProfileData(xml.c_str()), "OK$");
  ASSERT_STREQ(LoadProfileData(xml.c_str()), "OK$");
  unsigned char* out = nullptr;
  int length = 0;
  EXPECT_EQ(std::string(CreateMatrix2Bin("S", "doc", "p1$", 0, &out, &length, nullptr, 0, nullptr, bytes, 10)).substr(0, 3),
            "OK$");
  FreeCreateMatrix2Bin(reinterpret_cast<void**>(&out));
  // A failed load leaves nothing loaded.
  const std::string failed = LoadProfileData("<Mintwork><Doc/></Mintwork>");
  EXPECT_EQ(failed.rfind("FAIL$", 0), 0u);
  EXPECT_NE(failed.size(), 3u);
  EXPECT_EQ(cp949::ToUtf8(CreateMatrix2Bin("S", "doc", "p1$", 0, &out, &length, nullptr, 0, nullptr, bytes, 10)),
            "FAIL$설정파일이 로드되지 않았습니다$0X01000000$");
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(FreeProfile(), 0) << "nothing loaded: nothing to free";
  EXPECT_EQ(FreeCreateMatrix2Bin(nullptr), 0);
}

// The control's round, a thousand times; the sanitizer preset reports any
// block a round leaves behind. Every 25th round draws the page images as the
// control's profile asks; the others issue page records, which walk the same
// load, issue and free steps at a fraction of the time.
TEST(FlatFamily, ManyRoundsOfLoadIssueFree) {
  const std::string images = ControlProfile("doc", {"p1"});
  std::string records = images;
  const std::string on = "convert2img=\"1\"";
  ASSERT_NE(records.find(on), std::string::npos);
  records.replace(records.find(on), on.size(), "convert2img=\"0\"");
  const std::string items = std::string("\xA5\x11\x00\x00\x00\x04", 6) + "data";
  for (int round = 0; round < 1000; ++round) {
    const std::string& xml = round % 25 == 0 ? images : records;
    ASSERT_STREQ(LoadProfileData(xml.c_str()), "OK$") << round;
    unsigned char* out = nullptr;
    int length = 0;
    const std::string reply = CreateMatrix2Bin("S", "doc", "p1$", 0, &out, &length, nullptr, 0, nullptr,
                                               reinterpret_cast<const unsigned char*>(items.data()),
                                               static_cast<int>(items.size()));
    ASSERT_EQ(reply.substr(0, 3), "OK$") << round << ": " << reply;
    ASSERT_NE(out, nullptr);
    FreeCreateMatrix2Bin(reinterpret_cast<void**>(&out));
    ASSERT_EQ(std::string(StrData2B64Str1("abc", 3)), "OK$YWJj$");
    FreeProfile();
  }
}

}  // namespace
