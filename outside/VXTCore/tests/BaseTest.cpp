// Base64, time texts, the error store, the configuration file and the
// record defaults.
#include "CoreTestSupport.h"

#include "Cp949.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace coretest;
using testing_support::MachinePath;
using testing_support::ScratchDir;
using testing_support::WriteFile;

TEST(CoreBase, Base64MatchesCoreutils) {
  // The lengths cover each remainder mod 3, plus 57 and 58 bytes on either side of a 76-character
  // coreutils line (57 bytes encode to exactly 76 characters).
  for (size_t len : {0u, 1u, 2u, 3u, 4u, 5u, 57u, 58u, 200u}) {
    SCOPED_TRACE(len);
    std::string data;
    for (size_t i = 0; i < len; ++i) data += static_cast<char>(i * 37 + 11);
    const int cap = QXBase64GetEncodeLength(static_cast<int>(len));
    // Capacity unknown (0): exactly the text, nothing after it.
    std::string text(static_cast<size_t>(cap) + 1, '\xAA');
    int n = 0;
    ASSERT_EQ(QXBase64Encode(reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(len), &text[0], &n), 0);
    EXPECT_EQ(n, cap);
    EXPECT_EQ(text[static_cast<size_t>(n)], '\xAA');
    // Capacity with room: terminated.
    n = cap + 1;
    ASSERT_EQ(QXBase64Encode(reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(len), &text[0], &n), 0);
    EXPECT_EQ(text[static_cast<size_t>(n)], '\0');
    text.resize(static_cast<size_t>(n));
    // The oracle's echo adds a newline, so the expected text is the one-line encoding followed by
    // "\n".
    EXPECT_EQ(text + "\n", Oracle("base64 -w0; echo", data));
    // Decoding takes the coreutils form with line breaks every 76 characters.
    const std::string wrapped = Oracle("base64", data);
    // There are len + 1 bytes of room. m carries the capacity in and the decoded length out.
    std::string back(len + 1, '\0');
    int m = static_cast<int>(back.size());
    ASSERT_EQ(QXBase64Decode(wrapped.data(), static_cast<int>(wrapped.size()),
                             reinterpret_cast<unsigned char*>(&back[0]), &m),
              0);
    EXPECT_EQ(back.substr(0, static_cast<size_t>(m)), data);
  }
  struct Bad {
    const char* name;
    const char* text;
  } bad[] = {{"stray character", "QU*D"}, {"data after padding", "QQ==QQ=="}, {"one symbol left", "QUJDR"},
             {"three pads", "Q==="}, {"stray character after whole groups", "QUJDQUJDQUJD!"},
             {"stray character after a line break", "QUJD\r\nQU*D"}, {"padding inside", "QUJDQQ==QUJD"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    unsigned char out[16];
    // The 0x5A fill marks bytes the failing decode must leave untouched.
    std::memset(out, 0x5A, sizeof out);
    int n = sizeof out;
    EXPECT_EQ(QXBase64Decode(b.text, static_cast<int>(std::strlen(b.text)), out, &n), QX_ERR_BASE64);
    EXPECT_EQ(std::count(out, out + sizeof out, 0x5A), 16) << "the buffer is written only for a text that decodes";
  }
  // Blanks anywhere, whole groups or not, and padding followed by blanks.
  struct Good {
    const char* text;
    const char* bytes;
  } good[] = {{"QU JD", "ABC"}, {"QUJD\tQUJD", "ABCABC"}, {"Q\r\nU\nJ D", "ABC"}, {"QUI=\n", "AB"}, {"QQ==  ", "A"}};
  for (const Good& g : good) {
    SCOPED_TRACE(g.text);
    unsigned char out[16];
    int n = sizeof out;
    ASSERT_EQ(QXBase64Decode(g.text, static_cast<int>(std::strlen(g.text)), out, &n), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(n)), g.bytes);
  }
  // Three bytes cannot hold the four characters that "abc" encodes to.
  char small[3];
  int n = sizeof small;
  EXPECT_EQ(QXBase64Encode(reinterpret_cast<const unsigned char*>("abc"), 3, small, &n), QX_ERR_BUFFER_TOO_SMALL);
  unsigned char two[2];
  int m = sizeof two;
  // "QUJD" decodes to three bytes, one more than two can hold.
  EXPECT_EQ(QXBase64Decode("QUJD", 4, two, &m), QX_ERR_BUFFER_TOO_SMALL);
}

TEST(CoreBase, TimeTextsMatchDate) {
  // The cases are the epoch start, a second past 2^31 - 1 (2038-01-19 03:14:08), which needs the
  // 64-bit result, and a date in 2100, which is not a leap year.
  for (const char* text : {"1970-01-01 00:00:00", "2026-12-14 05:17:55", "2038-01-19 03:14:08", "2100-02-28 23:59:59"}) {
    SCOPED_TRACE(text);
    int64_t t = 0;
    ASSERT_EQ(QXStr2Time(text, &t), 0);
    EXPECT_EQ(std::to_string(t) + "\n", Oracle("date -u -d " + testing_support::ShellQuote(text) + " +%s"));
  }
  // The bad texts are an impossible day, month 13, a date with no time, trailing text, and an
  // empty string. Each must fail with the time-text error.
  for (const char* bad : {"2026-02-30 00:00:00", "2026-13-01 00:00:00", "2026-01-01", "2026-01-01 00:00:00x", ""}) {
    SCOPED_TRACE(bad);
    int64_t t = 0;
    EXPECT_EQ(QXStr2Time(bad, &t), QX_ERR_TIME_TEXT);
  }
}

TEST(CoreBase, ErrorTextsAreCutOnCharacterBoundaries) {
  ASSERT_EQ(InitCore(), 0);
  unsigned char* out = nullptr;
  int n = 0;
  // The wrong password "x" sets the stored last error that the following calls read.
  ASSERT_EQ(QXChangePrivateKeyPassword("x", nullptr, FixtureBytes("npki/user/signPri.key").data(),
                                       static_cast<int>(FixtureBytes("npki/user/signPri.key").size()), &out, &n),
            QX_ERR_WRONG_PASSWORD);
  const std::string full = KS("인증서 암호가 올바르지 않습니다.");
  EXPECT_EQ(QXGetErrorMsg(QX_ERR_WRONG_PASSWORD), full);
  // An unknown code gives an empty text, not a null pointer.
  EXPECT_STREQ(QXGetErrorMsg(0x7777), "");
  char text[1024];
  ASSERT_EQ(QXGetErrorString(text, sizeof text), 0);
  EXPECT_EQ(text, full);
  // 4 bytes: two whole double-byte characters fit in 3 + terminator? No: one.
  char tiny[4];
  ASSERT_EQ(QXGetErrorString(tiny, sizeof tiny), 0);
  // Four bytes leave three for text. The cut falls on a character boundary, so only the first
  // two-byte character is kept, not one and a half.
  EXPECT_EQ(std::string(tiny), full.substr(0, 2));
  // Reading the text leaves the stored error code as it was.
  EXPECT_EQ(LastError(), QX_ERR_WRONG_PASSWORD);
}

TEST(CoreBase, ConfigurationValuesAreChecked) {
  const std::string dir = ScratchDir("conf");
  struct Case {
    const char* name;
    const char* text;
    int expected;
  } cases[] = {
      {"empty file", "", 0},
      {"every setting", "[VXTCore]\nTrustFolder=C:\\x\nEnvelopCipher=aes-128-cbc\nDigestAlgorithm=4\n"
                        "CipherIV=000102030405060708090a0b0c0d0e0f\n", 0},
      {"unknown cipher", "[VXTCore]\nEnvelopCipher=RC4\n", QX_ERR_CONFIG},
      {"unknown digest", "[VXTCore]\nDigestAlgorithm=5\n", QX_ERR_CONFIG},
      {"short shared key", "[VXTCore]\nSharedKey=0011\n", QX_ERR_CONFIG},
      {"shared key not hex", "[VXTCore]\nSharedKey=zz0102030405060708090a0b0c0d0e0f\n", QX_ERR_CONFIG},
      {"long session key mask", "[VXTCore]\nSessionKeyMask=000102030405060708090a0b0c0d0e0f10\n", QX_ERR_CONFIG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same file is rewritten for each case and read again by QXInit.
    WriteFile(dir + "/c.conf", c.text);
    EXPECT_EQ(QXInit(MachinePath(dir + "/c.conf").c_str()), c.expected);
  }
  // A named file that does not exist is an error, but nullptr means no file and succeeds.
  EXPECT_EQ(QXInit(MachinePath(dir + "/missing.conf").c_str()), QX_ERR_CONFIG);
  EXPECT_EQ(QXInit(nullptr), 0);
}

TEST(CoreBase, DefaultRecordsPerKind) {
  for (int kind = 0; kind <= 3; ++kind) {
    SCOPED_TRACE(kind);
    QXContext ctx;
    // The 0x7F fill makes any field that the call leaves alone show up.
    std::memset(&ctx, 0x7F, sizeof ctx);
    ASSERT_EQ(QXSetDefaultContext(&ctx, kind), 0);
    EXPECT_EQ(ctx.kind, kind);
    EXPECT_EQ(ctx.signFormat, QX_SIGNFORMAT_SIGNEDDATA);
    EXPECT_EQ(ctx.keyStorage, QX_KEY_STORAGE_DISK);
    EXPECT_EQ(ctx.certPath[0], '\0');
    EXPECT_EQ(ctx.keyBytes, nullptr);
  }
  QXContext ctx;
  // Kind 4 is one past the last kind the loop above accepts.
  EXPECT_EQ(QXSetDefaultContext(&ctx, 4), QX_ERR_ARGUMENT);
  EXPECT_EQ(QXSetDefaultContext(nullptr, 0), QX_ERR_ARGUMENT);
}
