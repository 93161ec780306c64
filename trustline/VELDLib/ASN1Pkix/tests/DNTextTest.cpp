// Distinguished names as text: texts read into names that must equal, byte
// for byte, the names `openssl req -subj` made (OpenSSL's own text form
// differs, its DER does not); names written back as text, Korean ones
// checked through iconv; the failure codes of malformed texts; and the
// comparisons of texts and of names.
#include "RAttributeTypeAndValue.h"
#include "RRDNSequence.h"
#include "RRelativeDistinguishedName.h"
#include "RX520name.h"
#include "RecordTestUtil.h"
#include "UDNSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rectest::bs;
using rectest::hex;
using rectest::nameFixture;
using rectest::text;

// A UTF-8 text in code page 949; ASCII texts are the same in both.
ByteString cp949(const std::string& utf8) {
  for (unsigned char c : utf8) {
    if (c >= 0x80) return rectest::cp949(utf8);
  }
  return ByteString(utf8.data(), static_cast<int>(utf8.size()));
}

RRDNSequence nameOf(const ByteString& der) {
  RRDNSequence name;
  EXPECT_EQ(name.fromASN1Object(der), 0);
  return name;
}

RRDNSequence nameFromText(const std::string& utf8, int flag = 0) {
  RRDNSequence name;
  EXPECT_EQ(UDNSettings::Str2RDN(cp949(utf8), name, flag), 0) << utf8;
  return name;
}

// A name of single-attribute RDNs with the values' DER given in hex, in
// sequence order.
RRDNSequence nameOfValues(const std::vector<std::pair<const char*, std::string>>& rdns) {
  RRDNSequence name;
  for (const auto& r : rdns) {
    RAttributeTypeAndValue atv;
    EXPECT_EQ(atv.setType(r.first), 0);
    atv.setValue(bs(r.second));
    RRelativeDistinguishedName rdn;
    EXPECT_EQ(rdn.add(atv), 0);
    EXPECT_EQ(name.add(rdn), 0);
  }
  return name;
}

TEST(DNText, TextsReadIntoTheNamesOpensslMakes) {
  struct Case {
    const char* fixture;
    const char* text;  // UTF-8 here, code page 949 when handed over
    int flag;
  };
  const Case cases[] = {
      {"basic", "CN=Kim, OU=Dev, O=Org, C=KR", 0},
      // Blanks and tabs around names, values and commas, and names in any case.
      {"basic", "  cn = Kim ,\tOu=Dev,o=\t Org , C=KR  ", 0},
      {"basic_utf8", "CN=Kim, OU=Dev, O=Org, C=KR", 1},
      {"korean", "CN=홍길동, O=한국정보인증, C=KR", 0},
      // Hanja and symbols survive the code page conversion.
      {"hanja", "CN=金大中, O=韓國 ★ ㈜, C=KR", 0},
      // Inner runs of blanks become one space.
      {"hanja", "CN=金大中, O=韓國  \t ★ ㈜, C=KR", 0},
      // A value keeps its inner comma.
      {"inner_comma", "CN=Kim, O=A, Inc., C=KR", 0},
      // Every name of the table; ST is the street address, S the state.
      {"all_attributes",
       "CN=Name, E=a@b.kr, DC=example, DNQUALIFIER=q1, SERIALNUMBER=1234, BUSINESSCATEGORY=Gov, "
       "GENERATIONQUALIFIER=III, INITIALS=GD, GIVENNAME=Gil, SN=Kim, TITLE=Dr, OU=Unit, O=Org, "
       "ST=1 Main St, L=Seongnam, S=Gyeonggi, C=KR",
       0},
      {"all_attributes",
       "cn=Name,e=a@b.kr,dc=example,dnQualifier=q1,serialNumber=1234,businessCategory=Gov,"
       "generationQualifier=III,initials=GD,givenName=Gil,sn=Kim,title=Dr,ou=Unit,o=Org,"
       "street=1 Main St,l=Seongnam,s=Gyeonggi,c=KR",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ByteString der;
    ASSERT_EQ(UDNSettings::Str2DER(cp949(c.text), der, c.flag), 0);
    EXPECT_EQ(hex(der), hex(nameFixture(std::string("dn/") + c.fixture + ".der")));
  }
}

TEST(DNText, NamesWrittenAsText) {
  struct Case {
    const char* fixture;
    int code;
    const char* text;  // UTF-8 here; the library writes code page 949
  };
  const Case cases[] = {
      {"basic", 0, "cn=Kim,ou=Dev,o=Org,c=KR"},
      {"korean", 0, "cn=홍길동,o=한국정보인증,c=KR"},
      {"hanja", 0, "cn=金大中,o=韓國 ★ ㈜,c=KR"},
      {"inner_comma", 0, "cn=Kim,o=A, Inc.,c=KR"},
      {"all_attributes", 0,
       "cn=Name,e=a@b.kr,dc=example,dnQualifier=q1,serialNumber=1234,businessCategory=Gov,"
       "generationQualifier=III,initials=GD,givenName=Gil,sn=Kim,title=Dr,ou=Unit,o=Org,"
       "street=1 Main St,l=Seongnam,s=Gyeonggi,c=KR"},
      // The values of one RDN apart by "+", in stored (DER) order.
      {"multivalued", 0, "cn=Kim+ou=Dev,o=Org,c=KR"},
      {"bmp", 0, "cn=홍길동,c=KR"},
      {"teletex", 0, "cn=a_b,c=KR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    ByteString out("stale");
    EXPECT_EQ(UDNSettings::RDN2Str(nameOf(nameFixture(std::string("dn/") + c.fixture + ".der")), out),
              c.code);
    EXPECT_EQ(hex(out), hex(cp949(c.text)));
  }
}

TEST(DNText, TextOfANameReadsBackToTheSameName) {
  for (const char* fixture : {"basic", "korean", "hanja", "inner_comma", "all_attributes"}) {
    SCOPED_TRACE(fixture);
    const ByteString der = nameFixture(std::string("dn/") + fixture + ".der");
    ByteString t;
    ASSERT_EQ(UDNSettings::RDN2Str(nameOf(der), t), 0);
    ByteString again;
    ASSERT_EQ(UDNSettings::Str2DER(t, again, 0), 0);
    EXPECT_EQ(hex(again), hex(der));
  }
}

// A pair longer than any fixed working area is written whole.
TEST(DNText, LongPairsAreWrittenWhole) {
  const std::string value(300, 'v');
  RX520name v;
  ASSERT_EQ(v.setPrintableString(ByteString(value.c_str())), 0);
  ByteString out;
  ASSERT_EQ(UDNSettings::RDN2Str(nameOfValues({{"2.5.4.6", "13024b52"}, {"2.5.4.3", hex(v.toASN1Object())}}), out), 0);
  EXPECT_EQ(text(out), "cn=" + value + ",c=KR");
}

TEST(DNText, WritingRefusesWhatItCannotName) {
  struct Case {
    const char* what;
    RRDNSequence name;
    int code;
  };
  const Case cases[] = {
      {"an INTEGER value", nameOfValues({{"2.5.4.3", "020101"}}), 21},
      {"a context-tagged value", nameOfValues({{"2.5.4.3", "800161"}}), 21},
      // A UniversalString is refused; the pairs written before it stay.
      {"a UniversalString value",
       nameOfValues({{"2.5.4.3", "1c0c0000004b000000690000006d"}, {"2.5.4.6", "13024b52"}}), 10},
      {"a BMPString of an odd length", nameOfValues({{"2.5.4.3", "1e03004100"}}), 17},
      {"an RDN that is no SET", [] {
         RRDNSequence n;
         n.add(bs("300a06035504030c036b696d"));
         return n;
       }(), 1},
      {"an attribute that is no SEQUENCE", [] {
         RRDNSequence n;
         n.add(bs("31051303616263"));
         return n;
       }(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteString out;
    EXPECT_EQ(UDNSettings::RDN2Str(c.name, out), c.code);
    EXPECT_EQ(text(out), c.code == 10 ? "c=KR" : "");
  }
}

// Types outside the table come out as their dotted identifiers, string
// values as text and every other value as "#" and the hex of its encoding,
// wherever they stand in the name; the pairs after them follow.
TEST(DNText, TypesOutsideTheTableAreWrittenWhole) {
  const char* kPrivate = "1.3.6.1.4.1.55555.7";
  struct Case {
    const char* what;
    RRDNSequence name;
    int code;
    const char* text;  // UTF-8 here; the library writes code page 949
  };
  const Case cases[] = {
      {"organizationIdentifier between table types",
       nameOfValues({{"2.5.4.6", "13024b52"}, {"2.5.4.97", "130d4e54524b522d31323334353637"}, {"2.5.4.3", "13034b696d"}}),
       0, "cn=Kim,2.5.4.97=NTRKR-1234567,c=KR"},
      {"pseudonym first in the sequence, in UTF-8",
       nameOfValues({{"2.5.4.65", "0c09ed998deab8b8eb8f99"}, {"2.5.4.10", "13034f7267"}}), 0, "o=Org,2.5.4.65=홍길동"},
      {"a private type, BMPString", nameOfValues({{kPrivate, "1e06d64dae38b3d9"}}), 0, "1.3.6.1.4.1.55555.7=홍길동"},
      {"a private type, IA5String", nameOfValues({{kPrivate, "1603614062"}}), 0, "1.3.6.1.4.1.55555.7=a@b"},
      {"a private type, TeletexString", nameOfValues({{kPrivate, "1403615f62"}}), 0, "1.3.6.1.4.1.55555.7=a_b"},
      {"a private type, INTEGER", nameOfValues({{kPrivate, "020101"}, {"2.5.4.3", "13034b696d"}}), 0,
       "cn=Kim,1.3.6.1.4.1.55555.7=#020101"},
      {"a private type, SEQUENCE", nameOfValues({{kPrivate, "30050603550403"}}), 0,
       "1.3.6.1.4.1.55555.7=#30050603550403"},
      {"a private type, context-tagged", nameOfValues({{kPrivate, "80021abc"}}), 0, "1.3.6.1.4.1.55555.7=#80021ABC"},
      {"a private type, UniversalString", nameOfValues({{kPrivate, "1c080000004b00000069"}}), 0,
       "1.3.6.1.4.1.55555.7=#1C080000004B00000069"},
      // A table type still refuses a value it cannot show; the pair of the
      // outside type before it stays written.
      {"a table type with an INTEGER after it", nameOfValues({{"2.5.4.3", "020101"}, {kPrivate, "130161"}}), 21,
       "1.3.6.1.4.1.55555.7=a"},
      // A name that cannot be read still fails.
      {"a private type whose value is cut short", nameOfValues({{"2.5.4.3", "130161"}, {kPrivate, "1305"}}), 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteString out("stale");
    EXPECT_EQ(UDNSettings::RDN2Str(c.name, out), c.code);
    EXPECT_EQ(hex(out), hex(cp949(c.text)));
  }
}

// OpenSSL, writing every type as its identifier, writes the same pairs as
// RDN2Str for a name made by `openssl req` with organizationIdentifier,
// pseudonym and a private type in it. OpenSSL's reversed order also turns
// round the values inside an RDN, so the values of each RDN are compared
// as a set (the exact order is checked against the text itself).
TEST(DNText, TypesOutsideTheTableAsOpensslWritesThem) {
  const std::map<std::string, std::string> tableTypes = {{"cn", "2.5.4.3"}, {"o", "2.5.4.10"}, {"c", "2.5.4.6"}};
  auto rdnsOf = [&tableTypes](const std::string& t) {
    std::vector<std::set<std::string>> rdns;
    std::stringstream byComma(t);
    for (std::string rdn; std::getline(byComma, rdn, ',');) {
      std::set<std::string> pairs;
      std::stringstream byPlus(rdn);
      for (std::string pair; std::getline(byPlus, pair, '+');) {
        const size_t eq = pair.find('=');
        const auto known = tableTypes.find(pair.substr(0, eq));
        pairs.insert(known == tableTypes.end() ? pair : known->second + pair.substr(eq));
      }
      rdns.push_back(pairs);
    }
    return rdns;
  };
  ByteString out;
  ASSERT_EQ(UDNSettings::RDN2Str(nameOf(nameFixture("dn/outside_table.der")), out), 0);
  std::string openssl = text(nameFixture("dn/outside_table.openssl.txt"));
  while (!openssl.empty() && openssl.back() == '\n') openssl.pop_back();
  EXPECT_EQ(text(out), text(cp949("cn=Kim,2.5.4.65=홍길동+1.3.6.1.4.1.55555.7=a b,o=Org,2.5.4.97=NTRKR-1234567,c=KR")));
  // Code page 949 has no "," or "+" inside a double-byte character, so the
  // texts split alike in either code.
  EXPECT_EQ(rdnsOf(text(out)), rdnsOf(text(cp949(openssl)))) << openssl;
}

TEST(DNText, StringTypesFollowTheNameAndTheFlag) {
  struct Case {
    const char* text;
    int flag;
    const char* valueDer;  // the first RDN's value
  };
  const Case cases[] = {
      {"CN=Kim", 0, "13034b696d"},
      {"CN=Kim", 1, "0c034b696d"},
      {"CN=a_b", 0, "0c03615f62"},
      {"C=KR", 1, "13024b52"},
      {"SERIALNUMBER=12", 1, "13023132"},
      {"DNQUALIFIER=q", 1, "130171"},
      {"E=a@b", 0, "1603614062"},
      {"DC=kr", 1, "16026b72"},
      // "+" is part of a value, not a separator of values.
      {"CN=a+b", 0, "1303612b62"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RRDNSequence name = nameFromText(c.text, c.flag);
    ASSERT_EQ(name.getCount(), 1);
    RRelativeDistinguishedName rdn(name.get(0));
    ASSERT_EQ(rdn.getCount(), 1);
    RAttributeTypeAndValue atv(rdn.get(0));
    EXPECT_EQ(hex(atv.getValue()), c.valueDer);
  }
}

TEST(DNText, MalformedTextsGiveTheirCodesAndAnEmptyName) {
  const std::string longest = "CN=" + std::string(253, 'a');
  struct Case {
    std::string text;  // UTF-8
    int code;
    int rdns;  // on success
  };
  const Case cases[] = {
      {"", 0, 0},
      {longest, 0, 1},
      {longest + "a", 1, 0},
      {"GENERATIONQUALIFIER=a", 0, 1},
      {"GENERATIONQUALIFIERS=a", 2, 0},
      {"CN=Kim, NOSUCHNAME=a", 3, 0},
      // Without a comma the value before the next name is empty and the
      // next name starts one byte later: "im O", no name of the table.
      {"CN=Kim O=Org", 3, 0},
      {"E=홍", 4, 0},
      {"C=K_R", 6, 0},
      {"SERIALNUMBER=a@b", 6, 0},
      {"no pair at all", 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RRDNSequence out = nameFromText("CN=stale");
    ASSERT_EQ(out.getCount(), 1);
    EXPECT_EQ(UDNSettings::Str2RDN(cp949(c.text), out, 0), c.code);
    EXPECT_EQ(out.getCount(), c.rdns);
    ByteString der("stale");
    EXPECT_EQ(UDNSettings::Str2DER(cp949(c.text), der, 0), c.code == 0 ? 0 : 1);
  }
}

TEST(DNText, TextsCompare) {
  struct Case {
    const char* first;  // UTF-8
    const char* second;
    int code;
  };
  const Case cases[] = {
      {"CN=Kim, O=Org, C=KR", "CN=Kim, O=Org, C=KR", 0},
      // Byte-equal texts are not read at all.
      {"XX=unknown", "XX=unknown", 0},
      {"CN=Kim, O=Org, C=KR", "c=kr,  o = ORG,cn=kim", 0},
      {"CN=Kim  Lee, C=KR", "CN=Kim Lee,C=KR", 0},
      {"CN=홍길동, C=KR", "C=KR,CN=홍길동", 0},
      {"CN=홍길동, C=KR", "CN=홍길순, C=KR", 1},
      // Hangul values are compared byte for byte, never upper-cased.
      {"CN=홍a", "CN=홍A", 1},
      {"ST=Main", "STREET=Main", 0},
      {"S=Main", "ST=Main", 1},
      {"CN=Kim", "CN=Kim, C=KR", 1},
      {"", "CN=Kim", 1},
      {"CN=Kim", "", 1},
      // Each attribute of one text stands for one attribute of the other.
      {"CN=a, O=b", "CN=a, CN=a", 1},
      {"CN=a, CN=a", "CN=a, O=b", 1},
      {"CN=a, CN=a", "CN=a,CN=a", 0},
      // Two different texts without any attribute name nothing alike.
      {"abc", "def", 1},
      {"GENERATIONQUALIFIERS=a", "CN=a", 2},
      {"CN=a", "GENERATIONQUALIFIERS=a", 2},
      {"XX=a", "CN=a", 3},
      {"CN=a", "XX=a", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " | " + c.second);
    EXPECT_EQ(UDNSettings::CompareDN(cp949(c.first), cp949(c.second)), c.code);
  }
}

TEST(DNText, NamesCompare) {
  const RRDNSequence basic = nameOf(nameFixture("dn/basic.der"));
  const RRDNSequence basicUtf8 = nameOf(nameFixture("dn/basic_utf8.der"));
  const RRDNSequence multi = nameOf(nameFixture("dn/multivalued.der"));
  struct Case {
    const char* what;
    RRDNSequence first;
    RRDNSequence second;
    int compare;
    int contain;  // ContainRDN(first, second)
  };
  const Case cases[] = {
      {"itself", basic, basic, 0, 0},
      {"other order", basic, nameFromText("C=KR, CN=Kim, O=Org, OU=Dev"), 0, 0},
      {"letter case of PrintableString", nameFromText("CN=KIM, C=KR"), nameFromText("CN=kim, C=kr"), 0, 0},
      {"runs of blanks", nameOfValues({{"2.5.4.3", "130a204b696d20204c656520"}}),
       nameOfValues({{"2.5.4.3", "13074b696d204c6565"}}), 0, 0},
      {"PrintableString against UTF8String", basic, basicUtf8, 16, 16},
      {"UTF8String values alike", basicUtf8, nameFromText("CN=Kim, OU=Dev, O=Org, C=KR", 1), 0, 0},
      {"fewer RDNs", nameFromText("CN=Kim, C=KR"), basic, 1, 1},
      {"more RDNs", basic, nameFromText("CN=Kim, C=KR"), 1, 0},
      {"more RDNs, one missing", basic, nameFromText("CN=Lee, C=KR"), 1, 16},
      {"one RDN partnered once", nameFromText("CN=a, CN=a"), nameFromText("CN=a, O=b"), 16, 16},
      {"multi-valued first", multi, nameFromText("CN=Kim, O=Org, C=KR"), 3, 8},
      {"multi-valued second", nameFromText("CN=Kim, O=Org, C=KR"), multi, 8, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(UDNSettings::CompareRDN(c.first, c.second), c.compare);
    EXPECT_EQ(UDNSettings::ContainRDN(c.first, c.second), c.contain);
  }
}

TEST(DNText, FindAttribute) {
  const RRDNSequence basic = nameOf(nameFixture("dn/basic.der"));
  ByteString out("untouched");
  EXPECT_EQ(UDNSettings::FindAttribute("2 5 4 11", basic, out), 0);
  EXPECT_EQ(hex(out), "1303446576");
  out = "untouched";
  EXPECT_EQ(UDNSettings::FindAttribute("2 5 4 7", basic, out), 0);
  EXPECT_EQ(text(out), "untouched");
  EXPECT_EQ(UDNSettings::FindAttribute("2 5 4 11", nameOf(nameFixture("dn/multivalued.der")), out), 2);
}

TEST(DNText, EscapedTextIsUtf8) {
  struct Case {
    const char* text;  // UTF-8; handed over in code page 949
    int code;
    const char* escaped;  // UTF-8
  };
  const Case cases[] = {
      {"CN=a,b", 0, "CN=a\\,b"},
      {"cn = 홍+길 , O=x<y>;\"z\\", 0, "cn=홍\\+길,O=x\\<y\\>\\;\\\"z\\\\"},
      {"XX=kept", 0, "XX=kept"},
      {"no pair", 0, ""},
      {"", 1, ""},
      {"GENERATIONQUALIFIERS=a", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ByteString out;
    EXPECT_EQ(UDNSettings::EscapeDN(cp949(c.text), out), c.code);
    if (c.code == 0) {
      EXPECT_EQ(text(out), c.escaped);
    }
  }
}

TEST(DNText, ValueHelpers) {
  struct Case {
    unsigned char tag;
    const char* der;
    int code;
    const char* text;  // UTF-8
  };
  const Case cases[] = {
      {19, "13034b694d", 0, "kim"},
      {12, "0c09ed998deab8b8eb8f99", 0, "홍길동"},
      {30, "1e06d64dae38b3d9", 0, "홍길동"},
      {30, "1e03d64dae", 10, ""},
      {20, "1403615f62", 0, "a_b"},
      {22, "1603614062", 0, "a@b"},
      {22, "1303614062", 12, ""},
      {2, "020101", 14, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.der);
    ByteString v = bs(c.der);
    EXPECT_EQ(UDNSettings::NormalizeValue(c.tag, v), c.code);
    if (c.code == 0) {
      EXPECT_EQ(hex(v), hex(cp949(c.text)));
    }
  }

  ByteString printable("Kim Lee (x)");
  UDNSettings::UpperPrintable(printable);
  EXPECT_EQ(text(printable), "KIM LEE (X)");
  ByteString mixed = cp949("kim 홍");
  UDNSettings::UpperPrintable(mixed);
  EXPECT_EQ(hex(mixed), hex(cp949("kim 홍")));

  ByteString spaced(" \t a  =\tb ,  c \t");
  UDNSettings::CompressSpaces(1, spaced);
  EXPECT_EQ(text(spaced), "a = b , c");
  spaced = " \t a  =\tb ,  c \t";
  UDNSettings::CompressSpaces(0, spaced);
  EXPECT_EQ(text(spaced), "a =b, c");
}

}  // namespace
