// General names as caption and value texts, the otherName, X.400 and EDI
// texts, and the distribution-point texts and address split, over names
// made by the openssl command line, by pyasn1 and small hand-made ones.
#include "PCRLDistPointsUtil.h"
#include "PGeneralNameUtil.h"
#include "RGeneralNames.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::cp949;
using rectest::element;
using rectest::hex;
using rectest::nameFixture;
using rectest::seq;
using rectest::text;

// Hex of the string's own bytes, used as the content of IA5String elements and of the UTF8String
// in the directory name.
std::string ia5(const std::string& s) {
  return testing_support::ToHex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Values pyasn1 builds from the PKIX and identity-data definitions, by name:
// an identifyData otherName with and without a VID, one whose value is no
// identifyData, EDI party names in Hangul and an IMPLICIT-tagged ORAddress.
const std::map<std::string, std::string>& pyasn1Names() {
  // The static lambda runs the Python script once per process. Every test then reads the same
  // name-to-hex map.
  static const std::map<std::string, std::string> names = [] {
    const auto run = rectest::python(R"PY(
from pyasn1.type import univ, char, namedtype, tag
from pyasn1.codec.der import encoder
from pyasn1_modules import rfc5280
def other(type_id, inner):
    o = rfc5280.AnotherName().subtype(implicitTag=tag.Tag(tag.tagClassContext, tag.tagFormatConstructed, 0))
    o['type-id'] = univ.ObjectIdentifier(type_id)
    o['value'] = univ.Any(encoder.encode(inner)).subtype(explicitTag=tag.Tag(tag.tagClassContext, tag.tagFormatConstructed, 0))
    return encoder.encode(o)
class AlgId(univ.Sequence):
    componentType = namedtype.NamedTypes(namedtype.NamedType('a', univ.ObjectIdentifier()), namedtype.NamedType('p', univ.Null()))
def vid(alg):
    v = univ.Sequence(componentType=namedtype.NamedTypes(
        namedtype.NamedType('hashAlg', AlgId()),
        namedtype.NamedType('virtualID', univ.OctetString().subtype(explicitTag=tag.Tag(tag.tagClassContext, tag.tagFormatConstructed, 0)))))
    a = AlgId(); a['a'] = alg; a['p'] = univ.Null('')
    v['hashAlg'] = a; v['virtualID'] = bytes.fromhex('a1b2c3d4e5')
    return v
def identify(name, alg=None):
    infos = univ.SequenceOf(componentType=univ.Sequence(componentType=namedtype.NamedTypes(
        namedtype.NamedType('type', univ.ObjectIdentifier()), namedtype.NamedType('value', univ.Any()))))
    seq = univ.Sequence(componentType=namedtype.NamedTypes(
        namedtype.NamedType('realName', char.UTF8String()),
        namedtype.OptionalNamedType('userInfo', infos)))
    seq['realName'] = name
    if alg:
        info = infos.componentType.clone()
        info['type'] = '1.2.410.200004.10.1.1.1'
        info['value'] = encoder.encode(vid(alg))
        seq['userInfo'].append(info)
    return seq
print('id_vid', other('1.2.410.200004.10.1.1', identify('홍길동', '1.3.14.3.2.26')).hex())
print('id_vid_has160', other('1.2.410.200004.10.1.1', identify('Kim', '1.2.410.200004.1.2')).hex())
print('id_vid_other', other('1.2.410.200004.10.1.1', identify('Kim', '2.16.840.1.101.3.4.2.1')).hex())
print('id_plain', other('1.2.410.200004.10.1.1', identify('홍길동')).hex())
print('id_bad', other('1.2.410.200004.10.1.1', char.UTF8String('abc')).hex())
print('serial', other('2.5.4.5', char.PrintableString('1234')).hex())
print('private', other('1.3.6.1.4.1.55555.1', univ.Integer(5)).hex())
def edi(party, assigner=None):
    e = rfc5280.EDIPartyName().subtype(implicitTag=tag.Tag(tag.tagClassContext, tag.tagFormatConstructed, 5))
    if assigner is not None:
        e['nameAssigner'].setComponentByName(assigner[0], assigner[1])
    e['partyName'].setComponentByName(party[0], party[1])
    return encoder.encode(e)
print('edi_utf8', edi(('utf8String', '한국')).hex())
print('edi_bmp', edi(('bmpString', '한국'), ('printableString', 'KISA')).hex())
print('edi_universal', edi(('universalString', 'ab')).hex())
a = rfc5280.ORAddress().subtype(implicitTag=tag.Tag(tag.tagClassContext, tag.tagFormatConstructed, 3))
a['built-in-standard-attributes']['country-name']['iso-3166-alpha2-code'] = 'KR'
print('x400_implicit', encoder.encode(a).hex())
)PY");
    // Each printed line is a key and its hex. A failed run leaves the map short, and named() then
    // returns "".
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::map<std::string, std::string> out;
    std::istringstream lines(run.output);
    std::string key, value;
    while (lines >> key >> value) out[key] = value;
    return out;
  }();
  return names;
}

// A name the script did not print gives "". The tests' ASSERT_FALSE on an empty input then stops
// the case instead of parsing nothing.
std::string named(const std::string& key) {
  const auto it = pyasn1Names().find(key);
  return it == pyasn1Names().end() ? "" : it->second;
}

TEST(GeneralNameText, EveryAlternative) {
  // Captions are expected in CP949, so the Hangul directory caption is converted before
  // comparison.
  const std::string directory = cp949("디렉토리 주소:\r\n\t").getString();
  // organizationIdentifier lies outside the DN table: it comes through by
  // its identifier.
  const std::string orgId =
      element("a4", seq(element("31", seq("0603550461" + element("0c", ia5("NTRKR-1234567"))))));
  // An EXPLICIT x400Address fixture whose every standard, domain-defined and extension attribute
  // shows up in the expected text.
  const ByteString x400 = nameFixture("x400/gn_x400.der");
  std::string x400Small = hex(nameFixture("x400/small.der"));
  // The first two hex digits, the outer tag, are replaced with a3, so the small ORAddress fixture
  // reads as a general name's x400Address.
  x400Small.replace(0, 2, "a3");
  // `code` is parseGeneralName's result and `choice` the alternative it reports. For example, 2 is
  // rfc822Name and 9 is registeredID, as the cases show.
  struct Case {
    const char* what;
    std::string der;
    int code;
    int choice;
    std::string caption;
    std::string value;
  };
  // For IPv6, the longest run of two or more zero groups becomes "::", the first run wins when two
  // are equal, and a single zero group stays "0". An address of another length prints as plain
  // hex.
  const Case cases[] = {
      {"rfc822Name", element("81", ia5("a@b.kr")), 0, 2, "RFC822 Name=", "a@b.kr"},
      {"dNSName", element("82", ia5("example.com")), 0, 3, "DNS Name=", "example.com"},
      {"URI", element("86", ia5("http://x/y")), 0, 7, "URL=", "http://x/y"},
      {"IPv4", "8704c0000207", 0, 8, "IP Address=", "192.0.2.7"},
      {"IPv6, a run of zeros", "871020010db8000000000000000000000001", 0, 8, "IP Address=", "2001:db8::1"},
      {"IPv6, one zero group stays", "871020010db8000000010001000100010001", 0, 8, "IP Address=",
       "2001:db8:0:1:1:1:1:1"},
      {"IPv6, the first of two equal runs", "871020010db8000000000001000000000001", 0, 8,
       "IP Address=", "2001:db8::1:0:0:1"},
      {"IPv6, the longer run later", "871020010000000000010000000000000001", 0, 8, "IP Address=",
       "2001:0:0:1::1"},
      {"IPv6, all zero", "871000000000000000000000000000000000", 0, 8, "IP Address=", "::"},
      {"IPv6, trailing run", "8710fe800000000000000000000000000000", 0, 8, "IP Address=", "fe80::"},
      {"an address of five octets", "87050102030405", 0, 8, "IP Address=", "0102030405"},
      {"registeredID", "88032a0304", 0, 9, "Registered ID=", "1 2 3 4"},
      {"otherName, kept whole", named("serial"), 0, 1, "Other Name:\r\n", ""},
      {"directoryName outside the table", orgId, 0, 5, directory, "2.5.4.97=NTRKR-1234567"},
      {"x400Address, EXPLICIT", hex(x400), 0, 4, "X400 Address=",
       "\tBuilt in standard attributes :\r\n\t\tCountry name=KR\r\n\t\tAdministration domain name=123"
       "\r\n\t\tNetwork address=0123456789\r\n\t\tTerminal identifier=term-1\r\n\t\tPrivate domain "
       "name=private\r\n\t\tOrganization name=Org\r\n\t\tNumeric user identifier=42\r\n\t\tPersonal "
       "name:\r\n\t\t\tSurname=Kim\r\n\t\t\tGiven name=Gil\r\n\t\t\tInitials=GD\r\n\t\t\tGeneration "
       "qualifier=III\r\n\t\tOrganizational unit names:\r\n\t\t\tDev\r\n\t\t\tOps\r\n\tBuilt in "
       "domain defined attributes:\r\n\t\tType[0]=type\r\n\t\tValue[0]=value\r\n\tExtension "
       "attributes:\r\n\t\tType[0]=05\r\n\t\tValue[0]=020107"},
      {"x400Address, IMPLICIT", named("x400_implicit"), 0, 4, "X400 Address=",
       "\tBuilt in standard attributes :\r\n\t\tCountry name=KR"},
      {"x400Address, numeric country", x400Small, 0, 4, "X400 Address=",
       "\tBuilt in standard attributes :\r\n\t\tCountry name=450\r\n\t\tOrganization name=Org"},
      {"ediPartyName, EXPLICIT", hex(nameFixture("x400/gn_edi.der")), 0, 6, "EDIParty Name=",
       "\tName Assigner=assigner\r\n\tParty Name=party"},
      {"ediPartyName, UTF8String in Hangul", named("edi_utf8"), 0, 6, "EDIParty Name=",
       std::string("\tParty Name=") + cp949("한국").getString()},
      {"ediPartyName, BMPString in Hangul", named("edi_bmp"), 0, 6, "EDIParty Name=",
       std::string("\tName Assigner=KISA\r\n\tParty Name=") + cp949("한국").getString()},
      {"ediPartyName, UniversalString as it is", named("edi_universal"), 0, 6, "EDIParty Name=",
       std::string("\tParty Name=") + std::string("\0\0\0a\0\0\0b", 8)},
      {"no general name", "020101", 1, 0, "", ""},
      {"an alternative beyond registeredID", "890101", 1, 0, "", ""},
      {"x400Address that is no ORAddress", "a3020500", 2, 4, "", ""},
  };
  // Each case starts from a fresh util, and from caption and value preset to "stale".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.der.empty());
    PGeneralNameUtil util;
    unsigned char choice = 0;
    ByteString caption("stale"), value("stale");
    ASSERT_EQ(util.parseGeneralName(bs(c.der), choice, caption, value), c.code)
        << chain(util.getErrorMessage());
    EXPECT_EQ(choice, c.choice);
    // A failing case checks only its code and choice. The caption and value are not part of the
    // expectation.
    if (c.code != 0) continue;
    EXPECT_EQ(text(caption), c.caption);
    // For an otherName (choice 1), the value text is the input DER itself, kept whole.
    EXPECT_EQ(text(value), c.choice == 1 ? text(bs(c.der)) : c.value);
  }
}

TEST(GeneralNameText, FailureTraces) {
  PGeneralNameUtil util;
  unsigned char choice = 0;
  ByteString caption, value;
  // The failing ORAddress parse shows up as parseX400Address's 1 nested inside parseGeneralName's
  // 2.
  ASSERT_EQ(util.parseGeneralName(bs("a3020500"), choice, caption, value), 2);
  EXPECT_EQ(chain(util.getErrorMessage())
                .rfind("PGeneralNameUtil::parseGeneralName-this(2),PGeneralNameUtil::parseX400Address-"
                       "orAddress(1),RORAddress::",
                       0),
            0u);
  ByteString out("kept");
  // An INTEGER is not an EDIPartyName: the result is 1 and the output keeps its earlier text.
  EXPECT_EQ(util.parseEDIPartyName(bs("020101"), out), 1);
  EXPECT_EQ(text(out), "kept");
  EXPECT_EQ(chain(util.getErrorMessage()).rfind("PGeneralNameUtil::parseEDIPartyName-ediPartyName(1),", 0), 0u);
}

TEST(GeneralNameText, OtherNames) {
  const std::string realName = cp949("홍길동").getString();
  // The second and third lines of a VID block. The hash name or OID text and the virtualID line
  // follow them.
  const std::string vidLines = "\r\n          VID:\r\n             " +
                               std::string(cp949("해쉬 알고리즘=").getString());
  // `blanks` and `lines` are passed to the util's constructor. The cases show that blanks of 2
  // prints octets as upper-case pairs separated by spaces.
  struct Case {
    const char* what;
    std::string der;
    int blanks, lines;
    int code;
    std::string text;
  };
  // An identifyData that does not read falls back to its DER as hex. A type with no caption is
  // shown by its OID followed by its DER.
  const Case cases[] = {
      {"identifyData with a SHA-1 VID", named("id_vid"), 0, 0, 0,
       "     identifyData:\r\n          " + std::string(cp949("실명=").getString()) + realName +
           vidLines + "SHA1\r\n             virtualID=a1b2c3d4e5"},
      {"the VID in upper-case pairs", named("id_vid"), 2, 0, 0,
       "     identifyData:\r\n          " + std::string(cp949("실명=").getString()) + realName +
           vidLines + "SHA1\r\n             virtualID=A1 B2 C3 D4 E5"},
      {"HAS-160 by name", named("id_vid_has160"), 0, 0, 0,
       "     identifyData:\r\n          " + std::string(cp949("실명=").getString()) + "Kim" +
           vidLines + "HAS160\r\n             virtualID=a1b2c3d4e5"},
      {"another hash by its identifier", named("id_vid_other"), 0, 0, 0,
       "     identifyData:\r\n          " + std::string(cp949("실명=").getString()) + "Kim" +
           vidLines + "2 16 840 1 101 3 4 2 1\r\n             virtualID=a1b2c3d4e5"},
      {"identifyData without a VID: two lines", named("id_plain"), 0, 0, 0,
       "     identifyData:\r\n          " + std::string(cp949("실명=").getString()) + realName},
      {"identifyData that does not read", named("id_bad"), 0, 0, 0, "     identifyData=0c03616263"},
      {"the same with intervals 2 and 0", named("id_bad"), 2, 0, 0, "     identifyData=0C 03 61 62 63"},
      {"a serial number", named("serial"), 0, 0, 0,
       "     " + std::string(cp949("일련번호=").getString()) + "130431323334"},
      {"a type of no caption", named("private"), 0, 0, 0, "     1 3 6 1 4 1 55555 1=020105"},
      {"no otherName", "a0030201ff", 0, 0, 1, "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.der.empty());
    // Each case builds its util with the case's display settings.
    PGeneralNameUtil util(c.blanks, c.lines);
    ByteString out("kept");
    EXPECT_EQ(util.parseOtherName(bs(c.der), out), c.code) << chain(util.getErrorMessage());
    EXPECT_EQ(text(out), c.text);
  }
}

// Every case first parses a two-name value, so each expectation also shows that nothing from that
// earlier parse survives.
TEST(DistributionPoints, TextsAndKeptNames) {
  const std::string directory = cp949("디렉토리 주소:\r\n\t").getString();
  const std::string uri1 = element("86", ia5("http://crl.example/1.crl"));
  const std::string uri2 = element("86", ia5("ldap://ldap.example/cn=CRL1"));
  const std::string uri3 = element("86", ia5("http://crl.example/3.crl"));
  const std::string uri4 = element("86", ia5("ldap://ldap.example/cn=CRL4"));
  // Builds a DistributionPoint whose distributionPoint [0] holds a fullName [0] containing the
  // given names, followed by `rest`.
  auto fullNamePoint = [](const std::string& names, const std::string& rest) {
    return seq(element("a0", element("a0", names)) + rest);
  };
  // `url` is what getDistributionPointURL reports and `fullNames` is what getFullNameCnt reports
  // after a successful parse.
  struct Case {
    const char* what;
    std::string value;
    int code;
    std::string text;
    std::string url;
    int fullNames;
  };
  // In the text, the first full name carries the "URL=" label and each later name goes on a line
  // of its own. With four names the count stops at 3, and the URL reported is the third name's
  // address.
  const Case cases[] = {
      {"openssl: a full name with reasons and a CRL issuer, and a relative name",
       hex(nameFixture("ext/cdp_all/2.5.29.31.der")), 0,
       "[1] CRL Distribution Point\r\n     Distribution Point Name:\r\n\t     Full Name: \r\n\t        "
       "  URL=http://crl.example/a.crl\r\n     CRL Reason= keyCompromise, cACompromise \r\n     CRL "
       "Issuer:\r\n\t     " + directory + "          cn=Kim,o=Org,c=KR\r\n[2] CRL Distribution "
       "Point\r\n     Distribution Point Name:\r\n\t     Issuer RDN \r\n",
       "http://crl.example/a.crl", 1},
      {"HTTP then LDAP: the label once", seq(fullNamePoint(uri1 + uri2, "")), 0,
       "[1] CRL Distribution Point\r\n     Distribution Point Name:\r\n\t     Full Name: \r\n\t        "
       "  URL=http://crl.example/1.crl\r\nldap://ldap.example/cn=CRL1",
       "http://crl.example/1.crl", 2},
      {"LDAP only", seq(fullNamePoint(uri2, "")), 0,
       "[1] CRL Distribution Point\r\n     Distribution Point Name:\r\n\t     Full Name: \r\n\t        "
       "  URL=ldap://ldap.example/cn=CRL1",
       "ldap://ldap.example/cn=CRL1", 1},
      {"four names: three kept, the last address wins", seq(fullNamePoint(uri1 + uri2 + uri3 + uri4, "")),
       0,
       "[1] CRL Distribution Point\r\n     Distribution Point Name:\r\n\t     Full Name: \r\n\t        "
       "  URL=http://crl.example/1.crl\r\nldap://ldap.example/cn=CRL1\r\nhttp://crl.example/3.crl\r\n"
       "ldap://ldap.example/cn=CRL4",
       "http://crl.example/3.crl", 3},
      {"reasons without a bit", seq(seq("810100")), 0,
       "[1] CRL Distribution Point\r\n\r\n     CRL Reason=", "", 0},
      {"every reason", seq(seq("810307ff80")), 0,
       "[1] CRL Distribution Point\r\n\r\n     CRL Reason= unused, keyCompromise, cACompromise, "
       "affiliationChanged, superseded, cessationOfOperation, certificateHold, privilegeWithdrawn, "
       "aACompromise ", "", 0},
      {"an otherName and a directory name", seq(fullNamePoint(named("serial") +
       element("a4", seq(element("31", seq("0603550403" + element("0c", "4b696d"))))), "")), 0,
       "[1] CRL Distribution Point\r\n     Distribution Point Name:\r\n\t     Full Name: \r\n\t        "
       "  Other Name:\r\n" + named("serial") + "\r\n               cn=Kim", "", 2},
      {"a CRL issuer of no directory name", seq(seq(element("a2", uri1))), 3,
       "[1] CRL Distribution Point\r\n", "", 0},
      {"no distribution points", "020101", 1, "stale", "", 0},
      {"a point that does not read", seq("020101"), 3, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PCRLDistPointsUtil util;
    // Whatever an earlier value held is dropped by the parse.
    ByteString earlier;
    // This earlier parse sets a URL and two full names, which the case's own parse must replace.
    ASSERT_EQ(util.parseCRLDistributionPoint(bs(seq(fullNamePoint(uri4 + uri3, ""))), earlier), 0);
    ByteString out("stale");
    EXPECT_EQ(util.parseCRLDistributionPoint(bs(c.value), out), c.code) << chain(util.getErrorMessage());
    // When a point cannot be read (3), the case leaves the output text unchecked.
    if (c.code != 3) {
      EXPECT_EQ(text(out), c.text);
    }
    if (c.code != 0) continue;
    EXPECT_EQ(text(util.getDistributionPointURL()), c.url);
    EXPECT_EQ(util.getFullNameCnt(), c.fullNames);
    // Asking for the index equal to the count, one past the last kept name, gives an empty text.
    EXPECT_EQ(text(util.getFullName(c.fullNames)), "");
  }
}

TEST(DistributionPoints, CrlIssuerAndNameFailures) {
  PCRLDistPointsUtil util;
  ByteString out;
  // The openssl-made fixture carries a CRL issuer, which can be read back both as text and as DER.
  ASSERT_EQ(util.parseCRLDistributionPoint(nameFixture("ext/cdp_all/2.5.29.31.der"), out), 0);
  EXPECT_EQ(text(util.getCRLIssuer(true)), "cn=Kim,o=Org,c=KR");
  // With false the issuer comes back as DER, starting with a SEQUENCE tag.
  EXPECT_EQ(hex(util.getCRLIssuer(false)).substr(0, 2), "30");
  EXPECT_EQ(text(util.getFullName(0)), "http://crl.example/a.crl");
  // A CRL issuer of no directory name: 5, and the issuer of the earlier
  // value no longer counts.
  const std::string point = seq(seq(element("a2", element("86", ia5("http://x/")))));
  PCRLDistPointsUtil fresh;
  // makeDistributionPointMessage on its own refuses a CRL issuer that holds a URI instead of a
  // directory name, returning 5.
  ASSERT_EQ(fresh.makeDistributionPointMessage(1, bs(seq(element("a2", element("86", ia5("http://x/"))))), out), 5);
  EXPECT_EQ(chain(fresh.getErrorMessage()), "PCRLDistPointsUtil::makeDistributionPointMessage-m_bsCRLIssuer(5),The ");
  // The same failure inside parseCRLDistributionPoint returns 3 with the 5 nested in its trace.
  ASSERT_EQ(util.parseCRLDistributionPoint(bs(point), out), 3);
  EXPECT_EQ(chain(util.getErrorMessage()),
            "PCRLDistPointsUtil::parseCRLDistributionPoint-tihs(3),"
            "PCRLDistPointsUtil::makeDistributionPointMessage-m_bsCRLIssuer(5),The ");
  // After the failed parse, the issuer left from the fixture's parse is empty.
  EXPECT_EQ(text(util.getCRLIssuer(true)), "");
  // A URI in a CRL issuer is no address, and the earlier one is gone.
  EXPECT_EQ(text(util.getDistributionPointURL()), "");
}

// Transport 1 is http and 2 is ldap, with default ports 80 and 389. The scheme matches in any case
// while the host keeps its case. An ldap path loses its leading slash; an http path keeps it.
TEST(DistributionPoints, AddressSplit) {
  struct Case {
    const char* address;
    int code;
    int transport;
    const char* host;
    int port;
    const char* path;
    const char* message;  // when code is not 0
  };
  // A colon in the path is not a port, and a bracketed IPv6 host keeps its brackets. The port must
  // be 1 to 65535 and all digits. A scheme not followed by "//" gives 1 and an unsupported scheme
  // gives 2.
  const Case cases[] = {
      {"HTTP://Crl.Example:8080/dir/a.crl", 0, 1, "Crl.Example", 8080, "/dir/a.crl", nullptr},
      {"http://crl.example/a.crl", 0, 1, "crl.example", 80, "/a.crl", nullptr},
      {"ldap://ldap.example/cn=CRL1,o=Org,c=KR", 0, 2, "ldap.example", 389, "cn=CRL1,o=Org,c=KR", nullptr},
      {"ldap://ldap.example:1389/cn=a", 0, 2, "ldap.example", 1389, "cn=a", nullptr},
      {"http://h/a:b", 0, 1, "h", 80, "/a:b", nullptr},
      {"http://h/a:80/b", 0, 1, "h", 80, "/a:80/b", nullptr},
      {"http://h", 0, 1, "h", 80, "", nullptr},
      {"http://[2001:db8::1]:8443/a", 0, 1, "[2001:db8::1]", 8443, "/a", nullptr},
      {"http://h:65535/", 0, 1, "h", 65535, "/", nullptr},
      {"http://h:65536/", 3, 0, "", 0, "", "Port(65536) is not a number from 1 to 65535"},
      {"http://h:0/", 3, 0, "", 0, "", "Port(0) is not a number from 1 to 65535"},
      {"http://h:/a", 3, 0, "", 0, "", "Port() is not a number from 1 to 65535"},
      {"http://h:80x/a", 3, 0, "", 0, "", "Port(80x) is not a number from 1 to 65535"},
      {"ftp://h/a", 2, 0, "", 0, "", "Not Supplied Transport : ftp"},
      {"http:/h/a", 1, 0, "", 0, "", "Transport is NOT Specified"},
  };
  // On failure the outputs are expected as 0 and "", not -1 and "stale", so getURL clears them
  // before it returns an error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    PCRLDistPointsUtil util;
    util.setURL(ByteString(c.address));
    int transport = -1, port = -1;
    ByteString host("stale"), path("stale");
    ASSERT_EQ(util.getURL(transport, host, port, path), c.code);
    EXPECT_EQ(transport, c.transport);
    EXPECT_EQ(text(host), c.host);
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(text(path), c.path);
    if (c.message != nullptr) {
      const std::string trace = chain(util.getErrorMessage());
      EXPECT_NE(trace.find(c.message), std::string::npos) << trace;
    }
  }
  // With no URL set, getURL returns 0 and clears every output.
  PCRLDistPointsUtil empty;
  int transport = -1, port = -1;
  ByteString host("stale"), path("stale");
  EXPECT_EQ(empty.getURL(transport, host, port, path), 0);
  EXPECT_EQ(transport, 0);
  EXPECT_EQ(port, 0);
  EXPECT_EQ(text(host) + text(path), "");
}

}  // namespace
