// General names: every alternative of a subjectAltName that `openssl req`
// wrote, read and built again byte for byte; the X.400 and EDI party
// alternatives over hand-built `asn1parse -genconf` values; tagging by a
// container; malformed input and refused values; and every subject and
// issuer alternative name of the published certificate vectors, whose
// alternatives pyasn1 names.
#include "RAnotherName.h"
#include "RDirectoryString.h"
#include "REDIPartyName.h"
#include "RGeneralName.h"
#include "RGeneralNames.h"
#include "RORAddress.h"
#include "RRDNSequence.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::hex;
using rectest::nameFixture;
using rectest::text;

// Reads the eight-name fixture, checks each entry's choice and getter output, and re-encodes each
// entry. It then builds the same list with the setters and requires the result to match the
// fixture byte for byte.
TEST(RecordGeneralName, EveryAlternativeOfAnOpensslValue) {
  const ByteString value = nameFixture("ext/every_name/2.5.29.17.der");
  RGeneralNames names(value);
  ASSERT_EQ(names.getError(), 0);
  // The count must agree with the eight rows of the table below and with the loop bound, which are
  // checked against each other only through this assertion.
  ASSERT_EQ(names.getCount(), 8);
  struct Entry {
    unsigned char choice;
    std::string content;  // what the alternative's getter gives, in hex
  };
  // Rows follow the fixture's order. The other name's content keeps its explicit [0] wrapper (a0
  // 05 over a five-byte UTF8String), while the setter below takes the value untagged. Directory
  // names come back with lower-case types and no spaces, and registered IDs come back
  // space-separated, so getter text differs from setter input.
  const Entry entries[] = {
      {RGeneralName::kOtherName, "a0050c036b696d"},
      {RGeneralName::kRFC822Name, rectest::hex(ByteString("user@example.com"))},
      {RGeneralName::kDNSName, rectest::hex(ByteString("www.example.com"))},
      {RGeneralName::kDirectoryName, rectest::hex(ByteString("cn=Kim,o=Org,c=KR"))},
      {RGeneralName::kUniformResourceIdentifier, rectest::hex(ByteString("http://example.com/a"))},
      {RGeneralName::kIPAddress, "c0000207"},
      {RGeneralName::kIPAddress, "20010db8000000000000000000000001"},
      {RGeneralName::kRegisteredID, rectest::hex(ByteString("1 2 3 4"))},
  };
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    RGeneralName name(names.get(i));
    ASSERT_EQ(name.getError(), 0);
    ASSERT_EQ(name.getBitMask(), entries[i].choice);
    ByteString type;
    // The bit mask holds the alternative's constant, so it picks the getter that matches the held
    // encoding.
    switch (name.getBitMask()) {
      case RGeneralName::kOtherName:
        EXPECT_EQ(hex(name.getOtherName(type)), entries[i].content);
        // The type id comes back space-separated, although setOtherName below takes it dotted.
        EXPECT_EQ(text(type), "1 2 410 200004 10 1 1");
        break;
      case RGeneralName::kRFC822Name: EXPECT_EQ(hex(name.getRFC822Name()), entries[i].content); break;
      case RGeneralName::kDNSName: EXPECT_EQ(hex(name.getDNSName()), entries[i].content); break;
      case RGeneralName::kDirectoryName:
        EXPECT_EQ(hex(name.getDNformDirectoryName()), entries[i].content);
        break;
      case RGeneralName::kUniformResourceIdentifier:
        EXPECT_EQ(hex(name.getUniformResourceIdentifier()), entries[i].content);
        break;
      case RGeneralName::kIPAddress: EXPECT_EQ(hex(name.getIPAddress()), entries[i].content); break;
      case RGeneralName::kRegisteredID: EXPECT_EQ(hex(name.getRegisteredID()), entries[i].content); break;
    }
    // A getter that matches the held alternative must leave the error at 0, unlike the mismatched
    // getters tested further down.
    EXPECT_EQ(name.getError(), 0);
    // Each element must write back exactly the bytes the list handed out for it.
    EXPECT_EQ(hex(name.toASN1Object()), hex(names.get(i)));
  }

  // The same list built with the setters.
  std::vector<RGeneralName> built(8);
  // The value is passed untagged (UTF8String 0c 03 ...); the written name wraps it in [0], giving
  // the a005 content read above.
  ASSERT_EQ(built[0].setOtherName("1.2.410.200004.10.1.1", bs("0c036b696d")), 0);
  ASSERT_EQ(built[1].setRFC822Name(ByteString("user@example.com")), 0);
  ASSERT_EQ(built[2].setDNSName(ByteString("www.example.com")), 0);
  // Upper-case types and spaces after commas are accepted here, yet the encoding must still equal
  // the fixture, and the text reads back normalised.
  ASSERT_EQ(built[3].setDirectoryName(ByteString("CN=Kim, O=Org, C=KR")), 0);
  ASSERT_EQ(built[4].setUniformResourceIdentifier(ByteString("http://example.com/a")), 0);
  ASSERT_EQ(built[5].setIPAddress(bs("c0000207")), 0);
  ASSERT_EQ(built[6].setIPAddress(bs("20010db8000000000000000000000001")), 0);
  ASSERT_EQ(built[7].setRegisteredID("1.2.3.4"), 0);
  RGeneralNames list;
  for (RGeneralName& n : built) ASSERT_EQ(list.add(n), 0);
  // Equality with the fixture depends on the add order and on the text conversion reproducing the
  // encoding exactly.
  EXPECT_EQ(hex(list.toASN1Object()), hex(value));
}

// For both alternatives the getter returns the whole GeneralName encoding, the inner record reads
// that explicit form, and a setter given the untagged record rebuilds the fixture.
TEST(RecordGeneralName, X400AndEdiPartyAlternativesAreWrittenExplicit) {
  struct Case {
    const char* fixture;      // the GeneralName
    const char* inner;        // the record inside it
    unsigned char choice;
  };
  const Case cases[] = {{"x400/gn_x400.der", "x400/oraddress.der", RGeneralName::kX400Address},
                        {"x400/gn_edi.der", "x400/edi.der", RGeneralName::kEdiPartyName}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const ByteString der = nameFixture(c.fixture);
    RGeneralName read(der);
    ASSERT_EQ(read.getError(), 0);
    EXPECT_EQ(read.getBitMask(), c.choice);
    EXPECT_EQ(hex(read.toASN1Object()), hex(der));

    RGeneralName built;
    if (c.choice == RGeneralName::kX400Address) {
      // The X.400 getter hands back the entire tagged element, not just the inner content.
      EXPECT_EQ(hex(read.getX400Address()), hex(der));
      // The record reads the explicit form directly.
      RORAddress held(read.getX400Address());
      ASSERT_EQ(held.getError(), 0);
      EXPECT_EQ(held.getBitMask(), 0x03);
      RORAddress address(nameFixture(c.inner));
      ASSERT_EQ(address.getError(), 0);
      // The setter applies the GeneralName tag to what it writes. The following checks require the
      // caller's record to stay untagged and to encode as before.
      ASSERT_EQ(built.setX400Address(address), 0);
      EXPECT_EQ(address.getTaggedType(), ASN1_UNTAGGED);
      EXPECT_EQ(hex(address.toASN1Object()), hex(nameFixture(c.inner)));
    } else {
      EXPECT_EQ(hex(read.getEdiPartyName()), hex(der));
      REDIPartyName held(read.getEdiPartyName());
      ASSERT_EQ(held.getError(), 0);
      // The held EDI record carries the name assigner, matching the assigner-and-party fixture.
      EXPECT_EQ(held.getBitMask(), REDIPartyName::kNameAssigner);
      REDIPartyName party(nameFixture(c.inner));
      ASSERT_EQ(party.getError(), 0);
      ASSERT_EQ(built.setEdiPartyName(party), 0);
      // As with the X.400 address, the caller's EDI record keeps no tag after being set.
      EXPECT_EQ(party.getTaggedType(), ASN1_UNTAGGED);
    }
    EXPECT_EQ(built.getBitMask(), c.choice);
    // A built name must encode exactly like the name read from the fixture.
    EXPECT_EQ(hex(built.toASN1Object()), hex(der));
  }
}

// A caller's record tagged EXPLICIT [7] is written under [4] all the same. The caller's own tag
// settings are left as they were.
TEST(RecordGeneralName, DirectoryNameFromARecordKeepsTheCallersName) {
  RRDNSequence name;
  ASSERT_EQ(name.fromASN1Object(nameFixture("dn/korean.der")), 0);
  name.setExplicit(7, 0x80);
  RGeneralName g;
  ASSERT_EQ(g.setDirectoryName(name), 0);
  EXPECT_EQ(name.getTaggedType(), ASN1_EXPLICIT);
  EXPECT_EQ(name.getOptionTagNo(), 7);
  // Expected: an a4 element over the plain RDNSequence encoding, with no trace of the [7] tag.
  EXPECT_EQ(hex(g.toASN1Object()), rectest::element("a4", hex(nameFixture("dn/korean.der"))));
  // The DN text comes back as CP949 bytes, with lower-case attribute types.
  EXPECT_EQ(hex(g.getDNformDirectoryName()), hex(rectest::cp949("cn=홍길동,o=한국정보인증,c=KR")));

  RGeneralName empty;
  RRDNSequence none;
  ASSERT_EQ(empty.setDirectoryName(none), 0);
  // An empty RDNSequence writes as [4] over an empty SEQUENCE, a4 02 30 00. Its text is empty and
  // reading it sets no error.
  EXPECT_EQ(hex(empty.toASN1Object()), "a4023000");
  EXPECT_EQ(text(empty.getDNformDirectoryName()), "");
  EXPECT_EQ(empty.getError(), 0);
}

// A directory name with types outside the DN text's table shows whole.
TEST(RecordGeneralName, DirectoryNameWithTypesOutsideTheTableShowsWhole) {
  RRDNSequence name;
  ASSERT_EQ(name.fromASN1Object(nameFixture("dn/outside_table.der")), 0);
  RGeneralName g;
  ASSERT_EQ(g.setDirectoryName(name), 0);
  // Types outside the table appear as dotted identifiers. The values of a multi-valued RDN are
  // joined with '+', and a value holding a space is kept as it is.
  EXPECT_EQ(hex(g.getDNformDirectoryName()),
            hex(rectest::cp949("cn=Kim,2.5.4.65=홍길동+1.3.6.1.4.1.55555.7=a b,o=Org,2.5.4.97=NTRKR-1234567,c=KR")));
  EXPECT_EQ(g.getError(), 0);
}

// Untagged, a DNS name is 82 0c followed by its 12 bytes. A container's [0] tag, implicit or
// explicit, must wrap that whole element.
TEST(RecordGeneralName, ContainersTagIt) {
  RGeneralName dns;
  ASSERT_EQ(dns.setDNSName(ByteString("host.example")), 0);
  EXPECT_EQ(hex(dns.toASN1Object()), "820c" + hex(ByteString("host.example")));
  // Both tagging modes must yield the same a0 0e encoding: 0x0e is 14, the 2 header bytes plus 12
  // content bytes of the inner element.
  for (bool explicitTag : {false, true}) {
    SCOPED_TRACE(explicitTag);
    RGeneralName tagged;
    ASSERT_EQ(tagged.setDNSName(ByteString("host.example")), 0);
    if (explicitTag) {
      tagged.setExplicit(0, 0x80);
    } else {
      tagged.setImplicit(0, 0x80);
    }
    const std::string der = "a00e820c" + hex(ByteString("host.example"));
    EXPECT_EQ(hex(tagged.toASN1Object()), der);
    RGeneralName back;
    // Read with an implicit [0] setting, the decoder still accepts the explicit wrapper and finds
    // the DNS alternative inside it.
    back.setImplicit(0, 0x80);
    ASSERT_EQ(back.fromASN1Object(bs(der)), 0);
    EXPECT_EQ(back.getBitMask(), RGeneralName::kDNSName);
    EXPECT_EQ(text(back.getDNSName()), "host.example");
  }
}

// Every decode starts from a name holding a DNS name, so a failure must reset the choice to kNone.
// Codes: 3 for a tag no alternative uses, 2 for a lone tag byte, 1 for an empty tagged wrapper.
TEST(RecordGeneralName, MalformedAndRefused) {
  struct Decode {
    const char* what;
    const char* der;
    bool tagged;
    int code;
    const char* trace;
  };
  const Decode decodes[] = {
      {"a bare SEQUENCE", "3000", false, 3, "RGeneralName::fromASN1Object-m_ucBitMask(3),Any component is not chosen."},
      {"context tag [9]", "8900", false, 3, "RGeneralName::fromASN1Object-m_ucBitMask(3),Any component is not chosen."},
      {"an APPLICATION tag", "4200", false, 3, "RGeneralName::fromASN1Object-m_ucBitMask(3),Any component is not chosen."},
      {"no element", "82", false, 2, "RGeneralName::fromASN1Object-asnObj(2),"},
      {"an empty wrapper", "a000", true, 1, "RGeneralName::fromASN1Object-asnSeq(1),"},
  };
  for (const Decode& d : decodes) {
    SCOPED_TRACE(d.what);
    RGeneralName name;
    ASSERT_EQ(name.setDNSName(ByteString("kept")), 0);
    if (d.tagged) name.setImplicit(0, 0x80);
    EXPECT_EQ(name.fromASN1Object(bs(d.der)), d.code);
    // rfind(prefix, 0) == 0 means the trace starts with the expected text; nested records may add
    // more after it.
    EXPECT_EQ(chain(name.getErrorMessage()).rfind(d.trace, 0), 0u) << chain(name.getErrorMessage());
    EXPECT_EQ(name.getBitMask(), RGeneralName::kNone);
  }

  // A name with no alternative chosen writes nothing and reports error 1.
  RGeneralName fresh;
  EXPECT_EQ(fresh.toASN1Object().getLength(), 0);
  EXPECT_EQ(fresh.getError(), 1);
  EXPECT_EQ(chain(fresh.getErrorMessage()), "RGeneralName::toASN1Object-m_ucBitMask(1),Any component does not chosen.");

  // A refused value changes neither the choice nor the held name.
  struct Refused {
    const char* what;
    int (*set)(RGeneralName&);
    int code;
    const char* trace;
  };
  // Each refused setter must return its code and trace and leave the DNS name "kept" intact. That
  // name encodes as 82 04 followed by its four bytes.
  const Refused refused[] = {
      {"e-mail outside IA5", [](RGeneralName& n) { return n.setRFC822Name(bs("61ff62")); }, 1,
       "RGeneralName::setRFC822Name-asnRFC822Name(1),"},
      {"host outside IA5", [](RGeneralName& n) { return n.setDNSName(bs("ff")); }, 1,
       "RGeneralName::setDNSName-asnDNSName(1),"},
      {"URI outside IA5", [](RGeneralName& n) { return n.setUniformResourceIdentifier(bs("0a")); }, 1,
       "RGeneralName::setUniformResourceIdentifier-asnUniformResId(1),"},
      {"no identifier", [](RGeneralName& n) { return n.setRegisteredID("x"); }, 1,
       "RGeneralName::setRegisteredID-asnRegisteredID(1),"},
      {"other name without type", [](RGeneralName& n) { return n.setOtherName("", bs("0500")); }, 1,
       "RGeneralName::setOtherName-anotherName(1),RAnotherName::setTypeId-m_typeId(1),"},
      {"other name value no element", [](RGeneralName& n) { return n.setOtherName("1.2.3", bs("05")); }, 2,
       "RGeneralName::setOtherName-anotherName(2),RAnotherName::setValue-asnObject(1),"},
      // The text converter's own code and text stay out of the trace.
      {"DN text refused", [](RGeneralName& n) { return n.setDirectoryName(ByteString("XX=1")); }, 1,
       "RGeneralName::setDirectoryName-UDNSettings::Str2RDN(1)"},
      {"EDI party name that does not encode", [](RGeneralName& n) {
         // This record cannot encode, since no party name is chosen. Its code 2 shows in the
         // trace, while setEdiPartyName itself returns 1.
         REDIPartyName party;  // no party name chosen
         return n.setEdiPartyName(party);
       }, 1, "RGeneralName::setEdiPartyName-data(1),REDIPartyName::toASN1Object-m_partyName(2),"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    RGeneralName name;
    ASSERT_EQ(name.setDNSName(ByteString("kept")), 0);
    EXPECT_EQ(r.set(name), r.code);
    // Only the start of the trace is fixed; the nested record's text may follow.
    EXPECT_EQ(chain(name.getErrorMessage()).rfind(r.trace, 0), 0u) << chain(name.getErrorMessage());
    EXPECT_EQ(name.getBitMask(), RGeneralName::kDNSName);
    EXPECT_EQ(hex(name.toASN1Object()), "82046b657074");
  }

  // Getters read the held encoding as their own alternative.
  RGeneralName uri;
  // A getter for another alternative returns empty and sets error 1. getOtherName also leaves its
  // out-parameter unchanged.
  ASSERT_EQ(uri.setUniformResourceIdentifier(ByteString("http://a/")), 0);
  ByteString type("untouched");
  EXPECT_EQ(uri.getOtherName(type).getLength(), 0);
  EXPECT_EQ(uri.getError(), 1);
  EXPECT_EQ(text(type), "untouched");
  EXPECT_EQ(uri.getDNformDirectoryName().getLength(), 0);
  EXPECT_EQ(uri.getError(), 1);
}

// setValue takes the untagged value, and getValue returns it under [0]. The whole encoding is 30
// 12, because 11 bytes of identifier plus 7 bytes of value make 18.
TEST(RecordGeneralName, OtherName) {
  RAnotherName other;
  ASSERT_EQ(other.setTypeId("1 2 410 200004 10 1 1"), 0);
  ASSERT_EQ(other.setValue(bs("300302012a")), 0);
  EXPECT_EQ(hex(other.getValue()), "a005300302012a");
  const std::string der = "301206092a831a8c9a440a0101" "a005300302012a";
  EXPECT_EQ(hex(other.toASN1Object()), der);

  struct Case {
    const char* what;
    std::string der;
    int code;
    const char* type;
    std::string written;
  };
  // Decoding codes by fault: 1 not a SEQUENCE, 2 no type, 3 type not an identifier, 4 no value, 5
  // a third part. A value under [1] is accepted and written back under [1].
  const Case cases[] = {
      {"both parts", der, 0, "1 2 410 200004 10 1 1", der},
      // Whatever tag the value has; a third part is refused.
      {"a value under [1]", rectest::seq("06022a03" "a1020500"), 0, "1 2 3", rectest::seq("06022a03" "a1020500")},
      {"a third part", rectest::seq("06022a03" "a1020500" "0500"), 5, "", ""},
      {"no value", rectest::seq("06022a03"), 4, "", ""},
      {"no type", "3000", 2, "", ""},
      {"a type that is no identifier", rectest::seq("020101" "a0020500"), 3, "", ""},
      {"not a SEQUENCE", "0500", 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RAnotherName read;
    EXPECT_EQ(read.fromASN1Object(bs(c.der)), c.code);
    if (c.code == 0) {
      // Only successful rows check the type, which reads back space-separated.
      EXPECT_EQ(text(read.getTypeId()), c.type);
      EXPECT_EQ(hex(read.toASN1Object()), c.written);
    }
  }
}

// The EDI record requires its party name under [1]. The assigner is optional and shown by the bit
// mask. A sequence with only [0] fails with 7, an empty one with 2, and a party that is not a
// directory string with 6.
TEST(RecordGeneralName, EdiPartyName) {
  struct Case {
    const char* what;
    std::string der;
    int code;
    unsigned char bits;
    const char* trace;
  };
  const Case cases[] = {
      {"assigner and party", hex(nameFixture("x400/edi.der")), 0, REDIPartyName::kNameAssigner, ""},
      {"party only", hex(nameFixture("x400/edi_party_only.der")), 0, 0, ""},
      {"assigner only", rectest::seq("a0051303616263"), 7, 0,
       "REDIPartyName::fromASN1Object-asnSeq(7),partyName component's option number is not 1."},
      {"nothing", "3000", 2, 0, "REDIPartyName::fromASN1Object-nCount(2),At least 1 component is required."},
      {"a party that is no directory string", rectest::seq("a103020101"), 6, 0,
       "REDIPartyName::fromASN1Object-m_partyName(6),"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    REDIPartyName party;
    EXPECT_EQ(party.fromASN1Object(bs(c.der)), c.code);
    // Successful rows expect an empty prefix, which any trace starts with.
    EXPECT_EQ(chain(party.getErrorMessage()).rfind(c.trace, 0), 0u) << chain(party.getErrorMessage());
    if (c.code != 0) continue;
    EXPECT_EQ(party.getBitMask(), c.bits);
    // A successful read must write back the same bytes it read.
    EXPECT_EQ(hex(party.toASN1Object()), c.der);
  }

  REDIPartyName read(nameFixture("x400/edi.der"));
  // The party name in the fixture is a PrintableString.
  EXPECT_EQ(text(read.getPartyName().getPrintableString()), "party");

  // Built with the setters from untagged strings.
  RDirectoryString assigner, partyName;
  ASSERT_EQ(assigner.setUtf8String(bs("610073007300690067006e0065007200")), 0);
  ASSERT_EQ(partyName.setPrintableString(ByteString("party")), 0);
  REDIPartyName built;
  // The setters take untagged strings; the record adds the [0] and [1] tags itself when writing.
  ASSERT_EQ(built.setPartyName(partyName), 0);
  ASSERT_EQ(built.setNameAssigner(assigner), 0);
  EXPECT_EQ(built.getBitMask(), REDIPartyName::kNameAssigner);
  EXPECT_EQ(hex(built.toASN1Object()), hex(nameFixture("x400/edi.der")));
  // Setting the party name leaves the caller's string untagged.
  EXPECT_EQ(partyName.getTaggedType(), ASN1_UNTAGGED);

  RDirectoryString none;
  // An empty directory string is refused with 1. The trace names setIssuer, and the record's
  // earlier encoding is kept.
  EXPECT_EQ(built.setPartyName(none), 1);
  EXPECT_EQ(chain(built.getErrorMessage()).rfind("REDIPartyName::setIssuer-data(1),", 0), 0u);
  EXPECT_EQ(hex(built.toASN1Object()), hex(nameFixture("x400/edi.der")));
}

// An empty list both writes and reads as 3000. Asking it for element 0 gives an empty result and
// error 1.
TEST(RecordGeneralName, EmptyListsAreAccepted) {
  RGeneralNames empty;
  EXPECT_EQ(hex(empty.toASN1Object()), "3000");
  RGeneralNames read(bs("3000"));
  EXPECT_EQ(read.getError(), 0);
  EXPECT_EQ(read.getCount(), 0);
  EXPECT_EQ(read.get(0).getLength(), 0);
  EXPECT_EQ(read.getError(), 1);
}

// Every subject and issuer alternative name of the published certificate
// vectors: the alternative of each name is the one pyasn1 reads (its
// choice position plus one), and each name writes back as it came.
TEST(RecordGeneralName, PublishedAlternativeNames) {
  // The script walks the published vectors. It skips non-files, the ocsp and requests folders, and
  // files over 100000 bytes. It reads PEM blocks or raw DER as certificates and prints, for each
  // alternative-name extension that decodes wholly, the path, its hex value and the 1-based
  // alternative positions.
  const std::string script = R"PY(
import glob, os, re, sys
from pyasn1.codec.der import decoder
from pyasn1_modules import rfc5280
root = ")PY" + testing_support::PublishedVectorPath("x509") + R"PY("
pem = re.compile(rb"-----BEGIN CERTIFICATE-----(.*?)-----END CERTIFICATE-----", re.S)
import base64
ids = {rfc5280.id_ce_subjectAltName, rfc5280.id_ce_issuerAltName}
alternatives = rfc5280.GeneralName().componentType
for path in sorted(glob.glob(root + "/**/*", recursive=True)):
    # The large CRLs hold no alternative names but take long to parse.
    if not os.path.isfile(path) or "/ocsp/" in path or "/requests/" in path or os.path.getsize(path) > 100000:
        continue
    data = open(path, "rb").read()
    blobs = [base64.b64decode(b) for b in pem.findall(data)] or [data]
    for blob in blobs:
        try:
            cert, _ = decoder.decode(blob, asn1Spec=rfc5280.Certificate())
            exts = cert["tbsCertificate"]["extensions"]
        except Exception:
            continue
        if not exts.isValue:
            continue
        for ext in exts:
            if ext["extnID"] not in ids:
                continue
            value = bytes(ext["extnValue"])
            try:
                gns, rest = decoder.decode(value, asn1Spec=rfc5280.GeneralNames())
            except Exception:
                continue
            if rest:
                continue
            print(os.path.relpath(path, root), value.hex(),
                  ",".join(str(alternatives.getPositionByName(g.getName()) + 1) for g in gns))
)PY";
  const auto run = rectest::python(script);
  // A non-zero exit means the Python packages or vectors were not found.
  ASSERT_EQ(run.exit_code, 0) << "python3-pyasn1-modules and python3-cryptography-vectors are required";
  std::istringstream lines(run.output);
  std::string file, value, choices;
  int values = 0;
  // Each line splits into three fields at whitespace, so a printed path must contain no spaces.
  while (lines >> file >> value >> choices) {
    SCOPED_TRACE(file);
    ++values;
    RGeneralNames names(bs(value));
    ASSERT_EQ(names.getError(), 0);
    std::string mine;
    for (int i = 0; i < names.getCount(); ++i) {
      RGeneralName name(names.get(i));
      EXPECT_EQ(name.getError(), 0) << chain(name.getErrorMessage());
      if (!mine.empty()) mine += ",";
      // The comparison below requires each choice constant to equal pyasn1's position plus one in
      // GeneralName's component order.
      mine += std::to_string(name.getBitMask());
      EXPECT_EQ(hex(name.toASN1Object()), hex(names.get(i)));
    }
    EXPECT_EQ(mine, choices);
    // The whole list must also write back as the bytes it was read from.
    EXPECT_EQ(hex(names.toASN1Object()), value);
  }
  // More than 20 values are required, so a run that finds few or no vectors does not pass.
  EXPECT_GT(values, 20);
}

}  // namespace
