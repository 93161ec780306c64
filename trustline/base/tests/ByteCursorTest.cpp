// The byte cursor: fixed-width fields, and BER identifier and length octets
// checked against pyasn1's encoder.
#include "ByteCursor.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using trustline_base::BerIdentifier;
using trustline_base::BerLength;
using trustline_base::BerRead;
using trustline_base::ByteCursor;
using testing_support::Bytes;
using testing_support::FromHex;

// Turns a result into text so that a failed expectation names it; "?" covers any value outside the
// four listed.
const char* Name(BerRead r) {
  switch (r) {
    case BerRead::kOk: return "ok";
    case BerRead::kMissing: return "missing";
    case BerRead::kCut: return "cut";
    case BerRead::kTooLong: return "too long";
  }
  return "?";
}

// Every take either reads what is there or consumes nothing.
TEST(ByteCursor, FixedFieldsNeverReachPastTheEnd) {
  // Seven bytes: four for the u32, two for the u16 and one for the last byte.
  const Bytes b = FromHex("01 02 03 04 05 06 07");
  ByteCursor c(b.data(), b.size());
  uint32_t u32 = 0;
  uint16_t u16 = 0;
  uint8_t u8 = 0;
  ASSERT_TRUE(c.takeU32(&u32));
  // Fields are read high byte first: 01 02 03 04 gives 0x01020304.
  EXPECT_EQ(u32, 0x01020304u);
  EXPECT_FALSE(c.takeU32(&u32));  // three left
  EXPECT_EQ(u32, 0x01020304u);
  EXPECT_EQ(c.position(), 4u);
  ASSERT_TRUE(c.takeU16(&u16));
  EXPECT_EQ(u16, 0x0506);
  EXPECT_FALSE(c.takeU16(&u16));
  ByteString out("keep");
  // One byte remains, so a take of two fails and out keeps "keep".
  EXPECT_FALSE(c.takeBytes(2, &out));
  EXPECT_STREQ(out.getString(), "keep");
  // skip also refuses to move past the end rather than stopping short.
  EXPECT_FALSE(c.skip(2));
  ASSERT_TRUE(c.takeByte(&u8));
  EXPECT_EQ(u8, 0x07);
  EXPECT_TRUE(c.empty());
  EXPECT_FALSE(c.takeByte(&u8));
  EXPECT_FALSE(c.peekByte(&u8));
  // A take of zero bytes succeeds even at the end and leaves out with length 0.
  EXPECT_TRUE(c.takeBytes(0, &out));  // nothing asked, nothing missing
  EXPECT_EQ(out.getLength(), 0);

  // A cursor over a string does not copy into that string: the copy would
  // free the bytes it reads.
  ByteString source("abcdef");
  ByteCursor s(source);
  ByteCursor head;
  // takeCursor hands out the next two bytes as a cursor of their own and advances s past them.
  ASSERT_TRUE(s.takeCursor(2, &head));
  EXPECT_EQ(head.remaining(), 2u);
  // The refusal consumes nothing: the next take still starts at "c".
  EXPECT_FALSE(s.takeBytes(2, &source));
  EXPECT_STREQ(source.getString(), "abcdef");
  ASSERT_TRUE(s.takeBytes(4, &out));
  EXPECT_STREQ(out.getString(), "cdef");
  // s is now empty, and the failed take leaves head with its earlier two bytes.
  EXPECT_FALSE(s.takeCursor(1, &head));
  EXPECT_EQ(head.remaining(), 2u);
}

// Identifiers and lengths of every class, form, tag number range and length
// form that pyasn1 writes read back as what it was given; the identifier
// and DER length octets we write for the same tags and lengths are pyasn1's.
TEST(ByteCursor, ReadsPyAsn1Headers) {
  // The script prints each line as a kind and hex, then values. "I" carries identifier and length
  // octets (the three content octets are cut off), class, constructed flag and tag number. "L"
  // carries the length octets alone, as the tag and contents are sliced away, and the length. "X"
  // carries an indefinite-length empty SEQUENCE.
  const auto run = testing_support::RunCommand(testing_support::OraclePython() + " -", R"(
from pyasn1.codec.ber import encoder
from pyasn1.type import univ, tag
classes = [tag.tagClassUniversal, tag.tagClassApplication, tag.tagClassContext, tag.tagClassPrivate]
numbers = [0, 4, 30, 31, 127, 128, 16383, 16384, 2**21 - 1, 2**21, 2**28 - 1]
for cls in classes:
    for n in numbers:
        # Three content octets each: a primitive value, and a constructed
        # one holding one BOOLEAN.
        simple = univ.OctetString(b'\x5a' * 3).subtype(implicitTag=tag.Tag(cls, tag.tagFormatSimple, n))
        print('I', encoder.encode(simple)[:-3].hex(), cls, 0, n)
        constructed = univ.SetOf(componentType=univ.Boolean()).subtype(
            implicitTag=tag.Tag(cls, tag.tagFormatConstructed, n))
        constructed.append(True)
        print('I', encoder.encode(constructed)[:-3].hex(), cls, 1, n)
for length in [0, 1, 127, 128, 255, 256, 65535, 65536, 2**24 - 1, 2**24]:
    der = encoder.encode(univ.OctetString(bytes(length)))
    print('L', der[1:len(der) - length].hex(), length)
der = encoder.encode(univ.SequenceOf(componentType=univ.Integer()).clone(), defMode=False)
print('X', der.hex())
)");
  // The oracle needs a Python with pyasn1 installed.
  ASSERT_EQ(run.exit_code, 0) << "python3-pyasn1 is required";
  std::istringstream lines(run.output);
  std::string kind, hex;
  int seen = 0;
  while (lines >> kind >> hex) {
    ++seen;
    const Bytes b = FromHex(hex);
    SCOPED_TRACE(kind + " " + hex);
    ByteCursor c(b.data(), b.size());
    if (kind == "I") {
      unsigned cls = 0, constructed = 0;
      uint32_t number = 0;
      lines >> cls >> constructed >> number;
      // Four identifier octets hold tag numbers below 2^21, five below 2^28.
      const size_t needed = number < 31 ? 1 : number < 128 ? 2 : number < 16384 ? 3 : number < (1u << 21) ? 4 : 5;
      BerIdentifier id;
      // A five-octet identifier read with a limit of 4 is refused as too long, and the cursor
      // stays at 0.
      if (needed > 4) {
        EXPECT_EQ(Name(c.takeBerIdentifier(4, &id)), std::string("too long"));
        EXPECT_EQ(c.position(), 0u);
      }
      ASSERT_EQ(Name(c.takeBerIdentifier(5, &id)), std::string("ok"));
      EXPECT_EQ(id.tagClass(), cls);
      EXPECT_EQ(id.constructed(), constructed == 1);
      EXPECT_EQ(id.number, number);
      EXPECT_EQ(id.octets, needed);
      uint8_t ours[trustline_base::kMaxBerIdentifierOctets];
      // Rebuilding from the first octet and the number must give exactly pyasn1's identifier, the
      // first 2 * needed hex digits.
      const size_t n = trustline_base::PutBerIdentifier(id.first, id.number, ours);
      EXPECT_EQ(testing_support::ToHex(ours, n), hex.substr(0, 2 * needed));
      BerLength length;
      ASSERT_EQ(Name(c.takeBerLength(&length)), std::string("ok"));
      // Every identifier case was given three content octets, so the length that follows is 3.
      EXPECT_EQ(length.length, 3u);
      EXPECT_TRUE(c.empty());
    } else if (kind == "L") {
      size_t expected = 0;
      lines >> expected;
      BerLength length;
      ASSERT_EQ(Name(c.takeBerLength(&length)), std::string("ok"));
      EXPECT_FALSE(length.indefinite);
      // Lengths from 128 up use the long form; 127 is the single octet 7f and 128 is 81 80.
      EXPECT_EQ(length.longForm, expected >= 128);
      EXPECT_EQ(length.length, expected);
      EXPECT_TRUE(c.empty());
      uint8_t ours[trustline_base::kMaxBerLengthOctets];
      const size_t n = trustline_base::PutBerLength(expected, ours);
      EXPECT_EQ(testing_support::ToHex(ours, n), hex);
    } else {
      BerIdentifier id;
      BerLength length;
      // The SEQUENCE identifier 0x30 is followed by the indefinite-length octet 80 and then by the
      // two end-of-contents zeros.
      ASSERT_EQ(Name(c.takeBerIdentifier(4, &id)), std::string("ok"));
      EXPECT_EQ(id.first, 0x30);
      ASSERT_EQ(Name(c.takeBerLength(&length)), std::string("ok"));
      EXPECT_TRUE(length.indefinite);
      EXPECT_TRUE(c.takeEndOfContents());
      EXPECT_TRUE(c.empty());
    }
  }
  // 4 classes × 11 numbers × 2 forms, plus 10 lengths and the one "X" line, gives 99. This catches
  // a script that printed too few lines.
  EXPECT_EQ(seen, 4 * 11 * 2 + 10 + 1);
}

// Headers that are cut, too long or overflow are refused and consume nothing.
TEST(ByteCursor, RefusesBrokenHeaders) {
  struct Case {
    const char* name;
    const char* hex;
    bool identifier;  // read an identifier (else length octets)
    size_t maxOctets;
    BerRead expected;
  };
  // "9F 81 80" ends while the continuation bit is still set. "BF 90 80 80 80 00" gives 0x10
  // shifted by 28 bits, which is 2^32. "84 80 00 00 00" is 2^31 and is refused, while 2^31 - 1
  // below is accepted. FF is the length octet reserved by X.690.
  const Case cases[] = {
      {"no identifier", "", true, 4, BerRead::kMissing},
      {"high tag without its number", "1F", true, 4, BerRead::kCut},
      {"high tag number cut", "9F 81 80", true, 4, BerRead::kCut},
      {"high tag in five octets", "9F 81 80 80 01", true, 4, BerRead::kTooLong},
      {"high tag number past 32 bits", "BF 90 80 80 80 00", true, 6, BerRead::kTooLong},
      {"no length octet", "", false, 0, BerRead::kMissing},
      {"long form cut", "82 01", false, 0, BerRead::kCut},
      {"long form of five octets", "85 00 00 00 00 01", false, 0, BerRead::kTooLong},
      {"length of 2^31", "84 80 00 00 00", false, 0, BerRead::kTooLong},
      {"reserved octet FF", "FF", false, 0, BerRead::kTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes b = FromHex(c.hex);
    ByteCursor cursor(b.data(), b.size());
    BerIdentifier id;
    // The 77 sentinels show that a refused read writes nothing to its output.
    id.number = 77;
    BerLength length;
    length.length = 77;
    const BerRead r = c.identifier ? cursor.takeBerIdentifier(c.maxOctets, &id) : cursor.takeBerLength(&length);
    EXPECT_STREQ(Name(r), Name(c.expected));
    EXPECT_EQ(cursor.position(), 0u);
    EXPECT_EQ(id.number, 77u);
    EXPECT_EQ(length.length, 77u);
  }

  const Bytes biggest = FromHex("84 7F FF FF FF");
  ByteCursor c(biggest.data(), biggest.size());
  BerLength length;
  ASSERT_EQ(c.takeBerLength(&length), BerRead::kOk);
  EXPECT_EQ(length.length, 0x7FFFFFFFu);

  // Neither no bytes, a single zero nor either pair with a non-zero byte counts as end of
  // contents.
  for (const char* notEnd : {"", "00", "00 01", "01 00"}) {
    SCOPED_TRACE(notEnd);
    const Bytes b = FromHex(notEnd);
    ByteCursor e(b.data(), b.size());
    EXPECT_FALSE(e.takeEndOfContents());
    EXPECT_EQ(e.position(), 0u);
  }
}

}  // namespace
