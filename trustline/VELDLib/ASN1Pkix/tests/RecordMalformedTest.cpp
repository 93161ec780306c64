// Malformed input through every record of certificates, names and CRLs:
// the failing site's code, label and fixed text, and the chain of traces
// from the outermost record inwards. Traces are compared without their
// "[file:line]" parts.
#include "RAlgorithmIdentifier.h"
#include "RAttributeTypeAndValue.h"
#include "RCertificate.h"
#include "RCertificateList.h"
#include "RCertificates.h"
#include "RDirectoryString.h"
#include "RExtension.h"
#include "RIssuerAndSerialNumber.h"
#include "RRevokedCertificate.h"
#include "RSubjectPublicKeyInfo.h"
#include "RTBSCertList.h"
#include "RTBSCertificate.h"
#include "RTime.h"
#include "RValidity.h"
#include "RX520name.h"
#include "RecordMalformedCase.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using rectest::bs;
using rectest::sample::kSerial;
using rectest::sample::kAlg;
using rectest::sample::kName;
using rectest::sample::kTime1;
using rectest::sample::kTime2;
using rectest::sample::kSpki;
using rectest::sample::kBits;
using rectest::element;
using rectest::seq;
using rectest::chain;

// Pieces of a small version 3 certificate and a CRL.
const std::string kVersion = "a003020102";
using rectest::sample::kValidity;
// The single extension carried in the extensions list of kTbs.
const std::string kExtension = "300e0603551d0f0101ff0404030205a0";
// The extension list as it ends a certificate body: a SEQUENCE holding kExtension, placed inside
// the constructed context tag a3 by element.
const std::string kExtensions = element("a3", seq(kExtension));
// Its outer tag passes any SEQUENCE type test, so a record takes it as a member and the refusal
// comes only from reading its content, as the subject row's chain shows, down to ASN1Sequence at
// ExtractComponentInfo(3).
const std::string kBadSequence = "30020d00";  // a component with universal tag 13
// A complete element used where a record tests for another tag. RIssuerAndSerialNumber accepts it
// as its issuer, so there the failure moves on to the serial.
const std::string kNull = "0500";

// Builds a certificate body from its parts in order, with no separators. rest holds the trailing
// optional members or is empty. A row swaps one argument for a malformed piece so that exactly one
// site fails.
std::string tbs(const std::string& version, const std::string& serial, const std::string& alg,
                const std::string& issuer, const std::string& validity, const std::string& subject,
                const std::string& spki, const std::string& rest) {
  // seq supplies the SEQUENCE header and length around the joined pieces.
  return seq(version + serial + alg + issuer + validity + subject + spki + rest);
}
// A body that decodes: the last test's good certificate wraps it with kAlg and kBits and stores
// code 0. Rows that fault a later component of the certificate reuse it unchanged.
const std::string kTbs = tbs(kVersion, kSerial, kAlg, kName, kValidity, kName, kSpki, kExtensions);

// The table rows and their runner, shared with the key records' table.
using Case = rectest::MalformedCase;
using rectest::maker;
// The shared runner also checks that getError stays 0, since a decoder returns its code without
// storing it.
void run(const Case& c) { rectest::runMalformed(c); }

TEST(RecordMalformed, Certificate) {
  // Each row holds a copy of this factory, and runMalformed calls it once per row, so every row
  // decodes into a fresh record and no state passes from one row to the next.
  const auto cert = maker<RCertificate>();
  // The sites follow a pattern: 1 is the outer SEQUENCE and 2 the component count. Each member
  // then has two sites, with its type refusal one above its decode refusal. Type refusals carry
  // the asnSeq label, decode refusals the member's label: tbsCertificate 5 and 4,
  // signatureAlgorithm 8 and 7, signature 11 and 10.
  const Case cases[] = {
      {"not a sequence", cert, "020101", 1, "RCertificate::fromASN1Object-asnSeq(1),ASN1Sequence::", false},
      {"two components", cert, seq(kTbs + kAlg), 2,
       "RCertificate::fromASN1Object-asnSeq(2),The number of components is not 3.", true},
      {"four components", cert, seq(kTbs + kAlg + kBits + kBits), 2,
       "RCertificate::fromASN1Object-asnSeq(2),The number of components is not 3.", true},
      {"body no sequence", cert, seq(kSerial + kAlg + kBits), 5,
       "RCertificate::fromASN1Object-asnSeq(5),tbsCertificate component is not ASN1_TAG_SEQUENCE.", true},
      {"algorithm no sequence", cert, seq(kTbs + kSerial + kBits), 8,
       "RCertificate::fromASN1Object-asnSeq(8),signatureAlgorithm component is not ASN1_TAG_SEQUENCE.", true},
      {"signature no bit string", cert, seq(kTbs + kAlg + "04020001"), 11,
       "RCertificate::fromASN1Object-asnSeq(11),signature component is not ASN1_TAG_BITSTRING.", true},
      // The chain runs from the certificate to the codec that refused.
      {"subject unreadable", cert,
       seq(tbs(kVersion, kSerial, kAlg, kName, kValidity, kBadSequence, kSpki, "") + kAlg + kBits), 4,
       "RCertificate::fromASN1Object-m_tbsCertificate(4),RTBSCertificate::fromASN1Object-m_subject(18),"
       "RRDNSequence::fromASN1Object-m_SEQ(1),ASN1Sequence::fromASN1Object-ExtractComponentInfo(3),",
       false},
      {"algorithm empty", cert, seq(kTbs + "3000" + kBits), 7,
       "RCertificate::fromASN1Object-m_signatureAlgorithm(7),RAlgorithmIdentifier::fromASN1Object-nCount(2),"
       "At least 1 component is required.",
       true},
      {"signature unused bits", cert, seq(kTbs + kAlg + "03020800"), 10,
       "RCertificate::fromASN1Object-m_signature(10),ASN1BitString::", false},
  };
  // runMalformed sets its own SCOPED_TRACE, so a failing row is reported by its name.
  for (const Case& c : cases) run(c);
}

TEST(RecordMalformed, CertificateBody) {
  // A certificate body decoded on its own, so its sites start at 1 instead of sitting under
  // RCertificate's site 4.
  const auto body = maker<RTBSCertificate>();
  // The count must be at least 6. The version is taken only when a seventh component leaves room
  // for it. Each required member has a decode site and a type site one above: version decodes at
  // 4, serialNumber type 7, signature 10, issuer 13, validity 15/16, subject 18/19,
  // subjectPublicKeyInfo 21/22. The trailing optional members take 24, 26 and 28 under their own
  // labels.
  const Case cases[] = {
      {"five components", body, seq(kSerial + kAlg + kName + kValidity + kName), 2,
       "RTBSCertificate::fromASN1Object-nCount(2),At least 6 components are required.", true},
      // Six components of which the first is [0]: no room for a version.
      {"six with a leading [0]", body, seq(kVersion + kAlg + kName + kValidity + kName + kSpki), 7,
       "RTBSCertificate::fromASN1Object-asnSeq(7),serialNumber component is not ASN1_TAG_INTEGER.", true},
      {"version unreadable", body, tbs("a0030c0161", kSerial, kAlg, kName, kValidity, kName, kSpki, ""), 4,
       "RTBSCertificate::fromASN1Object-m_version(4),ASN1Integer::", false},
      {"signature", body, tbs(kVersion, kSerial, kSerial, kName, kValidity, kName, kSpki, ""), 10,
       "RTBSCertificate::fromASN1Object-asnSeq(10),signature component is not ASN1_TAG_SEQUENCE.", true},
      {"issuer", body, tbs(kVersion, kSerial, kAlg, kNull, kValidity, kName, kSpki, ""), 13,
       "RTBSCertificate::fromASN1Object-asnSeq(13),issuer component is not ASN1_TAG_SEQUENCE.", true},
      {"validity", body, tbs(kVersion, kSerial, kAlg, kName, kTime1, kName, kSpki, ""), 16,
       "RTBSCertificate::fromASN1Object-asnSeq(16),validity component is not ASN1_TAG_SEQUENCE.", true},
      {"subject", body, tbs(kVersion, kSerial, kAlg, kName, kValidity, "310130", kSpki, ""), 19,
       "RTBSCertificate::fromASN1Object-asnSeq(19),subject component is not ASN1_TAG_SEQUENCE.", true},
      {"key", body, tbs(kVersion, kSerial, kAlg, kName, kValidity, kName, kBits, ""), 22,
       "RTBSCertificate::fromASN1Object-asnSeq(22),subjectPublicKeyInfo component is not ASN1_TAG_SEQUENCE.",
       true},
      {"validity unreadable", body, tbs(kVersion, kSerial, kAlg, kName, seq(kTime1), kName, kSpki, ""), 15,
       "RTBSCertificate::fromASN1Object-m_validity(15),RValidity::fromASN1Object-asnSeq(2),"
       "The number of components is not 2.",
       true},
      {"key unreadable", body, tbs(kVersion, kSerial, kAlg, kName, kValidity, kName, "3000", ""), 21,
       "RTBSCertificate::fromASN1Object-m_subjectPublicKeyInfo(21),RSubjectPublicKeyInfo::fromASN1Object-"
       "asnSeq(2),The number of components is not 2.",
       true},
      {"issuer unique id unreadable", body,
       tbs(kVersion, kSerial, kAlg, kName, kValidity, kName, kSpki, "a1020500"), 24,
       "RTBSCertificate::fromASN1Object-m_issuerUniqueID(24),ASN1BitString::", false},
      {"subject unique id unreadable", body,
       tbs(kVersion, kSerial, kAlg, kName, kValidity, kName, kSpki, "a2020500"), 26,
       "RTBSCertificate::fromASN1Object-m_subjectUniqueID(26),ASN1BitString::", false},
      {"extensions unreadable", body,
       tbs(kVersion, kSerial, kAlg, kName, kValidity, kName, kSpki, "a3020500"), 28,
       "RTBSCertificate::fromASN1Object-m_extensions(28),RExtensions::fromASN1Object-m_SEQ(1),", false},
  };
  // Each row is independent; a failing row does not stop the rows after it.
  for (const Case& c : cases) run(c);
}

// Parts decoded directly. Where a member has no type test, as with the times inside RValidity, a
// wrong tag reaches RTime. RTime then refuses it at asnObj(4), under the holder's decode site: 4
// for notBefore, 6 for notAfter.
TEST(RecordMalformed, CertificateParts) {
  // Exact rows compare every character, and some fixed texts end without a full stop, so a text
  // change breaks them. RExtension's label is the count expression itself and it allows 2 or 3
  // components. An empty RIssuerAndSerialNumber fails at the issuer type test, 4, not at a count
  // site. RCertificates needs exactly 2 components, and an inner certificate of one component
  // fails at RCertificate's count site 2.
  const Case cases[] = {
      {"validity one time", maker<RValidity>(), seq(kTime1), 2,
       "RValidity::fromASN1Object-asnSeq(2),The number of components is not 2.", true},
      {"notBefore no time", maker<RValidity>(), seq(kSerial + kTime2), 4,
       "RValidity::fromASN1Object-m_notBefore(4),RTime::fromASN1Object-asnObj(4),Unknown component is chosen.",
       true},
      {"notAfter no time", maker<RValidity>(), seq(kTime1 + kNull), 6,
       "RValidity::fromASN1Object-m_notAfter(6),RTime::fromASN1Object-asnObj(4),Unknown component is chosen.",
       true},
      {"time IA5String", maker<RTime>(), "160161", 4,
       "RTime::fromASN1Object-asnObj(4),Unknown component is chosen.", true},
      {"time cut", maker<RTime>(), "17", 1, "RTime::fromASN1Object-asnObj(1),ASN1Object::", false},
      {"UTCTime 30 February", maker<RTime>(), "170b303830323330303030305a", 2,
       "RTime::fromASN1Object-asnUtcTime(2),ASN1UTCTime::fromASN1Object-checkUTCTime(3),"
       "ASN1UTCTime::checkUTCTime-nDay(5),0802300000Z : day error",
       true},
      {"GeneralizedTime with an offset", maker<RTime>(), "181332303038303730333132303030302b30393030", 3,
       "RTime::fromASN1Object-asnGeneralTime(3),ASN1GeneralizedTime::", false},
      {"algorithm empty", maker<RAlgorithmIdentifier>(), "3000", 2,
       "RAlgorithmIdentifier::fromASN1Object-nCount(2),At least 1 component is required.", true},
      {"algorithm no identifier", maker<RAlgorithmIdentifier>(), seq(kSerial), 4,
       "RAlgorithmIdentifier::fromASN1Object-m_algorithm(4),ASN1ObjectIdentifier::", false},
      {"key info one component", maker<RSubjectPublicKeyInfo>(), seq(kAlg), 2,
       "RSubjectPublicKeyInfo::fromASN1Object-asnSeq(2),The number of components is not 2.", true},
      {"key info algorithm", maker<RSubjectPublicKeyInfo>(), seq(kNull + kBits), 5,
       "RSubjectPublicKeyInfo::fromASN1Object-asnSeq(5),algorithm component is not ASN1_TAG_SEQUENCE.", true},
      {"key info key", maker<RSubjectPublicKeyInfo>(), seq(kAlg + "04020000"), 8,
       "RSubjectPublicKeyInfo::fromASN1Object-asnSeq(8),subjectPublicKey component is not ASN1_TAG_BITSTRING.",
       true},
      {"extension one component", maker<RExtension>(), seq("0603551d0f"), 2,
       "RExtension::fromASN1Object-asnSeq.getComponentCount()(2),The number of components is not 2 or 3.",
       true},
      {"extension four components", maker<RExtension>(), seq("0603551d0f0101ff0101ff04020500"), 2,
       "RExtension::fromASN1Object-asnSeq.getComponentCount()(2),The number of components is not 2 or 3.",
       true},
      {"extension identifier", maker<RExtension>(), seq(kSerial + "04020500"), 5,
       "RExtension::fromASN1Object-m_extnID(5),extnID component is not ASN1_TAG_OID.", true},
      {"extension critical", maker<RExtension>(), seq("0603551d0f" "04020500" "04020500"), 8,
       "RExtension::fromASN1Object-asnSeq(8),critical component is not ASN1_TAG_BOOLEAN.", true},
      {"extension value", maker<RExtension>(), seq("0603551d0f" "0101ff" "0101ff"), 11,
       "RExtension::fromASN1Object-asnSeq(11),extnValue component is not ASN1_TAG_OCTETSTRING.", true},
      {"issuer and serial: issuer", maker<RIssuerAndSerialNumber>(), seq(kSerial + kSerial), 4,
       "RIssuerAndSerialNumber::fromASN1Object-asnSeq(4),"
       "issuer component is not ASN1_TAG_SEQUENCE or ASN1_TAG_NULLTAG.",
       true},
      {"issuer and serial: nothing", maker<RIssuerAndSerialNumber>(), "3000", 4,
       "RIssuerAndSerialNumber::fromASN1Object-asnSeq(4),"
       "issuer component is not ASN1_TAG_SEQUENCE or ASN1_TAG_NULLTAG.",
       true},
      {"issuer and serial: issuer unreadable", maker<RIssuerAndSerialNumber>(), seq(kBadSequence + kSerial), 3,
       "RIssuerAndSerialNumber::fromASN1Object-m_issuer(3),RRDNSequence::", false},
      {"issuer and serial: no serial", maker<RIssuerAndSerialNumber>(), seq(kNull), 7,
       "RIssuerAndSerialNumber::fromASN1Object-asnSeq(7),serialNumber component is not ASN1_TAG_INTEGER.",
       true},
      {"issuer and serial: serial", maker<RIssuerAndSerialNumber>(), seq(kName + kNull), 7,
       "RIssuerAndSerialNumber::fromASN1Object-asnSeq(7),serialNumber component is not ASN1_TAG_INTEGER.",
       true},
      {"certificates one component", maker<RCertificates>(), seq(seq(kTbs + kAlg + kBits)), 2,
       "RCertificates::fromASN1Object-nCount(2),The number of components is not 2.", true},
      {"certificates user", maker<RCertificates>(), seq(kSerial + "3000"), 5,
       "RCertificates::fromASN1Object-asnSeq(5),userCertificate component is not ASN1_TAG_SEQUENCE", true},
      {"certificates path", maker<RCertificates>(), seq(seq(kTbs + kAlg + kBits) + kNull), 8,
       "RCertificates::fromASN1Object-asnSeq(8),certificationPath component is not ASN1_TAG_SEQUENCE", true},
      {"certificates user unreadable", maker<RCertificates>(), seq(seq(kTbs) + "3000"), 4,
       "RCertificates::fromASN1Object-m_userCertificate(4),RCertificate::fromASN1Object-asnSeq(2),", false},
  };
  // Same runner as the other tables.
  for (const Case& c : cases) run(c);
}

TEST(RecordMalformed, Names) {
  // The two choice records refuse an unknown tag at different sites and labels: RX520name at
  // asnObj(2), RDirectoryString at ucTag(7). The two list records each refuse the other's
  // container at site 1, under m_SEQ or m_SET.
  const Case cases[] = {
      {"type alone", maker<RAttributeTypeAndValue>(), seq("0603550403"), 2,
       "RAttributeTypeAndValue::fromASN1Object-asnSeq(2),The number of components is not 2.", true},
      {"type no identifier", maker<RAttributeTypeAndValue>(), seq("130161" "130161"), 5,
       "RAttributeTypeAndValue::fromASN1Object-asnSeq(5),First component is not ASN1_TAG_OID.", true},
      {"X520name IA5String", maker<RX520name>(), "160161", 2,
       "RX520name::fromASN1Object-asnObj(2),Unknown component is chosen.", true},
      {"directory string IA5String", maker<RDirectoryString>(), "160161", 7,
       "RDirectoryString::fromASN1Object-ucTag(7),Unknown component is chosen.", true},
      {"name no sequence", maker<RRDNSequence>(), "310130", 1, "RRDNSequence::fromASN1Object-m_SEQ(1),", false},
      {"RDN no set", maker<RRelativeDistinguishedName>(), "3000", 1,
       "RRelativeDistinguishedName::fromASN1Object-m_SET(1),ASN1Set::", false},
  };
  // Same runner as the other tables.
  for (const Case& c : cases) run(c);
}

TEST(RecordMalformed, Crl) {
  // A body of four components whose leading INTEGER has room to be the version. The rows that
  // fault a later component of RCertificateList use it as filler.
  const std::string tbsList = seq("020101" + kAlg + kName + kTime1);
  // RCertificateList has the same sites as RCertificate: count 2, body 4/5, algorithm 7/8,
  // signature 10/11. RTBSCertList needs at least 3 components and has type sites signature 7,
  // issuer 10 and thisUpdate 13. Decode sites are thisUpdate 12, nextUpdate 15,
  // revokedCertificates 17 and crlExtensions 19. A fourth component that is a SEQUENCE is taken as
  // revokedCertificates rather than nextUpdate. RRevokedCertificate needs 2 components. Its date
  // has no type test, so an INTEGER reaches RTime and fails at m_revocationDate(7).
  const Case cases[] = {
      {"two components", maker<RCertificateList>(), seq(tbsList + kAlg), 2,
       "RCertificateList::fromASN1Object-asnSeq(2),The number of components is not 3.", true},
      {"body", maker<RCertificateList>(), seq(kSerial + kAlg + kBits), 5,
       "RCertificateList::fromASN1Object-asnSeq(5),tbsCertList component is not ASN1_TAG_SEQUENCE", true},
      {"algorithm", maker<RCertificateList>(), seq(tbsList + kNull + kBits), 8,
       "RCertificateList::fromASN1Object-asnSeq(8),signatureAlgorithm component is not ASN1_TAG_SEQUENCE",
       true},
      {"signature", maker<RCertificateList>(), seq(tbsList + kAlg + kNull), 11,
       "RCertificateList::fromASN1Object-asnSeq(11),signature component is not ASN1_TAG_BITSTRING", true},
      {"body unreadable", maker<RCertificateList>(), seq(seq(kAlg + kName) + kAlg + kBits), 4,
       "RCertificateList::fromASN1Object-m_tbsCertList(4),RTBSCertList::fromASN1Object-nCount(2),"
       "At least 3 components are required.",
       true},
      // An INTEGER first with only three components: no version, so it is
      // tested as the signature.
      {"list integer first", maker<RTBSCertList>(), seq(kSerial + kName + kTime1), 7,
       "RTBSCertList::fromASN1Object-asnSeq(7),signature component is not ASN1_TAG_SEQUENCE.", true},
      {"list issuer", maker<RTBSCertList>(), seq(kAlg + kTime1 + kTime1), 10,
       "RTBSCertList::fromASN1Object-asnSeq(10),issuer component is not ASN1_TAG_SEQUENCE.", true},
      {"list thisUpdate", maker<RTBSCertList>(), seq(kAlg + kName + kName), 13,
       "RTBSCertList::fromASN1Object-asnSeq(13),"
       "thisUpdate component is not ASN1_TAG_UTCTIME or ASN1_TAG_GENERALIZEDTIME.",
       true},
      {"list thisUpdate unreadable", maker<RTBSCertList>(), seq(kAlg + kName + "170b303830323330303030305a"), 12,
       "RTBSCertList::fromASN1Object-m_thisUpdate(12),RTime::fromASN1Object-asnUtcTime(2),", false},
      {"list nextUpdate unreadable", maker<RTBSCertList>(),
       seq(kAlg + kName + kTime1 + "170b303830323330303030305a"), 15,
       "RTBSCertList::fromASN1Object-m_nextUpdate(15),RTime::", false},
      {"list entries unreadable", maker<RTBSCertList>(), seq(kAlg + kName + kTime1 + kBadSequence), 17,
       "RTBSCertList::fromASN1Object-m_revokedCertificates(17),ASN1Sequence::", false},
      {"list extensions unreadable", maker<RTBSCertList>(), seq(kAlg + kName + kTime1 + "a0020500"), 19,
       "RTBSCertList::fromASN1Object-m_crlExtensions(19),RExtensions::fromASN1Object-m_SEQ(1),", false},
      {"entry one component", maker<RRevokedCertificate>(), seq(kSerial), 2,
       "RRevokedCertificate::fromASN1Object-nCount(2),At least 2 components are required.", true},
      {"entry serial", maker<RRevokedCertificate>(), seq(kTime1 + kTime1), 5,
       "RRevokedCertificate::fromASN1Object-asnSeq(5),userCertificate component is not ASN1_TAG_INTEGER.",
       true},
      {"entry date", maker<RRevokedCertificate>(), seq(kSerial + kSerial), 7,
       "RRevokedCertificate::fromASN1Object-m_revocationDate(7),RTime::fromASN1Object-asnObj(4),"
       "Unknown component is chosen.",
       true},
      {"entry extensions unreadable", maker<RRevokedCertificate>(), seq(kSerial + kTime1 + kBadSequence), 9,
       "RRevokedCertificate::fromASN1Object-m_crlEntryExtensions(9),RExtensions::", false},
  };
  // Same runner as the other tables.
  for (const Case& c : cases) run(c);
}

// The constructor from DER keeps the code that fromASN1Object returns.
TEST(RecordMalformed, ConstructorKeepsTheCode) {
  // Two components fall short of the 3 required, so the constructor's decode returns 2.
  RCertificate bad(bs(seq(kTbs + kAlg)));
  // Unlike a direct fromASN1Object call, the DER constructor stores the decode's code, so getError
  // reports it.
  EXPECT_EQ(bad.getError(), 2);
  RCertificate good(bs(seq(kTbs + kAlg + kBits)));
  // A full certificate of three components decodes, leaving stored code 0.
  EXPECT_EQ(good.getError(), 0);
  // A failed decode leaves the stored code and the kept bytes as they were.
  EXPECT_EQ(good.fromASN1Object(bs(seq(kTbs + kAlg + kBits + kBits))), 2);
  // The refused four-component input returns 2 but leaves the stored code as the earlier
  // successful decode set it.
  EXPECT_EQ(good.getError(), 0);
  // The kept encoding is still the earlier three-component input; the refused decode did not
  // replace it.
  EXPECT_EQ(rectest::hex(good.getEncodedCertificate()), seq(kTbs + kAlg + kBits));
}

}  // namespace
