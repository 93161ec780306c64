// The Base64 exports against coreutils base64 and openssl base64, and the
// reply-string forms the flat family keeps for its caller.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Codemint.h"
#include "Cp949.h"
#include "TestSupport.h"

namespace {

using testing_support::MachinePath;
using testing_support::RunCommand;
using testing_support::ScratchDir;

// Runs a shell command with `input` on its stdin and returns its stdout. A nonzero exit is
// recorded as a failure that names the command, but the output is still returned, so the caller's
// own comparison also reports.
std::string Oracle(const std::string& command, const std::string& input = {}) {
  const auto r = RunCommand(command, input);
  EXPECT_EQ(r.exit_code, 0) << command;
  return r.output;
}

// Inputs that reach every tail length and every byte value.
std::string AllBytes() {
  std::string s;
  // Values 128 to 255 become negative chars where char is signed, but each keeps its byte value,
  // so the string holds all 256 bytes in order.
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

// The lengths 0, 1, 2, 3, 4, 256 and 5000 leave remainders 0, 1, 2, 0, 1, 1 and 2 after division
// by 3, so every kind of padding is reached; the four bytes are Korean text in code page 949.
const std::string kInputs[] = {"", "a", "ab", "abc", "\xC7\xD1\xB1\xDB", AllBytes(), std::string(5000, '\xA5')};

TEST(Base64Exports, EncodeMatchesCoreutils) {
  for (const std::string& data : kInputs) {
    // The trace shows the size, not the data, because most inputs hold unprintable bytes.
    SCOPED_TRACE(data.size());
    char* out = nullptr;
    int length = -1;
    // ASSERT stops the test when encoding fails, so `out` is never read while still null.
    ASSERT_EQ(CMX_QXBase64Encode(reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()),
                                 &out, &length),
              0);
    const std::string expected = Oracle("base64 -w0", data);
    EXPECT_EQ(length, static_cast<int>(expected.size()));
    // std::string(out) stops at the first NUL, so this match, together with the length check
    // above, shows the text ends in a terminator.
    EXPECT_EQ(std::string(out), expected) << "NUL-terminated";
    CMX_Free(out);
  }
  char* out = nullptr;
  int length = -1;
  // Null data with a positive length and a negative length both give 0x650000; only the null
  // output pointer gives 0x20000.
  EXPECT_EQ(CMX_QXBase64Encode(nullptr, 3, &out, &length), 0x650000);
  EXPECT_EQ(CMX_QXBase64Encode(reinterpret_cast<const unsigned char*>("a"), -1, &out, &length), 0x650000);
  EXPECT_EQ(CMX_QXBase64Encode(reinterpret_cast<const unsigned char*>("a"), 1, nullptr, &length), 0x20000);
  // Neither output is written by any of the three failing calls.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(length, -1);
}

TEST(Base64Exports, DecodeTakesWhatOpensslWrites) {
  for (const std::string& data : kInputs) {
    SCOPED_TRACE(data.size());
    const std::string text = Oracle("openssl base64 -A", data);
    char* out = nullptr;
    ASSERT_EQ(CMX_QXBase64Decode(text.c_str(), static_cast<int>(text.size()), &out), 0);
    // Exactly data.size() bytes are compared, because decoded bytes may hold NULs and the decode
    // call gives back no length.
    EXPECT_EQ(std::string(out, data.size()), data);
    EXPECT_EQ(out[data.size()], 0) << "one zero byte after the bytes";
    CMX_Free(out);
  }
  // Line breaks as openssl writes them without -A are read over.
  const std::string wrapped = Oracle("openssl base64", AllBytes());
  char* out = nullptr;
  ASSERT_EQ(CMX_QXBase64Decode(wrapped.c_str(), static_cast<int>(wrapped.size()), &out), 0);
  EXPECT_EQ(std::string(out, 256), AllBytes());
  CMX_Free(out);

  struct Case {
    const char* name;
    const char* text;
    int length;
    int result;
  } cases[] = {
      {"outside the alphabet", "ab*d", 4, 0x660000},
      {"padding in the middle", "ab=cdefg", 8, 0x660000},
      {"null text", nullptr, 4, 0x660000},
      {"negative length", "abcd", -4, 0x660000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char* bad = nullptr;
    EXPECT_EQ(CMX_QXBase64Decode(c.text, c.length, &bad), c.result);
    // The output pointer starts null and must still be null after each failing call.
    EXPECT_EQ(bad, nullptr) << "nothing is handed out on failure";
  }
  // A null output pointer gives the parameter code 0x20000, not the decode failure 0x660000.
  EXPECT_EQ(CMX_QXBase64Decode("abcd", 4, nullptr), 0x20000);
}

class Base64Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchDir("b64files");
    testing_support::WriteFile(dir_ + "/data.bin", AllBytes());
    testing_support::WriteFile(dir_ + "/empty.bin", "");
  }
  // FreeProfile runs after every test, so an answer kept by a flat-form call does not carry over
  // into the next test.
  void TearDown() override { FreeProfile(); }
  // The library is given the MachinePath form of a scratch file, while Expected passes the shell
  // the unconverted path, quoted.
  std::string Path(const char* name) { return MachinePath(dir_ + "/" + name); }
  std::string Expected() { return Oracle("base64 -w0 " + testing_support::ShellQuote(dir_ + "/data.bin")); }
  std::string dir_;
};

TEST_F(Base64Files, EncodeFile) {
  char* out = nullptr;
  ASSERT_EQ(CMX_QXBase64EncodeFile(Path("data.bin").c_str(), &out), 0);
  EXPECT_EQ(std::string(out), Expected());
  CMX_Free(out);
  out = nullptr;
  // A missing file and a null path both give 0x10000; an empty file gives 0x70000.
  EXPECT_EQ(CMX_QXBase64EncodeFile(Path("missing.bin").c_str(), &out), 0x10000);
  EXPECT_EQ(CMX_QXBase64EncodeFile(Path("empty.bin").c_str(), &out), 0x70000);
  EXPECT_EQ(CMX_QXBase64EncodeFile(nullptr, &out), 0x10000);
  // None of the three failing calls writes `out`.
  EXPECT_EQ(out, nullptr);
}

TEST_F(Base64Files, FileReplies) {
  struct Case {
    const char* name;
    std::string path;
    int result;
    std::string reply_utf8;  // empty: "OK$<base64>$"
  } cases[] = {
      {"a file", Path("data.bin"), 0, ""},
      {"a missing file", Path("missing.bin"), 2,
       "FAIL$베이스64 인코딩에 실패하였습니다. 파일 경로명 및 접근권한을 확인하십시오. $0X21010000$"},
      {"an empty file", Path("empty.bin"), 2, "FAIL$베이스64 인코딩에 실패하였습니다. 파일의 길이가 0입니다 $0X21090000$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The failure texts are written here in UTF-8 and turned into code page 949, the encoding the
    // replies come in.
    const std::string expected = c.reply_utf8.empty() ? "OK$" + Expected() + "$" : cp949::FromUtf8(c.reply_utf8);
    char* reply = nullptr;
    // A failure returns 2 and still hands out a FAIL reply, so the reply is checked as non-null
    // and freed on every path.
    EXPECT_EQ(CMX_FileToB64Str(c.path.c_str(), &reply), c.result);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::string(reply), expected);
    CMX_Free(reply);
    // The flat form answers the same and keeps the answer until the next call.
    EXPECT_EQ(std::string(File2B64Str1(c.path.c_str())), expected);
  }
  // A null reply pointer gives 1, not 2.
  EXPECT_EQ(CMX_FileToB64Str(Path("data.bin").c_str(), nullptr), 1);
}

TEST_F(Base64Files, BufferReplies) {
  const std::string data = AllBytes();
  const char* first = StrData2B64Str1(data.data(), static_cast<int>(data.size()));
  EXPECT_EQ(std::string(first), "OK$" + Expected() + "$");
  // A copy of the input is taken so the check after the zero-length call can show the input was
  // not changed.
  const std::string kept = data;
  // A zero length is reported with the same text and code as an empty file, 0x21090000.
  const char* empty = StrData2B64Str1(data.data(), 0);
  EXPECT_EQ(cp949::ToUtf8(empty), "FAIL$베이스64 인코딩에 실패하였습니다. 파일의 길이가 0입니다 $0X21090000$");
  EXPECT_EQ(data, kept) << "the caller's data is left alone";
  // A null buffer with a nonzero length gets the same zero-length reply.
  EXPECT_EQ(cp949::ToUtf8(StrData2B64Str1(nullptr, 5)),
            "FAIL$베이스64 인코딩에 실패하였습니다. 파일의 길이가 0입니다 $0X21090000$");
  const char* again = StrData2B64Str1("abc", 3);
  EXPECT_STREQ(again, "OK$YWJj$");
  // The first FreeProfile releases the "OK$YWJj$" answer; the second call finds nothing kept and
  // still returns 0.
  EXPECT_EQ(FreeProfile(), 0) << "frees the kept answer too";
  EXPECT_EQ(FreeProfile(), 0) << "and nothing is left to free";
}

}  // namespace
