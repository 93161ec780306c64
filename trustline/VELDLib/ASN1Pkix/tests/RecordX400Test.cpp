// X.400 addresses: an address with every part, hand-built by
// `openssl asn1parse -genconf`, read member by member and built again byte
// for byte with the setters, the built one read by pyasn1's ORAddress; the
// decoding rules that pass parts over; and malformed parts with their codes
// and fixed texts.
#include "RAdministrationDomainName.h"
#include "RBuiltInDomainDefinedAttribute.h"
#include "RBuiltInDomainDefinedAttributes.h"
#include "RBuiltInStandardAttributes.h"
#include "RCountryName.h"
#include "RExtensionAttribute.h"
#include "RExtensionAttributes.h"
#include "RORAddress.h"
#include "ROrganizationalUnitNames.h"
#include "RPersonalName.h"
#include "RPrivateDomainName.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::element;
using rectest::hex;
using rectest::nameFixture;
using rectest::seq;
using rectest::text;

// The fixture carries every member, so both optional lists set their bits at the address level.
TEST(RecordX400, EveryPartOfAHandBuiltAddress) {
  const ByteString der = nameFixture("x400/oraddress.der");
  RORAddress address(der);
  ASSERT_EQ(address.getError(), 0) << chain(address.getErrorMessage());
  EXPECT_EQ(address.getBitMask(), RORAddress::kBuiltInDomainDefinedAttributes | RORAddress::kExtensionAttributes);

  RBuiltInStandardAttributes& standard = address.getBuilt_in_standard_attributes();
  // Nine bits, one for each of the nine standard members checked below.
  EXPECT_EQ(standard.getBitMask(), 0x1FFu);
  // The country is chosen in its printable alpha-2 form, while the administration domain below
  // takes the numeric form.
  EXPECT_EQ(standard.getCountry_name().getBitMask(), RCountryName::kPrintable);
  EXPECT_EQ(text(standard.getCountry_name().getIso_3166_alpha2_code()), "KR");
  EXPECT_EQ(standard.getAdministration_domain_name().getBitMask(), RAdministrationDomainName::kNumeric);
  EXPECT_EQ(text(standard.getAdministration_domain_name().getNumeric()), "123");
  EXPECT_EQ(text(standard.getNetwork_address()), "0123456789");
  EXPECT_EQ(text(standard.getTerminal_identifier()), "term-1");
  EXPECT_EQ(standard.getPrivate_domain_name().getBitMask(), RPrivateDomainName::kPrintable);
  EXPECT_EQ(text(standard.getPrivate_domain_name().getPrintable()), "private");
  EXPECT_EQ(text(standard.getOrganization_name()), "Org");
  EXPECT_EQ(text(standard.getNumeric_user_identifier()), "42");
  RPersonalName& person = standard.getPersonal_name();
  // Four name parts are read but only three bits are set, because surname has no bit. The
  // malformed cases show that a name without a surname is refused.
  EXPECT_EQ(person.getBitMask(), 0x07);
  EXPECT_EQ(text(person.getSurName()), "Kim");
  EXPECT_EQ(text(person.getGiven_name()), "Gil");
  EXPECT_EQ(text(person.getInitials()), "GD");
  EXPECT_EQ(text(person.getGeneration_qualifier()), "III");
  ROrganizationalUnitNames& units = standard.getOrganizational_unit_names();
  // The unit names come back in the order the fixture lists them.
  ASSERT_EQ(units.getCount(), 2);
  EXPECT_EQ(text(units.getOrganizationalUnitName(0)), "Dev");
  EXPECT_EQ(text(units.getOrganizationalUnitName(1)), "Ops");

  ASSERT_EQ(address.getBuilt_in_domain_defined_attributes().getCount(), 1);
  // A copy is taken of the first domain-defined attribute, and its type and value are read from
  // it.
  RBuiltInDomainDefinedAttribute domain(address.getBuilt_in_domain_defined_attributes().getExtAttr(0));
  EXPECT_EQ(text(domain.getType()), "type");
  EXPECT_EQ(text(domain.getValue()), "value");
  ASSERT_EQ(address.getExtension_attributes().getCount(), 1);
  RExtensionAttribute extension(address.getExtension_attributes().getExtAttr(0));
  // The value comes back wrapped in its [1] tag, although the builder below passes the inner bytes
  // without it.
  EXPECT_EQ(extension.getExtension_attribute_type(), 5);
  EXPECT_EQ(hex(extension.getExtension_attribute_value()), "a103020107");

  // Re-encoding the decoded address must reproduce the fixture exactly.
  EXPECT_EQ(hex(address.toASN1Object()), hex(der));
}

// This helper returns the address, so it checks each setter with EXPECT_EQ, because a fatal ASSERT
// is only possible in a void function.
RORAddress builtAddress() {
  RCountryName country;
  // Setting the alpha-2 code selects the printable choice of the country name.
  EXPECT_EQ(country.setIso_3166_alpha2_code(ByteString("KR")), 0);
  RAdministrationDomainName admd;
  EXPECT_EQ(admd.setNumeric(ByteString("123")), 0);
  RPrivateDomainName prmd;
  EXPECT_EQ(prmd.setPrintable(ByteString("private")), 0);
  RPersonalName person;
  // The personal-name parts are set last to first, and the SET is still written in tag order.
  EXPECT_EQ(person.setGeneration_qualifier(ByteString("III")), 0);
  EXPECT_EQ(person.setInitials(ByteString("GD")), 0);
  EXPECT_EQ(person.setGiven_name(ByteString("Gil")), 0);
  EXPECT_EQ(person.setSurName(ByteString("Kim")), 0);
  ROrganizationalUnitNames units;
  EXPECT_EQ(units.addOrganizationalUnitName(ByteString("Dev")), 0);
  EXPECT_EQ(units.addOrganizationalUnitName(ByteString("Ops")), 0);

  // Set out of order: the encoding follows the members' order.
  RBuiltInStandardAttributes standard;
  EXPECT_EQ(standard.setOrganizational_unit_names(units), 0);
  EXPECT_EQ(standard.setPersonal_name(person), 0);
  EXPECT_EQ(standard.setNumeric_user_identifier(ByteString("42")), 0);
  EXPECT_EQ(standard.setOrganization_name(ByteString("Org")), 0);
  EXPECT_EQ(standard.setPrivate_domain_name(prmd), 0);
  EXPECT_EQ(standard.setTerminal_identifier(ByteString("term-1")), 0);
  EXPECT_EQ(standard.setNetwork_address(ByteString("0123456789")), 0);
  EXPECT_EQ(standard.setAdministration_domain_name(admd), 0);
  EXPECT_EQ(standard.setCountry_name(country), 0);

  RBuiltInDomainDefinedAttribute domain;
  EXPECT_EQ(domain.setType(ByteString("type")), 0);
  EXPECT_EQ(domain.setValue(ByteString("value")), 0);
  RBuiltInDomainDefinedAttributes domains;
  EXPECT_EQ(domains.addExtAttr(domain), 0);
  RExtensionAttribute extension;
  EXPECT_EQ(extension.setExtension_attribute_type(5), 0);
  // Only the inner value is given, and the setter adds the [1] wrapper. The ChoiceStrings test
  // shows the same thing through the getter.
  EXPECT_EQ(extension.setExtension_attribute_value(bs("020107")), 0);
  RExtensionAttributes extensions;
  EXPECT_EQ(extensions.addExtAttr(extension), 0);

  RORAddress address;
  // The lists are set before the standard attributes, and the output still follows member order.
  EXPECT_EQ(address.setExtension_attributes(extensions), 0);
  EXPECT_EQ(address.setBuilt_in_domain_defined_attributes(domains), 0);
  EXPECT_EQ(address.setBuilt_in_standard_attributes(standard), 0);
  return address;
}

TEST(RecordX400, BuiltWithTheSettersAndReadByPyasn1) {
  RORAddress address = builtAddress();
  // Errors found while encoding are recorded on the object, so getError() is checked after
  // toASN1Object().
  const ByteString der = address.toASN1Object();
  ASSERT_EQ(address.getError(), 0) << chain(address.getErrorMessage());
  EXPECT_EQ(hex(der), hex(nameFixture("x400/oraddress.der")));

  // The built bytes are spliced into the script as hex, and pyasn1's rfc5280 ORAddress decodes
  // them. The first printed value is the length of any trailing bytes, so 0 means the decode
  // consumed everything.
  const auto run = rectest::python(R"PY(
import sys
from pyasn1.codec.der import decoder
from pyasn1_modules import rfc5280
a, rest = decoder.decode(bytes.fromhex(")PY" + hex(der) + R"PY("), asn1Spec=rfc5280.ORAddress())
s = a["built-in-standard-attributes"]
p = s["personal-name"]
print(len(rest), s["country-name"]["iso-3166-alpha2-code"], s["administration-domain-name"]["numeric"],
      s["network-address"], s["terminal-identifier"], s["private-domain-name"]["printable"],
      s["organization-name"], s["numeric-user-identifier"], p["surname"], p["given-name"],
      p["initials"], p["generation-qualifier"], ",".join(str(u) for u in s["organizational-unit-names"]),
      a["built-in-domain-defined-attributes"][0]["type"], a["built-in-domain-defined-attributes"][0]["value"],
      a["extension-attributes"][0]["extension-attribute-type"])
)PY");
  // A non-zero exit here most likely means the module is missing, not that a mismatch occurred. A
  // mismatch shows up in the output line.
  ASSERT_EQ(run.exit_code, 0) << "python3-pyasn1-modules is required";
  // One space-separated line, with the unit names joined by a comma, matching the print call
  // above.
  EXPECT_EQ(run.output, "0 KR 123 0123456789 term-1 private Org 42 Kim Gil GD III Dev,Ops type value 5\n");
}

// This address has neither optional list, so the address-level mask is 0.
TEST(RecordX400, SmallAddressWithANumericCountry) {
  const ByteString der = nameFixture("x400/small.der");
  RORAddress read(der);
  ASSERT_EQ(read.getError(), 0);
  EXPECT_EQ(read.getBitMask(), 0);
  RBuiltInStandardAttributes& s = read.getBuilt_in_standard_attributes();
  EXPECT_EQ(s.getBitMask(), RBuiltInStandardAttributes::kCountryName | RBuiltInStandardAttributes::kOrganizationName);
  // The numeric choice holds the X.121 code, and the alpha-2 getter is empty.
  EXPECT_EQ(s.getCountry_name().getBitMask(), RCountryName::kNumeric);
  EXPECT_EQ(text(s.getCountry_name().getX121_dcc_code()), "450");
  EXPECT_EQ(text(s.getCountry_name().getIso_3166_alpha2_code()), "");

  RCountryName country;
  ASSERT_EQ(country.setX121_dcc_code(ByteString("450")), 0);
  RBuiltInStandardAttributes standard;
  ASSERT_EQ(standard.setCountry_name(country), 0);
  ASSERT_EQ(standard.setOrganization_name(ByteString("Org")), 0);
  RORAddress built;
  ASSERT_EQ(built.setBuilt_in_standard_attributes(standard), 0);
  // Building with only these two members must reproduce the small fixture byte for byte.
  EXPECT_EQ(hex(built.toASN1Object()), hex(der));
}

TEST(RecordX400, StandardAttributesTakeTheirOrder) {
  RCountryName kr;
  ASSERT_EQ(kr.setIso_3166_alpha2_code(ByteString("KR")), 0);
  RBuiltInStandardAttributes onlyCountry;
  ASSERT_EQ(onlyCountry.setCountry_name(kr), 0);
  // The country, under its APPLICATION tag, is the only component written.
  EXPECT_EQ(hex(onlyCountry.toASN1Object()), "3006610413024b52");

  struct Case {
    const char* what;
    std::string der;
    uint32_t bits;
  };
  // Each case decodes without error. The expected mask shows which members were kept and which
  // were passed over.
  const Case cases[] = {
      {"empty", "3000", 0},
      // [1] after [3] is passed over.
      {"[3] then [1]", seq("8303" "4f7267" "8101" "61"), RBuiltInStandardAttributes::kOrganizationName},
      {"the administration domain first", seq("6203" "120131" "8301" "4f"),
       RBuiltInStandardAttributes::kAdministrationDomainName | RBuiltInStandardAttributes::kOrganizationName},
      // An APPLICATION tag out of its place is passed over with what follows.
      {"a country after the organization", seq("8301" "4f" "610413024b52"), RBuiltInStandardAttributes::kOrganizationName},
      {"anything after [6]", seq("a6053003130144" "8301" "4f"), RBuiltInStandardAttributes::kOrganizationalUnitNames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RBuiltInStandardAttributes s;
    // Passing parts over is not an error, so fromASN1Object returns 0 in every one of these cases.
    ASSERT_EQ(s.fromASN1Object(bs(c.der)), 0) << chain(s.getErrorMessage());
    EXPECT_EQ(s.getBitMask(), c.bits);
  }
  // The same "[3] then [1]" input shows which of its two members holds a value: the organization
  // name is kept and the terminal identifier stays empty.
  RBuiltInStandardAttributes s(bs(seq("8303" "4f7267" "8101" "61")));
  EXPECT_EQ(text(s.getOrganization_name()), "Org");
  EXPECT_EQ(text(s.getTerminal_identifier()), "");
}

// The list after the standard attributes is chosen by its universal type: a SET is taken as
// extension attributes and a SEQUENCE as domain-defined attributes.
TEST(RecordX400, AddressListsAreKnownByTheirTypes) {
  const std::string standard = "3000";
  struct Case {
    const char* what;
    std::string der;
    int code;
    unsigned char bits;
    const char* trace;
  };
  const Case cases[] = {
      {"extension attributes second", seq(standard + "3100"), 0, RORAddress::kExtensionAttributes, ""},
      {"domain-defined attributes only", seq(standard + "3000"), 0, RORAddress::kBuiltInDomainDefinedAttributes, ""},
      // A component no member takes is refused, never passed over.
      {"something else second", seq(standard + "0500"), 10, 0, "RORAddress::fromASN1Object-asnSeq(10),"},
      {"nothing", "3000", 2, 0, "RORAddress::fromASN1Object-asnSeq(2),At least 1 component is required."},
      {"standard attributes as a SET", seq("3100"), 5, 0,
       "RORAddress::fromASN1Object-asnSeq(5),built_in_standard_attributes component's tab is not ASN1_TAG_SEQUENCE."},
      {"a personal name without surname", seq("3005" "a503810147"), 4, 0,
       "RORAddress::fromASN1Object-m_built_in_standard_attributes(4),"
       "RBuiltInStandardAttributes::fromASN1Object-m_personal_name(22),"
       "RPersonalName::fromASN1Object-m_surname(12),surname component does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RORAddress a;
    EXPECT_EQ(a.fromASN1Object(bs(c.der)), c.code);
    // rfind(trace, 0) == 0 checks that the trace is a prefix of the chained message, so an empty
    // expected trace accepts any message.
    EXPECT_EQ(chain(a.getErrorMessage()).rfind(c.trace, 0), 0u) << chain(a.getErrorMessage());
    // The mask is only meaningful after a successful read.
    if (c.code == 0) {
      EXPECT_EQ(a.getBitMask(), c.bits);
    }
  }
}

TEST(RecordX400, MalformedParts) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<RObject>()> make;
    std::string der;
    int code;
    const char* trace;
    std::string written = "";  // what it writes back when it differs from `der`
  };
  // A case that leaves out `written` must write back exactly its input.
  const Case cases[] = {
      // Parts in any order, written in tag order.
      {"personal name [1] before [0]", [] { return std::make_unique<RPersonalName>(); },
       element("31", "8101" "47" "8001" "4b"), 0, "", element("31", "8001" "4b" "8101" "47")},
      {"personal name without surname", [] { return std::make_unique<RPersonalName>(); },
       element("31", "8101" "47"), 12, "RPersonalName::fromASN1Object-m_surname(12),surname component does not exist."},
      {"personal name with [4]", [] { return std::make_unique<RPersonalName>(); },
       element("31", "8001" "4b" "8401" "47"), 11, "RPersonalName::fromASN1Object-asnSet(11),Unknown optionNumber(4)."},
      {"empty personal name", [] { return std::make_unique<RPersonalName>(); }, "3100", 2,
       "RPersonalName::fromASN1Object-asnSet(2),At least 1 component is required."},
      {"personal name that is no SET", [] { return std::make_unique<RPersonalName>(); }, "3000", 1,
       "RPersonalName::fromASN1Object-asnSet(1),"},
      {"country as IA5String", [] { return std::make_unique<RCountryName>(); }, "610416024b52", 4,
       "RCountryName::fromASN1Object-tag(4),Unknown string(22) chosen."},
      {"administration domain as INTEGER", [] { return std::make_unique<RAdministrationDomainName>(); },
       "6203020101", 4, "RAdministrationDomainName::fromASN1Object-tag(4),Unknown string(2) chosen."},
      {"private domain as IA5String", [] { return std::make_unique<RPrivateDomainName>(); }, "a2031601" "61", 6,
       "RPrivateDomainName::fromASN1Object-tag(6),Unknown string(22) chosen."},
      {"no element", [] { return std::make_unique<RCountryName>(); }, "61", 1,
       "RCountryName::fromASN1Object-asnObj(1),"},
      {"domain-defined attribute of three parts", [] { return std::make_unique<RBuiltInDomainDefinedAttribute>(); },
       seq("130161" "130162" "130163"), 2, "RBuiltInDomainDefinedAttribute::fromASN1Object-asnSeq(2),The number of components is not 2."},
      {"domain-defined type as IA5String", [] { return std::make_unique<RBuiltInDomainDefinedAttribute>(); },
       seq("160161" "130162"), 5,
       "RBuiltInDomainDefinedAttribute::fromASN1Object-asnSeq(5),type component is not ASN1_TAG_PRINTIBLESTRING."},
      {"domain-defined value as UTF8String", [] { return std::make_unique<RBuiltInDomainDefinedAttribute>(); },
       seq("130161" "0c0162"), 8,
       "RBuiltInDomainDefinedAttribute::fromASN1Object-asnSeq(8),m_value component is not ASN1_TAG_PRINTIBLESTRING."},
      {"extension attribute of three parts", [] { return std::make_unique<RExtensionAttribute>(); },
       seq("800105" "a1020500" "0500"), 2, "RExtensionAttribute::fromASN1Object-asnSeq(2),The number of components is not 2."},
      {"extension attribute type untagged", [] { return std::make_unique<RExtensionAttribute>(); },
       seq("020105" "a1020500"), 5,
       "RExtensionAttribute::fromASN1Object-asnSeq(5),extension_attribute_type component's option number is not 0."},
      {"extension attribute value under [2]", [] { return std::make_unique<RExtensionAttribute>(); },
       seq("800105" "a2020500"), 7,
       "RExtensionAttribute::fromASN1Object-asnSeq(7),extension_attribute_value component's option number is not 1."},
      {"empty unit names", [] { return std::make_unique<ROrganizationalUnitNames>(); }, "3000", 0, ""},
      {"empty extension attributes", [] { return std::make_unique<RExtensionAttributes>(); }, "3100", 0, ""},
      {"empty domain-defined attributes", [] { return std::make_unique<RBuiltInDomainDefinedAttributes>(); }, "3000", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh object from its factory, so no state carries over from one case to
    // the next.
    std::unique_ptr<RObject> r = c.make();
    EXPECT_EQ(r->fromASN1Object(bs(c.der)), c.code);
    EXPECT_EQ(chain(r->getErrorMessage()).rfind(c.trace, 0), 0u) << chain(r->getErrorMessage());
    if (c.code == 0) {
      // The output is compared with `written` when the case gives one, and with the input
      // otherwise.
      EXPECT_EQ(hex(r->toASN1Object()), c.written.empty() ? c.der : c.written);
    }
  }
}

TEST(RecordX400, ChoiceStrings) {
  RCountryName none;
  // With no choice made, the writer returns empty bytes and records code 3 instead of writing
  // anything.
  EXPECT_EQ(none.toASN1Object().getLength(), 0);
  EXPECT_EQ(chain(none.getErrorMessage()), "RCountryName::toASN1Object-m_ucBitMask(3),Choose numeric or printable.");
  RCountryName refused;
  // "4a" is not numeric, so the setter returns 1 and the country stays at kNone.
  EXPECT_EQ(refused.setX121_dcc_code(ByteString("4a")), 1);
  EXPECT_EQ(refused.getBitMask(), RCountryName::kNone);

  // The private domain name keeps its record tag apart from the string.
  RPrivateDomainName prmd(bs("a2091307" + hex(ByteString("private"))));
  ASSERT_EQ(prmd.getError(), 0);
  // The record reports the [2] EXPLICIT tag it was read with, and writes it back.
  EXPECT_EQ(prmd.getTaggedType(), ASN1_EXPLICIT);
  EXPECT_EQ(hex(prmd.toASN1Object()), "a2091307" + hex(ByteString("private")));
  // An IMPLICIT tag of [2] with class 0x80 replaces the string's own tag instead of wrapping it.
  prmd.setImplicit(2, 0x80);
  EXPECT_EQ(hex(prmd.toASN1Object()), "8207" + hex(ByteString("private")));
  // After clearTag() only the bare PrintableString is written.
  prmd.clearTag();
  EXPECT_EQ(hex(prmd.toASN1Object()), "1307" + hex(ByteString("private")));

  RExtensionAttribute extension;
  ASSERT_EQ(extension.setExtension_attribute_value(bs("020105")), 0);
  EXPECT_EQ(hex(extension.getExtension_attribute_value()), "a103020105");
  // Given as bytes, the type is written with a leading zero octet, as 00ff, so that it stays
  // positive 255. The byte getter returns the single octet without that zero.
  ASSERT_EQ(extension.setExtension_attribute_type(bs("ff")), 0);
  ByteString octets;
  EXPECT_EQ(extension.getExtension_attribute_type(octets), 0);
  EXPECT_EQ(hex(octets), "ff");
  EXPECT_EQ(extension.getExtension_attribute_type(), 255);
  EXPECT_EQ(hex(extension.toASN1Object()), seq("800200ff" "a103020105"));
  RExtensionAttribute negative(bs(seq("8001ff" "a1020500")));
  ASSERT_EQ(negative.getError(), 0);
  // A type read as the single octet ff is negative. The byte getter returns 1 for it, and the
  // integer getter gives -1.
  EXPECT_EQ(negative.getExtension_attribute_type(octets), 1);
  EXPECT_EQ(negative.getExtension_attribute_type(), -1);
}

}  // namespace
