#include "Base64Codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using testing_support::ToHex;

constexpr base64::Rules kStrict{false, false, base64::Padding::kRequired};
constexpr base64::Rules kOptional{true, true, base64::Padding::kOptional};
constexpr base64::Rules kSkipped{true, false, base64::Padding::kSkipped};

std::string Hex(const std::string& s) { return ToHex(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

// Python's binascii answers for each input, one hex line each: the strict
// decoding (a2b_base64 with strict_mode) of the text as it is, of the text
// with line breaks, blanks and tabs taken out and any missing "=" put back,
// and of the text with CR, LF and "=" taken out and the bits short of a byte
// dropped; "-" where python refuses. Python's strict mode lets "=" follow a
// whole group ("AAAA="); the codec, like the encoder, takes only as many as
// the last group lacks, so the oracle refuses any other count first.
std::vector<std::string> PythonDecodings(const std::vector<std::string>& texts) {
  return testing_support::PythonPerLine(
      "import binascii, string, sys\n"
      "ALPHABET = (string.ascii_letters + string.digits + '+/').encode()\n"
      "def strict(b):\n"
      "  data = b.rstrip(b'=')\n"
      "  if len(b) - len(data) != -len(data) % 4: return '-'\n"
      "  try: return binascii.a2b_base64(b, strict_mode=True).hex()\n"
      "  except binascii.Error: return '-'\n"
      "def optional(b):\n"
      "  b = bytes(c for c in b if c not in b'\\r\\n \\t')\n"
      "  if b'=' not in b: b += b'=' * (-len(b) % 4)\n"
      "  return strict(b)\n"
      "def skipped(b):\n"
      "  b = bytes(c for c in b if c not in b'\\r\\n=')\n"
      "  if any(c not in ALPHABET for c in b): return '-'\n"
      "  if len(b) % 4 == 1: b = b[:-1]\n"
      "  return strict(b + b'=' * (-len(b) % 4))\n"
      "for l in sys.stdin.read().split('\\n')[:-1]:\n"
      "  b = bytes.fromhex(l)\n"
      "  print(strict(b), optional(b), skipped(b))\n",
      texts);
}

std::string Decoded(const std::string& text, const base64::Rules& rules) {
  std::vector<uint8_t> out{0xEE};
  if (!base64::Decode(text, rules, out)) {
    EXPECT_EQ(out, std::vector<uint8_t>{0xEE}) << "a refusal leaves the output as it was";
    return "-";
  }
  // The one-pass decoding into a buffer of the bound agrees.
  std::vector<uint8_t> room(base64::DecodedBound(text.size()));
  const auto n = base64::DecodeInto(text, rules, room.data());
  EXPECT_TRUE(n.has_value());
  EXPECT_EQ(std::vector<uint8_t>(room.begin(), room.begin() + static_cast<long>(n.value_or(0))), out);
  return ToHex(out);
}

// Every length up to 100 of random bytes against python's b2a_base64.
TEST(Base64Codec, EncodesAsPython) {
  std::mt19937 rng(4648);
  std::vector<std::string> data;
  for (size_t n = 0; n <= 100; ++n) {
    std::string d(n, '\0');
    for (char& c : d) c = static_cast<char>(rng());
    data.push_back(d);
  }
  const std::vector<std::string> texts = testing_support::PythonPerLine(
      "import binascii, sys\n"
      "for l in sys.stdin.read().split('\\n')[:-1]:\n"
      "  print(binascii.b2a_base64(bytes.fromhex(l), newline=False).decode())\n",
      data);
  for (size_t i = 0; i < data.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& d = data[i];
    const std::string& expected = texts[i];
    const auto* bytes = reinterpret_cast<const uint8_t*>(d.data());
    EXPECT_EQ(base64::Encode(bytes, d.size()), expected);
    EXPECT_EQ(base64::EncodedSize(d.size()), expected.size());
    std::string into(expected.size() + 1, '#');
    EXPECT_EQ(base64::EncodeInto(bytes, d.size(), into.data()), expected.size());
    EXPECT_EQ(into, expected + "#") << "nothing written past the text";
  }
}

// The three rule sets over texts that stress them: the RFC 4648 examples cut
// and broken up, and random texts of the characters that matter, each against
// what python makes of it.
TEST(Base64Codec, DecodesByEachRuleSetAsPythonDoes) {
  std::vector<std::string> texts;
  for (const auto& r : testing_support::ReadVectorFile(testing_support::SharedVectorPath("base64-rfc4648.txt"), 7)) {
    const std::string t = r.at("TEXT").substr(1, r.at("TEXT").size() - 2);
    texts.push_back(t);
    for (size_t cut = 0; cut < t.size(); ++cut) texts.push_back(t.substr(0, cut));
  }
  const std::vector<std::string> fixed = {
      "Zm9v\r\nYmFy", "Zm9v YmFy", "Zm9v\tYmFy", "Zg==\n", "Zg== ", "Zg= =", "Zg=", "Zg", "Z", "Z===",
      "====", "=", "Zg==Zm9v", "Zm=v", "Zm=9vYg==", "Zh==", "Zm9=", "Zm9vY", "Zm9v-_", "Zm9v\x80",
      std::string("Zm9\0", 4), "Zm9v\xDA", "\r\n", " ", "AAAA=", "AAAA==", "QUJD\r\n\r\nREVG"};
  texts.insert(texts.end(), fixed.begin(), fixed.end());
  std::mt19937 rng(89);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string others = "====\r\n \t-_.\x80\xFF";
  for (int i = 0; i < 3000; ++i) {
    std::string t(rng() % 14, '\0');
    for (char& c : t) c = rng() % 6 ? alphabet[rng() % alphabet.size()] : others[rng() % others.size()];
    texts.push_back(t);
  }
  const std::vector<std::string> answers = PythonDecodings(texts);
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(Hex(texts[i]));
    EXPECT_EQ(Decoded(texts[i], kStrict) + " " + Decoded(texts[i], kOptional) + " " + Decoded(texts[i], kSkipped),
              answers[i]);
  }
}

// Long texts decode through the group-at-a-time path and the character path
// alike: a break anywhere in a long text changes nothing but its place.
TEST(Base64Codec, DecodesLongTextsWithBreaksAnywhere) {
  std::mt19937 rng(1);
  std::string data(3000, '\0');
  for (char& c : data) c = static_cast<char>(rng());
  const std::string text = base64::Encode(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  std::vector<uint8_t> out;
  ASSERT_TRUE(base64::Decode(text, kStrict, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), data);
  for (size_t at : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{1001}, text.size() - 1}) {
    SCOPED_TRACE(at);
    std::string broken = text;
    broken.insert(at, "\r\n");
    EXPECT_FALSE(base64::Decode(broken, kStrict, out));
    ASSERT_TRUE(base64::Decode(broken, kOptional, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), data);
    ASSERT_TRUE(base64::Decode(broken, kSkipped, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), data);
  }
}

}  // namespace
