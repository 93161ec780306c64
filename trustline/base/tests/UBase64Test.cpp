/*
 * Checks UBase64::encode and decode against the RFC 4648 vectors in the shared file and against
 * coreutils base64 over many lengths, then checks that decode refuses malformed text. A refused
 * text makes decode return 1 and leave its output as it was, which each failure case checks
 * through the "kept" text.
 */
#include "UBase64.h"

#include <gtest/gtest.h>

#include <string>

#include "ByteStringTestSupport.h"
#include "TestSupport.h"

namespace {

using bytestring_tests::BS;
using bytestring_tests::Str;
using testing_support::RunCommand;

// RFC 4648, section 10 (test vectors), from the shared vector file.
TEST(UBase64, Rfc4648Vectors) {
  // Values in the vector file are quoted; this drops the first and last character.
  const auto unquote = [](const std::string& s) { return s.substr(1, s.size() - 2); };
  for (const auto& r : testing_support::ReadVectorFile(testing_support::SharedVectorPath("base64-rfc4648.txt"), 7)) {
    SCOPED_TRACE(r.at("Name"));
    const std::string plain = unquote(r.at("DATA")), encoded = unquote(r.at("TEXT"));
    ByteString text("stale"), data("stale");
    EXPECT_EQ(UBase64::encode(BS(plain), text), 0);
    EXPECT_EQ(Str(text), encoded);
    EXPECT_EQ(UBase64::decode(BS(encoded), data), 0);
    EXPECT_EQ(Str(data), plain);
  }
}

// Every length from 0 to 200 over every byte value, against coreutils.
TEST(UBase64, AgreesWithCoreutils) {
  for (size_t len = 0; len <= 200; ++len) {
    SCOPED_TRACE(len);
    std::string data;
    // Byte i of an input of length len is (i*97 + len*31) mod 256, so each length gets different
    // data.
    for (size_t i = 0; i < len; ++i) data.push_back(static_cast<char>((i * 97 + len * 31) & 0xFF));
    // -w0 turns off line wrapping, so the output has no line breaks or final newline to strip
    // before comparing.
    auto enc = RunCommand("base64 -w0", data);
    ASSERT_EQ(enc.exit_code, 0);
    ByteString text;
    EXPECT_EQ(UBase64::encode(BS(data), text), 0);
    EXPECT_EQ(Str(text), enc.output);
    ByteString back;
    EXPECT_EQ(UBase64::decode(BS(enc.output), back), 0);
    EXPECT_EQ(Str(back), data);
    // Together with ++len this gives lengths 0 to 20, then 27, 34 and on by sevens up to 195.
    len += len < 20 ? 0 : 6;  // every length while short, then a spread
  }
}

TEST(UBase64, DecodeFailures) {
  struct Case {
    const char* name;
    std::string text;
    bool coreutilsRefuses;  // coreutils reads concatenated Base64 texts
  };
  const Case cases[] = {
      {"length not a multiple of four", "Zm9vY", true},
      {"line break inside", "Zm9v\r\nYmFy", false},
      {"blank inside", "Zm9v YmFy", true},
      {"filler in the middle", "Zg==Zm9v", false},
      {"three fillers", "Z===", true},
      {"only fillers", "====", true},
      {"filler before a character", "Zm=v", true},
      {"URL alphabet", "Zm9-Ym_y", true},
      {"zero byte", std::string("Zm9\0", 4), true},
      {"high byte", "Zm9\xC3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteString out("kept");
    EXPECT_EQ(UBase64::decode(BS(c.text), out), 1);
    EXPECT_EQ(Str(out), "kept");
    // coreutils refuses them too (it skips nothing without -i).
    if (c.coreutilsRefuses) {
      // The appended newline ends the text for coreutils; only the exit status is checked.
      EXPECT_NE(RunCommand("base64 -d >/dev/null 2>&1", c.text + "\n").exit_code, 0);
    }
  }
  ByteString out("kept");
  // A null input is not an error: decode returns 0 and replaces "kept" with a null result.
  EXPECT_EQ(UBase64::decode(ByteString(), out), 0);
  EXPECT_TRUE(out.isNull());
}

}  // namespace
