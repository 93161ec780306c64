// The codec of ASN1Object: DER encoding with tagging, BER decoding with
// definite and indefinite lengths, high tag numbers and its failure codes.
// Byte tables follow X.690 (identifier, length and content octets).
#include "ASN1Integer.h"
#include "ASN1Object.h"
#include "ASN1ObjectIdentifier.h"
#include "ASN1OctetString.h"
#include "ASN1Sequence.h"
#include "ASN1UTCTime.h"
#include "AllocationProbe.h"
#include "AsnTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace {

using asn1test::bs;
using asn1test::hex;

// Chooses which setter the encode cases call before encoding; kNone calls neither, so the object
// stays untagged.
enum Tagging { kNone, kImplicit, kExplicit };

TEST(ASN1ObjectEncode, TaggingAndLengthForms) {
  // primitiveTag is the universal tag number given to setPrimitiveTag, tagNo goes to setImplicit
  // or setExplicit with class 0x80 (context-specific), and code is what getError must report after
  // encoding.
  struct Case {
    const char* name;
    unsigned char primitiveTag;
    Tagging tagging;
    int tagNo;
    std::string value;
    std::string expected;  // hex; "" with a code means failure
    int code;
  };
  // bs reads hex text, so these 400 and 600 characters become 200 and 300 value octets. 200
  // exceeds 127 and takes the long length form 81 C8 (one length octet, 0xC8 = 200), while 300 =
  // 0x012C needs two, 82 01 2C.
  const std::string v200(400, 'A'), v300(600, 'B');
  // Implicit [1] replaces identifier 04 by 0x80 | 1 = 81, while explicit [1] wraps the whole 04 02
  // 01 02 in A1 (0x80 | 0x20 | 1) with length 4. Tag 16 gains the constructed bit (30) and keeps
  // it under implicit tagging (A3). From 31 up the identifier is 1F plus base-128 digits, so 200 =
  // 1 * 128 + 72 gives BF 81 48. Tag 255 has no universal identifier, so it is refused untagged or
  // implicit, but explicit tagging writes the value as the content.
  const Case cases[] = {
      {"untagged", 4, kNone, 0, "0102", "04020102", 0},
      {"implicit [1]", 4, kImplicit, 1, "0102", "81020102", 0},
      {"explicit [1]", 4, kExplicit, 1, "0102", "A10404020102", 0},
      {"sequence gets the constructed bit", 16, kNone, 0, "020105", "3003020105", 0},
      {"implicit [3] sequence", 16, kImplicit, 3, "", "A300", 0},
      {"implicit [31] sequence, high tag", 16, kImplicit, 31, "", "BF1F00", 0},
      {"implicit [30] is still one octet", 4, kImplicit, 30, "05", "9E0105", 0},
      {"explicit [200], two tag digits", 2, kExplicit, 200, "05", "BF8148" "03" "020105", 0},
      {"implicit set [2]", 17, kImplicit, 2, "", "A200", 0},
      {"empty null", 5, kNone, 0, "", "0500", 0},
      {"200 bytes take 81 C8", 4, kNone, 0, v200, "0481C8" + v200, 0},
      {"300 bytes take 82 01 2C", 4, kNone, 0, v300, "0482012C" + v300, 0},
      {"no universal tag, untagged", 255, kNone, 0, "01", "", 1},
      {"no universal tag, implicit", 255, kImplicit, 1, "01", "", 1},
      {"negative tag number", 4, kImplicit, -1, "01", "", 2},
      {"bare holder tagged explicit keeps its inner element", 255, kExplicit, 0, "810105", "A003810105", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object per case, so no tagging or error carries over from the previous case.
    ASN1Object o;
    o.setPrimitiveTag(c.primitiveTag);
    o.setValue(bs(c.value));
    if (c.tagging == kImplicit) o.setImplicit(c.tagNo, 0x80);
    if (c.tagging == kExplicit) o.setExplicit(c.tagNo, 0x80);
    // The returned reference is the object's own encoding buffer; both sides go through hex so a
    // mismatch prints as readable text.
    ByteString& der = o.toASN1Object();
    EXPECT_EQ(o.getError(), c.code);
    EXPECT_EQ(hex(der), hex(bs(c.expected)));
    // Either failure code, 1 or 2, leaves the buffer empty and puts the generic format error text
    // in the message.
    if (c.code != 0) {
      EXPECT_EQ(der.getLength(), 0);
      EXPECT_NE(std::string(o.getErrorMessage().getString()).find("ASN1 Format Error"), std::string::npos);
    }
  }
}

TEST(ASN1ObjectDecode, ElementsAndTagging) {
  // tagging is compared with getTaggedType (by the case names, 1 for implicit and 2 for explicit),
  // option is the tag number or -1 when untagged, primitiveTag is 255 where no universal tag was
  // read, and constructed is the 0x20 bit or 0. Failure rows fill only name, der and code.
  struct Case {
    const char* name;
    std::string der;
    int code;
    int tagging, option, primitiveTag;
    std::string value;
    int constructed;
  };
  // In A0 03 81 01 05 the inner identifier is itself a tag, so the value keeps the whole inner
  // element and the primitive tag stays 255. An indefinite 30 80 .. 00 00 yields its content
  // without the end-of-contents octets. 84 00 00 00 02 is a length of 2 spelled in four octets,
  // while 84 80 00 00 00 is 2^31 and is refused with code 9. A high-form tag number below 31, or
  // one starting with a 0x80 digit, is refused with code 3.
  const Case cases[] = {
      {"primitive", "04020102", 0, 0, -1, 4, "0102", 0},
      {"indefinite sequence", "30800201050000", 0, 0, -1, 16, "020105", 0x20},
      {"explicit [0] integer", "A003020105", 0, 2, 0, 2, "05", 0},
      {"explicit around a tagged element keeps it whole", "A003810105", 0, 2, 0, 255, "810105", 0},
      {"empty explicit", "A000", 0, 2, 0, 255, "", 0},
      {"implicit [1]", "81020102", 0, 1, 1, 255, "0102", 0},
      {"high implicit [31]", "9F1F0105", 0, 1, 31, 255, "05", 0},
      {"high explicit [31]", "BF1F03020105", 0, 2, 31, 2, "05", 0},
      {"high explicit [200]", "BF814803020105", 0, 2, 200, 2, "05", 0},
      {"high application constructed reads implicit", "7F1F0105", 0, 1, 31, 255, "05", 0},
      {"explicit indefinite outer", "A080020105" "0000", 0, 2, 0, 2, "05", 0},
      {"explicit indefinite around indefinite", "A080" "3080020105" "0000" "0000", 0, 2, 0, 16, "020105", 0x20},
      {"long form length", "048105" "0102030405", 0, 0, -1, 4, "0102030405", 0},
      {"four length octets", "0484000000020102", 0, 0, -1, 4, "0102", 0},
      {"trailing bytes are ignored", "0401AAFFFF", 0, 0, -1, 4, "AA", 0},
      {"constructed octet string kept as segments", "2403040101" "02", 0, 0, -1, 4, "040101", 0x20},
      // Failures.
      {"one byte", "04", 1, 0, 0, 0, "", 0},
      {"empty", "", 1, 0, 0, 0, "", 0},
      {"universal tag 13", "0D0100", 2, 0, 0, 0, "", 0},
      {"universal tag 31", "1F0100", 2, 0, 0, 0, "", 0},
      {"tag number of five octets", "9F8180800105", 3, 0, 0, 0, "", 0},
      {"tag number cut", "9F81", 3, 0, 0, 0, "", 0},
      {"tag number 30 in the high form", "9F1E0105", 3, 0, 0, 0, "", 0},
      {"private constructed tag 1 in the high form", "FF0100", 3, 0, 0, 0, "", 0},
      {"tag number 31 after a 0x80 octet", "BF801F03020105", 3, 0, 0, 0, "", 0},
      {"explicit long length past data", "A0820100020105", 4, 0, 0, 0, "", 0},
      {"explicit length of five octets", "A0850000000003020105", 4, 0, 0, 0, "", 0},
      {"explicit indefinite without end", "A080020105", 5, 0, 0, 0, "", 0},
      {"explicit short length past data", "A005020105", 7, 0, 0, 0, "", 0},
      {"explicit no length octet", "BF1F", 7, 0, 0, 0, "", 0},
      {"explicit inner tag 14", "A0020E00", 8, 0, 0, 0, "", 0},
      {"long length past data", "04820100AA", 9, 0, 0, 0, "", 0},
      {"length octets cut", "0482", 9, 0, 0, 0, "", 0},
      {"length of five octets", "04850000000001AA", 9, 0, 0, 0, "", 0},
      {"length of 2^31", "048480000000AA", 9, 0, 0, 0, "", 0},
      {"indefinite without end", "3080020105", 10, 0, 0, 0, "", 0},
      {"short length past data", "04050102", 12, 0, 0, 0, "", 0},
      {"explicit inner length past outer content", "A0030203050505", 12, 0, 0, 0, "", 0},
      {"explicit inner without length octet", "A00102", 12, 0, 0, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASN1Object o;
    // Seeds the value with EE so that a failed decode can be seen to leave it untouched.
    o.setValue(bs("EE"));
    // The decoder hands back its code as the return value; it is the constructor taking bytes that
    // stores it, as the constructor test shows.
    const int code = o.fromASN1Object(bs(c.der));
    EXPECT_EQ(code, c.code) << o.getErrorMessage().getString();
    EXPECT_EQ(o.getError(), 0);  // the decoder does not store its code
    if (c.code == 0) {
      EXPECT_EQ(o.getTaggedType(), c.tagging);
      EXPECT_EQ(o.getOptionTagNo(), c.option);
      EXPECT_EQ(o.getPrimitiveTag(), c.primitiveTag);
      EXPECT_EQ(hex(o.getValue()), hex(bs(c.value)));
      EXPECT_EQ(o.isConstructed(), c.constructed);
    } else {
      EXPECT_EQ(hex(o.getValue()), "EE");  // a failed decode keeps the value
      // Every failure trace starts with a file-and-line prefix closed by ']', followed by this
      // method name and the failing step.
      const std::string header = "]ASN1Object::fromASN1Object-";
      EXPECT_NE(std::string(o.getErrorMessage().getString()).find(header), std::string::npos);
    }
  }
}

TEST(ASN1ObjectDecode, ErrorTexts) {
  struct Case {
    const char* name;
    std::string der;
    const char* expectedTail;  // what follows the line number
  };
  // Nested failures chain their traces: the outer step name with the inner code in parentheses,
  // then the inner method's own bracketed trace.
  const Case cases[] = {
      {"short input", "04", "]ASN1Object::fromASN1Object-baData(1),ASN1 Format(Length) Error"},
      {"unknown universal tag", "0D0100",
       "]ASN1Object::fromASN1Object-checkASN1Member(2),[ASN1Object.cpp:N]ASN1Object::CheckASN1Member-tag(1),"
       "Tag(13) is not  ASN1 Member"},
      {"tag too long", "9F8180800105",
       "]ASN1Object::fromASN1Object-GetHighTag(3),[ASN1Object.cpp:N]ASN1Object::GetHighTag-nTagValue(0),"
       "Too Long(>4)"},
      {"tag number not in its shortest form", "9F1E0105",
       "]ASN1Object::fromASN1Object-GetHighTag(3),[ASN1Object.cpp:N]ASN1Object::GetHighTag-nTagValue(0),"
       "Tag number not in its shortest form"},
      {"short length", "04050102", "]ASN1Object::fromASN1Object-nValueLen(12),ASN1 Format(Length) Error"},
      {"indefinite without end", "3080020105",
       "]ASN1Object::fromASN1Object-Value Length(10),[ASN1Object.cpp:N]ASN1Object::findIndefiniteLengEnd-"
       "Value Length(5),Error at finding Indefinitive Length End(0x00 0x00)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASN1Object o;
    ASSERT_NE(o.fromASN1Object(bs(c.der)), 0);
    std::string trace = o.getErrorMessage().getString();
    // Line numbers are the implementation's own; compare the rest.
    for (size_t at = trace.find(".cpp:"); at != std::string::npos; at = trace.find(".cpp:", at + 1)) {
      // Replaces the digits between each ".cpp:" and the next ']' with N, so every nested trace
      // compares independently of line numbers; searching again from at + 1 moves past the prefix
      // just rewritten.
      trace.replace(at + 5, trace.find(']', at) - at - 5, "N");
    }
    const std::string head = "[ASN1Object.cpp:N";
    EXPECT_EQ(trace, head + c.expectedTail);
  }
}

TEST(ASN1ObjectDecode, NestedIndefiniteLengthsAreCapped) {
  struct Case {
    const char* name;
    int levels;
    int code;
  };
  // 64 nested indefinite levels decode, but one more is refused with code 10, the same code as an
  // indefinite length without its end; the 100000-level input must end with that code too.
  const Case cases[] = {{"64 levels", 64, 0}, {"65 levels", 65, 10}, {"100000 levels", 100000, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string der;
    // Each level opens a SEQUENCE with indefinite length (30 80); a NULL sits innermost and each
    // level is then closed by its own 00 00.
    for (int i = 0; i < c.levels; ++i) der += "\x30\x80";
    // The two-argument constructor keeps the zero octet, where conversion from a plain literal
    // would stop before it.
    der += std::string("\x05\x00", 2);
    for (int i = 0; i < c.levels; ++i) der += std::string(2, '\0');
    ASN1Object o;
    // The length is passed explicitly because the input contains zero octets.
    EXPECT_EQ(o.fromASN1Object(ByteString(der.data(), static_cast<int>(der.size()))), c.code);
  }
}

TEST(ASN1ObjectDecode, ConstructorKeepsTheDecoderResult) {
  // Unlike fromASN1Object, the constructor that decodes bytes keeps the decoder's code in
  // getError: 0 here, and 12 below, where a short-form length of 5 is followed by only two content
  // octets.
  EXPECT_EQ(ASN1Object(bs("04020102")).getError(), 0);
  EXPECT_EQ(ASN1Object(bs("04050102")).getError(), 12);
}

TEST(ASN1ObjectDecode, DecodingItsOwnBuffers) {
  ASN1Object o;
  ASSERT_EQ(o.fromASN1Object(bs("A0050403020105")), 0);
  ASSERT_EQ(hex(o.getValue()), "020105");
  // Passes the object's own value buffer as input, so source and destination are the same object;
  // the value 02 01 05 decodes as an INTEGER, leaving 05.
  ASSERT_EQ(o.fromASN1Object(o.getValue()), 0);
  EXPECT_EQ(hex(o.getValue()), "05");
}

TEST(ASN1ObjectCodec, DecodedElementsEncodeBack) {
  // Each decodable spelling must encode back to the same octets: untagged, explicit around an
  // element or around a tag, implicit low and high tag numbers, and a SEQUENCE.
  const char* cases[] = {"04020102", "A003020105", "A003810105", "81020102", "BF1F03020105",
                         "9F1F0105", "3003020105"};
  for (const char* der : cases) {
    SCOPED_TRACE(der);
    ASN1Object o;
    ASSERT_EQ(o.fromASN1Object(bs(der)), 0);
    // An implicit tag hides the universal type, so the decoded primitive tag is 255, which the
    // encoder refuses (code 1 in the encode cases). Any universal tag will do here, since the
    // implicit tag replaces it in the output.
    if (o.getTaggedType() == ASN1_IMPLICIT) o.setPrimitiveTag(ASN1_TAG_OCTETSTRING);
    EXPECT_EQ(hex(o.toASN1Object()), hex(bs(der)));
  }
}

// An identifier has one spelling, the one the encoder writes, and a tag
// holds what it read: what decodes writes back the bytes it came from, and
// other spellings are refused rather than rewritten.
TEST(ASN1ObjectCodec, IdentifiersAndEmptyTagsReadBackAsWritten) {
  // make builds the object under test, before is decoded into it first to show that nothing from
  // it leaks into the second decode, and text is a fragment that the refusal's trace must contain.
  struct Case {
    const char* name;
    std::function<ASN1Object*()> make;
    const char* before;  // decoded first into the same object, or ""
    const char* der;
    int code;
    const char* text;  // in the trace of a refusal
  };
  // The factories return raw pointers that the unique_ptr in the loop takes ownership of.
  const auto bare = [] { return new ASN1Object(); };
  const auto oid = [] { return new ASN1ObjectIdentifier(); };
  const auto sequence = [] { return new ASN1Sequence(); };
  // A2 00 is an explicit tag with empty content. A bare object accepts it and writes it back, but
  // an OID or SEQUENCE object refuses it with code 2 because no element of its type is inside; A2
  // 02 06 00 holds one. BF 80 81 48 spells 200 with a leading 0x80 digit and is refused. An OID
  // object reports a high-form 30 as code 1. Inside indefinite content, the inner 9F 01 is met
  // during the end search, giving code 10.
  const Case cases[] = {
      {"empty explicit tag", bare, "", "A200", 0, ""},
      {"empty explicit tag after an element of another type", bare, "0603550403", "A200", 0, ""},
      {"empty explicit high tag", bare, "0603550403", "BF2100", 0, ""},
      {"typed object refuses a tag with nothing inside", oid, "", "A200", 2, "TagType(255) is not ASN1_TAG_OID"},
      {"typed sequence the same", sequence, "", "A000", 2, "TagType(255)is not ASN1_TAG_SEQUENCE"},
      {"typed object with its element inside", oid, "", "A2020600", 0, ""},
      {"high tag 31", bare, "", "BF1F03020105", 0, ""},
      {"high tag 200", bare, "", "BF814803020105", 0, ""},
      {"tag 1 in the high form", bare, "", "FF0100", 3, "Tag number not in its shortest form"},
      {"tag 0 in the high form, indefinite", bare, "", "BF80000000", 3, "Tag number not in its shortest form"},
      {"tag 30 in the high form", oid, "", "9F1E0105", 1, "Tag number not in its shortest form"},
      {"tag 200 after a 0x80 octet", bare, "", "BF80814803020105", 3, "Tag number not in its shortest form"},
      {"inside an indefinite content", bare, "", "3080" "9F010105" "0000", 10,
       "Tag number not in its shortest form"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ASN1Object> o(c.make());
    // An empty before string skips the first decode.
    if (*c.before != '\0') {
      ASSERT_EQ(o->fromASN1Object(bs(c.before)), 0);
    }
    EXPECT_EQ(o->fromASN1Object(bs(c.der)), c.code) << o->getErrorMessage().getString();
    if (c.code == 0) {
      // Success must reproduce the input exactly, so each identifier that is read has the one
      // spelling the encoder writes.
      EXPECT_EQ(hex(o->toASN1Object()), hex(bs(c.der)));
    } else {
      EXPECT_NE(std::string(o->getErrorMessage().getString()).find(c.text), std::string::npos)
          << o->getErrorMessage().getString();
    }
  }
}

TEST(ASN1ObjectMember, ClassifiesIdentifierOctets) {
  struct Case {
    unsigned char octet;
    int code, tagging, primitiveTag, option, tagClass;
  };
  // tagClass is the octet masked with 0xE0 (class plus constructed bit) and is written even when
  // the octet is refused. Universal octets set the primitive tag and leave option alone; 13, 14,
  // 15, 29 and 31 are refused with 1. Other classes take the low five bits as option and the form
  // as tagging: constructed gives 2 (0xA3, 0x61) and primitive gives 1 (0x80, 0xDE). Low bits 31
  // (0x9F) give 3, meaning a high tag number follows, and leave option unset.
  const Case cases[] = {
      {0x02, 0, 0, 2, -7, 0x00},  {0x30, 0, 0, 16, -7, 0x20}, {0x1E, 0, 0, 30, -7, 0x00},
      {0x0D, 1, 0, -7, -7, 0x00}, {0x0E, 1, 0, -7, -7, 0x00}, {0x0F, 1, 0, -7, -7, 0x00},
      {0x1D, 1, 0, -7, -7, 0x00}, {0x1F, 1, 0, -7, -7, 0x00}, {0x80, 0, 1, -7, 0, 0x80},
      {0xA3, 0, 2, -7, 3, 0xA0},  {0x9F, 0, 3, -7, -7, 0x80}, {0x61, 0, 2, -7, 1, 0x60},
      {0xDE, 0, 1, -7, 30, 0xC0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.octet));
    ASN1Object o;
    // The out parameters start at sentinels, so the checks show which of them the classifier
    // writes.
    unsigned char primitive = 0xF9, tagging = 9, tagClass = 9;
    int option = -7;
    EXPECT_EQ(o.checkASN1Member(c.octet, primitive, tagging, option, tagClass), c.code);
    EXPECT_EQ(tagClass, c.tagClass);
    if (c.code == 0) {
      EXPECT_EQ(tagging, c.tagging);
      EXPECT_EQ(option, c.option);
      // -7 in the table means the primitive tag must keep its 0xF9 sentinel.
      EXPECT_EQ(c.primitiveTag == -7 ? 0xF9 : c.primitiveTag, primitive);
    }
  }
}

TEST(ASN1ObjectTagging, SettersAndClear) {
  // Each setter replaces both the tagging kind and the class; clearTag returns to the untagged
  // state with option -1 and class 0.
  ASN1Object o;
  o.setExplicit(3, 0x80);
  EXPECT_EQ(o.getTaggedType(), ASN1_EXPLICIT);
  EXPECT_EQ(o.getOptionTagNo(), 3);
  EXPECT_EQ(o.getTagClass(), 0x80);
  o.setImplicit(4, 0x40);
  EXPECT_EQ(o.getTaggedType(), ASN1_IMPLICIT);
  EXPECT_EQ(o.getTagClass(), 0x40);
  o.clearTag();
  EXPECT_EQ(o.getTaggedType(), ASN1_UNTAGGED);
  EXPECT_EQ(o.getOptionTagNo(), -1);
  EXPECT_EQ(o.getTagClass(), 0);
}

// Whatever a decode reads, the next one starts from a clean object, and a
// decode that fails leaves the object as it was before it.
TEST(ASN1ObjectDecode, ReusedObjectsStartClean) {
  // State is what the object reports after the second decode; constructed is compared with
  // isConstructed.
  struct State {
    int tagging, option, primitiveTag, constructed;
    const char* value;
  };
  struct Case {
    const char* name;
    std::function<ASN1Object*()> make;
    const char* first;   // decoded first, successfully
    const char* second;  // then this
    int code;            // of the second decode
    State after;
    const char* encoded;  // what the object then encodes (untagged)
  };
  // A failed second decode keeps the first element. This covers the INTEGER 05 after an explicit
  // tag holding an OCTET STRING (code 2) and the UTC time after a text with minute 60 (code 3). An
  // implicit identifier carries no universal tag, so after 9F 1F 01 05 the primitive tag 4 from
  // the earlier decode remains and is used by the untagged encoding, while the constructed flag is
  // reset.
  const Case cases[] = {
      {"integer after a wrong inner tag", [] { return new ASN1Integer(); }, "020105", "A0030401AA", 2,
       {0, -1, 2, 0, "05"}, "020105"},
      {"bare object after a refused inner identifier", [] { return new ASN1Object(); }, "0401AA", "A0020E00", 8,
       {0, -1, 4, 0, "AA"}, "0401AA"},
      {"constructed flag of an earlier element", [] { return new ASN1Object(); }, "24030401AA", "9F1F0105", 0,
       {1, 31, 4, 0, "05"}, "040105"},
      {"explicit around a tagged element after a constructed one", [] { return new ASN1Object(); }, "24030401AA",
       "A003810105", 0, {2, 0, 4, 0, "810105"}, "0403810105"},
      {"time after a text that fails its check (minute 60)", [] { return new ASN1UTCTime(); },
       "170B" "303830373033313230305A", "170B" "303830373033313236305A", 3,
       {0, -1, 23, 0, "303830373033313230305A"}, "170B" "303830373033313230305A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ASN1Object> o(c.make());
    ASSERT_EQ(o->fromASN1Object(bs(c.first)), 0) << o->getErrorMessage().getString();
    // Only the time case is also checked by instant; every other object compares a fixed 0.
    auto* time = dynamic_cast<ASN1UTCTime*>(o.get());
    const int64_t instant = time != nullptr ? time->getGMTTime() : 0;
    EXPECT_EQ(o->fromASN1Object(bs(c.second)), c.code);
    EXPECT_EQ(o->getTaggedType(), c.after.tagging);
    EXPECT_EQ(o->getOptionTagNo(), c.after.option);
    EXPECT_EQ(o->getPrimitiveTag(), c.after.primitiveTag);
    EXPECT_EQ(o->isConstructed(), c.after.constructed);
    EXPECT_EQ(hex(o->getValue()), c.after.value);
    if (time != nullptr) {
      EXPECT_EQ(time->getGMTTime(), instant);
    }
    // Drops the tagging of the second decode, so the encoding shows the value under the primitive
    // tag that remains.
    o->clearTag();
    EXPECT_EQ(hex(o->toASN1Object()), c.encoded);
  }
}

// Running out of memory is reported with a code and a text; no exception
// leaves the codec and nothing is half done.
TEST(ASN1ObjectCodec, OutOfMemoryIsReported) {
  // A 1 MiB value, twice kLimit, so the copies the codec makes of it exceed the limit handed to
  // FailFrom.
  const std::string big(1 << 20, 'v');
  constexpr size_t kLimit = 512 * 1024;
  const auto hasText = [](ASN1Object& o) {
    return std::string(o.getErrorMessage().getString()).find("Memory Allocation Error") != std::string::npos;
  };

  ASN1OctetString value;
  value.setValue(big.data(), static_cast<int>(big.size()));
  {
    allocation_probe::FailFrom fail(kLimit);
    // Encoding under the guard returns normally with code 3, an empty buffer and the memory text;
    // after the guard ends, the same object encodes and its error is back to 0.
    EXPECT_NO_THROW(value.toASN1Object());
    EXPECT_EQ(value.getError(), 3);
    EXPECT_EQ(value.toASN1Object().getLength(), 0);
    EXPECT_TRUE(hasText(value));
  }
  const ByteString der = value.toASN1Object();
  ASSERT_EQ(value.getError(), 0);

  // These objects are prepared before the guard, so the later checks depend only on the calls made
  // inside it.
  ASN1Object bare;
  bare.setValue(bs("EE"));
  ASN1OctetString typed;
  typed.setValue(bs("EE"));
  ASN1Sequence holder;
  // -1 adds the encoded element without a tag number; the sequence is encoded here, before the
  // guard, for the final decode.
  ASSERT_EQ(holder.addComponent(der, -1), 0);
  const ByteString sequence = holder.toASN1Object();
  {
    allocation_probe::FailFrom fail(kLimit);
    // A bare object reports 13 and a typed one reports 1 for the same failure, and both keep EE.
    EXPECT_EQ(bare.fromASN1Object(der), 13);
    EXPECT_TRUE(hasText(bare));
    EXPECT_EQ(hex(bare.getValue()), "EE");
    EXPECT_EQ(typed.fromASN1Object(der), 1);
    EXPECT_TRUE(hasText(typed));
    EXPECT_EQ(hex(typed.getValue()), "EE");
    // The component is there but cannot be copied out.
    EXPECT_EQ(holder.getComponent(0).getLength(), 0);
    EXPECT_EQ(holder.getError(), 2);
    EXPECT_TRUE(hasText(holder));
  }
  // Once the guard is gone, the same component copies out whole and the error resets; the sequence
  // then decodes with its one component.
  EXPECT_EQ(hex(holder.getComponent(0)), hex(der));
  EXPECT_EQ(holder.getError(), 0);
  ASN1Sequence decoded(sequence);
  EXPECT_EQ(decoded.getComponentCount(), 1);
}

}  // namespace
