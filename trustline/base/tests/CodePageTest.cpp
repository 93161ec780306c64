/*
 * Checks the code page 949, little-endian UCS-2 and UTF-8 conversions of UUniCode and UUTF8
 * against the iconv command and against hand-picked cases. The two whole-range tests build every
 * input in a loop, take iconv's output as the expected text and run each direction, so one wrong
 * mapping anywhere fails them. The case tables fix what happens to broken input: one "?" per bad
 * character, odd trailing bytes, zero bytes and empty text. Every case starts its output as
 * "stale", so a conversion that leaves the output untouched is caught.
 */
#include <gtest/gtest.h>

#include <string>

#include "ByteStringTestSupport.h"
#include "Cp949.h"
#include "TestSupport.h"
#include "UUTF8.h"
#include "UUniCode.h"

namespace {

using bytestring_tests::BS;
using bytestring_tests::Str;
using testing_support::RunCommand;

// Takes the length from the literal, so embedded zero bytes survive: "\x00\xAC"_b has two bytes,
// while std::string("\x00\xAC") would stop at the first zero and be empty.
std::string operator""_b(const char* s, size_t n) { return std::string(s, n); }

// A nonzero exit fails the test through EXPECT_EQ, naming both encodings, but whatever iconv wrote
// is still returned and compared.
std::string Iconv(const char* from, const char* to, const std::string& input) {
  auto r = RunCommand(std::string("iconv -f ") + from + " -t " + to, input);
  EXPECT_EQ(r.exit_code, 0) << from << " -> " << to;
  return r.output;
}

// Every assigned two-byte code in one text: Hangul, Hanja, symbols and Latin
// letters. The shared table lists them; iconv converting the whole text
// without complaint confirms each one (and the table's own tests check that
// iconv refuses every other pair).
std::string WholeCp949Table() {
  std::string table;
  // Leads 0x81 to 0xFE and trails 0x41 to 0xFE, lead-major, so the text follows the table's order;
  // DecodePair giving 0 marks a pair with no character, which is left out.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x41; trail <= 0xFE; ++trail) {
      if (cp949::DecodePair(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)) == 0) continue;
      table.push_back(static_cast<char>(lead));
      table.push_back(static_cast<char>(trail));
    }
  }
  return table;
}

TEST(CodePage, WholeTableAgreesWithIconv) {
  const std::string table = "ascii 0-9 " + WholeCp949Table();
  // Ten bytes of prefix plus two per assigned pair; if the table gains or loses a pair the count
  // changes and the test stops here.
  ASSERT_EQ(table.size(), 10 + 17048u * 2);
  const std::string ucs2 = Iconv("CP949", "UCS-2LE", table);
  const std::string utf8 = Iconv("CP949", "UTF-8", table);

  // One output is reused across all five calls, so each call must replace the previous result
  // rather than add to it.
  ByteString out;
  EXPECT_EQ(UUniCode::KSC2Unicode(BS(table), out), 0);
  EXPECT_EQ(Str(out), ucs2);
  EXPECT_EQ(UUniCode::Unicode2KSC(BS(ucs2), out), 0);
  EXPECT_EQ(Str(out), table);
  EXPECT_EQ(UUTF8::KSC2UTF8(BS(table), out), 0);
  EXPECT_EQ(Str(out), utf8);
  EXPECT_EQ(UUTF8::UTF82KSC(BS(utf8), out), 0);
  EXPECT_EQ(Str(out), table);
  EXPECT_EQ(UUTF8::UTF82Unicode(BS(utf8), out), 0);
  EXPECT_EQ(Str(out), ucs2);
}

// Every BMP character outside the surrogates, UCS-2 to UTF-8 and back.
TEST(CodePage, WholeBmpAgreesWithIconv) {
  std::string ucs2;
  // Units go in low byte first, matching UCS-2LE; skipping D800 to DFFF leaves 65535 minus 2048,
  // that is 63487 characters.
  for (unsigned c = 1; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    ucs2.push_back(static_cast<char>(c & 0xFF));
    ucs2.push_back(static_cast<char>(c >> 8));
  }
  const std::string utf8 = Iconv("UCS-2LE", "UTF-8", ucs2);
  ByteString out;
  EXPECT_EQ(UUTF8::Unicode2UTF8(BS(ucs2), out), 0);
  EXPECT_EQ(Str(out), utf8);
  EXPECT_EQ(UUTF8::UTF82Unicode(BS(utf8), out), 0);
  EXPECT_EQ(Str(out), ucs2);
  // What code page 949 cannot hold becomes "?", one per character.
  const std::string held = RunCommand("iconv -c -f UCS-2LE -t CP949", ucs2).output;
  // iconv -c drops each character it cannot convert, while Unicode2KSC writes "?" in its place;
  // removing every "?" from both, U+003F included, leaves texts that must match.
  EXPECT_EQ(UUniCode::Unicode2KSC(BS(ucs2), out), 0);
  std::string mine = Str(out);
  std::string kept;
  for (size_t i = 0; i < mine.size(); ++i) {
    if (mine[i] != '?') kept.push_back(mine[i]);
  }
  std::string theirs;
  for (char ch : held) {
    if (ch != '?') theirs.push_back(ch);
  }
  EXPECT_EQ(kept, theirs);
  // Converting iconv's output back to UCS-2 and halving counts the characters it kept. Each
  // dropped character costs iconv nothing and Unicode2KSC one "?" byte, so the byte difference
  // must equal the number of dropped characters.
  const size_t heldChars = Iconv("CP949", "UCS-2LE", held).size() / 2;
  EXPECT_EQ(mine.size() - held.size(), ucs2.size() / 2 - heldChars);
}

TEST(CodePage, Cp949ToUcs2Cases) {
  struct Case {
    const char* name;
    std::string cp949;
    std::string ucs2;
  };
  // An unassigned pair yields "?" and its trail byte is then read on its own, so 0xC9 0x41 gives
  // "?" then "A"; a lead byte with nothing after it, and bytes such as 0x80 and 0xFF, each give
  // one "?".
  const Case cases[] = {
      {"first Hangul syllable", "\xB0\xA1", "\x00\xAC"_b},
      {"euro sign", "\xA2\xE6", "\xAC\x20"},
      {"registered sign", "\xA2\xE7", std::string("\xAE\x00", 2)},
      {"Hanja row", "\xCA\xA1", Iconv("CP949", "UCS-2LE", "\xCA\xA1")},
      {"lead byte at the end", "a\xB0", std::string("a\x00?\x00", 4)},
      {"never a lead byte", "\x80\xFF", std::string("?\x00?\x00", 4)},
      {"unassigned pair keeps its trail", "\xC9\x41", std::string("?\x00" "A\x00", 4)},
      {"zero byte", std::string("\x00", 1), std::string("\x00\x00", 2)},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "empty" case checks that the stale text is cleared, not kept.
    ByteString out("stale");
    EXPECT_EQ(UUniCode::KSC2Unicode(BS(c.cp949), out), 0);
    EXPECT_EQ(Str(out), c.ucs2);
  }
}

TEST(CodePage, Ucs2ToCp949Cases) {
  struct Case {
    const char* name;
    std::string ucs2;
    std::string cp949;
  };
  // A trailing odd byte is copied through as it stands, so an "A" unit plus "B" gives "AB", and a
  // zero unit becomes a single zero byte.
  const Case cases[] = {
      {"e with acute is not in the code page", std::string("\xE9\x00", 2), "?"},
      {"Hangul", "\x00\xAC"_b, "\xB0\xA1"},
      {"Hangul outside KS X 1001", "\x02\xAC", "\x81\x41"},
      {"Hanja", "\x00\x4E"_b, "\xEC\xE9"},
      {"parenthesised company sign", "\x1C\x32", "\xA2\xDF"},
      {"Latin", std::string("A\x00z\x00", 4), "Az"},
      {"odd trailing byte", std::string("A\x00" "B", 3), "AB"},
      {"lone surrogate", "\x00\xD8"_b, "?"},
      {"zero unit", std::string("\x00\x00", 2), std::string("\x00", 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteString out("stale");
    EXPECT_EQ(UUniCode::Unicode2KSC(BS(c.ucs2), out), 0);
    EXPECT_EQ(Str(out), c.cp949);
  }
}

TEST(CodePage, Utf8Cases) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string ucs2;
  };
  // Each byte of an overlong pair is refused on its own, giving two "?", while a whole four-byte
  // sequence, an encoded surrogate or a sequence cut off at the end gives one.
  const Case cases[] = {
      {"two-byte sequence", "\xC3\xA9", std::string("\xE9\x00", 2)},
      {"Hangul", "\xEA\xB0\x80", "\x00\xAC"_b},
      {"last BMP character", "\xEF\xBF\xBF", "\xFF\xFF"},
      {"beyond the BMP", "\xF0\x9F\x98\x80", std::string("?\x00", 2)},
      {"overlong", "\xC0\xAF", std::string("?\x00?\x00", 4)},
      {"surrogate", "\xED\xA0\x80", std::string("?\x00", 2)},
      {"stray continuation", "\x80" "a", std::string("?\x00" "a\x00", 4)},
      {"truncated at the end", "a\xEA\xB0", std::string("a\x00?\x00", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteString out("stale");
    EXPECT_EQ(UUTF8::UTF82Unicode(BS(c.utf8), out), 0);
    EXPECT_EQ(Str(out), c.ucs2);
  }
  struct EncodeCase {
    const char* name;
    std::string ucs2;
    int code;
    std::string utf8;
  };
  // An odd length is refused outright: the call returns 1 and the output keeps "stale".
  const EncodeCase encodes[] = {
      {"two bytes", std::string("\xE9\x00", 2), 0, "\xC3\xA9"},
      {"three bytes", "\x00\xAC"_b, 0, "\xEA\xB0\x80"},
      {"odd length", std::string("A\x00" "B", 3), 1, "stale"},
      {"lone surrogate", "\x00\xDC"_b, 0, "?"},
      {"empty", "", 0, ""},
  };
  for (const EncodeCase& c : encodes) {
    SCOPED_TRACE(c.name);
    ByteString out("stale");
    EXPECT_EQ(UUTF8::Unicode2UTF8(BS(c.ucs2), out), c.code);
    EXPECT_EQ(Str(out), c.utf8);
  }
}

TEST(CodePage, SwapByteOrder) {
  struct Case {
    const char* name;
    std::string bytes;
    int code;
    std::string result;
  };
  // Swapping is in place, pair by pair; an odd length returns 1 and leaves the buffer as it was.
  const Case cases[] = {
      {"two units", "\x00\xAC" "A\x00"_b, 0, "\xAC\x00\x00" "A"_b},
      {"empty", "", 0, ""},
      {"odd length", "abc", 1, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string buf = c.bytes;
    EXPECT_EQ(UUniCode::swapByteOrder(reinterpret_cast<unsigned char*>(buf.data()), static_cast<int>(buf.size())),
              c.code);
    EXPECT_EQ(buf, c.result);
  }
  // Little-endian against big-endian UCS-2 from iconv.
  const std::string text = "\xB0\xA1\xEC\xE9 a";
  std::string le = Iconv("CP949", "UCS-2LE", text);
  // The even length of iconv's output means the swap covers every unit.
  UUniCode::swapByteOrder(reinterpret_cast<unsigned char*>(le.data()), static_cast<int>(le.size()));
  EXPECT_EQ(le, Iconv("CP949", "UCS-2BE", text));
  // A null buffer is refused with 1 even with an even length.
  EXPECT_EQ(UUniCode::swapByteOrder(nullptr, 2), 1);
}

}  // namespace
