/*
 * Tests ByteString through its observable states, where a null string differs from an empty one
 * with a buffer, and through its copy, append, compare, search, hex and format operations.
 * ExpectState is the shared check that every state is consistent. Hex results are compared with od
 * and with Python's bytes.fromhex, run through RunCommand. allocation_probe serves two purposes:
 * it refuses large allocations to test memory failures, and it inspects released heap blocks to
 * show that no secret bytes are left behind.
 */
#include "ByteString.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "AllocationProbe.h"
#include "AsciiText.h"
#include "ByteStringTestSupport.h"
#include "TestSupport.h"

namespace {

using bytestring_tests::BS;
using bytestring_tests::Str;
using testing_support::RunCommand;

// Every state the string can be in: its length, whether a buffer is held,
// that the accessors never return null and that a zero follows the bytes.
void ExpectState(const ByteString& s, const std::string& bytes, bool null) {
  EXPECT_EQ(s.getLength(), static_cast<int>(bytes.size()));
  EXPECT_EQ(s.isNull(), null);
  // Even a null string returns non-null pointers, so callers may read getString() without a check.
  ASSERT_NE(s.getString(), nullptr);
  ASSERT_NE(s.getBytes(), nullptr);
  EXPECT_EQ(Str(s), bytes);
  EXPECT_EQ(s.getString()[bytes.size()], '\0');
}

TEST(ByteStringState, ConstructionAndAssignment) {
  // The zero in the middle shows that construction with a length keeps bytes past a zero.
  static const char kZeros[] = {'a', '\0', 'b'};
  struct Case {
    const char* name;
    ByteString value;
    std::string bytes;
    bool null;
  };
  // A non-null pointer with length 0 gives an empty string that still holds a buffer, not a null
  // one.
  ByteString emptyNotNull("x", 0);
  ByteString assignedEmpty("old");
  // Assigning that empty string yields a null result, while copy-constructing from it keeps a
  // buffer.
  assignedEmpty = emptyNotNull;
  ByteString assignedEmptyText("old");
  assignedEmptyText = "";
  ByteString assignedNullText("old");
  assignedNullText = static_cast<const char*>(nullptr);
  ByteString assignedChar("old");
  assignedChar = 'z';
  ByteString cleared("old");
  cleared.clear();
  ByteString setNegative("old");
  // A negative length still returns 0 and leaves the string null.
  EXPECT_EQ(setNegative.setData("abc", -1), 0);
  ByteString setBytes;
  // Only the two counted bytes are taken, giving "ab".
  EXPECT_EQ(setBytes.setBytes("abc", 2), 0);
  const Case cases[] = {
      {"default", ByteString(), "", true},
      {"null text", ByteString(static_cast<const char*>(nullptr)), "", true},
      {"text", ByteString("abc"), "abc", false},
      {"empty text keeps a buffer", ByteString(""), "", false},
      {"bytes with zeros", ByteString(kZeros, 3), std::string(kZeros, 3), false},
      {"null pointer", ByteString(nullptr, 5), "", true},
      {"negative length", ByteString("abc", -1), "", true},
      {"zero length keeps a buffer", emptyNotNull, "", false},
      {"copy of empty keeps a buffer", ByteString(emptyNotNull), "", false},
      {"assigning empty leaves null", assignedEmpty, "", true},
      {"assigning empty text leaves null", assignedEmptyText, "", true},
      {"assigning null text clears", assignedNullText, "", true},
      {"assigning a char", assignedChar, "z", false},
      {"clear", cleared, "", true},
      {"set with negative length", setNegative, "", true},
      {"setBytes", setBytes, "ab", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectState(c.value, c.bytes, c.null);
    EXPECT_EQ(c.value.getLastError(), 0);
  }
}

TEST(ByteStringState, SelfAssignmentAndSelfAppend) {
  ByteString s("ab");
  ByteString& alias = s;
  // Assigning the string to itself through a reference leaves it as it was.
  s = alias;
  ExpectState(s, "ab", false);
  // Appending itself doubles it: "ab" becomes "abab".
  s += alias;
  ExpectState(s, "abab", false);
  // The text pointer lies inside the buffer being replaced, so the bytes "bab" must be read before
  // the old contents go.
  s = s.getString() + 1;  // a text that lies inside the string itself
  ExpectState(s, "bab", false);
  // The source again lies inside the string: bytes 1..2 of "bab" give "ab".
  s.setData(s.getBytes() + 1, 2);
  ExpectState(s, "ab", false);
}

TEST(ByteStringAppend, Cases) {
  struct Case {
    const char* name;
    ByteString start;
    ByteString result;
    std::string bytes;
  };
  // Each lambda takes its start by value, so every case builds its own result.
  auto plus = [](ByteString s, const ByteString& o) { return s += o; };
  auto plusText = [](ByteString s, const char* t) { return s += t; };
  auto plusChar = [](ByteString s, char c) { return s += c; };
  const Case cases[] = {
      {"string", ByteString("ab"), plus(ByteString("ab"), ByteString("cd")), "abcd"},
      {"null string", ByteString("ab"), plus(ByteString("ab"), ByteString()), "ab"},
      {"onto null", ByteString(), plus(ByteString(), ByteString("cd")), "cd"},
      {"text", ByteString("ab"), plusText(ByteString("ab"), "c"), "abc"},
      {"null text", ByteString("ab"), plusText(ByteString("ab"), nullptr), "ab"},
      {"zero byte", ByteString("ab"), plusChar(ByteString("ab"), '\0'), std::string("ab\0", 3)},
      {"free plus", ByteString(), ByteString("ab") + ByteString("cd"), "abcd"},
      {"free plus text", ByteString(), ByteString("ab") + "cd", "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case yields bytes, so each result must hold a buffer and not be null.
    ExpectState(c.result, c.bytes, c.bytes.empty());
    EXPECT_EQ(c.result.getLastError(), 0);
  }
}

TEST(ByteStringCompare, Cases) {
  struct Case {
    const char* name;
    ByteString left;
    ByteString right;
    bool equal;
  };
  const Case cases[] = {
      {"same bytes", ByteString("ab"), ByteString("ab"), true},
      {"different bytes", ByteString("ab"), ByteString("ac"), false},
      {"prefix", ByteString("ab"), ByteString("abc"), false},
      {"null and empty", ByteString(), ByteString("x", 0), true},
      {"zeros count", ByteString("a\0b", 3), ByteString("a\0c", 3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.left != c.right, !c.equal);
    EXPECT_EQ(c.right == c.left, c.equal);
  }
  struct TextCase {
    const char* name;
    ByteString left;
    const char* text;
    bool equal;
  };
  // The text comparisons read up to the text's terminating zero. A null text equals only a null
  // string, while "" equals a null string too.
  const TextCase texts[] = {
      {"same text", ByteString("ab"), "ab", true},
      {"longer text", ByteString("ab"), "abc", false},
      {"bytes past a zero", ByteString("ab\0c", 4), "ab", false},
      {"null text and null string", ByteString(), nullptr, true},
      {"null text and empty string", ByteString("x", 0), nullptr, false},
      {"empty text and null string", ByteString(), "", true},
  };
  for (const TextCase& c : texts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left == c.text, c.equal);
    EXPECT_EQ(c.left != c.text, !c.equal);
  }
}

TEST(ByteStringAccess, GetAtSetAtAndWipe) {
  ByteString s("abc");
  struct Case {
    int pos;
    int code;
  };
  // Positions -1 and 3 lie outside "abc". Both accessors return 1 there, and getAt leaves out as
  // 'Q'. Writing 'z' at 0 and 2 gives "zbz".
  const Case cases[] = {{-1, 1}, {0, 0}, {2, 0}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    unsigned char out = 'Q';
    EXPECT_EQ(s.getAt(c.pos, out), c.code);
    EXPECT_EQ(out, c.code == 0 ? "abc"[c.pos] : 'Q');
    EXPECT_EQ(s.setAt(c.pos, 'z'), c.code);
  }
  ExpectState(s, "zbz", false);
  unsigned char out = 'Q';
  // A null string has no byte 0.
  EXPECT_EQ(ByteString().getAt(0, out), 1);
  const unsigned char* before = s.getBytes();
  // wipe zeroes the bytes in place: the length stays 3 and the buffer is the same.
  s.wipe();
  ExpectState(s, std::string(3, '\0'), false);
  EXPECT_EQ(s.getBytes(), before);
}

TEST(ByteStringSearch, FindAndSubString) {
  const ByteString s("abcabc");
  struct FindCase {
    const char* name;
    const char* pattern;
    int count;
    int index;
  };
  // The count gives how many pattern characters are compared. A count of zero or less finds
  // nothing, and 7 is longer than the 6 bytes.
  const FindCase finds[] = {
      {"first", "bc", 2, 1},          {"whole", "abcabc", 6, 0}, {"longer", "abcabca", 7, -1},
      {"absent", "cb", 2, -1},        {"zero count", "a", 0, -1}, {"negative count", "a", -1, -1},
      {"last position", "c", 1, 2},   {"tail", "cabc", 4, 2},
  };
  for (const FindCase& c : finds) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(s.find(c.pattern, c.count), c.index);
  }
  // Without a count the whole text is matched, and a null pattern finds nothing.
  EXPECT_EQ(s.find("ca"), 2);
  EXPECT_EQ(s.find(static_cast<const char*>(nullptr)), -1);
  EXPECT_EQ(ByteString().find("a"), -1);

  struct SubCase {
    const char* name;
    int pos;
    int len;
    const char* bytes;  // null: a null result
    int sourceError;
  };
  // An empty range inside the string gives an empty string with a buffer. An empty range at the
  // end or a range past it gives null and records error 1 on the source. A negative length gives
  // null without an error.
  const SubCase subs[] = {
      {"whole", 0, 6, "abcabc", 0},
      {"middle", 2, 3, "cab", 0},
      {"empty inside keeps a buffer", 1, 0, "", 0},
      {"at the end", 6, 0, nullptr, 1},
      {"past the end", 4, 3, nullptr, 1},
      {"negative position", -1, 2, nullptr, 1},
      {"negative length", 0, -1, nullptr, 0},
  };
  for (const SubCase& c : subs) {
    SCOPED_TRACE(c.name);
    const ByteString source("abcabc");
    ByteString out = source.subString(c.pos, c.len);
    if (c.bytes == nullptr) {
      ExpectState(out, "", true);
    } else {
      ExpectState(out, c.bytes, false);
    }
    EXPECT_EQ(source.getLastError(), c.sourceError);
    // A success does not reset a failure recorded earlier.
    const ByteString primed("abcabc");
    // The range at 9 is out of bounds and records 1; the later call, even when it succeeds, keeps
    // that 1.
    primed.subString(9, 1);
    primed.subString(c.pos, c.len);
    EXPECT_EQ(primed.getLastError(), 1);
  }
}

// Every byte value, hex-encoded by us and by od(1); decoded by us and by
// Python's bytes.fromhex.
TEST(ByteStringHex, AllByteValuesAgreeWithOdAndPython) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  const ByteString bytes = BS(all);
  // od prints each byte as two lowercase digits and tr removes the blanks and newlines, giving 512
  // characters that toHex must match.
  auto od = RunCommand("od -An -v -tx1 | tr -d ' \\n'", all);
  ASSERT_EQ(od.exit_code, 0);
  const ByteString hex = bytes.toHex();
  EXPECT_EQ(Str(hex), od.output);
  EXPECT_EQ(bytes.getLastError(), 0);

  const std::string upper = ascii::UpperText(od.output);
  // toHexString with no blank and no line steps gives uppercase digits only.
  EXPECT_EQ(Str(bytes.toHexString(0, 0)), upper);

  // The first 128 bytes are in lowercase digits and the other 128 in uppercase, so decoding must
  // accept both cases.
  const std::string mixed = od.output.substr(0, 256) + upper.substr(256);
  auto py = RunCommand(testing_support::OraclePython() + " -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.stdin.read()))'",
                       mixed);
  ASSERT_EQ(py.exit_code, 0);
  // Python's decoding is checked first, so the comparison below rests on a confirmed result.
  ASSERT_EQ(py.output, all);
  EXPECT_EQ(Str(BS(mixed).fromHex()), py.output);
  ByteString inPlace = BS(mixed);
  EXPECT_EQ(inPlace.decodeHex(), 0);
  EXPECT_EQ(Str(inPlace), all);
}

TEST(ByteStringHex, HexStringLayout) {
  std::string twenty;
  // Twenty bytes A0..B3, enough to go past one line of sixteen.
  for (int i = 0; i < 20; ++i) twenty.push_back(static_cast<char>(0xA0 + i));
  struct Case {
    const char* name;
    std::string bytes;
    int blank;
    int line;
    std::string text;
  };
  // A blank follows every 2 digits and CR LF every 32, so "AF " ends the first line with its
  // blank. A step of 3 splits a byte ("010 2"). Steps of zero or less add nothing, and a single
  // byte gets no separator.
  const Case cases[] = {
      {"blank between bytes, sixteen per line", twenty, 2, 32,
       "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF \r\nB0 B1 B2 B3"},
      {"no separators", twenty, 0, 0, "A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3"},
      {"lines only", "\x01\x02\x03", 0, 2, "01\r\n02\r\n03"},
      {"odd blank step", "\x01\x02", 3, 0, "010 2"},
      {"negative steps", "\x01\x02", -2, -2, "0102"},
      {"one byte", "\xFF", 2, 2, "FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Str(BS(c.bytes).toHexString(c.blank, c.line)), c.text);
  }
  ExpectState(ByteString().toHexString(2, 32), "", true);
  ExpectState(ByteString().toHex(), "", true);
}

TEST(ByteStringHex, DecodeCases) {
  struct Case {
    const char* name;
    ByteString text;
    const char* bytes;  // null: a null result
    int length;
    int code;
  };
  // A trailing odd digit is dropped, and any character that is not a hex digit counts as 0:
  // "\xC0\x31" gives 0x01. Fewer than two characters give error 3 and a null result.
  const Case cases[] = {
      {"mixed case", ByteString("0aFf"), "\x0A\xFF", 2, 0},
      {"odd trailing character ignored", ByteString("abc"), "\xAB", 1, 0},
      {"not digits count as zero", ByteString("zz"), "\x00", 1, 0},
      {"high bytes count as zero", ByteString("\xC0\x31"), "\x01", 1, 0},
      {"one character", ByteString("a"), nullptr, 0, 3},
      {"empty", ByteString(), nullptr, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteString decoded = c.text.fromHex();
    // fromHex records its code on the source string.
    EXPECT_EQ(c.text.getLastError(), c.code);
    if (c.bytes == nullptr) {
      ExpectState(decoded, "", true);
    } else {
      ExpectState(decoded, std::string(c.bytes, static_cast<size_t>(c.length)), false);
    }
    ByteString inPlace = c.text;
    const std::string before = Str(inPlace);
    EXPECT_EQ(inPlace.decodeHex(), c.code);
    // In place, a failure leaves the text as it was and is reported only by the return value;
    // getLastError stays 0.
    EXPECT_EQ(Str(inPlace), c.bytes ? std::string(c.bytes, static_cast<size_t>(c.length)) : before);
    EXPECT_EQ(inPlace.getLastError(), 0);
  }
}

TEST(ByteStringFormat, BoundedWorkArea) {
  struct Case {
    const char* name;
    int width;
    int code;
  };
  // Output of kFormatLimit - 1 characters fits, while one more returns 4 and keeps "previous".
  const Case cases[] = {
      {"short", 3, 0},
      {"longest that fits", ByteString::kFormatLimit - 1, 0},
      {"one too long", ByteString::kFormatLimit, 4},
      {"far too long", 100000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteString s("previous");
    const int code = s.format("%0*d", c.width, 7);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(s.getLastError(), 0);
    if (c.code == 0) {
      ExpectState(s, std::string(static_cast<size_t>(c.width) - 1, '0') + "7", false);
    } else {
      ExpectState(s, "previous", false);
    }
  }
  ByteString s;
  EXPECT_EQ(s.format("[%s:%d]%s", "a.cpp", 12, "x"), 0);
  ExpectState(s, "[a.cpp:12]x", false);
  // An empty result keeps a buffer instead of becoming null.
  EXPECT_EQ(s.format("%s", ""), 0);
  ExpectState(s, "", false);
  // s is "" at this point, so the result is "" + "-tail".
  EXPECT_EQ(s.format("%s-%s", s.getString(), "tail"), 0);  // its own contents as an argument
  ExpectState(s, "-tail", false);
  // The contents are the text up to its first zero byte.
  EXPECT_EQ(s.format("a%cb", 0), 0);
  ExpectState(s, "a", false);
}

// Room made ahead keeps the contents and lets appends fill it in place.
TEST(ByteStringAppend, ReserveAndAppendBytes) {
  ByteString s("ab");
  // Reserving room keeps the existing "ab".
  ASSERT_EQ(s.reserve(100), 0);
  ExpectState(s, "ab", false);
  const unsigned char* buffer = s.getBytes();
  static const char kBytes[] = {'\0', 'x'};
  s.append(kBytes, 2);
  for (int i = 0; i < 96; ++i) s += 'y';
  // 2 + 2 + 96 = 100 bytes, which fits the reservation, so the buffer never moved.
  EXPECT_EQ(s.getBytes(), buffer);  // 100 bytes: no move
  ExpectState(s, std::string("ab\0x", 4) + std::string(96, 'y'), false);
  // Appending from a null pointer adds nothing, whatever the count.
  s.append(nullptr, 5);
  EXPECT_EQ(s.getLength(), 100);
  ByteString none;
  // Reserving on a null string leaves it empty but holding a buffer.
  ASSERT_EQ(none.reserve(8), 0);
  ExpectState(none, "", false);
  {
    allocation_probe::FailFrom fail(1000);
    // The 5000-byte request is refused, so reserve returns kNoMemory and the earlier buffer and
    // contents stay.
    EXPECT_EQ(s.reserve(5000), ByteString::kNoMemory);
  }
  EXPECT_EQ(s.getBytes(), buffer);
}

// A key put together piece by piece, copied, moved, replaced and dropped:
// no block that goes back to the heap still holds it.
// The same on a thread of its own, whose end frees every small buffer the
// thread kept for reuse: none of those holds it either.
TEST(ByteStringSecrets, ReleasedBuffersHoldNoSecret) {
  // WatchReleases inspects every block given back to the heap for these bytes.
  static const char kSecret[] = "K3y-M@terial-7f1c";  // 17 bytes, in pieces below
  allocation_probe::WatchReleases watch(kSecret);
  const auto useKey = [] {
    ByteString key;
    // The key is built in pieces, so reallocations happen while it is partial and again once it is
    // whole.
    for (const char* piece : {"K3y", "-M@", "terial", "-7f1c"}) key += piece;
    key += ' ';
    for (int i = 0; i < 64; ++i) key += 'x';  // growth after the key is whole
    ByteString copy(key);
    ByteString moved(std::move(copy));
    ByteString assigned;
    assigned = moved;
    assigned = "replaced";
    moved.setData("other", 5);
    // The first 17 bytes are the whole key; hex and decoded copies of it pass through more
    // buffers.
    ByteString hex = key.subString(0, 17).toHex();
    ByteString back = hex.fromHex();
    back.decodeHex();
    key.clear();
    ByteString formatted;
    // The format work area also holds the key.
    formatted.format("%s", kSecret);
    formatted = back;
  };
  useKey();
  std::thread worker(useKey);
  // Joining before the check makes the thread's releases part of the count.
  worker.join();
  EXPECT_EQ(watch.releasedWithPattern(), 0u);
}

// Shorter contents set into a buffer that holds longer ones are taken in
// place and leave nothing of the longer ones behind them; a small buffer a
// string gives back reaches the next string of its size clean.
TEST(ByteStringSecrets, ReusedBuffersHoldNoEarlierBytes) {
  // Twenty bytes, so the buffer holds the text and the zero after it.
  ByteString s("0123456789abcdef0123", 20);
  const unsigned char* buffer = s.getBytes();
  // Shorter contents are taken into the same buffer.
  s.setData("xy", 2);
  ASSERT_EQ(s.getBytes(), buffer);
  ExpectState(s, "xy", false);
  // Byte 2 is the new terminator. Bytes 3..19 held the old text and byte 20 its terminator, and
  // all must now be zero.
  for (int i = 3; i <= 20; ++i) EXPECT_EQ(buffer[i], 0) << "byte " << i;
  // The source is the string's own first byte; the result is "x".
  s.setData(buffer, 1);  // its own bytes
  ExpectState(s, "x", false);

  const unsigned char* given = nullptr;
  {
    ByteString secret("S3cr3t-S3cr3t-S3cr3t", 20);
    // Only the address is kept, to compare with the next string's buffer.
    given = secret.getBytes();
  }
  ByteString next;
  ASSERT_EQ(next.reserve(20), ByteString::kOk);
  // Only when the same block comes back does the check below apply.
  if (next.getData() != given) GTEST_SKIP() << "the buffer was not kept (sanitizer build)";
  // reserve hands out the buffer without writing it: all of it is as kept.
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(given[i], 0) << "byte " << i;
}

// Appending grows the buffer ahead of need; when the larger buffer cannot
// be had, the exact size is tried before the append fails.
TEST(ByteStringAppend, GrowthUnderMemoryPressure) {
  // 600,000 bytes; doubling such a buffer needs more than the limit set below.
  const std::string big(600000, 'b');
  std::string expected = big + "c";
  ByteString s = BS(big);
  const ByteString more = BS(big);
  {
    allocation_probe::FailFrom fail(1000000);
    s += 'c';  // doubling needs 1.2 MB: refused; 600,002 bytes are not
    // At least one refusal shows that the larger size was tried before the exact one.
    EXPECT_GE(fail.refused(), 1u);
    EXPECT_EQ(s.getLastError(), 0);
    ExpectState(s, expected, false);
    s += more;  // 1.2 MB in any case: the append fails, nothing changes
    // The failure is recorded on the string, whose contents stay the same.
    EXPECT_EQ(s.getLastError(), ByteString::kNoMemory);
    ExpectState(s, expected, false);
  }
  // With the probe gone, many single-character appends exercise ordinary growth.
  for (int i = 0; i < 100000; ++i) {
    s += static_cast<char>('0' + i % 10);
    expected += static_cast<char>('0' + i % 10);
  }
  ExpectState(s, expected, false);
}

}  // namespace
