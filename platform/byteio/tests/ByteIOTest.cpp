// The big-endian reader and writer: every take at its exact length, one byte
// short and on nothing; counted fields whose count runs past the end; a
// bounded writer at its end; and numbers of every width as Python's
// int.to_bytes and int.from_bytes write and read them, through the reader,
// the writer and the fixed-place loads and stores.
#include "ByteIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using testing_support::Bytes;
using testing_support::FromHex;
using testing_support::ToHex;

// One fixed-width take of the reader, its value widened to 64 bits.
using Take = bool (*)(byteio::Reader&, uint64_t*);

template <typename T, bool (byteio::Reader::*take)(T*)>
bool Widened(byteio::Reader& r, uint64_t* out) {
  T v = static_cast<T>(0xA5A5A5A5A5A5A5A5u);  // a value a failed take must leave
  const bool ok = (r.*take)(&v);
  *out = v;
  return ok;
}

struct Width {
  const char* name;
  size_t octets;
  Take take;
  uint64_t untouched;  // what the out-parameter holds when the take fails
};

const Width kWidths[] = {
    {"U8", 1, Widened<uint8_t, &byteio::Reader::U8>, 0xA5},
    {"U16", 2, Widened<uint16_t, &byteio::Reader::U16>, 0xA5A5},
    {"U24", 3, Widened<uint32_t, &byteio::Reader::U24>, 0xA5A5A5A5},
    {"U32", 4, Widened<uint32_t, &byteio::Reader::U32>, 0xA5A5A5A5},
    {"U64", 8, Widened<uint64_t, &byteio::Reader::U64>, 0xA5A5A5A5A5A5A5A5u},
};

// The bytes F1 F2 F3 ... F8 read most significant first.
TEST(ByteIO, EveryTakeReadsItsWidthAndRefusesOneShort) {
  const Bytes all = FromHex("F1 F2 F3 F4 F5 F6 F7 F8");
  const uint64_t expected[] = {0xF1, 0xF1F2, 0xF1F2F3, 0xF1F2F3F4, 0xF1F2F3F4F5F6F7F8u};
  for (size_t k = 0; k < std::size(kWidths); ++k) {
    const Width& w = kWidths[k];
    SCOPED_TRACE(w.name);
    struct Case {
      const char* name;
      size_t available;
      bool ok;
    };
    const Case cases[] = {
        {"exact length", w.octets, true},
        {"one byte more", w.octets + 1, true},
        {"one byte short", w.octets - 1, false},
        {"empty", 0, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const Bytes input(all.begin(), all.begin() + std::min(c.available, all.size()));
      byteio::Reader r(input.data(), input.size());
      uint64_t v = 0;
      ASSERT_EQ(w.take(r, &v), c.ok);
      EXPECT_EQ(v, c.ok ? expected[k] : w.untouched);
      EXPECT_EQ(r.Position(), c.ok ? w.octets : 0u);
      EXPECT_EQ(r.Remaining(), input.size() - r.Position());
      EXPECT_EQ(r.Data(), input.data() + r.Position());
    }
  }

  // Uint reads 0 to 8 octets and refuses a ninth.
  const Bytes nine = FromHex("01 02 03 04 05 06 07 08 09");
  for (size_t octets = 0; octets <= 9; ++octets) {
    SCOPED_TRACE(octets);
    byteio::Reader r(nine.data(), nine.size());
    uint64_t v = 7;
    ASSERT_EQ(r.Uint(octets, &v), octets <= 8);
    uint64_t want = 0;
    for (size_t i = 0; i < octets && octets <= 8; ++i) want = want << 8 | nine[i];
    EXPECT_EQ(v, octets <= 8 ? want : 7u);
    EXPECT_EQ(r.Position(), octets <= 8 ? octets : 0u);
  }
}

// Counted fields: the count and the bytes are taken together or not at all.
TEST(ByteIO, CountedFieldsNeverRunPastTheEnd) {
  struct Case {
    const char* name;
    size_t prefix;     // bytes of the count
    const char* hex;
    bool ok;
    const char* body;  // what the field holds when ok
  };
  const Case cases[] = {
      {"U8 exact", 1, "03 AA BB CC", true, "AABBCC"},
      {"U8 with more after", 1, "01 AA BB", true, "AA"},
      {"U8 empty field", 1, "00", true, ""},
      {"U8 count runs one past", 1, "03 AA BB", false, ""},
      {"U8 no count", 1, "", false, ""},
      {"U16 exact", 2, "00 02 AA BB", true, "AABB"},
      {"U16 count cut", 2, "00", false, ""},
      {"U16 count runs past", 2, "01 00 AA", false, ""},
      {"U24 exact", 3, "00 00 01 AA", true, "AA"},
      {"U24 count cut", 3, "00 00", false, ""},
      {"U24 count runs past", 3, "FF FF FF AA", false, ""},
      {"U32 exact", 4, "00 00 00 02 AA BB", true, "AABB"},
      {"U32 empty field", 4, "00 00 00 00", true, ""},
      {"U32 count of 2^32 - 1", 4, "FF FF FF FF AA", false, ""},
      {"U32 count cut", 4, "00 00 00", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes input = FromHex(c.hex);
    byteio::Reader r(input.data(), input.size());
    const Bytes keep = FromHex("EE");
    byteio::Reader field(keep.data(), keep.size());
    bool ok = false;
    switch (c.prefix) {
      case 1: ok = r.U8Prefixed(&field); break;
      case 2: ok = r.U16Prefixed(&field); break;
      case 3: ok = r.U24Prefixed(&field); break;
      default: ok = r.U32Prefixed(&field); break;
    }
    ASSERT_EQ(ok, c.ok);
    if (ok) {
      EXPECT_EQ(ToHex(field.Data(), field.Remaining(), true), c.body);
      EXPECT_EQ(r.Position(), c.prefix + field.Remaining());
    } else {
      EXPECT_EQ(r.Position(), 0u);
      EXPECT_EQ(field.Data(), keep.data());  // the out-parameter stays as it was
    }
  }
}

// Skip, Bytes, Copy and Sub take n bytes when n are there, else nothing.
TEST(ByteIO, RunsOfBytesTakeAllOrNothing) {
  const Bytes input = FromHex("10 20 30");
  struct Case {
    const char* name;
    bool (*take)(byteio::Reader&, size_t, Bytes*);
  };
  const Case cases[] = {
      {"Skip", [](byteio::Reader& r, size_t n, Bytes* out) {
         const uint8_t* at = r.Data();
         if (!r.Skip(n)) return false;
         out->assign(at, at + n);
         return true;
       }},
      {"Bytes", [](byteio::Reader& r, size_t n, Bytes* out) {
         const uint8_t* p = nullptr;
         if (!r.Bytes(n, &p)) return false;
         out->assign(p, p + n);
         return true;
       }},
      {"Copy", [](byteio::Reader& r, size_t n, Bytes* out) {
         Bytes copy(n + 1, 0xEE);
         if (!r.Copy(copy.data(), n)) {
           EXPECT_EQ(copy, Bytes(n + 1, 0xEE));  // nothing copied
           return false;
         }
         EXPECT_EQ(copy[n], 0xEE);  // not a byte more
         out->assign(copy.begin(), copy.begin() + static_cast<long>(n));
         return true;
       }},
      {"Sub", [](byteio::Reader& r, size_t n, Bytes* out) {
         byteio::Reader sub;
         if (!r.Sub(n, &sub)) return false;
         EXPECT_EQ(sub.Position(), 0u);
         out->assign(sub.Data(), sub.Data() + sub.Remaining());
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t n = 0; n <= input.size() + 1; ++n) {
      SCOPED_TRACE(n);
      byteio::Reader r(input.data(), input.size());
      Bytes got;
      const bool ok = c.take(r, n, &got);
      ASSERT_EQ(ok, n <= input.size());
      EXPECT_EQ(r.Position(), ok ? n : 0u);
      if (ok) {
        EXPECT_EQ(got, Bytes(input.begin(), input.begin() + static_cast<long>(n)));
      }
    }
  }

  // Nothing to read: a null pointer reads as empty whatever its size, and a
  // default reader has nothing; taking nothing from nothing succeeds.
  for (byteio::Reader r : {byteio::Reader(nullptr, 5), byteio::Reader(), byteio::Reader(std::string_view())}) {
    EXPECT_TRUE(r.Empty());
    EXPECT_EQ(r.Remaining(), 0u);
    uint8_t b = 9;
    EXPECT_FALSE(r.PeekU8(&b));
    EXPECT_FALSE(r.U8(&b));
    EXPECT_EQ(b, 9);
    EXPECT_FALSE(r.Skip(1));
    EXPECT_TRUE(r.Skip(0));
  }

  // A text's bytes read as they stand; a peek moves nothing.
  byteio::Reader text(std::string_view("\x80\x01", 2));
  uint8_t first = 0;
  uint16_t both = 0;
  ASSERT_TRUE(text.PeekU8(&first));
  EXPECT_EQ(first, 0x80);
  ASSERT_TRUE(text.U16(&both));
  EXPECT_EQ(both, 0x8001);
  EXPECT_TRUE(text.Empty());
}

// A bounded writer writes a put whole or not at all and never past its end;
// a value wider than its field is refused.
TEST(ByteIO, BoundedWriterRefusesWhatDoesNotFit) {
  struct Case {
    const char* name;
    size_t capacity;
    bool (*put)(byteio::Writer&);
    bool ok;
    const char* written;
  };
  static const uint8_t kThree[] = {0xAA, 0xBB, 0xCC};
  const Case cases[] = {
      {"U8 fills one byte", 1, [](byteio::Writer& w) { return w.U8(0x7F); }, true, "7F"},
      {"U16 in one byte", 1, [](byteio::Writer& w) { return w.U16(0x0102); }, false, ""},
      {"U24 fills three", 3, [](byteio::Writer& w) { return w.U24(0x010203); }, true, "010203"},
      {"U24 wider than 24 bits", 3, [](byteio::Writer& w) { return w.U24(0x01000000); }, false, ""},
      {"U32 in three bytes", 3, [](byteio::Writer& w) { return w.U32(1); }, false, ""},
      {"U32 fills four", 4, [](byteio::Writer& w) { return w.U32(0x01020304); }, true, "01020304"},
      {"U64 in seven bytes", 7, [](byteio::Writer& w) { return w.U64(1); }, false, ""},
      {"U64 fills eight", 8, [](byteio::Writer& w) { return w.U64(0x0102030405060708u); }, true, "0102030405060708"},
      {"Uint of two octets", 2, [](byteio::Writer& w) { return w.Uint(0x0102, 2); }, true, "0102"},
      {"Uint wider than its octets", 2, [](byteio::Writer& w) { return w.Uint(0x010203, 2); }, false, ""},
      {"Uint of nine octets", 9, [](byteio::Writer& w) { return w.Uint(1, 9); }, false, ""},
      {"Uint of no octets", 0, [](byteio::Writer& w) { return w.Uint(0, 0); }, true, ""},
      {"second put past the end", 5,
       [](byteio::Writer& w) { return w.U32(0x01020304) && w.U16(0x0506); }, false, "01020304"},
      {"bytes fill the rest", 5, [](byteio::Writer& w) { return w.U16(0x0102) && w.Bytes(kThree, 3); }, true,
       "0102AABBCC"},
      {"bytes one past the end", 4, [](byteio::Writer& w) { return w.U16(0x0102) && w.Bytes(kThree, 3); }, false,
       "0102"},
      {"U8 counted", 4, [](byteio::Writer& w) { return w.U8Prefixed(kThree, 3); }, true, "03AABBCC"},
      {"U8 counted one past the end", 3, [](byteio::Writer& w) { return w.U8Prefixed(kThree, 3); }, false, ""},
      {"U16 counted", 5, [](byteio::Writer& w) { return w.U16Prefixed(kThree, 3); }, true, "0003AABBCC"},
      {"U24 counted nothing", 3, [](byteio::Writer& w) { return w.U24Prefixed(nullptr, 0); }, true, "000000"},
      {"U32 counted", 7, [](byteio::Writer& w) { return w.U32Prefixed(kThree, 3); }, true, "00000003AABBCC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes buffer(c.capacity + 2, 0xEE);
    byteio::Writer w(buffer.data(), c.capacity);
    EXPECT_EQ(c.put(w), c.ok);
    const std::string written = c.written;
    EXPECT_EQ(w.Size(), written.size() / 2);
    EXPECT_EQ(ToHex(buffer.data(), w.Size(), true), written);
    // Nothing lands past what was written, least of all past the end.
    for (size_t i = w.Size(); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << i;
  }

  // No buffer has no room, whatever its capacity says.
  byteio::Writer none(static_cast<uint8_t*>(nullptr), 4);
  EXPECT_FALSE(none.U8(1));
  EXPECT_TRUE(none.Bytes(nullptr, 0));
  EXPECT_EQ(none.Size(), 0u);

  // Counts wider than their field are refused before anything is written,
  // even where the buffer would hold the bytes.
  std::vector<uint8_t> big(65536, 0x55);
  Bytes room(70000);
  byteio::Writer u8(room.data(), room.size());
  EXPECT_FALSE(u8.U8Prefixed(big.data(), 256));
  EXPECT_TRUE(u8.U8Prefixed(big.data(), 255));
  byteio::Writer u16(room.data(), room.size());
  EXPECT_FALSE(u16.U16Prefixed(big.data(), 65536));
  EXPECT_EQ(u16.Size(), 0u);
  EXPECT_TRUE(u16.U16Prefixed(big.data(), 65535));
  EXPECT_EQ(u16.Size(), 65537u);

  // A char buffer is filled as bytes.
  char text[3] = {'x', 'x', 'x'};
  byteio::Writer t(text, 2);
  EXPECT_TRUE(t.U16(0x4142));
  EXPECT_FALSE(t.U8(0x43));
  EXPECT_EQ(std::string(text, 3), "ABx");
}

// A growing writer appends behind what the vector held and counts only its
// own bytes.
TEST(ByteIO, GrowingWriterAppends) {
  std::vector<uint8_t> out = {0x99};
  byteio::Writer w(&out);
  static const uint8_t kTwo[] = {0xAA, 0xBB};
  EXPECT_TRUE(w.U8(1));
  EXPECT_TRUE(w.U16(0x0203));
  EXPECT_TRUE(w.U24(0x040506));
  EXPECT_TRUE(w.U32(0x0708090A));
  EXPECT_TRUE(w.U64(0x0B0C0D0E0F101112u));
  EXPECT_TRUE(w.U16Prefixed(kTwo, 2));
  EXPECT_TRUE(w.Bytes(kTwo, 0));
  EXPECT_FALSE(w.U24(0xFFFFFFFF));
  EXPECT_FALSE(w.U8Prefixed(std::vector<uint8_t>(300).data(), 300));
  EXPECT_EQ(ToHex(out, true), "99010203040506070809" "0A0B0C0D0E0F1011120002AABB");
  EXPECT_EQ(w.Size(), out.size() - 1);
}

// Numbers of every width and of the values at the edges of each, against
// Python: the writer's bytes are int.to_bytes's, and the reader gives back
// int.from_bytes's number.
TEST(ByteIO, NumbersAsPythonWritesAndReadsThem) {
  const std::string out = testing_support::Python(R"(
import random
random.seed(89)
for width in (1, 2, 3, 4, 8):
    top = 2 ** (8 * width)
    values = [0, 1, 0x7F, 0x80, 0xFF, top // 2 - 1, top // 2, top - 2, top - 1]
    values += [random.randrange(top) for _ in range(40)]
    for v in values:
        print(width, v, v.to_bytes(width, 'big').hex())
for width in (1, 2, 3, 4):
    data = bytes(random.randrange(256) for _ in range(200))
    print('counted', width, (len(data)).to_bytes(width, 'big').hex() + data.hex())
)");
  std::istringstream lines(out);
  std::string first;
  int numbers = 0, counted = 0;
  while (lines >> first) {
    if (first == "counted") {
      size_t width = 0;
      std::string hex;
      lines >> width >> hex;
      SCOPED_TRACE("counted " + std::to_string(width));
      const Bytes want = FromHex(hex);
      const Bytes data(want.begin() + static_cast<long>(width), want.end());
      std::vector<uint8_t> ours;
      byteio::Writer w(&ours);
      bool put = false;
      switch (width) {
        case 1: put = w.U8Prefixed(data.data(), data.size()); break;
        case 2: put = w.U16Prefixed(data.data(), data.size()); break;
        case 3: put = w.U24Prefixed(data.data(), data.size()); break;
        default: put = w.U32Prefixed(data.data(), data.size()); break;
      }
      ASSERT_TRUE(put);
      EXPECT_EQ(ours, want);
      ++counted;
      continue;
    }
    const size_t width = std::stoul(first);
    uint64_t value = 0;
    std::string hex;
    lines >> value >> hex;
    SCOPED_TRACE(std::to_string(width) + " " + hex);
    std::vector<uint8_t> ours;
    byteio::Writer w(&ours);
    switch (width) {
      case 1: ASSERT_TRUE(w.U8(static_cast<uint8_t>(value))); break;
      case 2: ASSERT_TRUE(w.U16(static_cast<uint16_t>(value))); break;
      case 3: ASSERT_TRUE(w.U24(static_cast<uint32_t>(value))); break;
      case 4: ASSERT_TRUE(w.U32(static_cast<uint32_t>(value))); break;
      default: ASSERT_TRUE(w.U64(value)); break;
    }
    EXPECT_EQ(ToHex(ours), hex);
    uint8_t fixed[8];
    byteio::Writer f(fixed, width);
    ASSERT_TRUE(f.Uint(value, width));
    EXPECT_EQ(ToHex(fixed, width), hex);

    const Bytes bytes = FromHex(hex);
    for (const Width& k : kWidths) {
      if (k.octets != width) continue;
      byteio::Reader r(bytes.data(), bytes.size());
      uint64_t read = 0;
      ASSERT_TRUE(k.take(r, &read));
      EXPECT_EQ(read, value);
      EXPECT_TRUE(r.Empty());
    }
    byteio::Reader any(bytes.data(), bytes.size());
    uint64_t read = 0;
    ASSERT_TRUE(any.Uint(width, &read));
    EXPECT_EQ(read, value);
    // The fixed-place loads and stores: the same bytes, and not one byte
    // written past their width.
    if (width == 4 || width == 8) {
      uint8_t placed[9];
      std::fill(std::begin(placed), std::end(placed), 0xEE);
      if (width == 4) {
        byteio::StoreU32(placed, static_cast<uint32_t>(value));
        EXPECT_EQ(byteio::LoadU32(bytes.data()), value);
      } else {
        byteio::StoreU64(placed, value);
      }
      EXPECT_EQ(ToHex(placed, width), hex);
      EXPECT_EQ(placed[width], 0xEE);
    }
    ++numbers;
  }
  EXPECT_EQ(numbers, 5 * 49);
  EXPECT_EQ(counted, 4);
}

}  // namespace
