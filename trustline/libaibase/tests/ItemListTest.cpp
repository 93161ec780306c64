/*
 * Checks two item-list classes against one wire form: a 4-byte big-endian count, then each item as
 * a 4-byte big-endian length followed by its bytes. CLItemBuffer builds a list and reads single
 * items and the count out of a wire string it is given. CLItemList keeps its own items, serializes
 * them, and parses a wire string or another list into them. Fixed byte examples and Python's
 * struct packing serve as the references. Malformed and cut-short inputs check that the readers
 * stay within the given bytes and that a failed parse leaves no items behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CLItemBuffer.h"
#include "CLItemList.h"
#include "WireTestSupport.h"

namespace {

using wiretest::FromHex;
using wiretest::Hex;

// Packs a list of hex items with Python's struct module: the reference for
// the wire form (4-byte big-endian count, then per item length and bytes).
const char kPackList[] = R"(
import struct, sys
items = [bytes.fromhex(a) for a in sys.argv[1:]]
out = struct.pack('>I', len(items)) + b''.join(struct.pack('>I', len(i)) + i for i in items)
print(out.hex())
)";

// One add to make on both classes. hexOrText holds hex for kBytes and text for kText, and value
// holds the number for kByte and kInt.
struct Add {
  enum Kind { kBytes, kText, kNullText, kByte, kInt } kind;
  std::string hexOrText;
  int value;
};

// The same add goes to both classes, so their serialized bytes can be compared directly.
void AddTo(CLItemBuffer& b, CLItemList& l, const Add& a) {
  switch (a.kind) {
    case Add::kBytes: b.AddItem(FromHex(a.hexOrText)); l.AddItem(FromHex(a.hexOrText)); break;
    case Add::kText: b.AddItem(a.hexOrText.c_str()); l.AddItem(a.hexOrText.c_str()); break;
    // A null text pointer, which both classes store as an empty item.
    case Add::kNullText: b.AddItem(static_cast<const char*>(nullptr)); l.AddItem(static_cast<const char*>(nullptr)); break;
    case Add::kByte: b.AddItem(static_cast<unsigned char>(a.value)); l.AddItem(static_cast<unsigned char>(a.value)); break;
    // Integers are stored as decimal text: 301 becomes the bytes 33 30 31, and -7 becomes 2d 37.
    case Add::kInt: b.AddItem(a.value); l.AddItem(a.value); break;
  }
}

// Both list classes write the same bytes as the worked examples.
TEST(ItemList, SerializesKnownLists) {
  struct Case {
    const char* name;
    std::vector<Add> adds;
    const char* expected;
  };
  const Case cases[] = {
      {"no items", {}, "00000000"},
      {"the integer 0", {{Add::kInt, "", 0}}, "00000001" "00000001" "30"},
      {"bytes 01 02 and the text ab", {{Add::kBytes, "0102", 0}, {Add::kText, "ab", 0}},
       "00000002" "00000002" "0102" "00000002" "6162"},
      {"301 as decimal text", {{Add::kInt, "", 301}}, "00000001" "00000003" "333031"},
      {"negative integer keeps its sign", {{Add::kInt, "", -7}}, "00000001" "00000002" "2d37"},
      {"null text is an empty item", {{Add::kNullText, "", 0}}, "00000001" "00000000"},
      {"one byte", {{Add::kByte, "", 0xFF}}, "00000001" "00000001" "ff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLItemBuffer buffer;
    CLItemList list;
    for (const Add& a : c.adds) AddTo(buffer, list, a);
    EXPECT_EQ(Hex(buffer.Serialize()), c.expected);
    EXPECT_EQ(Hex(buffer.Serialize()), c.expected);  // rebuilt, not doubled
    ByteString fresh;
    // Serialize comes in two forms, one filling a caller's string and one returning a new one.
    // Both must give the same bytes.
    list.Serialize(fresh);
    EXPECT_EQ(Hex(fresh), c.expected);
    EXPECT_EQ(Hex(list.Serialize()), c.expected);
    // After Clear, each class serializes to the zero count alone.
    list.Clear();
    buffer.Clear();
    EXPECT_EQ(Hex(list.Serialize()), "00000000");
    EXPECT_EQ(Hex(buffer.Serialize()), "00000000");
  }
}

// Lists of several shapes agree with Python's packing, and every item reads
// back through both readers.
TEST(ItemList, AgreesWithPythonStructAndReadsBack) {
  const std::string big(600, 'a');  // 300 bytes as hex
  // The shapes cover one empty item, two empty items, a zero byte, a mix ending in an empty item,
  // and 300-byte items. At 300 bytes the length field (0000012c) uses more than its lowest byte.
  const std::vector<std::vector<std::string>> shapes = {
      {""}, {"", ""}, {"00"}, {"3130323033", "aabb", ""}, {big, "ff", big},
  };
  for (const auto& items : shapes) {
    SCOPED_TRACE(items.size());
    CLItemBuffer buffer;
    CLItemList list;
    for (const std::string& h : items) {
      buffer.AddItem(FromHex(h));
      list.AddItem(FromHex(h));
    }
    // Python packs the hex arguments into the reference bytes. Both classes must match them before
    // anything is read back.
    const std::string expected = wiretest::Python(kPackList, items);
    ASSERT_EQ(Hex(buffer.Serialize()), expected);
    EXPECT_EQ(Hex(list.Serialize()), expected);

    const ByteString wire = FromHex(expected);
    CLItemList parsed;
    ASSERT_EQ(parsed.Parse(wire), 0);
    ASSERT_EQ(parsed.GetCount(), static_cast<int>(items.size()));
    // The buffer's GetCount reads the count field of the wire string passed in, not of anything
    // the buffer holds.
    EXPECT_EQ(buffer.GetCount(wire), static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
      ByteString out;
      ASSERT_EQ(buffer.GetItem(wire, static_cast<int>(i), out), 0);
      EXPECT_EQ(Hex(out), items[i]);
      EXPECT_EQ(Hex(parsed.GetItem(static_cast<int>(i))), items[i]);
    }
    // An index at the count or below zero gives an empty item, not a failure.
    EXPECT_EQ(parsed.GetItem(static_cast<int>(items.size())).getLength(), 0);
    EXPECT_EQ(parsed.GetItem(-1).getLength(), 0);
    CLItemList copy;
    // Parse also accepts a CLItemList or a CLItemBuffer, and either way the copy serializes to the
    // same wire bytes.
    ASSERT_EQ(copy.Parse(parsed), 0);
    EXPECT_EQ(Hex(copy.Serialize()), expected);
    ASSERT_EQ(copy.Parse(buffer), 0);
    EXPECT_EQ(Hex(copy.Serialize()), expected);
  }
}

// Received lists that lie about their count or lengths: the readers never
// reach past the bytes they were given and the getter leaves out alone.
TEST(ItemList, MalformedListsAreRefused) {
  struct Case {
    const char* name;
    const char* list;
    int index;
    int getItem;     // result of CLItemBuffer::GetItem
    const char* item;  // out afterwards as hex; null: left untouched
    int count;       // CLItemBuffer::GetCount
    int parse;       // CLItemList::Parse
    int parsedCount;
  };
  // A count of 0xFFFFFFFF comes back from GetCount as -1, and Parse returns 0 with no items. A
  // count of 0x7FFFFFFF is returned as is, and GetItem can still read item 0 even though Parse
  // refuses the list. GetItem walks only as far as its index, so a broken later item does not stop
  // an earlier read, while Parse checks every item.
  const Case cases[] = {
      {"empty", "", 0, 1, nullptr, 0, -1, 0},
      {"three bytes", "000000", 0, 1, nullptr, 0, -1, 0},
      {"count 0", "00000000", 0, 1, nullptr, 0, 0, 0},
      {"count 0xFFFFFFFF", "FFFFFFFF", 0, 1, nullptr, -1, 0, 0},
      {"count 0xFFFFFFFF with an item", "FFFFFFFF 00000001 41", 0, 1, nullptr, -1, 0, 0},
      {"count 0x7FFFFFFF with one item", "7FFFFFFF 00000001 41", 0, 0, "41", 0x7FFFFFFF, -1, 0},
      {"index equal to the count", "00000001 00000001 41", 1, 1, nullptr, 1, 0, 1},
      {"negative index", "00000001 00000001 41", -1, 1, nullptr, 1, 0, 1},
      {"item length past the end", "00000001 00000005 4142", 0, 1, nullptr, 1, -1, 0},
      {"item length 0xFFFFFFFF", "00000001 FFFFFFFF 41", 0, 1, nullptr, 1, -1, 0},
      {"second item past the end, first read", "00000002 00000001 41 00000009 42", 0, 0, "41", 2, -1, 0},
      {"second item past the end, second refused", "00000002 00000001 41 00000009 42", 1, 1, nullptr, 2, -1, 0},
      {"count says 3, holds 2", "00000003 00000001 41 00000001 42", 1, 0, "42", 3, -1, 0},
      {"length field cut short", "00000002 00000001 41 0000", 1, 1, nullptr, 2, -1, 0},
      {"trailing bytes ignored", "00000001 00000001 41 DEADBEEF", 0, 0, "41", 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteString wire = FromHex(c.list);
    CLItemBuffer buffer;
    // The sentinel shows whether GetItem wrote to out. A refused read must leave it unchanged.
    ByteString out("sentinel");
    EXPECT_EQ(buffer.GetItem(wire, c.index, out), c.getItem);
    if (c.item)
      EXPECT_EQ(Hex(out), c.item);
    else
      EXPECT_EQ(wiretest::Str(out), "sentinel");
    EXPECT_EQ(buffer.GetCount(wire), c.count);
    CLItemList list;
    // The stale item shows that Parse drops earlier contents, whether it succeeds or fails.
    list.AddItem("stale");
    EXPECT_EQ(list.Parse(wire), c.parse);
    EXPECT_EQ(list.GetCount(), c.parsedCount);
  }
}

// A list cut at every length: the parsers fail cleanly until it is whole.
TEST(ItemList, EveryTruncationFailsCleanly) {
  // Two items of 3 and 2 bytes: 4 + 4 + 3 + 4 + 2 = 17 bytes in all.
  const testing_support::Bytes whole = testing_support::FromHex("00000002 00000003 414243 00000002 4445");
  // Every prefix from 0 to 16 bytes is tried. Item 1 ends at the last byte, so every cut must fail
  // both for Parse and for GetItem of index 1.
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    const ByteString cut(whole.data(), static_cast<int>(n));
    CLItemList list;
    EXPECT_EQ(list.Parse(cut), -1);
    EXPECT_EQ(list.GetCount(), 0);
    CLItemBuffer buffer;
    ByteString out("sentinel");
    EXPECT_EQ(buffer.GetItem(cut, 1, out), 1);
    EXPECT_EQ(wiretest::Str(out), "sentinel");
  }
  // Only the whole 17 bytes parse, giving both items.
  const ByteString full(whole.data(), static_cast<int>(whole.size()));
  CLItemList list;
  EXPECT_EQ(list.Parse(full), 0);
  EXPECT_EQ(list.GetCount(), 2);
}

}  // namespace
