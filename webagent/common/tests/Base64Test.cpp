/*
 * Checks the Base64 encoder and decoder four ways: against the RFC 4648 vectors, against coreutils
 * base64 on random data, on text that is malformed or refused, and on the length helper's int
 * limit. Table cases run under SCOPED_TRACE so a failure names its case.
 */
#include "Base64.h"

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

// RFC 4648, section 10, from the shared vector file; the empty text is left
// out, since the encoder refuses empty data.
TEST(Base64, MatchesTheRfc4648Examples) {
  // The vector file's values are quoted; the first and last character are cut off.
  const auto unquote = [](const std::string& s) { return s.substr(1, s.size() - 2); };
  for (const auto& r : testing_support::ReadVectorFile(testing_support::SharedVectorPath("base64-rfc4648.txt"), 7)) {
    const std::string data = unquote(r.at("DATA")), encoded = unquote(r.at("TEXT"));
    if (data.empty()) continue;
    SCOPED_TRACE(r.at("Name"));
    // One byte longer than the encoded length and filled with 'Z', so the C-string comparison
    // below passes only if the encoder writes a terminator right after the text.
    std::vector<char> text(static_cast<size_t>(Base64EncodedLength(static_cast<int>(data.size()))) + 1, 'Z');
    int text_length = -1;
    ASSERT_EQ(Base64Encode(reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()),
                           text.data(), &text_length),
              0);
    EXPECT_EQ(std::string(text.data()), encoded);
    EXPECT_EQ(text_length, static_cast<int>(encoded.size()));
    std::vector<unsigned char> bytes(encoded.size());
    int count = -1;
    ASSERT_EQ(Base64Decode(encoded.c_str(), static_cast<int>(encoded.size()), bytes.data(), &count), 0);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + count), data);
  }
}

// Random data of every length up to 100 against coreutils base64 (-w0: one
// line), and the oracle's text split into 76-character CR LF lines decodes
// the same.
TEST(Base64, AgreesWithCoreutils) {
  // A fixed seed gives the same inputs on every run, so a failure can be repeated.
  std::mt19937 rng(4648);
  std::string all;
  std::vector<std::string> inputs;
  for (int n = 1; n <= 100; ++n) {
    std::string s(static_cast<size_t>(n), '\0');
    for (char& c : s) c = static_cast<char>(rng());
    inputs.push_back(s);
  }
  for (const std::string& s : inputs) {
    SCOPED_TRACE(s.size());
    const auto r = testing_support::RunCommand("base64 -w0", s);
    ASSERT_EQ(r.exit_code, 0);
    std::vector<char> text(static_cast<size_t>(Base64EncodedLength(static_cast<int>(s.size()))) + 1);
    int text_length = 0;
    ASSERT_EQ(Base64Encode(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()),
                           text.data(), &text_length),
              0);
    EXPECT_EQ(std::string(text.data(), static_cast<size_t>(text_length)), r.output);
    std::string lines;
    // Wraps the oracle's text into 76-character lines ended by CR LF, which the decoder must skip;
    // a 100-byte input's 136 characters become lines of 76 and 60.
    for (size_t i = 0; i < r.output.size(); i += 76) lines += r.output.substr(i, 76) + "\r\n";
    std::vector<unsigned char> bytes(lines.size());
    int count = 0;
    ASSERT_EQ(Base64Decode(lines.data(), static_cast<int>(lines.size()), bytes.data(), &count), 0);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + count), s);
  }
}

TEST(Base64, RefusesWhatIsNotBase64) {
  struct Case {
    const char* name;
    std::string text;
    int result;
    std::string bytes;
  };
  // Line breaks and '=' are skipped wherever they stand, and a last character that cannot fill a
  // byte is dropped: "Zm9vY" yields three bytes from its first four characters. A space, a tab,
  // the URL alphabet, a high byte or a zero byte fails the whole call with -1.
  const Case cases[] = {
      {"line breaks anywhere", "Zm9v\r\nYmFy\n", 0, "foobar"},
      {"padding anywhere is skipped", "Zm=9vYg==", 0, "foob"},
      {"leftover bits dropped", "Zm9vY", 0, "foo"},
      {"space", "Zm9v YmFy", -1, ""},
      {"tab", "Zm9v\tYmFy", -1, ""},
      {"url alphabet", "Zm9v-_", -1, ""},
      {"high byte not folded", std::string("Zm9v") + char(0xDA), -1, ""},   // 0xDA & 0x7F is 'Z'
      {"nul byte", std::string("Zm9v\0YmFy", 9), -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes(c.text.size());
    int count = -7;
    EXPECT_EQ(Base64Decode(c.text.data(), static_cast<int>(c.text.size()), bytes.data(), &count), c.result);
    if (c.result == 0) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + count), c.bytes);
    }
  }
  unsigned char b[4];
  char t[8];
  EXPECT_EQ(Base64Decode("Zg==", 0, b, nullptr), -1);
  EXPECT_EQ(Base64Decode(nullptr, 4, b, nullptr), -1);
  EXPECT_EQ(Base64Encode(b, 0, t, nullptr), -1);
  EXPECT_EQ(Base64Encode(nullptr, 1, t, nullptr), -1);
}

TEST(Base64, EncodedLengthNeverOverflows) {
  struct Case {
    int n;
    int length;
  };
  // The length is 4 per started group of 3 bytes: 1610612733 is 536870911 groups, 2147483644
  // characters; one byte more needs 2147483648, past INT_MAX, so 0, as for zero and negative
  // lengths.
  const Case cases[] = {{-5, 0}, {0, 0}, {1, 4}, {2, 4}, {3, 4}, {4, 8},
                        {1610612733, 2147483644}, {1610612734, 0}, {INT_MAX, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(Base64EncodedLength(c.n), c.length);
  }
}

}  // namespace
