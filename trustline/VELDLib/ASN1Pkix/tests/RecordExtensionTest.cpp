// Extension value records: distribution points, issuing distribution
// points, delta information, certificate policies, basic constraints and
// authority key identifiers. Values that `openssl req`, `openssl ca
// -gencrl` and `asn1parse -genconf` made are read member by member and
// built again byte for byte with the setters; malformed values give their
// codes and fixed texts and leave the record as it was; and every such
// extension of the published certificate and CRL vectors reads as pyasn1
// reads it and writes back as it came.
#include "RAuthorityKeyIdentifier.h"
#include "RBasicConstraints.h"
#include "RCRLDistPointsSyntax.h"
#include "RCertificatePolicies.h"
#include "RDeltaInformation.h"
#include "RDistributionPoint.h"
#include "RDistributionPointName.h"
#include "RExtKeyUsageSyntax.h"
#include "RGeneralName.h"
#include "RIssuingDistributionPoint.h"
#include "RNoticeReference.h"
#include "RPolicyInformation.h"
#include "RPolicyQualifierInfo.h"
#include "RQualifier.h"
#include "RUserNotice.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::element;
using rectest::hex;
using rectest::nameFixture;
using rectest::seq;
using rectest::text;

// The URI that the single-point, full CDP and IDP fixtures are asserted to hold. The setter-built
// values use the same text, so both sides of each round trip compare against one spelling.
const char kCrlUri[] = "http://crl.example/a.crl";

// Builds a GeneralNames list holding one URI entry. It uses EXPECT_EQ rather than ASSERT_EQ
// because gtest's ASSERT macros return void and cannot be used in a function that returns a value.
// A failed setter is still reported, and the list is returned as it stands.
RGeneralNames uriNames(const char* uri) {
  RGeneralName name;
  EXPECT_EQ(name.setUniformResourceIdentifier(ByteString(uri)), 0);
  RGeneralNames names;
  EXPECT_EQ(names.add(name), 0);
  return names;
}

// Builds a one-entry GeneralNames list from a DN string in "CN=Kim, O=Org, C=KR" form. The tests
// compare the encoding this produces with the fixtures byte for byte. Read back, such a name
// prints in the lower-case, comma-joined form that getDNformDirectoryName gives.
RGeneralNames dirNames(const char* dn) {
  RGeneralName name;
  EXPECT_EQ(name.setDirectoryName(ByteString(dn)), 0);
  RGeneralNames names;
  EXPECT_EQ(names.add(name), 0);
  return names;
}

// Takes the entry at index, checks that its chosen alternative is the URI, and returns the URI as
// text. A different alternative fails the check but still returns whatever the URI getter yields.
std::string uriOf(RGeneralNames& names, int index) {
  RGeneralName name(names.get(index));
  EXPECT_EQ(name.getBitMask(), RGeneralName::kUniformResourceIdentifier);
  return text(name.getUniformResourceIdentifier());
}

TEST(RecordExtension, DistributionPointOfOneUri) {
  const ByteString value = nameFixture("ext/cdp_uri/2.5.29.31.der");
  const std::string uri = hex(ByteString(kCrlUri));
  // The expected shape: an outer SEQUENCE holding one DistributionPoint SEQUENCE. In it the [0]
  // distributionPoint wraps the [0] fullName, which wraps a [6] uniformResourceIdentifier.
  EXPECT_EQ(hex(value), seq(seq(element("a0", element("a0", element("86", uri))))));

  RCRLDistPointsSyntax points(value);
  ASSERT_EQ(points.getError(), 0);
  ASSERT_EQ(points.getCount(), 1);
  RDistributionPoint point(points.get(0));
  ASSERT_EQ(point.getError(), 0);
  EXPECT_EQ(point.getBitMask(), RDistributionPoint::kDistributionPoint);
  EXPECT_EQ(point.getDistributionPoint().getBitMask(), RDistributionPointName::kFullName);
  ASSERT_EQ(point.getDistributionPoint().getFullName().getCount(), 1);
  EXPECT_EQ(uriOf(point.getDistributionPoint().getFullName(), 0), kCrlUri);
  // get(0) returns the encoded element, so a record decoded from it must write the same bytes
  // back.
  EXPECT_EQ(hex(point.toASN1Object()), hex(points.get(0)));

  // The value is built inside out: names, then the name choice, then the point, then the list. The
  // list's encoding must equal the fixture exactly.
  RGeneralNames names = uriNames(kCrlUri);
  RDistributionPointName name;
  ASSERT_EQ(name.setFullName(names), 0);
  RDistributionPoint built;
  ASSERT_EQ(built.setDistributionPoint(name), 0);
  RCRLDistPointsSyntax list;
  ASSERT_EQ(list.add(built), 0);
  EXPECT_EQ(hex(list.toASN1Object()), hex(value));
}

TEST(RecordExtension, DistributionPointsWithReasonsIssuersAndRelativeNames) {
  const ByteString value = nameFixture("ext/cdp_all/2.5.29.31.der");
  RCRLDistPointsSyntax points(value);
  ASSERT_EQ(points.getError(), 0);
  ASSERT_EQ(points.getCount(), 2);

  RDistributionPoint full(points.get(0));
  ASSERT_EQ(full.getError(), 0);
  // This first point carries a name, reasons and a CRL issuer, and each is checked below.
  EXPECT_EQ(full.getBitMask(), 0x07);
  ByteString flags;
  int unused = -1;
  // Reasons come back as content octets plus an unused-bit count. 0x60 is 01100000, so with 5
  // unused bits the named bits are 0, 1 and 1, that is, bits 1 and 2 set.
  ASSERT_EQ(full.getReasons(flags, &unused), 0);
  EXPECT_EQ(hex(flags), "60");
  EXPECT_EQ(unused, 5);
  ASSERT_EQ(full.getCRLIssuer().getCount(), 1);
  RGeneralName issuer(full.getCRLIssuer().get(0));
  EXPECT_EQ(text(issuer.getDNformDirectoryName()), "cn=Kim,o=Org,c=KR");

  RDistributionPoint relative(points.get(1));
  ASSERT_EQ(relative.getError(), 0);
  EXPECT_EQ(relative.getBitMask(), RDistributionPoint::kDistributionPoint);
  RDistributionPointName& name = relative.getDistributionPoint();
  EXPECT_EQ(name.getBitMask(), RDistributionPointName::kNameRelativeToCRLIssuer);
  ASSERT_EQ(name.getNameRelativeToCRLIssuer().getCount(), 1);
  // A point without reasons makes getReasons return 1 instead of 0.
  EXPECT_EQ(relative.getReasons(flags, &unused), 1);
  EXPECT_EQ(hex(points.toASN1Object()), hex(value));

  // The same built with the setters.
  RGeneralNames uris = uriNames(kCrlUri);
  RDistributionPointName fullName;
  ASSERT_EQ(fullName.setFullName(uris), 0);
  RGeneralNames issuers = dirNames("CN=Kim, O=Org, C=KR");
  RDistributionPoint first;
  ASSERT_EQ(first.setDistributionPoint(fullName), 0);
  // Two octets are given, the second zero. As the edge test shows, this is written as the single
  // octet 60 with 5 unused bits, so the setter drops the trailing zero octet and counts the
  // padding bits.
  first.setReasons(bs("6000"));
  ASSERT_EQ(first.setCRLIssuer(issuers), 0);
  // The relative name is taken from the point read above, so this half depends on that read having
  // passed its assertions.
  RRelativeDistinguishedName rdn(name.getNameRelativeToCRLIssuer());
  RDistributionPointName relativeName;
  ASSERT_EQ(relativeName.setNameRelativeToCRLIssuer(rdn), 0);
  RDistributionPoint second;
  ASSERT_EQ(second.setDistributionPoint(relativeName), 0);
  RCRLDistPointsSyntax list;
  ASSERT_EQ(list.add(first), 0);
  ASSERT_EQ(list.add(second), 0);
  // Points are written in the order they were added, so first must go in before second to match
  // the fixture.
  EXPECT_EQ(hex(list.toASN1Object()), hex(value));
}

TEST(RecordExtension, DistributionPointEdges) {
  RDistributionPoint empty;
  // Every DistributionPoint member is optional, so an empty record writes an empty SEQUENCE and
  // reads back with mask 0.
  EXPECT_EQ(hex(empty.toASN1Object()), "3000");
  RDistributionPoint read(bs("3000"));
  EXPECT_EQ(read.getError(), 0);
  EXPECT_EQ(read.getBitMask(), 0);

  // Reason flags as a named-bit list.
  RDistributionPoint reasons;
  reasons.setReasons(bs("6000"));
  // Worked trace: the input 6000 becomes the [1] reasons element 81 02 05 60. The length is 2, 05
  // is the unused-bit count, and 60 is the only content octet kept.
  EXPECT_EQ(hex(reasons.toASN1Object()), seq("81020560"));

  // Only the [2] cRLIssuer is present, holding a three-character URI, so the mask has only the
  // issuer bit.
  RDistributionPoint issuerOnly(bs(seq(element("a2", "8603" + hex(ByteString("x:y"))))));
  ASSERT_EQ(issuerOnly.getError(), 0);
  EXPECT_EQ(issuerOnly.getBitMask(), RDistributionPoint::kCRLIssuer);
  EXPECT_EQ(uriOf(issuerOnly.getCRLIssuer(), 0), "x:y");

  RDistributionPointName none;
  // With no alternative chosen, the encoder returns empty bytes and records error 3 instead of
  // encoding. A caller has to check the length or the error.
  EXPECT_EQ(none.toASN1Object().getLength(), 0);
  EXPECT_EQ(chain(none.getErrorMessage()), "RDistributionPointName::toASN1Object-m_ucBitMask(3),Any component does not chosen.");

  // Each row gives a fresh record of the named type, DER input in hex, the expected return code,
  // and the start of the expected error chain.
  struct Case {
    const char* what;
    std::function<std::unique_ptr<RObject>()> make;
    std::string der;
    int code;
    const char* trace;
  };
  // The rows cover a name choice under a tag other than [0] or [1], an untagged name, a [0] whose
  // content is not a GeneralNames, an empty [0] wrapper, a name of no alternative, reasons that
  // are not a BIT STRING, and input that is not a SEQUENCE.
  const Case cases[] = {
      {"a name under [2]", [] { return std::make_unique<RDistributionPointName>(); }, "a2023000", 5,
       "RDistributionPointName::fromASN1Object-m_ucBitMask(5),Any component dose not chosen."},
      {"an untagged name", [] { return std::make_unique<RDistributionPointName>(); }, "3000", 5,
       "RDistributionPointName::fromASN1Object-m_ucBitMask(5),Any component dose not chosen."},
      {"a full name that does not split", [] { return std::make_unique<RDistributionPointName>(); }, "a0028005", 3,
       "RDistributionPointName::fromASN1Object-m_fullName(3),"},
      {"an empty [0] wrapper", [] { return std::make_unique<RDistributionPoint>(); }, seq("a000"), 3,
       "RDistributionPoint::fromASN1Object-asnSeqDP(3),"},
      {"a distribution point name of no alternative", [] { return std::make_unique<RDistributionPoint>(); },
       seq(element("a0", "a3023000")), 4,
       "RDistributionPoint::fromASN1Object-m_distributionPoint(4),RDistributionPointName::fromASN1Object-m_ucBitMask(5),"},
      {"reasons that are no BIT STRING", [] { return std::make_unique<RDistributionPoint>(); }, seq("a1020500"), 6,
       "RDistributionPoint::fromASN1Object-m_reasons(6),"},
      {"not a SEQUENCE", [] { return std::make_unique<RDistributionPoint>(); }, "0500", 1,
       "RDistributionPoint::fromASN1Object-asnSeq(1),"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<RObject> r = c.make();
    EXPECT_EQ(r->fromASN1Object(bs(c.der)), c.code);
    // rfind(trace, 0) == 0 checks for a prefix only. A nested record appends its own entries after
    // the outer one, as in the row where RDistributionPoint's entry is followed by
    // RDistributionPointName's.
    EXPECT_EQ(chain(r->getErrorMessage()).rfind(c.trace, 0), 0u) << chain(r->getErrorMessage());
  }

  // A failed decode leaves what was read before.
  RDistributionPoint kept;
  // kept first reads a good point, then decodes a point whose name has no alternative. That decode
  // returns 4, but the mask, the name and the written bytes must stay those of the first read.
  RCRLDistPointsSyntax points(nameFixture("ext/cdp_uri/2.5.29.31.der"));
  ASSERT_EQ(kept.fromASN1Object(points.get(0)), 0);
  EXPECT_EQ(kept.fromASN1Object(bs(seq(element("a0", "a3023000")))), 4);
  EXPECT_EQ(kept.getBitMask(), RDistributionPoint::kDistributionPoint);
  EXPECT_EQ(kept.getDistributionPoint().getBitMask(), RDistributionPointName::kFullName);
  EXPECT_EQ(hex(kept.toASN1Object()), hex(points.get(0)));
}

TEST(RecordExtension, IssuingDistributionPointOfAnOpensslCrl) {
  const ByteString value = nameFixture("ext/idp_crl/2.5.29.28.der");
  RIssuingDistributionPoint idp(value);
  ASSERT_EQ(idp.getError(), 0) << chain(idp.getErrorMessage());
  // Four members are present. The CA-certs and attribute-certs flags are absent, and their getters
  // report false.
  EXPECT_EQ(idp.getBitMask(), RIssuingDistributionPoint::kDistributionPoint |
                                  RIssuingDistributionPoint::kOnlyContainsUserCerts |
                                  RIssuingDistributionPoint::kReasons | RIssuingDistributionPoint::kIndirectCRL);
  EXPECT_TRUE(idp.getOnlyContainsUserCerts());
  EXPECT_FALSE(idp.getOnlyContainsCACerts());
  EXPECT_TRUE(idp.getIndirectCRL());
  EXPECT_FALSE(idp.getOnlyContainsAttributeCerts());
  ByteString flags;
  int unused = 0;
  ASSERT_EQ(idp.getReasons(flags, &unused), 0);
  EXPECT_EQ(hex(flags), "60");
  EXPECT_EQ(uriOf(idp.getDistributionPoint().getFullName(), 0), kCrlUri);
  EXPECT_EQ(hex(idp.toASN1Object()), hex(value));

  RGeneralNames uris = uriNames(kCrlUri);
  RDistributionPointName name;
  ASSERT_EQ(name.setFullName(uris), 0);
  // The setters are called in an order unlike the encoding order: indirect, reasons, user certs,
  // then the name. The bytes still match, so toASN1Object writes members in their fixed order
  // whatever order they were set in.
  RIssuingDistributionPoint built;
  built.setIndirectCRL(true);
  built.setReasons(bs("60"));
  built.setOnlyContainsUserCerts(true);
  ASSERT_EQ(built.setDistributionPoint(name), 0);
  EXPECT_EQ(hex(built.toASN1Object()), hex(value));
}

TEST(RecordExtension, IssuingDistributionPointFlags) {
  RIssuingDistributionPoint user;
  user.setOnlyContainsUserCerts(true);
  // Only the flag that was set appears, as [1] BOOLEAN TRUE. Flags never set are left out.
  EXPECT_EQ(hex(user.toASN1Object()), "30038101ff");
  RIssuingDistributionPoint read(bs("30038101ff"));
  ASSERT_EQ(read.getError(), 0);
  EXPECT_FALSE(read.getOnlyContainsCACerts());
  // An absent flag reads back as false, and its mask bit stays clear.
  EXPECT_EQ(read.getBitMask() & RIssuingDistributionPoint::kOnlyContainsCACerts, 0);

  // A flag that was set is written, FALSE included.
  RIssuingDistributionPoint indirect;
  indirect.setIndirectCRL(false);
  // Whether [4] is written is decided by the mask, not by the value. Here it carries FALSE as 00.
  EXPECT_EQ(hex(indirect.toASN1Object()), "3003840100");

  // BER reads any non-zero octet as TRUE.
  RIssuingDistributionPoint lenient(bs("3003820101"));
  ASSERT_EQ(lenient.getError(), 0);
  EXPECT_TRUE(lenient.getOnlyContainsCACerts());
  // The octet 01 read as TRUE is written back as 01, not as ff, so the read octet is kept.
  EXPECT_EQ(hex(lenient.toASN1Object()), "3003820101");

  // Each member is tried once, in order: [1] after [2] is taken by none and
  // refused.
  RIssuingDistributionPoint order(bs(seq("8201ff" "8101ff")));
  // Construction from bytes reports its decode result through getError. Here 15 is attributed to
  // the outer SEQUENCE step.
  EXPECT_EQ(order.getError(), 15);
  EXPECT_EQ(chain(order.getErrorMessage()).rfind("RIssuingDistributionPoint::fromASN1Object-asnSeq(15),", 0), 0u)
      << chain(order.getErrorMessage());

  RIssuingDistributionPoint broken;
  // [1] holds a NULL instead of a BOOLEAN, and the failure is attributed to
  // m_onlyContainsUserCerts with code 6.
  EXPECT_EQ(broken.fromASN1Object(bs(seq("a1020500"))), 6);
  EXPECT_EQ(chain(broken.getErrorMessage()).rfind("RIssuingDistributionPoint::fromASN1Object-m_onlyContainsUserCerts(6),", 0), 0u);
}

TEST(RecordExtension, DeltaInformation) {
  const ByteString value = nameFixture("x400/delta.der");
  RDeltaInformation delta(value);
  ASSERT_EQ(delta.getError(), 0) << chain(delta.getErrorMessage());
  // The location is required and has no bit. The mask tracks only the optional nextDelta, as the
  // location-only read at the end shows with mask 0.
  EXPECT_EQ(delta.getBitMask(), RDeltaInformation::kNextDelta);
  EXPECT_EQ(delta.getDeltaLocation().getBitMask(), RGeneralName::kUniformResourceIdentifier);
  EXPECT_EQ(text(delta.getDeltaLocation().getUniformResourceIdentifier()), "http://crl.example/delta.crl");
  EXPECT_EQ(delta.getNextDelta(), 1893499200);  // 2030-01-01 12:00:00 UTC
  EXPECT_EQ(hex(delta.toASN1Object()), hex(value));

  RGeneralName location;
  ASSERT_EQ(location.setUniformResourceIdentifier(ByteString("http://crl.example/delta.crl")), 0);
  RDeltaInformation built;
  ASSERT_EQ(built.setDeltaLocation(location), 0);
  // setNextDelta takes the same integer that getNextDelta returned, so the built value encodes the
  // same time.
  ASSERT_EQ(built.setNextDelta(1893499200), 0);
  EXPECT_EQ(hex(built.toASN1Object()), hex(value));

  struct Case {
    const char* what;
    std::string der;
    int code;
    const char* trace;
  };
  // Rows: an empty SEQUENCE (code 2), a first component that is no GeneralName (4), and a
  // GeneralizedTime of one character (7).
  const Case cases[] = {
      {"nothing", "3000", 2, "RDeltaInformation::fromASN1Object-asnSeq(2),At least 1 components are required."},
      {"a location of no alternative", seq("0500"), 4, "RDeltaInformation::fromASN1Object-m_deltaLocation(4),"},
      {"a time that is no time", seq("860161" "180161"), 7, "RDeltaInformation::fromASN1Object-m_nextDelta(7),"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each failing decode goes into a record that already holds the fixture. Writing it afterwards
    // must still give the fixture, which shows a failure leaves the earlier value in place.
    RDeltaInformation kept(value);
    EXPECT_EQ(kept.fromASN1Object(bs(c.der)), c.code);
    EXPECT_EQ(chain(kept.getErrorMessage()).rfind(c.trace, 0), 0u) << chain(kept.getErrorMessage());
    EXPECT_EQ(hex(kept.toASN1Object()), hex(value));
  }
  RDeltaInformation locationOnly(bs(seq("860161")));
  ASSERT_EQ(locationOnly.getError(), 0);
  EXPECT_EQ(locationOnly.getBitMask(), 0);
}

TEST(RecordExtension, CertificatePoliciesOfAnOpensslValue) {
  const ByteString value = nameFixture("ext/policies/2.5.29.32.der");
  RCertificatePolicies policies(value);
  ASSERT_EQ(policies.getError(), 0);
  ASSERT_EQ(policies.getCount(), 2);

  RPolicyInformation first(policies.getPolicyInformation(0));
  ASSERT_EQ(first.getError(), 0);
  // The policy identifier is returned as space-separated arcs. The builder below passes the dotted
  // form to setPolicyIdentifier, and that form is accepted.
  EXPECT_EQ(text(first.getPolicyIdentifier()), "1 2 410 200004 5 2 1 1");
  EXPECT_EQ(first.getBitMask(), RPolicyInformation::kPolicyQualifiers);
  ASSERT_EQ(first.getPolicyQualifierCount(), 2);

  RPolicyQualifierInfo cps(first.getPolicyQualifierInfo(0));
  ASSERT_EQ(cps.getError(), 0);
  EXPECT_EQ(text(cps.getPolicyQualifierId()), "1 3 6 1 5 5 7 2 1");
  RQualifier cpsQualifier(cps.getQualifier());
  ASSERT_EQ(cpsQualifier.getError(), 0);
  EXPECT_EQ(cpsQualifier.getBitMask(), RQualifier::kCPSuri);
  EXPECT_EQ(text(cpsQualifier.getCPSuri()), "http://cps.example/cps.html");

  RPolicyQualifierInfo unotice(first.getPolicyQualifierInfo(1));
  ASSERT_EQ(unotice.getError(), 0);
  EXPECT_EQ(text(unotice.getPolicyQualifierId()), "1 3 6 1 5 5 7 2 2");
  RQualifier noticeQualifier(unotice.getQualifier());
  ASSERT_EQ(noticeQualifier.getError(), 0);
  EXPECT_EQ(noticeQualifier.getBitMask(), RQualifier::kUserNotice);
  RUserNotice& notice = noticeQualifier.getUserNotice();
  EXPECT_EQ(notice.getBitMask(), RUserNotice::kNoticeRef | RUserNotice::kExplicitText);
  RNoticeReference& reference = notice.getNoticeReference();
  EXPECT_EQ(reference.getOrganization().getBitMask(), RDisplayText::kIA5String);
  EXPECT_EQ(text(reference.getOrganization().getIA5String()), "Example Org");
  // There are three notice numbers. The third is read both as int 300 and as INTEGER content 012c,
  // since 0x012c is 1 × 256 + 44 = 300.
  ASSERT_EQ(reference.getNoticeNumberCount(), 3);
  int number = 0;
  EXPECT_EQ(reference.getNoticeNumber(2, &number), 0);
  EXPECT_EQ(number, 300);
  EXPECT_EQ(hex(reference.getByteStringNoticeNumber(2)), "012c");
  EXPECT_EQ(notice.getDisplayText().getBitMask(), RDisplayText::kUTF8String);
  // The explicit text is compared as UTF-8 bytes, so the encoding is checked and not only the
  // characters.
  EXPECT_EQ(hex(notice.getDisplayText().getUTF8String()), hex(ByteString("이용자 고지")));

  RPolicyInformation second(policies.getPolicyInformation(1));
  ASSERT_EQ(second.getError(), 0);
  EXPECT_EQ(text(second.getPolicyIdentifier()), "1 2 3 4");
  // The second policy has only an identifier, so its mask is 0.
  EXPECT_EQ(second.getBitMask(), 0);
  EXPECT_EQ(hex(policies.toASN1Object()), hex(value));

  // The same built with the setters.
  RDisplayText organization, explicitText;
  ASSERT_EQ(organization.setIA5String(ByteString("Example Org")), 0);
  ASSERT_EQ(explicitText.setUTF8String(ByteString("이용자 고지")), 0);
  RNoticeReference builtReference;
  ASSERT_EQ(builtReference.setOrganization(organization), 0);
  ASSERT_EQ(builtReference.addNoticeNumber(1), 0);
  ASSERT_EQ(builtReference.addNoticeNumber(2), 0);
  // Notice numbers can be added as an int or as INTEGER content bytes. Mixing both forms still
  // gives the fixture's encoding.
  ASSERT_EQ(builtReference.addNoticeNumber(bs("012c")), 0);
  RUserNotice builtNotice;
  ASSERT_EQ(builtNotice.setNoticeReference(builtReference), 0);
  ASSERT_EQ(builtNotice.setDisplayText(explicitText), 0);
  RQualifier builtQualifier;
  ASSERT_EQ(builtQualifier.setUserNotice(builtNotice), 0);
  RQualifier builtCps;
  ASSERT_EQ(builtCps.setCPSuri(ByteString("http://cps.example/cps.html")), 0);

  RPolicyQualifierInfo cpsInfo, noticeInfo;
  ASSERT_EQ(cpsInfo.setPolicyQualifierId(ByteString("1 3 6 1 5 5 7 2 1")), 0);
  // setQualifier takes encoded bytes, so each built RQualifier is passed through toASN1Object. The
  // qualifier id has to be set first, as the next test shows.
  ASSERT_EQ(cpsInfo.setQualifier(builtCps.toASN1Object()), 0);
  ASSERT_EQ(noticeInfo.setPolicyQualifierId(ByteString("1 3 6 1 5 5 7 2 2")), 0);
  ASSERT_EQ(noticeInfo.setQualifier(builtQualifier.toASN1Object()), 0);
  RPolicyInformation builtFirst, builtSecond;
  // setPolicyIdentifier takes dotted arcs, while setPolicyQualifierId takes space-separated ones.
  ASSERT_EQ(builtFirst.setPolicyIdentifier(ByteString("1.2.410.200004.5.2.1.1")), 0);
  ASSERT_EQ(builtFirst.addPolicyQualifierInfo(cpsInfo), 0);
  ASSERT_EQ(builtFirst.addPolicyQualifierInfo(noticeInfo), 0);
  ASSERT_EQ(builtSecond.setPolicyIdentifier(ByteString("1.2.3.4")), 0);
  RCertificatePolicies built;
  ASSERT_EQ(built.addPolicyInformation(builtFirst), 0);
  ASSERT_EQ(built.addPolicyInformation(builtSecond), 0);
  EXPECT_EQ(hex(built.toASN1Object()), hex(value));
}

TEST(RecordExtension, PolicyQualifierIdentifiersAndQualifiers) {
  RPolicyQualifierInfo info;
  // Setting a qualifier before any qualifier id fails with code 1.
  EXPECT_EQ(info.setQualifier(bs("1600")), 1);
  EXPECT_EQ(chain(info.getErrorMessage()).rfind("RPolicyQualifierInfo::setQualifier-m_policyQualifierId(1),", 0), 0u);
  // The dotted form of a qualifier id is refused with code 1 and a fixed message. Only the
  // space-separated form is taken.
  EXPECT_EQ(info.setPolicyQualifierId(ByteString("1.3.6.1.5.5.7.2.1")), 1);
  EXPECT_EQ(chain(info.getErrorMessage()), "RPolicyQualifierInfo::setPolicyQualifierId-data(1),Wrong PolicyQualifierId!");
  ASSERT_EQ(info.setPolicyQualifierId(ByteString("1 3 6 1 5 5 7 2 1")), 0);
  // A CPS pointer is held as given.
  ASSERT_EQ(info.setQualifier(bs("0500")), 0);
  EXPECT_EQ(hex(info.getQualifier()), "0500");

  // A user notice is held only when it reads as a qualifier.
  ASSERT_EQ(info.setPolicyQualifierId(ByteString("1 3 6 1 5 5 7 2 2")), 0);
  ASSERT_EQ(info.setQualifier(bs("3000")), 0);
  // Under the user-notice id, the bytes must decode as an RQualifier. An INTEGER fails with 4, and
  // the earlier 3000 is still the stored qualifier.
  EXPECT_EQ(info.setQualifier(bs("020101")), 4);
  EXPECT_EQ(chain(info.getErrorMessage()), "RQualifier::fromASN1Object-ucTag(4),Unknown tag is chosen.");
  EXPECT_EQ(hex(info.getQualifier()), "3000");

  // An identifier read from elsewhere takes no qualifier.
  RPolicyQualifierInfo other(bs(seq("06022a03" "1600")));
  ASSERT_EQ(other.getError(), 0);
  EXPECT_EQ(other.setQualifier(bs("1600")), 2);
  EXPECT_EQ(chain(other.getErrorMessage()), "RPolicyQualifierInfo::setQualifier-bsPolicyQualifierId(2),Wrong PolicyQualifierId!");

  // A first component that is no identifier is the qualifier.
  RPolicyQualifierInfo odd(bs(seq("1600" "1601" "61")));
  // The decode still reports success. The first component is what getQualifier returns.
  ASSERT_EQ(odd.getError(), 0);
  EXPECT_EQ(hex(odd.getQualifier()), "1600");

  struct Case {
    const char* what;
    std::function<std::unique_ptr<RObject>()> make;
    std::string der;
    int code;
    const char* trace;
    // Compared only for rows whose code is 0. Failing rows leave it empty.
    std::string written;  // when it decodes
  };
  // Rows show that an identifier alone is a whole PolicyInformation, and that every UserNotice
  // member is optional. DisplayText takes UTF8String (0c) and VisibleString (1a) but refuses
  // PrintableString (13). A reference needs exactly two components, the second a SEQUENCE.
  const Case cases[] = {
      {"a policy of one identifier", [] { return std::make_unique<RPolicyInformation>(); }, seq("06022a03"), 0, "",
       seq("06022a03")},
      {"a policy whose second part is no list", [] { return std::make_unique<RPolicyInformation>(); },
       seq("06022a03" "0500"), 8, "RPolicyInformation::fromASN1Object-asnSeq(8),", ""},
      {"a policy led by an INTEGER", [] { return std::make_unique<RPolicyInformation>(); }, seq("020101"), 5,
       "RPolicyInformation::fromASN1Object-asnSeq(5),policyIdentifier component is not ASN1_TAG_SEQUENCE.", ""},
      {"an empty policy", [] { return std::make_unique<RPolicyInformation>(); }, "3000", 2,
       "RPolicyInformation::fromASN1Object-asnSeq(2),At least 1 component is requried.", ""},
      {"a qualifier of three parts", [] { return std::make_unique<RPolicyQualifierInfo>(); },
       seq("06022a03" "1600" "1600"), 2, "RPolicyQualifierInfo::fromASN1Object-asnSeq(2),The number of components is not 2.", ""},
      {"an empty notice", [] { return std::make_unique<RUserNotice>(); }, "3000", 0, "", "3000"},
      {"a notice of text only", [] { return std::make_unique<RUserNotice>(); }, seq("0c03616263"), 0, "", seq("0c03616263")},
      {"a notice text of PrintableString", [] { return std::make_unique<RUserNotice>(); }, seq("1303616263"), 5,
       "RUserNotice::fromASN1Object-m_explicitText(5),RDisplayText::fromASN1Object-Tag(2),Unknown tag is chosen.", ""},
      {"a reference of one part", [] { return std::make_unique<RNoticeReference>(); }, seq("1600"), 2,
       "RNoticeReference::fromASN1Object-asnSeq(2),The number of components is not 2.", ""},
      {"a reference whose numbers are no list", [] { return std::make_unique<RNoticeReference>(); },
       seq("1600" "020101"), 7,
       "RNoticeReference::fromASN1Object-asnSeq(7),noticeNumbers component is not ASN1_TAG_SEQUENCE.", ""},
      {"a display text of PrintableString", [] { return std::make_unique<RDisplayText>(); }, "1300", 2,
       "RDisplayText::fromASN1Object-Tag(2),Unknown tag is chosen.", ""},
      {"a visible display text", [] { return std::make_unique<RDisplayText>(); }, "1a0161", 0, "", "1a0161"},
      {"a qualifier of another type", [] { return std::make_unique<RQualifier>(); }, "0500", 4,
       "RQualifier::fromASN1Object-ucTag(4),Unknown tag is chosen.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<RObject> r = c.make();
    EXPECT_EQ(r->fromASN1Object(bs(c.der)), c.code);
    EXPECT_EQ(chain(r->getErrorMessage()).rfind(c.trace, 0), 0u) << chain(r->getErrorMessage());
    // A successful decode must write back exactly the given bytes.
    if (c.code == 0) {
      EXPECT_EQ(hex(r->toASN1Object()), c.written);
    }
  }

  RUserNotice textOnly(bs(seq("0c03616263")));
  EXPECT_EQ(textOnly.getBitMask(), RUserNotice::kExplicitText);
  EXPECT_EQ(text(textOnly.getDisplayText().getUTF8String()), "abc");
  RDisplayText nothing;
  // An RDisplayText with no alternative chosen is refused with 2, and the text read earlier stays.
  EXPECT_EQ(textOnly.setDisplayText(nothing), 2);
  EXPECT_EQ(text(textOnly.getDisplayText().getUTF8String()), "abc");

  RNoticeReference numbers;
  // The content octet ff is the INTEGER -1. The byte getter returns empty for it and sets error 3
  // with a fixed message. The int 300 is stored as 012c, and index 2 is past the two numbers, so
  // getNoticeNumber returns 1.
  ASSERT_EQ(numbers.addNoticeNumber(bs("ff")), 0);
  ASSERT_EQ(numbers.addNoticeNumber(300), 0);
  EXPECT_EQ(numbers.getByteStringNoticeNumber(0).getLength(), 0);
  EXPECT_EQ(numbers.getError(), 3);
  EXPECT_EQ(chain(numbers.getErrorMessage()),
            "RNoticeReference::getByteStringNoticeNumber-asnNoticeNumbers(3),Notice Number is Negative.");
  EXPECT_EQ(hex(numbers.getByteStringNoticeNumber(1)), "012c");
  int number = 0;
  EXPECT_EQ(numbers.getNoticeNumber(1, &number), 0);
  EXPECT_EQ(number, 300);
  EXPECT_EQ(numbers.getNoticeNumber(2, &number), 1);
}

TEST(RecordExtension, BasicConstraints) {
  struct Fixture {
    const char* file;
    bool ca;
    unsigned char bits;
    int pathLength;
  };
  // The CA fixture has both members, with a path length of 3. The not-CA fixture has neither
  // member, so its mask is 0 and both getters return their defaults, false and 0.
  const Fixture fixtures[] = {{"ext/ca_path/2.5.29.19.der", true, 0x03, 3},
                              {"ext/not_ca/2.5.29.19.der", false, 0x00, 0}};
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.file);
    const ByteString value = nameFixture(f.file);
    RBasicConstraints bc(value);
    ASSERT_EQ(bc.getError(), 0);
    EXPECT_EQ(bc.getBitMask(), f.bits);
    EXPECT_EQ(bc.getCA(), f.ca);
    EXPECT_EQ(bc.getPathLenConstraint(), f.pathLength);
    EXPECT_EQ(hex(bc.toASN1Object()), hex(value));
  }

  struct Case {
    const char* what;
    std::string der;
    bool ca;
    unsigned char bits;
    int pathLength;
    std::string written;
  };
  // Each row is read, then written. A path length is written only while cA is TRUE: the
  // INTEGER-only row writes 3000. An explicit cA FALSE keeps its mask bit and is written back
  // without its path length.
  const Case cases[] = {
      {"empty", "3000", false, 0, 0, "3000"},
      // BER reads any non-zero octet as TRUE, so the path length stays.
      {"cA of octet 01", seq("010101" "020102"), true, 0x03, 2, seq("010101" "020102")},
      {"an INTEGER only", seq("020102"), false, 0x02, 2, "3000"},
      {"cA FALSE with a path length", seq("010100" "020102"), false, 0x03, 2, seq("010100")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RBasicConstraints bc(bs(c.der));
    ASSERT_EQ(bc.getError(), 0);
    EXPECT_EQ(bc.getCA(), c.ca);
    EXPECT_EQ(bc.getBitMask(), c.bits);
    EXPECT_EQ(bc.getPathLenConstraint(), c.pathLength);
    EXPECT_EQ(hex(bc.toASN1Object()), c.written);
  }

  RBasicConstraints ca;
  ca.setCA(true);
  ca.setPathLenConstraint(0);
  // A path length of 0 is still written, as 020100, because the setter marks it present.
  EXPECT_EQ(hex(ca.toASN1Object()), "30060101ff020100");
  RBasicConstraints notCa;
  notCa.setCA(false);
  notCa.setPathLenConstraint(3);
  // With cA FALSE, the path length of 3 is dropped on write, leaving only the BOOLEAN.
  EXPECT_EQ(hex(notCa.toASN1Object()), "3003010100");
  // The byte form is kept as given, and the int getter reports 128 for the single octet 80.
  ASSERT_EQ(ca.setPathLenConstraint(bs("80")), 0);
  EXPECT_EQ(hex(ca.getPathLenConstraintByteString()), "80");
  EXPECT_EQ(ca.getPathLenConstraint(), 128);

  RBasicConstraints kept(nameFixture("ext/ca_path/2.5.29.19.der"));
  // The truncated INTEGER fails with 1, and the tag 21 in place of a BOOLEAN fails with 4. After
  // both failures, the fixture's values and bytes remain.
  EXPECT_EQ(kept.fromASN1Object(bs(seq("0101ff" "0201"))), 1);
  EXPECT_TRUE(kept.getCA());
  EXPECT_EQ(kept.getPathLenConstraint(), 3);
  EXPECT_EQ(kept.fromASN1Object(bs(seq("2100"))), 4);
  EXPECT_EQ(chain(kept.getErrorMessage()).rfind("RBasicConstraints::fromASN1Object-m_cA(4),", 0), 0u);
  EXPECT_EQ(hex(kept.toASN1Object()), hex(nameFixture("ext/ca_path/2.5.29.19.der")));
}

TEST(RecordExtension, AuthorityKeyIdentifier) {
  const ByteString value = nameFixture("ext/key_ids/2.5.29.35.der");
  RAuthorityKeyIdentifier aki(value);
  ASSERT_EQ(aki.getError(), 0) << chain(aki.getErrorMessage());
  // Key identifier, issuer and serial number are all present, and each is checked below.
  EXPECT_EQ(aki.getBitMask(), 0x07);
  // Self-signed: the key identifier is the subject key identifier.
  const ByteString ski = nameFixture("ext/key_ids/2.5.29.14.der");
  // The SKI value is an OCTET STRING: tag 04, then length 0x14 (20), then the 20-byte key.
  // Prefixing 0414 to the key identifier must therefore give the whole SKI value.
  EXPECT_EQ("0414" + hex(aki.getKeyIdentifier()), hex(ski));
  ASSERT_EQ(aki.getAuthorityCertIssuer().getCount(), 1);
  RGeneralName issuer(aki.getAuthorityCertIssuer().get(0));
  EXPECT_EQ(text(issuer.getDNformDirectoryName()), "cn=ext");
  // Reading a non-negative serial as bytes leaves the error at 0. The bytes are reused by the
  // builder below.
  const ByteString serial = aki.getAuthorityCertSerialNumberByteString();
  EXPECT_EQ(aki.getError(), 0);
  EXPECT_EQ(hex(aki.toASN1Object()), hex(value));

  RGeneralNames issuers = dirNames("CN=ext");
  RAuthorityKeyIdentifier built;
  // subString(2, length - 2) drops the OCTET STRING tag and length bytes, leaving the bare 20-byte
  // key.
  ASSERT_EQ(built.setKeyIdentifier(ski.subString(2, ski.getLength() - 2)), 0);
  ASSERT_EQ(built.setAuthorityCertIssuer(issuers), 0);
  ASSERT_EQ(built.setAuthorityCertSerialNumber(serial), 0);
  EXPECT_EQ(hex(built.toASN1Object()), hex(value));

  const std::string keyId(40, 'a');
  RAuthorityKeyIdentifier keyOnly;
  ASSERT_EQ(keyOnly.setKeyIdentifier(bs(keyId)), 0);
  // 40 hex digits are 20 bytes. These become [0] 80 14 plus the key, inside a SEQUENCE of length
  // 0x16, which is 22 = 2 + 20.
  EXPECT_EQ(hex(keyOnly.toASN1Object()), "30168014" + keyId);

  // This shared tail of the message is used by the encoder and the decoder alike. Only the method
  // name in front differs.
  const char kPair[] =
      "-authorityCertIssuer and authorityCertSerialNumber(4),authorityCertIssuer and authorityCertSerialNumber "
      "shall both be present or both be absent";
  RAuthorityKeyIdentifier issuerOnly;
  ASSERT_EQ(issuerOnly.setAuthorityCertIssuer(issuers), 0);
  // An issuer without a serial is refused at encode time: empty bytes and error 4.
  EXPECT_EQ(issuerOnly.toASN1Object().getLength(), 0);
  EXPECT_EQ(issuerOnly.getError(), 4);
  EXPECT_EQ(chain(issuerOnly.getErrorMessage()), std::string("RAuthorityKeyIdentifier::toASN1Object") + kPair);
  RAuthorityKeyIdentifier read;
  // substr(4) drops the outer SEQUENCE tag and a one-byte length from the names encoding. Its
  // content is rewrapped as [1], which is read with no serial and refused with 4.
  EXPECT_EQ(read.fromASN1Object(bs(seq(element("a1", hex(issuers.toASN1Object()).substr(4))))), 4);
  EXPECT_EQ(chain(read.getErrorMessage()), std::string("RAuthorityKeyIdentifier::fromASN1Object") + kPair);
  RAuthorityKeyIdentifier serialOnly(bs(seq("820101")));
  EXPECT_EQ(serialOnly.getError(), 4);

  // substr(2) drops only the SEQUENCE tag. Its length byte stays, so a1 takes its place, and the
  // serial is the single octet ff.
  RAuthorityKeyIdentifier negative(bs(seq("800101" "a1" + hex(issuers.toASN1Object()).substr(2) + "8201ff")));
  ASSERT_EQ(negative.getError(), 0) << chain(negative.getErrorMessage());
  // The byte getter returns empty for a negative serial and sets error 1. The int getter still
  // gives -1.
  EXPECT_EQ(negative.getAuthorityCertSerialNumberByteString().getLength(), 0);
  EXPECT_EQ(negative.getError(), 1);
  EXPECT_EQ(chain(negative.getErrorMessage()),
            "RAuthorityKeyIdentifier::getAuthorityCertSerialNumberByteString-m_authorityCertSerialNumber(1),Serial "
            "Number is Negative");
  EXPECT_EQ(negative.getAuthorityCertSerialNumber(), -1);
  EXPECT_EQ(RAuthorityKeyIdentifier(bs("3000")).getBitMask(), 0);
}

// What pyasn1 reads from every basic constraints, authority key
// identifier, key usage, distribution point, policy and issuing
// distribution point extension of the published certificates and CRLs,
// one line per extension: kind, file, value in hex, then the facts.
const std::string kExtensionOracle = R"PY(
import base64, glob, os, re
from pyasn1.codec.der import decoder
from pyasn1_modules import rfc5280
root = ")PY" + testing_support::PublishedVectorPath("x509") + R"PY("
pem = re.compile(rb"-----BEGIN ([A-Z0-9 ]+)-----(.*?)-----END \1-----", re.S)
specs = {
    rfc5280.id_ce_basicConstraints: ("bc", rfc5280.BasicConstraints),
    rfc5280.id_ce_authorityKeyIdentifier: ("aki", rfc5280.AuthorityKeyIdentifier),
    rfc5280.id_ce_extKeyUsage: ("eku", rfc5280.ExtKeyUsageSyntax),
    rfc5280.id_ce_cRLDistributionPoints: ("cdp", rfc5280.CRLDistributionPoints),
    rfc5280.id_ce_freshestCRL: ("cdp", rfc5280.CRLDistributionPoints),
    rfc5280.id_ce_certificatePolicies: ("cp", rfc5280.CertificatePolicies),
    rfc5280.id_ce_issuingDistributionPoint: ("idp", rfc5280.IssuingDistributionPoint),
}
def dash(v):
    return v if v != "" else "-"
def dpname(dp):
    if not dp.isValue:
        return "0"
    return "1" if dp.getName() == "fullName" else "2"
def bits(b):
    return dash("".join(str(x) for x in b)) if b.isValue else "-"
def facts(kind, v):
    if kind == "bc":
        return [str(int(bool(v["cA"]))), str(int(v["pathLenConstraint"])) if v["pathLenConstraint"].isValue else "-"]
    if kind == "aki":
        return [bytes(v["keyIdentifier"]).hex() if v["keyIdentifier"].isValue else "-",
                str(len(v["authorityCertIssuer"])) if v["authorityCertIssuer"].isValue else "-",
                format(int(v["authorityCertSerialNumber"]), "x") if v["authorityCertSerialNumber"].isValue else "-"]
    if kind == "eku":
        return [dash(",".join(str(p) for p in v))]
    if kind == "cdp":
        return [dash(";".join("%s/%s/%s" % (dpname(p["distributionPoint"]), bits(p["reasons"]),
                                            str(len(p["cRLIssuer"])) if p["cRLIssuer"].isValue else "-") for p in v))]
    if kind == "cp":
        return [dash(";".join("%s/%s" % (p["policyIdentifier"],
                                         len(p["policyQualifiers"]) if p["policyQualifiers"].isValue else "-") for p in v))]
    if kind == "idp":
        return [dpname(v["distributionPoint"])] + [str(int(bool(v[n]))) for n in (
            "onlyContainsUserCerts", "onlyContainsCACerts", "indirectCRL", "onlyContainsAttributeCerts")] + [bits(v["onlySomeReasons"])]
for path in sorted(glob.glob(root + "/**/*", recursive=True)):
    # The large CRLs hold nothing these records read but take long to parse.
    if not os.path.isfile(path) or "/ocsp/" in path or "/requests/" in path or os.path.getsize(path) > 100000:
        continue
    data = open(path, "rb").read()
    blobs = [base64.b64decode(m.group(2)) for m in pem.finditer(data)] or [data]
    for blob in blobs:
        exts = None
        for schema, part in ((rfc5280.Certificate(), "tbsCertificate"), (rfc5280.CertificateList(), "tbsCertList")):
            try:
                whole, rest = decoder.decode(blob, asn1Spec=schema)
                key = "extensions" if part == "tbsCertificate" else "crlExtensions"
                exts = whole[part][key]
                break
            except Exception:
                continue
        if exts is None or not exts.isValue:
            continue
        for ext in exts:
            if ext["extnID"] not in specs:
                continue
            kind, cls = specs[ext["extnID"]]
            value = bytes(ext["extnValue"])
            try:
                v, rest = decoder.decode(value, asn1Spec=cls())
                if rest:
                    continue
                line = facts(kind, v)
            except Exception:
                continue
            print(kind, os.path.relpath(path, root), value.hex(), " ".join(line))
)PY";

// Turns space-separated arcs into dotted ones, the form pyasn1 prints for an OBJECT IDENTIFIER.
// The copy is changed and returned.
std::string dotted(std::string blank) {
  for (char& c : blank) c = c == ' ' ? '.' : c;
  return blank;
}

// Prints named bits as 0 and 1 characters, most significant bit first, up to the last used bit.
// For flags 60 with 5 unused bits, the result is "011". A failing getter or no bits gives "-", as
// the oracle's bits() does. The getter is passed as a function pointer, and the captureless
// lambdas at the call sites convert to one.
std::string reasonBits(RObject& record, int (*get)(RObject&, ByteString&, int*)) {
  ByteString flags;
  int unused = 0;
  if (get(record, flags, &unused) != 0) return "-";
  std::string out;
  for (int i = 0; i < flags.getLength(); ++i) {
    for (int b = 7; b >= 0; --b) {
      // On the last octet, the loop stops before the padding. With 5 unused bits, b takes only 7,
      // 6 and 5.
      if (i == flags.getLength() - 1 && b < unused) break;
      out += ((flags.getBytes()[i] >> b) & 1) ? '1' : '0';
    }
  }
  return out.empty() ? "-" : out;
}

// The facts of a CRLDistributionPoints value: each point's name form,
// reasons and CRL issuers, and each point written back as read.
std::string distributionPointFacts(const ByteString& value, std::string& written) {
  RCRLDistPointsSyntax r(value);
  if (r.getError() != 0) return "unread: " + chain(r.getErrorMessage());
  std::string list;
  for (int i = 0; i < r.getCount(); ++i) {
    RDistributionPoint p(r.get(i));
    if (p.getError() != 0) return "unread point: " + chain(p.getErrorMessage());
    list += i ? ";" : "";
    // The name form is printed as the DistributionPointName mask, or 0 when there is no name. It
    // is compared with the 0, 1 or 2 that the oracle's dpname prints.
    list += std::to_string(p.getBitMask() & RDistributionPoint::kDistributionPoint ? p.getDistributionPoint().getBitMask() : 0);
    list += "/" + reasonBits(p, [](RObject& o, ByteString& f, int* u) {
              return static_cast<RDistributionPoint&>(o).getReasons(f, u);
            });
    list += "/" + (p.getBitMask() & RDistributionPoint::kCRLIssuer ? std::to_string(p.getCRLIssuer().getCount()) : "-");
    // A point that does not write back its own bytes replaces the facts with a fixed text, so the
    // line's comparison fails.
    if (hex(p.toASN1Object()) != hex(r.get(i))) return "point written otherwise";
  }
  // written is set only when every point passed. Otherwise it stays empty, and the write-back
  // check in the test fails as well.
  written = hex(r.toASN1Object());
  return list.empty() ? "-" : list;
}

// The facts of a CertificatePolicies value: each policy's identifier and
// qualifier count, every qualifier read, each policy written back as read.
std::string policyFacts(const ByteString& value, std::string& written) {
  RCertificatePolicies r(value);
  if (r.getError() != 0) return "unread: " + chain(r.getErrorMessage());
  std::string list;
  for (int i = 0; i < r.getCount(); ++i) {
    RPolicyInformation p(r.getPolicyInformation(i));
    if (p.getError() != 0) return "unread policy: " + chain(p.getErrorMessage());
    list += i ? ";" : "";
    list += dotted(text(p.getPolicyIdentifier())) + "/" +
            (p.getBitMask() ? std::to_string(p.getPolicyQualifierCount()) : "-");
    // Each qualifier is decoded only to surface errors. Its contents are not part of the facts.
    for (int q = 0; q < p.getPolicyQualifierCount(); ++q) {
      RPolicyQualifierInfo info(p.getPolicyQualifierInfo(q));
      if (info.getError() != 0) return "unread qualifier: " + chain(info.getErrorMessage());
    }
    if (hex(p.toASN1Object()) != hex(r.getPolicyInformation(i))) return "policy written otherwise";
  }
  written = hex(r.toASN1Object());
  return list.empty() ? "-" : list;
}

// Gives the space-separated facts for one oracle line, in the same order as the oracle's facts().
// It also sets written to the record's re-encoding. A kind it does not know returns an empty
// string and leaves written empty.
std::string facts(const std::string& kind, const ByteString& value, std::string& written) {
  std::ostringstream out;
  if (kind == "bc") {
    RBasicConstraints r(value);
    if (r.getError() != 0) return "unread: " + chain(r.getErrorMessage());
    out << (r.getCA() ? 1 : 0) << " ";
    // The path length is printed only when its mask bit is set, otherwise "-", as the oracle
    // prints when pathLenConstraint has no value.
    if (r.getBitMask() & RBasicConstraints::kPathLenConstraint) {
      out << r.getPathLenConstraint();
    } else {
      out << "-";
    }
    written = hex(r.toASN1Object());
  } else if (kind == "aki") {
    RAuthorityKeyIdentifier r(value);
    if (r.getError() != 0) return "unread: " + chain(r.getErrorMessage());
    const unsigned char m = r.getBitMask();
    out << (m & RAuthorityKeyIdentifier::kKeyIdentifier ? hex(r.getKeyIdentifier()) : "-") << " ";
    out << (m & RAuthorityKeyIdentifier::kAuthorityCertIssuer ? std::to_string(r.getAuthorityCertIssuer().getCount()) : "-")
        << " ";
    if (m & RAuthorityKeyIdentifier::kAuthorityCertSerialNumber) {
      // In hex without leading zeros, as pyasn1's number is printed.
      std::string digits = hex(r.getAuthorityCertSerialNumberByteString());
      // Leading zeros are stripped but one digit is always kept. "0100" becomes "100". For "00",
      // find_first_not_of gives npos, and min with size - 1 leaves "0".
      digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
      // getError here reflects the byte getter called just above, which sets error 1 for a
      // negative serial. The two calls must stay in this order.
      out << (r.getError() == 0 ? digits : "negative");
    } else {
      out << "-";
    }
    written = hex(r.toASN1Object());
  } else if (kind == "eku") {
    RExtKeyUsageSyntax r(value);
    if (r.getError() != 0) return "unread: " + chain(r.getErrorMessage());
    std::string list;
    // Key purposes are printed as dotted ids joined by commas, as the oracle joins str(p). An
    // empty list prints "-".
    for (int i = 0; i < r.getCount(); ++i) list += (i ? "," : "") + dotted(text(r.get(i)));
    out << (list.empty() ? "-" : list);
    written = hex(r.toASN1Object());
  } else if (kind == "cdp") {
    return distributionPointFacts(value, written);
  } else if (kind == "cp") {
    return policyFacts(value, written);
  } else if (kind == "idp") {
    RIssuingDistributionPoint r(value);
    if (r.getError() != 0) return "unread: " + chain(r.getErrorMessage());
    // The bools go through ostream without boolalpha, so they print as 1 or 0, like the oracle's
    // int(bool(...)).
    out << (r.getBitMask() & RIssuingDistributionPoint::kDistributionPoint ? r.getDistributionPoint().getBitMask() : 0)
        << " " << r.getOnlyContainsUserCerts() << " " << r.getOnlyContainsCACerts() << " " << r.getIndirectCRL()
        << " " << r.getOnlyContainsAttributeCerts() << " "
        << reasonBits(r, [](RObject& o, ByteString& f, int* u) {
             return static_cast<RIssuingDistributionPoint&>(o).getReasons(f, u);
           });
    written = hex(r.toASN1Object());
  }
  return out.str();
}

TEST(RecordExtension, PublishedExtensionsReadAsPyasn1ReadsThem) {
  // Runs the Python oracle. A non-zero exit means the interpreter or its modules are missing,
  // which the message names.
  const auto run = rectest::python(kExtensionOracle);
  ASSERT_EQ(run.exit_code, 0) << "python3-pyasn1-modules and python3-cryptography-vectors are required";
  std::istringstream lines(run.output);
  std::string line;
  std::map<std::string, int> kinds;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, file, value;
    // A line is kind, path, hex value, then the facts. getline leaves the space that followed the
    // value, and the next line removes it.
    words >> kind >> file >> value;
    std::string expected;
    std::getline(words, expected);
    if (!expected.empty() && expected[0] == ' ') expected.erase(0, 1);
    SCOPED_TRACE(kind + " " + file);
    // Counts lines per kind. The map's operator[] starts each count at 0.
    ++kinds[kind];
    std::string written;
    EXPECT_EQ(facts(kind, bs(value), written), expected);
    // A path length without cA is read but not written back.
    const bool pathLengthWithoutCa = kind == "bc" && expected.rfind("0 ", 0) == 0 && expected != "0 -";
    if (!pathLengthWithoutCa) {
      // The oracle prints lower-case hex, so hex() must give lower case for this to match. Every
      // other value must come back byte for byte.
      EXPECT_EQ(written, value);
    }
  }
  // Every kind had values to read.
  for (const char* kind : {"bc", "aki", "eku", "cdp", "cp", "idp"}) EXPECT_GT(kinds[kind], 0) << kind;
}

}  // namespace
