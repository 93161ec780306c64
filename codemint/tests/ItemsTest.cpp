/*
 * Checks how mwxItemList turns items into bytes and back, how mwxBlobList serialises blobs, and
 * what CMX_AddFile hands out. Each item is written as a two-byte tag, a four-byte big-endian
 * length and then the value. Encode writes the most recently added item first, so decoding and
 * then encoding reverses the order. Decode either takes a whole input or keeps nothing of it.
 */
#include "Items.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Codemint.h"
#include "TestSupport.h"

namespace {

using codemint::mwxItemList;
using testing_support::FromHex;
using testing_support::ToHex;

std::string Hex(const std::string& s) { return ToHex(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
std::string Bytes(const char* hex) {
  const auto b = FromHex(hex);
  return std::string(b.begin(), b.end());
}

TEST(Items, EncodingFollowsTheWireLayout) {
  struct Case {
    const char* name;
    void (*fill)(mwxItemList&);
    const char* hex;
  };
  // The tag's two bytes are the first two arguments of AddText and AddInt, so AddText(1, 33, "")
  // gives 0121. A text value counts its trailing NUL in the length, so "a" is 00000002 6100, and
  // an integer is four bytes, with -1 as ffffffff.
  const Case cases[] = {
      {"empty list", [](mwxItemList&) {}, ""},
      {"empty text is its NUL", [](mwxItemList& l) { l.AddText(1, 33, ""); }, "0121 00000001 00"},
      {"integer 1", [](mwxItemList& l) { l.AddInt(0, 97, 1); }, "0061 00000004 00000001"},
      {"integer -1", [](mwxItemList& l) { l.AddInt(0, 98, -1); }, "0062 00000004 ffffffff"},
      {"newest first", [](mwxItemList& l) { l.AddText(1, 82, "a"); l.AddInt(0, 98, 2); },
       "0062 00000004 00000002 0152 00000002 6100"},
      {"replace keeps the place",
       [](mwxItemList& l) {
         // ReplaceOrAddText finds the item tagged 0152 and swaps its value for "bc" where it
         // stands. No item tagged 0063 exists, so ReplaceOrAddInt adds a new one, which is written
         // first.
         l.AddText(1, 82, "a");
         l.AddInt(0, 98, 1);
         l.ReplaceOrAddText(1, 82, "bc");
         l.ReplaceOrAddInt(0, 99, 7);
       },
       "0063 00000004 00000007 0062 00000004 00000001 0152 00000003 626300"},
      {"skipped issuing data",
       [](mwxItemList& l) { l.AddOrgName(""); l.AddValidStr(""); l.AddValidInt(0); l.AddValidInt(-3); }, ""},
      {"issuing data", [](mwxItemList& l) { l.AddValidInt(5); l.AddOrgName("o"); },
       "0183 00000002 6f00 0284 00000004 00000005"},
      {"time keeps the low 32 bits", [](mwxItemList& l) { l.AddTime(0x100000002LL); }, "0202 00000004 00000002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mwxItemList list;
    c.fill(list);
    // out starts non-empty, so the check shows that Encode replaces its contents rather than
    // appending to them.
    std::string out = "junk";
    ASSERT_EQ(list.Encode(out), 0u);
    EXPECT_EQ(Hex(out), Hex(Bytes(c.hex)));
  }
}

TEST(Items, DecodeThenEncodeReversesTheOrder) {
  mwxItemList list;
  ASSERT_EQ(list.Decode(Bytes("0101 00000001 41 0202 00000000")), 0u);
  std::string out;
  list.Encode(out);
  EXPECT_EQ(Hex(out), Hex(Bytes("0202 00000000 0101 00000001 41")));
}

TEST(Items, DecodeRefusesItemsRunningPastTheEnd) {
  const char* cases[] = {
      "01",                                // a header cut short
      "0101 000000",                       // length cut short
      "0101 00000002 41",                  // value cut short
      "0101 00000001 41 0202 ffffffff 00", // a huge length in the second item
  };
  for (const char* hex : cases) {
    SCOPED_TRACE(hex);
    mwxItemList list;
    // Each case asks for bytes beyond the end of the input, either in the first item or, in the
    // last case, after a good item. All of them give the same refusal code.
    EXPECT_EQ(list.Decode(Bytes(hex)), 0x03000000u);
    EXPECT_EQ(list.size(), 0u) << "nothing of a refused input is kept";
  }
}

TEST(Items, BlobsAreLengthPrefixedInOrder) {
  // Each blob is written as a four-byte length and then its bytes, in the order appended, so an
  // empty blob leaves only a zero length.
  codemint::mwxBlobList blobs;
  blobs.Append("ab");
  blobs.Append("");
  blobs.Append("c");
  std::string out;
  ASSERT_EQ(blobs.Serialise(out), 0u);
  EXPECT_EQ(Hex(out), Hex(Bytes("00000002 6162 00000000 00000001 63")));
}

TEST(AddFile, OnlyTheExactKindMakesAnItem) {
  void* out = nullptr;
  // A kind other than exactly "REXP", whether longer or shorter, or a null second argument, yields
  // 0 and leaves out null.
  EXPECT_EQ(CMX_AddFile(nullptr, "ab", "REXPX", &out), 0);
  EXPECT_EQ(CMX_AddFile(nullptr, "ab", "REX", &out), 0);
  EXPECT_EQ(CMX_AddFile("r", nullptr, "REXP", &out), 0);
  EXPECT_EQ(out, nullptr);
  // The returned 8 counts the tag, the length and "ab" with no NUL; the ninth byte read is a zero
  // after the item.
  ASSERT_EQ(CMX_AddFile(nullptr, "ab", "REXP", &out), 8);
  EXPECT_EQ(ToHex(static_cast<uint8_t*>(out), 9), "400100000002616200");
  CMX_Free(out);
  // The reserve text adds to the returned length and the buffer, not to the item.
  ASSERT_EQ(CMX_AddFile("xyz", "ab", "REXP", &out), 11);
  EXPECT_EQ(ToHex(static_cast<uint8_t*>(out), 12), "400100000002616200000000");
  CMX_Free(out);
}

}  // namespace
