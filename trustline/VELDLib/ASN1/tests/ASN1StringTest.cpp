// The character string types: the setters' character checks, their texts,
// and decoding without a check.
#include "ASN1BMPString.h"
#include "ASN1IA5String.h"
#include "ASN1NumericString.h"
#include "ASN1PrintableString.h"
#include "ASN1T61String.h"
#include "ASN1UTF8String.h"
#include "ASN1VisibleString.h"
#include "AsnTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

using asn1test::bs;
using asn1test::hex;

// Any name not matched above, "BMP" included, yields an ASN1BMPString. Every object comes back as
// an ASN1Object, so the tests below reach the string types only through the base class's setValue,
// getValue, fromASN1Object and getErrorMessage.
std::unique_ptr<ASN1Object> make(const std::string& type) {
  if (type == "IA5") return std::make_unique<ASN1IA5String>();
  if (type == "Printable") return std::make_unique<ASN1PrintableString>();
  if (type == "Numeric") return std::make_unique<ASN1NumericString>();
  if (type == "Visible") return std::make_unique<ASN1VisibleString>();
  if (type == "T61") return std::make_unique<ASN1T61String>();
  if (type == "UTF8") return std::make_unique<ASN1UTF8String>();
  return std::make_unique<ASN1BMPString>();
}

// Each case is a text, the code a setter must return (0 to accept, 1 to reject), and the expected
// error tail. A rejected text must leave the earlier value in place.
TEST(ASN1Strings, SetterCharacterChecks) {
  struct Case {
    const char* type;
    std::string text;
    int code;
    const char* tail;  // the error text after the header
  };
  // The error texts are matched literally, including the Visible form, which is unlike the others.
  // The T61, BMP and UTF8 cases expect bytes such as NUL and 0xFF to be accepted unchanged.
  const Case cases[] = {
      {"Printable", "Seoul 1-2 (Korea)", 0, nullptr},
      {"Printable", "a'()+,-./:=?Z", 0, nullptr},
      {"Printable", "user@host", 1, "Value(40)is not ASN1PrintableString"},
      {"Printable", "a*b", 1, "Value(2a)is not ASN1PrintableString"},
      {"IA5", "\x40\x7E text", 0, nullptr},
      {"IA5", "a\tb", 1, "Value(9)is not ASN1IA5String"},
      {"IA5", "a\x7F", 1, "Value(7f)is not ASN1IA5String"},
      {"IA5", "\xB0\xA1", 1, "Value(b0)is not ASN1IA5String"},
      {"Numeric", "0123 456", 0, nullptr},
      {"Numeric", "12-3", 1, "Value(2d)is not ASN1NumericString"},
      {"Visible", "\x40\x5C\x5E\x5F\x7C\x7E", 0, nullptr},
      {"Visible", "#", 1, "Char (232d)does not in ASN1_TAG_VISIBLESTRING"},
      {"Visible", "$", 1, "Char (242d)does not in ASN1_TAG_VISIBLESTRING"},
      {"Visible", "[", 1, "Char (5b2d)does not in ASN1_TAG_VISIBLESTRING"},
      {"Visible", "]", 1, "Char (5d2d)does not in ASN1_TAG_VISIBLESTRING"},
      {"Visible", "`", 1, "Char (602d)does not in ASN1_TAG_VISIBLESTRING"},
      {"Visible", "{", 1, "Char (7b2d)does not in ASN1_TAG_VISIBLESTRING"},
      {"Visible", "}", 1, "Char (7d2d)does not in ASN1_TAG_VISIBLESTRING"},
      {"T61", std::string("\x00\xFF\x1B", 3), 0, nullptr},
      {"BMP", std::string("\x00\x41\xAC\x00", 4), 0, nullptr},
      {"UTF8", std::string("\xEA\xB0\x80\x00\xFF", 5), 0, nullptr},
  };
  for (const Case& c : cases) {
    // The trace shows the text in hex because several texts hold NUL or non-ASCII bytes.
    SCOPED_TRACE(std::string(c.type) + " " + hex(ByteString(c.text.data(), static_cast<int>(c.text.size()))));
    // Every setter form goes through the same check.
    for (int form = 0; form < 3; ++form) {
      // Form 2 passes c_str(), which stops at the first NUL. A text with an embedded NUL would be
      // cut short there, so that form is skipped for it.
      if (form == 2 && c.text.find('\0') != std::string::npos) continue;
      std::unique_ptr<ASN1Object> s = make(c.type);
      // The seed value makes a rejection visible: after a failed set, getValue must still be
      // "3132".
      s->setValue(bs("3132"));  // "12", accepted by every type
      // The explicit length keeps embedded NUL bytes, which a plain C-string construction would
      // drop.
      const ByteString text(c.text.data(), static_cast<int>(c.text.size()));
      int code = form == 0   ? s->setValue(text)
                 : form == 1 ? s->setValue(c.text.data(), static_cast<int>(c.text.size()))
                             : s->setValue(c.text.c_str());
      EXPECT_EQ(code, c.code) << form;
      if (c.code == 0) {
        EXPECT_EQ(hex(s->getValue()), hex(text));
      } else {
        EXPECT_EQ(hex(s->getValue()), "3132");
        std::string t = s->getErrorMessage().getString();
        // The tail is everything after the first comma, which follows the header
        // "[file:line]Class::method-member(code)". None of the rejected tails contain a comma of
        // their own.
        EXPECT_EQ(t.substr(t.find(',') + 1), c.tail);
        // The header must name the type's own setValue, with member "data" and code 1, whichever
        // setter form was used.
        EXPECT_NE(t.find(std::string("]ASN1") + c.type + "String::setValue-data(1),"), std::string::npos) << t;
      }
    }
  }
}

// Each decoder returns 2 for a tag of the wrong universal type. It does not check the characters:
// 0x40 in a PrintableString and 0x2D in a NumericString both decode with code 0.
TEST(ASN1Strings, DecodersCheckTheTagOnly) {
  struct Case {
    const char* type;
    const char* der;
    int code;
    const char* tail;
  };
  // The der texts are hex: one tag byte, one short-form length byte, then the content.
  const Case cases[] = {
      {"Printable", "130140", 0, nullptr},  // 0x40 is no PrintableString character
      {"Numeric", "12012D", 0, nullptr},
      {"IA5", "160109", 0, nullptr},
      {"Visible", "1A0123", 0, nullptr},
      {"T61", "1401FF", 0, nullptr},
      {"BMP", "1E020041", 0, nullptr},
      {"Printable", "0C0141", 2, "TagType(12)is not ASN1_TAG_PRINTABLESTRING"},
      {"Numeric", "130131", 2, "TagType(19)is not ASN1_TAG_NUMERICSTRING"},
      {"IA5", "130141", 2, "TagType(19)is not ASN1_TAG_IA5STRING"},
      {"Visible", "040141", 2, "Tag(42d) is not ASN1_TAG_VISIBLESTRING"},
      {"T61", "130141", 2, "TagType(19) is not ASN1_TAG_T61STRING"},
      {"BMP", "0C0141", 2, "TagType(12) is not ASN1_TAG_BMPSTRING"},
      {"UTF8", "0C02C3A9", 0, nullptr},
      {"UTF8", "040141", 2, "Tag(42d) is not ASN1_TAG_UTF8STRING"},
      {"Printable", "860140", 0, nullptr},  // IMPLICIT [6]: any context number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.der);
    std::unique_ptr<ASN1Object> s = make(c.type);
    EXPECT_EQ(s->fromASN1Object(bs(c.der)), c.code);
    if (c.code == 0) {
      ByteString der = bs(c.der);
      // The decoded value must be the content alone, which starts after the two header bytes in
      // every case here.
      EXPECT_EQ(hex(s->getValue()), hex(der.subString(2, der.getLength() - 2)));
    } else {
      std::string t = s->getErrorMessage().getString();
      // Only the text after the last comma is compared. The wording of these tails differs between
      // types, for example "TagType(12)is" against "TagType(12) is".
      EXPECT_EQ(t.substr(t.rfind(',') + 1), c.tail);
    }
  }
}

// setUnicode reads little-endian UTF-16 units and stores UTF-8; getUnicode converts back. For
// example, "00AC4100" holds U+AC00 and U+0041, which become EA B0 80 and 41.
TEST(ASN1UTF8String, UnicodeConversions) {
  struct Case {
    const char* name;
    const char* ucs2;  // little-endian units given to setUnicode
    int code;
    const char* utf8;  // the value afterwards
    const char* back;  // getUnicode of that value
  };
  const Case cases[] = {
      {"Hangul and ASCII", "00AC4100", 0, "EAB08041", "00AC4100"},
      {"two-byte unit", "E900", 0, "C3A9", "E900"},
      {"last Hangul syllable", "A3D7", 0, "ED9EA3", "A3D7"},
      {"other three-byte unit", "AC20", 0, "E282AC", "AC20"},
      {"empty", "", 0, "", ""},
      {"odd length", "00AC41", 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASN1UTF8String s;
    // The old value shows that the odd-length input, rejected with code 1, still leaves an empty
    // value rather than "old".
    s.setValue("old");
    EXPECT_EQ(s.setUnicode(bs(c.ucs2)), c.code);
    EXPECT_EQ(hex(s.getValue()), c.utf8);
    EXPECT_EQ(hex(s.getUnicode()), c.back);
    // Even the rejected conversion leaves getError at 0.
    EXPECT_EQ(s.getError(), 0);
  }
}

// Python's codecs agree with the conversions over the whole BMP.
TEST(ASN1UTF8String, AgreesWithPythonCodecs) {
  // A fixed seed (5) makes the 200 strings repeat on every run. Surrogates (0xD800 to 0xDFFF) are
  // never picked, so each character is exactly one UTF-16 unit, and UTF-8 lengths of one, two and
  // three bytes all occur.
  const auto run = asn1test::python(R"(
import random
r = random.Random(5)
for _ in range(200):
    pick = lambda: r.choice([r.randint(0x20, 0x7E), r.randint(0xAC00, 0xD7A3), r.randint(0x80, 0x7FF),
                             r.randint(0x800, 0xD7FF), r.randint(0xE000, 0xFFFF)])
    t = ''.join(chr(pick()) for _ in range(r.randint(1, 40)))
    print(t.encode('utf-16-le').hex(), t.encode('utf-8').hex())
)");
  ASSERT_EQ(run.exit_code, 0);
  std::istringstream in(run.output);
  int seen = 0;
  // Each output line is one pair: the UTF-16LE hex, then the UTF-8 hex.
  for (std::string ucs2, utf8; in >> ucs2 >> utf8; ++seen) {
    SCOPED_TRACE(ucs2);
    ASN1UTF8String s;
    ASSERT_EQ(s.setUnicode(bs(ucs2)), 0);
    EXPECT_EQ(hex(s.getValue()), hex(bs(utf8)));
    EXPECT_EQ(hex(s.getUnicode()), hex(bs(ucs2)));
  }
  // The count catches output that stopped early, which would otherwise pass with fewer
  // comparisons.
  EXPECT_EQ(seen, 200);
}

}  // namespace
