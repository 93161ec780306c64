// Single certificate questions, on DER and on the kept certificate, over
// the openssl-made fixtures (compared with the oracle's view) and small
// hand-made certificates.
#include "PCertUtil2.h"

#include "CertUtilTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using certtest::extension;
using certtest::extensions;
using rectest::bs;
using rectest::chain;
using rectest::hex;
using rectest::text;

// Both forms of every getter give the oracle's answer.
TEST(PCertUtil2, GettersOnDerAndKeptAgree) {
  using Getter = ByteString& (PCertUtil2::*)(const ByteString&);
  using Kept = ByteString& (PCertUtil2::*)();
  // Each fixture has name.der and name.expect; the latter holds the oracle's answers as key/value
  // lines.
  for (const char* name : {"many", "v1", "pair", "after"}) {
    SCOPED_TRACE(name);
    auto expect = certtest::keyValues(std::string(name) + ".expect");
    const ByteString der = certtest::file(std::string(name) + ".der");
    // onDer is never given a certificate and answers from the DER passed to each call; kept
    // answers from what setCertificate stored.
    PCertUtil2 onDer;
    PCertUtil2 kept;
    ASSERT_EQ(kept.setCertificate(der), 0);
    const std::string spki = expect["spki"];
    // The member-pointer types Getter and Kept pick the DER-taking overload and the no-argument
    // overload of each getter, so one row names both forms.
    struct Case {
      Getter onDer;
      Kept kept;
      std::string want;  // hex
    };
    const Case cases[] = {
        {&PCertUtil2::getIssuer, &PCertUtil2::getIssuer, expect["issuer"]},
        {&PCertUtil2::getSubject, &PCertUtil2::getSubject, expect["subject"]},
        {&PCertUtil2::getSubjectPublicKeyInfo, &PCertUtil2::getSubjectPublicKeyInfo, spki},
        {&PCertUtil2::getSignature, &PCertUtil2::getSignature, expect["signature"]},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(hex((onDer.*c.onDer)(der)), c.want);
      // Each call must leave the error at 0.
      EXPECT_EQ(onDer.getError(), 0);
      EXPECT_EQ(hex((kept.*c.kept)()), c.want);
      EXPECT_EQ(kept.getError(), 0);
    }
    // The key bits end the SubjectPublicKeyInfo.
    const std::string bits = hex(onDer.getSubjectPublicKey(der));
    // The key bits must be the last bits.size() hex digits of the SubjectPublicKeyInfo.
    EXPECT_EQ(spki.substr(spki.size() - bits.size()), bits);
    EXPECT_EQ(hex(kept.getSubjectPublicKey()), bits);
    EXPECT_EQ(text(onDer.getSignatureAlgorithm(der)), expect["signatureOid"]);
    EXPECT_EQ(text(kept.getSignatureAlgorithm()), expect["signatureOid"]);
    int64_t t = 0;
    // notAfter is checked on DER and notBefore on the kept certificate, each as seconds equal to
    // the number in the expect file.
    EXPECT_EQ(onDer.getValidityNotAfter_value(der, t), 0);
    EXPECT_EQ(t, std::stoll(expect["notAfter"]));
    EXPECT_EQ(kept.getValidityNotBefore_value(t), 0);
    EXPECT_EQ(t, std::stoll(expect["notBefore"]));
    int version = -1;
    EXPECT_EQ(onDer.getVersion(der, version), 0);
    // The expect file has no version entry, so the two forms are compared with each other.
    EXPECT_EQ(version, kept.getVersion());
    EXPECT_EQ(text(onDer.getSubjectDN(der)), text(kept.getSubjectDN()));
    // openssl's "hash" subject key identifier is the same SHA-1 of the key.
    auto ski = certtest::extensionLine(expect["ext.2"]);
    // Runs only when the third extension line is the subject key identifier. 0414 is the OCTET
    // STRING tag and a 20-octet length, placed around the identifier that the getter returns bare.
    if (ski.oid == "2 5 29 14") {
      EXPECT_EQ("0414" + hex(onDer.getSubjectKeyId(der)), ski.value);
      EXPECT_EQ("0414" + hex(kept.getSubjectKeyId()), ski.value);
    }
  }
}

TEST(PCertUtil2, SerialsTimesAndExtensions) {
  using rectest::element;
  // notBefore a GeneralizedTime in 2051, notAfter a GeneralizedTime in 2060.
  const std::string late = rectest::seq(element("18",
                                                "3230353130313031303030303030"
                                                "5a") +
                                        element("18",
                                                "3230363030313031303030303030"
                                                "5a"));
  // notBefore a GeneralizedTime in 1949, notAfter a UTCTime in 1950.
  const std::string early = rectest::seq(element("18", "3139343931323331323335393539" "5a") +
                                         element("17", "353030313031303030303030" "5a"));
  const std::string kValidity = rectest::sample::kValidity;
  // Two extensions with the same OID, the 1 2 3 4 looked up below, with values 0401aa and then
  // 0401bb.
  const std::string twice = extensions(extension("2a0304", false, "0401aa") + extension("2a0304", false, "0401bb"));
  struct Case {
    const char* what;
    std::string der;
    const char* serial;
    const char* notBefore;
    const char* notAfter;
  };
  // Serials are written as INTEGERs: 0080 and ff7f read back without their first octet, while a
  // single 00 stays. Times come back as their own text, with a two-digit year for UTCTime and a
  // four-digit year for GeneralizedTime.
  const Case cases[] = {
      {"00 80", certtest::certificate("02020080", kValidity, twice), "80", "200101000000Z", "300101000000Z"},
      {"ff 7f, past 2050", certtest::certificate("0202ff7f", late, ""), "7f", "20510101000000Z", "20600101000000Z"},
      {"single 00", certtest::certificate("020100", kValidity, ""), "00", "200101000000Z", "300101000000Z"},
      {"from 1949", certtest::certificate("020101", early, ""), "01", "19491231235959Z", "500101000000Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ByteString der = bs(c.der);
    PCertUtil2 onDer, kept;
    ASSERT_EQ(kept.setCertificate(der), 0) << text(kept.getErrorMessage());
    // The serial is read on both forms; notBefore is read from DER and notAfter from the kept
    // certificate.
    EXPECT_EQ(hex(onDer.getSerialNo(der)), c.serial);
    EXPECT_EQ(hex(kept.getSerialNo()), c.serial);
    EXPECT_EQ(text(onDer.getValidityNotBefore(der)), c.notBefore);
    EXPECT_EQ(text(kept.getValidityNotAfter()), c.notAfter);
  }
  // The first of two extensions with one OID; an absent one is 4096.
  PCertUtil2 util;
  const ByteString first = bs(cases[0].der);
  EXPECT_EQ(hex(util.getExtensionValue(first, "1 2 3 4")), "0401aa");
  // 1 2 3 is a prefix of 1 2 3 4 but matches no extension: the answer is empty, with 4096 and the
  // text below.
  EXPECT_EQ(hex(util.getExtensionValue(first, "1 2 3")), "");
  EXPECT_EQ(util.getError(), 4096);
  EXPECT_EQ(chain(util.getErrorMessage()),
            "PCertUtil2::getExtensionValue-m_pTBSCert(4096),The extension does "
            "not exist.");
  ASSERT_EQ(util.setCertificate(first), 0);
  EXPECT_EQ(hex(util.getExtensionValue("1 2 3 4")), "0401aa");
  // A success after the failure puts the error back to 0.
  EXPECT_EQ(util.getError(), 0);
  // The openssl notAfter past 2050 reads back as its own year.
  EXPECT_EQ(text(util.getValidityNotAfter(certtest::file("many.der"))).substr(0, 2), "20");
  // 15 characters: a four-digit year, ten more digits and Z.
  EXPECT_EQ(text(util.getValidityNotAfter(certtest::file("many.der"))).size(), 15u);
}

TEST(PCertUtil2, KeptCertificateStates) {
  PCertUtil2 util;
  // With nothing set, getVersion gives 0 and the error is 1.
  EXPECT_EQ(util.getVersion(), 0);
  EXPECT_EQ(util.getError(), 1);
  EXPECT_EQ(chain(util.getErrorMessage()), "PCertUtil2::getVersion-m_pTBSCert(1),The certificate does not set.");
  EXPECT_EQ(hex(util.getSignature()), "");
  EXPECT_EQ(chain(util.getErrorMessage()), "PCertUtil2::getSignature-m_pTBSCert(1),The certificate does not set.");
  int64_t t = 0;
  // The value form returns 1 itself.
  EXPECT_EQ(util.getValidityNotAfter_value(t), 1);
  EXPECT_EQ(hex(util.getSubjectKeyId()), "");
  EXPECT_EQ(util.getError(), 1);

  // A failed set keeps the certificate set before it.
  ASSERT_EQ(util.setCertificate(certtest::file("pair.der")), 0);
  // A SEQUENCE holding only an INTEGER is not a certificate; set returns 1 and pair.der still
  // answers.
  EXPECT_EQ(util.setCertificate(bs("3003020101")), 1);
  EXPECT_EQ(chain(util.getErrorMessage()).rfind("PCertUtil2::setCertificate-cert(1)", 0), 0u);
  EXPECT_EQ(text(util.getSubjectDN()), "cn=period pair");
  // A second set answers for the second certificate.
  ASSERT_EQ(util.setCertificate(certtest::file("v1.der")), 0);
  // v1.der carries version 0.
  EXPECT_EQ(util.getVersion(), 0);
  EXPECT_EQ(text(util.getSubjectDN()), "cn=v1,c=KR");
  // Getters on DER: not a certificate is 1 "cert", then a success is 0.
  EXPECT_EQ(hex(util.getIssuer(bs("0500"))), "");
  EXPECT_EQ(util.getError(), 1);
  EXPECT_EQ(chain(util.getErrorMessage()).rfind("PCertUtil2::getIssuer-cert(1)", 0), 0u);
  // The DER form answers from pair.der whatever is kept, and its success puts the error back to 0.
  EXPECT_EQ(text(util.getPublicKeyAlgorithm(certtest::file("pair.der"))), "1 2 840 10045 2 1");
  EXPECT_EQ(util.getError(), 0);
}

}  // namespace
