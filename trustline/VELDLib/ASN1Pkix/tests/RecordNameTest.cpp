// The name records: names built with the records against pyasn1's DER
// encoder, the order of values in an RDN, the two directory-string choices
// and their setters and getters.
#include "RAttributeTypeAndValue.h"
#include "RDirectoryString.h"
#include "RRDNSequence.h"
#include "RRelativeDistinguishedName.h"
#include "RX520name.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::hex;
using rectest::text;

// UCS-2 little-endian texts, the form the UTF8String setters take.
const char kHongUcs2[] = "4dd638aed9b3";  // 홍길동
// The same three characters as UTF-8, nine bytes: what setUTF8String writes after the 0c09 header,
// and what getUTF8String turns back into kHongUcs2.
const char kHongUtf8[] = "ed998deab8b8eb8f99";

// setType failure is only an EXPECT, so the test goes on with an untyped record; setValue takes
// the value's whole DER, tag included, which getValue returns unchanged (130161 below).
RAttributeTypeAndValue attribute(const char* oid, const ByteString& value) {
  RAttributeTypeAndValue atv;
  EXPECT_EQ(atv.setType(oid), 0);
  atv.setValue(value);
  return atv;
}

TEST(RecordName, OneAttributeEncodesAsTheStandardSays) {
  RX520name a;
  ASSERT_EQ(a.setPrintableString(ByteString("a")), 0);
  RAttributeTypeAndValue cn = attribute("2.5.4.3", a.toASN1Object());
  RRelativeDistinguishedName rdn;
  ASSERT_EQ(rdn.add(cn), 0);
  RRDNSequence name;
  EXPECT_TRUE(name.isEmpty());
  ASSERT_EQ(name.add(rdn), 0);
  EXPECT_FALSE(name.isEmpty());
  EXPECT_EQ(hex(name.toASN1Object()), "300c310a30080603550403130161");

  RRDNSequence back(bs("300c310a30080603550403130161"));
  ASSERT_EQ(back.getError(), 0);
  ASSERT_EQ(back.getCount(), 1);
  RRelativeDistinguishedName rdnBack(back.get(0));
  ASSERT_EQ(rdnBack.getCount(), 1);
  RAttributeTypeAndValue atvBack(rdnBack.get(0));
  // setType takes the dotted form, but getType's text separates the arcs with spaces.
  EXPECT_EQ(text(atvBack.getType()), "2 5 4 3");
  EXPECT_EQ(hex(atvBack.getValue()), "130161");

  // clear empties the list, yet the record still writes an empty SEQUENCE (3000), the same as a
  // freshly built one, rather than nothing.
  name.clear();
  EXPECT_TRUE(name.isEmpty());
  EXPECT_EQ(hex(name.toASN1Object()), "3000");
  RRDNSequence fresh;
  EXPECT_EQ(hex(fresh.toASN1Object()), "3000");
}

// pyasn1 writes the same names: several RDNs, a multi-valued RDN (its values
// given here in the order DER sorts them, which pyasn1 applies), and every
// string type the records set.
TEST(RecordName, BuiltNamesMatchPyasn1) {
  RX520name country, korean, org, teletex, bmp;
  ASSERT_EQ(country.setPrintableString(ByteString("KR")), 0);
  // setUTF8String takes UCS-2 little-endian, so the record gets kHongUcs2 while the Python script
  // gets the text itself.
  ASSERT_EQ(korean.setUTF8String(bs(kHongUcs2)), 0);
  ASSERT_EQ(org.setPrintableString(ByteString("Trustline (Test), Ltd.")), 0);
  ASSERT_EQ(teletex.setTeletexString(ByteString("t61")), 0);
  ASSERT_EQ(bmp.setBMPString(bs("00410042")), 0);

  RRDNSequence name;
  const std::vector<std::vector<std::pair<const char*, ByteString>>> rdns = {
      {{"2.5.4.6", country.toASN1Object()}},
      {{"2.5.4.10", org.toASN1Object()}},
      {{"2.5.4.11", teletex.toASN1Object()}, {"2.5.4.3", korean.toASN1Object()}},
      {{"0.9.2342.19200300.100.1.1", bmp.toASN1Object()}},
  };
  for (const auto& values : rdns) {
    RRelativeDistinguishedName rdn;
    for (const auto& v : values) {
      RAttributeTypeAndValue atv = attribute(v.first, v.second);
      ASSERT_EQ(rdn.add(atv), 0);
    }
    ASSERT_EQ(name.add(rdn), 0);
  }
  // Kept as hex so it can be compared with the script's printed output.
  const std::string ours = hex(name.toASN1Object());

  // encoder.encode(value) puts each string's complete DER in 'value', the counterpart of giving
  // setValue the result of toASN1Object.
  const auto run = rectest::python(R"(
from pyasn1.codec.der import encoder
from pyasn1.type import char, univ
from pyasn1_modules import rfc5280
def atv(oid, value):
    a = rfc5280.AttributeTypeAndValue()
    a['type'] = univ.ObjectIdentifier(oid)
    a['value'] = encoder.encode(value)
    return a
rdns = [
    [atv('2.5.4.6', char.PrintableString('KR'))],
    [atv('2.5.4.10', char.PrintableString('Trustline (Test), Ltd.'))],
    [atv('2.5.4.11', char.TeletexString(b't61')), atv('2.5.4.3', char.UTF8String('홍길동'))],
    [atv('0.9.2342.19200300.100.1.1', char.BMPString('AB'))],
]
seq = rfc5280.RDNSequence()
for i, values in enumerate(rdns):
    rdn = rfc5280.RelativeDistinguishedName()
    for j, v in enumerate(values):
        rdn[j] = v
    seq[i] = rdn
print(encoder.encode(seq).hex())
)");
  // A failed run stops the test with this hint instead of comparing against empty output.
  ASSERT_EQ(run.exit_code, 0) << "python3-pyasn1-modules is required";
  // print ends its line with a newline, hence the appended "\n".
  EXPECT_EQ(ours + "\n", run.output);

  // And back: every value reads as the string it was set from.
  RRDNSequence back(bs(ours));
  ASSERT_EQ(back.getError(), 0);
  // Index 2 is the multi-valued RDN, and because order is kept, its second value is the UTF8String
  // common name.
  RRelativeDistinguishedName multi(back.get(2));
  ASSERT_EQ(multi.getCount(), 2);
  RX520name value(RAttributeTypeAndValue(multi.get(1)).getValue());
  ASSERT_EQ(value.getError(), 0);
  EXPECT_EQ(value.getBitMask(), RX520name::kUTF8String);
  // Reading back gives the UCS-2 text the setter took, so UCS-2 to UTF-8 and back loses nothing
  // for this text.
  EXPECT_EQ(hex(value.getUTF8String()), kHongUcs2);
}

// Adding b before a keeps that order when written, even though a's encoding is the smaller and DER
// sorting would put it first.
TEST(RecordName, RdnKeepsTheOrderOfItsValues) {
  RRelativeDistinguishedName rdn;
  RAttributeTypeAndValue b = attribute("2.5.4.3", bs("130162"));
  RAttributeTypeAndValue a = attribute("2.5.4.3", bs("130161"));
  ASSERT_EQ(rdn.add(b), 0);
  ASSERT_EQ(rdn.add(a), 0);
  // 31 14 is a SET of 20 bytes: the two 10-byte values.
  EXPECT_EQ(hex(rdn.toASN1Object()), "3114" "30080603550403130162" "30080603550403130161");
  // From bytes, appended without a test, and in the order decoded.
  ASSERT_EQ(rdn.add(bs("0500")), 0);
  RRelativeDistinguishedName back(rdn.toASN1Object());
  ASSERT_EQ(back.getError(), 0);
  EXPECT_EQ(hex(back.get(0)), "30080603550403130162");
  EXPECT_EQ(hex(back.get(2)), "0500");
  // A cleared RDN writes an empty SET, 3100.
  back.clear();
  EXPECT_EQ(hex(back.toASN1Object()), "3100");
}

TEST(RecordName, AttributeWithoutValue) {
  RAttributeTypeAndValue atv;
  ASSERT_EQ(atv.setType("2.5.4.3"), 0);
  const std::string der = hex(atv.toASN1Object());
  // With no value set, the writer emits a SEQUENCE holding only the OID, one component.
  EXPECT_EQ(der, "30050603550403");
  RAttributeTypeAndValue back;
  // The reader needs exactly two components, so this one-component encoding is refused with code
  // 2.
  EXPECT_EQ(back.fromASN1Object(bs(der)), 2);
  EXPECT_EQ(chain(back.getErrorMessage()), "RAttributeTypeAndValue::fromASN1Object-asnSeq(2),The number of components is not 2.");
  // A refused OID leaves the earlier type in place, as getType shows.
  EXPECT_EQ(atv.setType("x"), 1);
  EXPECT_EQ(chain(atv.getErrorMessage()).rfind("RAttributeTypeAndValue::setType-m_type(1),ASN1ObjectIdentifier::setOID", 0), 0u);
  EXPECT_EQ(text(atv.getType()), "2 5 4 3");
}

TEST(RecordName, X520nameSettersAndGetters) {
  RX520name n;
  ASSERT_EQ(n.setPrintableString(ByteString("Seoul 1-2 (Korea)")), 0);
  EXPECT_EQ(n.getBitMask(), RX520name::kPrintableString);
  // A refused value keeps the previous choice and encoding.
  EXPECT_EQ(n.setPrintableString(ByteString("a@b")), 1);
  EXPECT_EQ(chain(n.getErrorMessage()), "RX520name::setPrintableString-asnPrintableString(1),ASN1PrintableString::setValue-data(1),Value(40)is not ASN1PrintableString");
  EXPECT_EQ(n.getBitMask(), RX520name::kPrintableString);
  EXPECT_EQ(text(n.getPrintableString()), "Seoul 1-2 (Korea)");
  EXPECT_EQ(n.setUTF8String(bs("41")), 1);  // odd length
  EXPECT_EQ(n.getBitMask(), RX520name::kPrintableString);
  // The choice and bytes are those of the first setter: 0x11 is 17, the length of "Seoul 1-2
  // (Korea)".
  EXPECT_EQ(hex(n.toASN1Object()), "1311" + hex(ByteString("Seoul 1-2 (Korea)")));

  // Each setter makes its string's encoding the held one.
  struct Case {
    const char* name;
    int (RX520name::*set)(const ByteString&);
    const char* value;
    unsigned char choice;
    const char* encoding;
  };
  // Only setUTF8String converts its input; the teletex, universal and BMP setters put the given
  // bytes into the encoding unchanged, so the BMP input d64d is written big-endian as given.
  const Case cases[] = {
      {"teletex", &RX520name::setTeletexString, "e9", RX520name::kTeletexString, "1401e9"},
      {"universal", &RX520name::setUniversalString, "00000041", RX520name::kUniversalString, "1c0400000041"},
      {"utf8", &RX520name::setUTF8String, kHongUcs2, RX520name::kUTF8String, "0c09ed998deab8b8eb8f99"},
      {"bmp", &RX520name::setBMPString, "d64d", RX520name::kBMPString, "1e02d64d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RX520name v;
    ASSERT_EQ((v.*c.set)(bs(c.value)), 0);
    EXPECT_EQ(v.getBitMask(), c.choice);
    EXPECT_EQ(hex(v.toASN1Object()), c.encoding);
    // Decoding the expected DER chooses the same bit from the tag alone.
    RX520name back(bs(c.encoding));
    EXPECT_EQ(back.getBitMask(), c.choice);
  }

  // The getters read the held string by their own type, whatever was chosen.
  RX520name utf8(bs(std::string("0c09") + kHongUtf8));
  EXPECT_EQ(hex(utf8.getUTF8String()), kHongUcs2);
  EXPECT_EQ(utf8.getError(), 0);
  EXPECT_EQ(hex(utf8.getTeletexString()), kHongUtf8);  // any string's octets
  // The PrintableString getter does not fall back to raw octets: it returns an empty string and
  // sets the error to 1.
  EXPECT_EQ(utf8.getPrintableString().getLength(), 0);
  EXPECT_EQ(utf8.getError(), 1);
  EXPECT_EQ(chain(utf8.getErrorMessage()).rfind("RX520name::getPrintableString-asnPrintableString(1),", 0), 0u);
  EXPECT_EQ(utf8.getBMPString().getLength(), 0);
  EXPECT_EQ(utf8.getError(), 1);
  RX520name bmp(bs("1e02d64d"));
  EXPECT_EQ(hex(bmp.getBMPString()), "d64d");
  EXPECT_EQ(bmp.getError(), 0);
  RX520name universal(bs("1c0400000041"));
  EXPECT_EQ(hex(universal.getUniversalString()), "00000041");
  // Reading a BMPString's two bytes as UniversalString also fails, with error 1 on that record.
  EXPECT_EQ(bmp.getUniversalString().getLength(), 0);
  EXPECT_EQ(bmp.getError(), 1);
  // A record holding nothing gives an empty result with error 0, so only getError, not an empty
  // result, tells a failure.
  RX520name nothing;
  EXPECT_EQ(nothing.getTeletexString().getLength(), 0);
  EXPECT_EQ(nothing.getError(), 0);
}

TEST(RecordName, DirectoryStringChoicesAndTags) {
  RDirectoryString s(bs(std::string("0c09") + kHongUtf8));
  ASSERT_EQ(s.getError(), 0);
  EXPECT_EQ(s.getBitMask(), RDirectoryString::kUTF8String);
  // RDirectoryString's getters are spelled getUtf8String and so on, unlike RX520name, and also
  // return UCS-2 little-endian.
  EXPECT_EQ(hex(s.getUtf8String()), kHongUcs2);
  EXPECT_EQ(hex(s.toASN1Object()), std::string("0c09") + kHongUtf8);

  // Tagged EXPLICIT, as EDIPartyName holds it: [1] around the string, and
  // read back with the tag.
  s.setExplicit(1, 0x80);
  const std::string tagged = std::string("a10b0c09") + kHongUtf8;
  EXPECT_EQ(hex(s.toASN1Object()), tagged);
  RDirectoryString back(bs(tagged));
  ASSERT_EQ(back.getError(), 0);
  EXPECT_EQ(back.getBitMask(), RDirectoryString::kUTF8String);
  // The decode keeps the tag it found, tagged type 2 and option number 1, and so writes the same
  // bytes again.
  EXPECT_EQ(back.getTaggedType(), 2);
  EXPECT_EQ(back.getOptionTagNo(), 1);
  EXPECT_EQ(hex(back.toASN1Object()), tagged);
  // IMPLICIT replaces the string's tag, which cannot be read back.
  s.setImplicit(2, 0x80);
  // 82 09 replaces the 0c tag with a primitive context [2]; the length and content stay the same.
  const std::string implicit = std::string("8209") + kHongUtf8;
  EXPECT_EQ(hex(s.toASN1Object()), implicit);
  RDirectoryString unreadable;
  // With no string tag left to choose by, fromASN1Object returns 7.
  EXPECT_EQ(unreadable.fromASN1Object(bs(implicit)), 7);

  // Unlike the RX520name table, each row also holds the matching getter, which returns a
  // reference.
  struct Case {
    const char* name;
    int (RDirectoryString::*set)(const ByteString&);
    ByteString& (RDirectoryString::*get)();
    const char* value;
    unsigned char choice;
    const char* encoding;
  };
  const Case cases[] = {
      {"teletex", &RDirectoryString::setTeletexString, &RDirectoryString::getTeletexString, "e9",
       RDirectoryString::kTeletexString, "1401e9"},
      {"printable", &RDirectoryString::setPrintableString, &RDirectoryString::getPrintableString, "4142",
       RDirectoryString::kPrintableString, "13024142"},
      {"universal", &RDirectoryString::setUniversalString, &RDirectoryString::getUniversalString, "00000041",
       RDirectoryString::kUniversalString, "1c0400000041"},
      {"utf8", &RDirectoryString::setUtf8String, &RDirectoryString::getUtf8String, kHongUcs2,
       RDirectoryString::kUTF8String, "0c09ed998deab8b8eb8f99"},
      {"bmp", &RDirectoryString::setBmpString, &RDirectoryString::getBmpString, "d64d",
       RDirectoryString::kBMPString, "1e02d64d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RDirectoryString v;
    // The printable row gives "4142" as hex, which bs turns into the bytes of "AB".
    ASSERT_EQ((v.*c.set)(bs(c.value)), 0);
    EXPECT_EQ(v.getBitMask(), c.choice);
    EXPECT_EQ(hex(v.toASN1Object()), c.encoding);
    RDirectoryString back(bs(c.encoding));
    ASSERT_EQ(back.getError(), 0);
    EXPECT_EQ(back.getBitMask(), c.choice);
    // Each getter returns exactly the setter's input, which for utf8 means UCS-2 again.
    EXPECT_EQ(hex((back.*c.get)()), c.value);
    EXPECT_EQ(back.getError(), 0);
  }

  // A refused value keeps the member and the choice; the texts carry the
  // method names callers have always seen.
  RDirectoryString keep;
  ASSERT_EQ(keep.setUtf8String(bs(kHongUcs2)), 0);
  // An odd UCS-2 length is refused with 1; the member and the choice stay as they were.
  EXPECT_EQ(keep.setUtf8String(bs("41")), 1);
  EXPECT_EQ(keep.getBitMask(), RDirectoryString::kUTF8String);
  EXPECT_EQ(hex(keep.getUtf8String()), kHongUcs2);
  EXPECT_EQ(keep.setPrintableString(ByteString("a@b")), 1);
  // The text begins with the record's own method and member names, ahead of the inner record's
  // message.
  EXPECT_EQ(chain(keep.getErrorMessage()).rfind("RDirectoryString::setPrintableString-m_printableString(1),", 0), 0u);
  EXPECT_EQ(keep.getBitMask(), RDirectoryString::kUTF8String);
}

}  // namespace
