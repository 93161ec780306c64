// INTEGER, ENUMERATED, BOOLEAN, NULL, BIT STRING, OCTET STRING and OBJECT
// IDENTIFIER: their conversions and typed decoders. Encodings per X.690.
#include "ASN1BitString.h"
#include "ASN1Boolean.h"
#include "ASN1Enumerated.h"
#include "ASN1Integer.h"
#include "ASN1Null.h"
#include "ASN1ObjectIdentifier.h"
#include "ASN1OctetString.h"
#include "AsnTestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

using asn1test::bs;
using asn1test::hex;

// Returns the text after the last comma of the error message, or the whole message if it has no
// comma. Each step prefixes its own name and code before a comma, so the tail is the innermost
// text. For example, "ASN1Set::fromASN1Object-m_ucPrimitiveTag(2),TagType(16)is not ASN1_TAG_SET"
// yields "TagType(16)is not ASN1_TAG_SET".
std::string traceTail(ASN1Object& o) {
  std::string t = o.getErrorMessage().getString();
  size_t comma = t.rfind(',');
  return comma == std::string::npos ? t : t.substr(comma + 1);
}

TEST(ASN1Integer, SetAndGetInt) {
  struct Case {
    int value;
    const char* content;
  };
  // Contents are minimal two's complement. 128 is 0x80, which alone would read as -128, so it
  // needs a leading 00. -65281 is 0xFFFF00FF; the first FF is dropped because the next octet
  // already carries the sign, leaving FF00FF.
  const Case cases[] = {
      {0, "00"},         {127, "7F"},           {128, "0080"},         {256, "0100"},
      {-1, "FF"},        {-128, "80"},          {-129, "FF7F"},        {-65281, "FF00FF"},
      {INT_MIN, "80000000"}, {INT_MAX, "7FFFFFFF"}, {0x800000, "00800000"}, {-8388609, "FF7FFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASN1Integer i;
    EXPECT_EQ(i.setInteger(c.value), 0);
    EXPECT_EQ(hex(i.getValue()), hex(bs(c.content)));
    EXPECT_EQ(i.getInteger(), c.value);
    // Decodes the full tag-length-value from toASN1Object in a fresh object, so the tag and length
    // written must be accepted as well as the content.
    ASN1Integer back(i.toASN1Object());
    EXPECT_EQ(back.getError(), 0);
    EXPECT_EQ(back.getInteger(), c.value);
  }
}

TEST(ASN1Integer, GetIntFromContent) {
  struct Case {
    const char* content;
    int value;
  };
  // Content set directly need not be minimal: 00FF, FFFF and FFFFFFFF are read by value. The
  // five-octet 0x0080000000 (2147483648, above INT_MAX) and empty content are both expected as 0.
  const Case cases[] = {{"", 0},     {"0080000000", 0}, {"00FF", 255}, {"FF7F", -129},
                        {"FFFF", -1}, {"FFFFFFFF", -1}, {"80", -128},  {"7FFFFFFF", INT_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    ASN1Integer i;
    i.setValue(bs(c.content));
    EXPECT_EQ(i.getInteger(), c.value);
  }
}

TEST(ASN1Integer, BigIntegerOctets) {
  struct Case {
    const char* name;
    const char* input;
    int sign;
    const char* content;
  };
  // Sign 0 prefixes 00 when the top bit is set, and sign -1 prefixes FF. Any other sign, such as
  // 1, copies the octets as given. Leading zeros are never trimmed.
  const Case setCases[] = {
      {"magnitude with top bit", "8001", 0, "008001"},
      {"negative without top bit", "7F", -1, "FF7F"},
      {"other sign leaves octets", "8001", 1, "8001"},
      {"leading zeros stay", "000001", 0, "000001"},
      {"empty clears", "", 0, ""},
  };
  for (const Case& c : setCases) {
    SCOPED_TRACE(c.name);
    ASN1Integer i;
    // Gives each case earlier content, so the "empty clears" case shows that setBigInteger
    // replaces it.
    i.setInteger(5);
    EXPECT_EQ(i.setBigInteger(bs(c.input), c.sign), 0);
    EXPECT_EQ(hex(i.getValue()), hex(bs(c.content)));
  }
  struct GetCase {
    const char* content;
    bool keep;
    const char* out;
    int result;
  };
  // One leading 00 is dropped unless keep is true, but a lone 00 stays. A negative content returns
  // -1 with its FF sign octet removed (FF7F gives 7F), while 80 has no FF to drop and comes back
  // unchanged.
  const GetCase getCases[] = {{"0080", false, "80", 0}, {"0080", true, "0080", 0}, {"00", false, "00", 0},
                              {"FF7F", false, "7F", -1}, {"80", false, "80", -1},  {"", false, "", 0}};
  for (const GetCase& c : getCases) {
    SCOPED_TRACE(c.content);
    ASN1Integer i;
    i.setValue(bs(c.content));
    // Starts with junk, so each case, the empty one included, shows that out is overwritten and
    // not appended to.
    ByteString out("junk");
    EXPECT_EQ(i.getBigInteger(out, c.keep), c.result);
    EXPECT_EQ(hex(out), hex(bs(c.out)));
  }
}

// Every typed decoder: its own tag, an IMPLICIT tag of any number, and the
// wrong-tag text of its class.
TEST(ASN1Scalars, TypedDecoders) {
  // make builds a fresh object of the decoder's class per case. Code 2 is a wrong tag, 3 a
  // type-specific content check, and 1 a failure in the shared base decode.
  struct Case {
    const char* name;
    ASN1Object* (*make)();
    const char* der;
    int code;
    const char* textTail;
  };
  // The identifier octets are traced per X.690. 0x87 is context class (0x80) primitive number 7
  // and is accepted as IMPLICIT. 0x47 is application (0x40) + 7 = 71, and 0xDC is private (0xC0) +
  // 28 = 220, both refused. 0xA1 is context constructed [1] = 161. The wrong-tag texts differ per
  // class in spacing and trailing period, and each is matched exactly.
  const Case cases[] = {
      {"integer", [] { return static_cast<ASN1Object*>(new ASN1Integer); }, "020105", 0, ""},
      {"integer implicit [7]", [] { return static_cast<ASN1Object*>(new ASN1Integer); }, "870105", 0, ""},
      {"integer wrong tag", [] { return static_cast<ASN1Object*>(new ASN1Integer); }, "040105", 2,
       "TagType(4)is not ASN1_TAG_INTEGER"},
      {"enumerated", [] { return static_cast<ASN1Object*>(new ASN1Enumerated); }, "0A0101", 0, ""},
      {"enumerated wrong tag", [] { return static_cast<ASN1Object*>(new ASN1Enumerated); }, "020101", 2,
       "TagType(2) is not ASN1_TAG_ENUMERATED."},
      {"boolean wrong tag", [] { return static_cast<ASN1Object*>(new ASN1Boolean); }, "0500", 2,
       "TagType(5) is not ASN1_TAG_BOOLEAN"},
      {"null", [] { return static_cast<ASN1Object*>(new ASN1Null); }, "0500", 0, ""},
      {"null wrong tag", [] { return static_cast<ASN1Object*>(new ASN1Null); }, "0100", 2,
       "TagType(1)is not ASN1_TAG_NULLTAG"},
      {"bit string wrong tag", [] { return static_cast<ASN1Object*>(new ASN1BitString); }, "0401AA", 2,
       "TagType(4) is not ASN1_TAG_BITSTRING"},
      {"bit string with 8 unused bits", [] { return static_cast<ASN1Object*>(new ASN1BitString); },
       "030208FF", 3, "Unused bits(8) is more than 7"},
      {"octet string wrong tag", [] { return static_cast<ASN1Object*>(new ASN1OctetString); }, "0301AA", 2,
       "TagType(3)is not ASN1_TAG_OCTETSTRING"},
      {"oid wrong tag", [] { return static_cast<ASN1Object*>(new ASN1ObjectIdentifier); }, "05012A", 2,
       "TagType(5) is not ASN1_TAG_OID"},
      {"integer base failure", [] { return static_cast<ASN1Object*>(new ASN1Integer); }, "0205", 1,
       "ASN1 Format(Length) Error"},
      // A tag in place of the type's own identifier only in the context class.
      {"integer APPLICATION [7]", [] { return static_cast<ASN1Object*>(new ASN1Integer); }, "470105", 2,
       "TagType(71)is not ASN1_TAG_INTEGER"},
      {"oid PRIVATE [28]", [] { return static_cast<ASN1Object*>(new ASN1ObjectIdentifier); }, "DC012A", 2,
       "TagType(220) is not ASN1_TAG_OID"},
      // An EXPLICIT tag around another tag holds no INTEGER.
      {"integer explicit around a tag", [] { return static_cast<ASN1Object*>(new ASN1Integer); }, "A103800105", 2,
       "TagType(161)is not ASN1_TAG_INTEGER"},
  };
  // unique_ptr owns the object from make through the base pointer, so each case is freed whatever
  // it returns.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ASN1Object> o(c.make());
    EXPECT_EQ(o->fromASN1Object(bs(c.der)), c.code);
    if (c.code != 0) {
      EXPECT_EQ(traceTail(*o), c.textTail);
    }
    // A base failure must show the shared ASN1Object step in the trace, not only the innermost
    // text; "0205" claims five content octets and has none.
    if (c.code == 1) {
      EXPECT_NE(std::string(o->getErrorMessage().getString()).find("-ASN1Object::fromASN1Object(1),"),
                std::string::npos);
    }
  }
}

// Where the holder declares its member's tagging, the typed decoder takes
// that tag (mode, class and number) and no other.
TEST(ASN1Scalars, DeclaredTagsOnly) {
  struct Case {
    const char* name;
    // The tag number is only read for IMPLICIT or EXPLICIT; untagged cases pass -1.
    unsigned char mode;  // the tagging declared before the decode
    int tagNo;
    const char* der;
    int code;
  };
  // A7 03 020105 is a constructed context [7] wrapping an INTEGER. 6103... is the same wrapper in
  // the application class (0x60 | 1).
  const Case cases[] = {
      {"untagged: its own tag", ASN1_UNTAGGED, -1, "020105", 0},
      {"untagged: a context tag", ASN1_UNTAGGED, -1, "870105", 2},
      {"untagged: an explicit tag", ASN1_UNTAGGED, -1, "A703020105", 2},
      {"[7]: [7]", ASN1_IMPLICIT, 7, "870105", 0},
      {"[7]: [8]", ASN1_IMPLICIT, 7, "880105", 2},
      {"[7]: APPLICATION [7]", ASN1_IMPLICIT, 7, "470105", 2},
      {"[7]: PRIVATE [7]", ASN1_IMPLICIT, 7, "C70105", 2},
      {"[7]: [7] EXPLICIT", ASN1_IMPLICIT, 7, "A703020105", 2},
      {"[1] EXPLICIT: [1] EXPLICIT", ASN1_EXPLICIT, 1, "A103020105", 0},
      {"[1] EXPLICIT: [2] EXPLICIT", ASN1_EXPLICIT, 1, "A203020105", 2},
      {"[1] EXPLICIT: APPLICATION [1] EXPLICIT", ASN1_EXPLICIT, 1, "6103020105", 2},
      {"[1] EXPLICIT: [1]", ASN1_EXPLICIT, 1, "810105", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASN1Integer declared;
    // 0x80 is the context class bits of the identifier octet.
    if (c.mode == ASN1_IMPLICIT) declared.setImplicit(c.tagNo, 0x80);
    if (c.mode == ASN1_EXPLICIT) declared.setExplicit(c.tagNo, 0x80);
    {
      // The guard lives only inside these braces, so only the one decode runs under it.
      const ASN1Object::DeclaredTagsOnly only(declared);
      EXPECT_EQ(declared.fromASN1Object(bs(c.der)), c.code);
    }
    // On success the content is the INTEGER's 05 whichever tagging carried it.
    if (c.code == 0) {
      EXPECT_EQ(hex(declared.getValue()), "05");
    } else {
      EXPECT_EQ(declared.getTaggedType(), c.mode) << "a refused decode leaves the declaration";
    }
    // Without the declaration the codec's own rule holds: an IMPLICIT tag
    // is taken in the context class whatever its number, an EXPLICIT one
    // around an INTEGER in any class.
    ASN1Integer plain;
    // A first hex digit of 4 or C is a primitive application or private tag. Among these cases
    // they are the only encodings the unguarded decoder refuses; explicit wrappers of any class
    // and context tags of any number pass.
    const bool foreignImplicit = c.der[0] == '4' || c.der[0] == 'C';
    EXPECT_EQ(plain.fromASN1Object(bs(c.der)), foreignImplicit ? 2 : 0);
  }
}

TEST(ASN1Boolean, EncodesFFAndReadsAnyNonZeroAsTrue) {
  struct Case {
    const char* der;
    bool value;
  };
  // Content 01 and 80 read as true, since any non-zero octet is true. Empty content ("0100")
  // decodes without error and reads false.
  const Case cases[] = {{"0101FF", true}, {"010100", false}, {"010101", true}, {"010180", true},
                        {"0100", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.der);
    ASN1Boolean b(bs(c.der));
    EXPECT_EQ(b.getError(), 0);
    EXPECT_EQ(b.getBoolean(), c.value);
  }
  ASN1Boolean t, f;
  t.setBoolean(true);
  f.setBoolean(false);
  EXPECT_EQ(hex(t.toASN1Object()), "0101FF");
  EXPECT_EQ(hex(f.toASN1Object()), "010100");
}

// NULL has zero-length content, so its whole encoding is tag and length.
TEST(ASN1Null, EncodesEmpty) {
  ASN1Null n;
  EXPECT_EQ(hex(n.toASN1Object()), "0500");
}

TEST(ASN1BitString, SetWithAndWithoutTrim) {
  struct Case {
    const char* name;
    const char* bits;
    int trim;
    int code;
    const char* content;
  };
  // The first content octet counts unused bits. With trim, trailing zero octets are dropped, then
  // trailing zero bits of the last octet are counted. Trace: F0000800 becomes F00008, and 08 =
  // 00001000 ends in three zero bits, giving 03F00008. For 80, seven spare bits give 0780.
  const Case cases[] = {
      {"trim one spare bit", "0600", 1, 0, "0106"},
      {"trim seven spare bits", "80", 1, 0, "0780"},
      {"trim nothing to drop", "FF01", 1, 0, "00FF01"},
      {"trim keeps inner zero octets", "F0000800", 1, 0, "03F00008"},
      {"no trim", "0600", 0, 0, "000600"},
      {"empty", "", 1, 0, "00"},
      {"all zero refused", "0000", 1, 1, "CAFE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASN1BitString b;
    // Prefilled content shows that a refused all-zero input leaves the old value, and that success
    // replaces it.
    b.setValue(bs("CAFE"));
    EXPECT_EQ(b.setBitString(bs(c.bits), c.trim), c.code);
    EXPECT_EQ(hex(b.getValue()), hex(bs(c.content)));
    // The pointer-and-length overload must match the ByteString one case for case, including the
    // error trace.
    ByteString raw = bs(c.bits);
    ASN1BitString b2;
    b2.setValue(bs("CAFE"));
    EXPECT_EQ(b2.setBitString(raw.getBytes(), raw.getLength(), c.trim), c.code);
    EXPECT_EQ(hex(b2.getValue()), hex(bs(c.content)));
    if (c.code != 0) {
      std::string t = b2.getErrorMessage().getString();
      // The failure trace holds both the outer step and the inner length check; the two steps are
      // tested separately.
      EXPECT_NE(t.find("ASN1BitString::setBitString-this(1),["), std::string::npos) << t;
      EXPECT_NE(t.find("ASN1BitString::setBitString-nLen(1),The input data value is null."), std::string::npos);
    }
  }
}

TEST(ASN1BitString, GetBits) {
  // The encoding is tag 03, length 03, then content 06 40 80. Here 06 is the unused-bit count
  // returned through the out parameter, and 4080 are the bits.
  ASN1BitString b(bs("0303064080"));
  ASSERT_EQ(b.getError(), 0);
  int unused = -1;
  EXPECT_EQ(hex(b.getBitString(unused)), "4080");
  EXPECT_EQ(unused, 6);
  EXPECT_EQ(b.getError(), 0);

  // An object with no content lacks even the unused-bit octet. It yields empty bits and 0 unused,
  // and sets error 1.
  ASN1BitString empty;
  unused = -1;
  EXPECT_EQ(empty.getBitString(unused).getLength(), 0);
  EXPECT_EQ(unused, 0);
  EXPECT_EQ(empty.getError(), 1);
  EXPECT_EQ(traceTail(empty), "ASN1BitString Format Error(Length = 0)");
}

TEST(ASN1OctetString, JoinsConstructedSegments) {
  struct Case {
    const char* name;
    const char* der;
    int code;
    const char* value;
  };
  // 0x24 is a constructed OCTET STRING. Each segment must be a primitive 04 with a definite length
  // inside the content; long form 81 02 is allowed. Indefinite outer content ends at 0000. Every
  // refused shape returns 3 and keeps the prefilled EE.
  const Case cases[] = {
      {"indefinite segments", "2480040201020401030000", 0, "010203"},
      {"empty segment first", "2406040004020102", 0, "0102"},
      {"long-form segment", "2405048102AABB", 0, "AABB"},
      {"primitive", "0403010203", 0, "010203"},
      {"explicit [0] around segments", "A0062404040201" "02", 0, "0102"},
      {"segment of another type", "240402020102", 3, "EE"},
      {"nested constructed segment", "2406240404020102", 3, "EE"},
      {"segment length past content", "2404040501020304", 3, "EE"},
      {"segment with indefinite length", "24040480AA00", 3, "EE"},
      {"segment without length", "240104", 3, "EE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASN1OctetString o;
    o.setValue(bs("EE"));
    EXPECT_EQ(o.fromASN1Object(bs(c.der)), c.code) << o.getErrorMessage().getString();
    EXPECT_EQ(hex(o.getValue()), c.value);
  }
  // After joining, the value encodes as one primitive OCTET STRING.
  ASN1OctetString joined(bs("2480040201020401030000"));
  EXPECT_EQ(hex(joined.toASN1Object()), "0403010203");
  ASN1OctetString wrong;
  EXPECT_EQ(wrong.fromASN1Object(bs("240402020102")), 3);
  std::string t = wrong.getErrorMessage().getString();
  // A wrong segment type fails inside the value extraction step (code 3). The innermost text names
  // the segment's tag 2.
  EXPECT_NE(t.find("ASN1OctetString::fromASN1Object-extractValue(3),["), std::string::npos) << t;
  EXPECT_EQ(traceTail(wrong), "TagType(2)is not ASN1_TAG_OCTETSTRING");
}

TEST(ASN1ObjectIdentifier, TextForms) {
  struct Case {
    const char* name;
    const char* text;
    int code;
    const char* content;  // expected value after the call (unchanged "2A03" on failure)
    const char* back;     // getOID(' ')
  };
  // The first two arcs combine as 40*X+Y. 2.999 gives 1079 = 8*128 + 55, encoded base 128 as 88
  // 37. 2 48 gives 128, encoded 81 00. Codes: 1 for more than 19 arcs, 2 for fewer than two, 3 for
  // out-of-range arcs. Any run of non-digits separates.
  const Case cases[] = {
      {"dotted rsaEncryption", "1.2.840.113549.1.1.1", 0, "2A864886F70D010101", "1 2 840 113549 1 1 1"},
      {"blank form", "1 2 840 113549 1 1 1", 0, "2A864886F70D010101", "1 2 840 113549 1 1 1"},
      {"mixed, repeated and outer separators", " .1..2 .840.113549-1,1;1. ", 0, "2A864886F70D010101",
       "1 2 840 113549 1 1 1"},
      {"X.690 example 2.999.3", "2.999.3", 0, "883703", "2 999 3"},
      {"first arc 2, second 39", "2 39", 0, "77", "2 39"},
      {"first arc 2, second 40", "2 40", 0, "78", "2 40"},
      {"first arc 2, second 48", "2 48", 0, "8100", "2 48"},
      {"0 0", "0 0", 0, "00", "0 0"},
      {"1 39", "1 39", 0, "4F", "1 39"},
      {"64-bit arc", "1 2 18446744073709551615", 0, "2A81FFFFFFFFFFFFFFFF7F", "1 2 18446744073709551615"},
      {"19 arcs", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19", 0,
       "2A030405060708090A0B0C0D0E0F10111213", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19"},
      {"20 arcs", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20", 1, "2A03", nullptr},
      {"one arc", "1", 2, "2A03", nullptr},
      {"no digits", "..", 2, "2A03", nullptr},
      {"arc beyond 64 bits", "1 2 18446744073709551616", 3, "2A03", nullptr},
      {"first arc 3", "3 1", 3, "2A03", nullptr},
      {"second arc 40 under 1", "1 40", 3, "2A03", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASN1ObjectIdentifier oid;
    // Prefilled 2A03 shows that a refused text leaves the content untouched.
    oid.setValue(bs("2A03"));
    EXPECT_EQ(oid.setOID(c.text), c.code);
    EXPECT_EQ(hex(oid.getValue()), c.content);
    if (c.back != nullptr) {
      EXPECT_STREQ(oid.getOID(' ').getString(), c.back);
      EXPECT_EQ(oid.getError(), 0);
    } else {
      // The failure text quotes the input verbatim, separators included.
      EXPECT_EQ(traceTail(oid), std::string("Value(") + c.text + ") is not ASN1 OID Format");
    }
  }
  // The separator passed to getOID chooses the output form; input separators are not kept.
  ASN1ObjectIdentifier dotted;
  dotted.setOID(ByteString("1 2 840 113549"));
  EXPECT_STREQ(dotted.getOID('.').getString(), "1.2.840.113549");
}

TEST(ASN1ObjectIdentifier, ReadingContent) {
  struct Case {
    const char* name;
    const char* content;
    int code;
    const char* text;
  };
  // Reading from content: a final octet with its top bit set (86) or a leading 0x80 padding octet
  // gives code 1, and empty gives 2. 2A is 42 = 40*1 + 2, so 19 subidentifiers become 20 arcs and
  // are accepted, while 20 subidentifiers (21 arcs) are refused. 88 37 is 1079, which gives arcs 2
  // and 999.
  const Case cases[] = {
      {"empty", "", 2, ""},
      {"last octet continues", "2A86", 1, ""},
      {"padded subidentifier", "2A8001", 1, ""},
      {"beyond 64 bits", "2A82808080808080808000", 1, ""},
      {"first subidentifier above 80", "8837", 0, "2 999"},
      {"19 subidentifiers", "2A0102030405060708090A0B0C0D0E0F101112", 0,
       "1 2 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18"},
      {"20 subidentifiers", "2A0102030405060708090A0B0C0D0E0F10111213", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASN1ObjectIdentifier oid;
    oid.setValue(bs(c.content));
    EXPECT_STREQ(oid.getOID(' ').getString(), c.text);
    EXPECT_EQ(oid.getError(), c.code);
    if (c.code != 0) {
      // Every read failure, whatever its code, has the same innermost text.
      EXPECT_EQ(traceTail(oid), "ASN1 OID Format Error");
    }
  }
}

}  // namespace
