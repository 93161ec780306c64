// The certificate accessor over certificates of the openssl command line,
// compared with an independent reader (the oracle Python's cryptography),
// openssl's own printout and digests, and over small hand-made
// certificates for the edge cases.
#include "PCertUtil.h"

#include "AsciiText.h"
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

// Each name has name.der, name.tbs.der, name.expect and name.digest in certtest::folder().
const char* const kFixtures[] = {"many", "v1", "pair", "after"};

// Runs openssl x509 on the fixture with the given print option and returns the text after the
// first '=', with line ends removed: "subject=CN=a" gives "CN=a". Output with no '=' comes back
// whole.
std::string opensslField(const std::string& name, const std::string& option) {
  const auto run = testing_support::RunCommand("openssl x509 -inform DER -noout " + option + " -in " +
                                               testing_support::ShellQuote(certtest::folder() + "/" + name + ".der"));
  std::string out = run.output;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  const size_t eq = out.find('=');
  return eq == std::string::npos ? out : out.substr(eq + 1);
}

// openssl prints serials in upper-case hex, while hex gives lower case.
std::string upper(const std::string& s) { return ascii::UpperText(s); }

TEST(PCertUtil, FieldsAgreeWithTheOracle) {
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    auto expect = certtest::keyValues(std::string(name) + ".expect");
    auto digests = certtest::keyValues(std::string(name) + ".digest");
    // The constructor parses, and getError then reads the result of that parse.
    PCertUtil cert(certtest::file(std::string(name) + ".der"));
    ASSERT_EQ(cert.getError(), 0) << text(cert.getErrorMessage());
    // The version field counts from 0: the v1 fixture reads 0 and the others read 2.
    EXPECT_EQ(cert.getVersion(), std::string(name) == "v1" ? 0 : 2);
    // The TBS part must be exactly the DER that openssl extracted into name.tbs.der.
    EXPECT_EQ(hex(cert.getTBSCertificate()), hex(certtest::file(std::string(name) + ".tbs.der")));
    EXPECT_EQ(hex(cert.getIssuer()), expect["issuer"]);
    EXPECT_EQ(hex(cert.getSubject()), expect["subject"]);
    EXPECT_EQ(cert.getValidityNotBefore_value(), std::stoll(expect["notBefore"]));
    EXPECT_EQ(cert.getValidityNotAfter_value(), std::stoll(expect["notAfter"]));
    EXPECT_EQ(hex(cert.getSubjectPublicKeyInfo()), expect["spki"]);
    ByteString displayName;
    // Returns the outer algorithm's OID text and writes its display name into the out; the names
    // are checked in SerialNumbersAndDigestNames.
    EXPECT_EQ(text(cert.getCertSignatureAlgorithmValue(displayName)), expect["signatureOid"]);
    EXPECT_EQ(hex(cert.getCertSignatureValue()), expect["signature"]);
    // getSignature gives the OID text of the TBS signature field, which equals the outer one in
    // every fixture.
    EXPECT_EQ(text(cert.getSignature()), expect["signatureOid"]);
    // The DN text is openssl's RFC 2253 printout with lower-case names.
    EXPECT_EQ(text(cert.getSubjectDN()),
              testing_support::LowerAttributeNames(opensslField(name, "-subject -nameopt RFC2253")));
    EXPECT_EQ(text(cert.getIssuerDN()),
              testing_support::LowerAttributeNames(opensslField(name, "-issuer -nameopt RFC2253")));
    // openssl prints a non-negative serial without its sign octet.
    if (std::string(name) != "after") {
      // after is skipped: its serial ff7f, listed in the next test, keeps its first octet under
      // getSerialNo(false).
      EXPECT_EQ(upper(hex(cert.getSerialNo(false))), opensslField(name, "-serial"));
    }
    // The TBS digest with the hash of the outer signature algorithm.
    ByteString digest, digestName;
    // Returns the digest OID and fills in the digest and the digest's name, both taken from the
    // outer signature algorithm.
    const std::string digestOid = text(cert.getCertTBSCertificateHash(digest, digestName));
    ASSERT_EQ(cert.getError(), 0) << text(cert.getErrorMessage());
    // Maps the name to a .digest key: SHA256 to sha256, SHA1 to sha1, and anything else to md5,
    // the only other digest the fixtures use.
    const std::string algo = text(digestName) == "SHA256" ? "sha256" : text(digestName) == "SHA1" ? "sha1" : "md5";
    EXPECT_EQ(hex(digest), digests[algo]) << digestOid;
    // Every extension by position.
    ASSERT_EQ(cert.getExtensionCount(), std::stoi(expect["extensions"]));
    for (int i = 0; i < cert.getExtensionCount(); ++i) {
      const certtest::Ext e = certtest::extensionLine(expect["ext." + std::to_string(i)]);
      EXPECT_EQ(text(cert.getExtensionID(i)), e.oid) << i;
      // critical starts as the opposite of the expected flag, so a getter that leaves it alone
      // fails.
      bool critical = !e.critical;
      EXPECT_EQ(cert.getExtensionCritical(i, critical), 0);
      EXPECT_EQ(critical, e.critical) << i;
      EXPECT_EQ(hex(cert.getExtensionValue(i)), e.value) << i;
    }
  }
}

TEST(PCertUtil, SerialNumbersAndDigestNames) {
  // For each fixture: the serial with its sign octet (raw) and after getSerialNo(false) (dropped),
  // the signature algorithm's display name, and the digest OID and name.
  struct Case {
    const char* name;
    const char* raw;
    const char* dropped;
    const char* displayName;
    const char* digestOid;
    const char* digestName;
  };
  // A leading 00 is dropped (many, pair), but the ff of ff7f is kept, and 01 has nothing to drop.
  const Case cases[] = {
      {"many", "00aabbccddeeff00112233445566778899", "aabbccddeeff00112233445566778899", "sha256 With RSAEncryption",
       "2 16 840 1 101 3 4 2 1", "SHA256"},
      {"v1", "01", "01", "sha1 With RSAEncryption", "1 3 14 3 2 26", "SHA1"},
      {"pair", "0080", "80", "ECDSA with SHA1", "1 3 14 3 2 26", "SHA1"},
      {"after", "ff7f", "ff7f", "md5 With RSAEncryption", "1 2 840 113549 2 5", "MD5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PCertUtil cert(certtest::file(std::string(c.name) + ".der"));
    EXPECT_EQ(hex(cert.getSerialNo(true)), c.raw);
    EXPECT_EQ(hex(cert.getSerialNo(false)), c.dropped);
    ByteString name;
    cert.getCertSignatureAlgorithmValue(name);
    EXPECT_EQ(text(name), c.displayName);
    ByteString digest, digestName;
    EXPECT_EQ(text(cert.getCertTBSCertificateHash(digest, digestName)), c.digestOid);
    EXPECT_EQ(text(digestName), c.digestName);
  }
  // A single 00 octet stays.
  PCertUtil zero(bs(certtest::certificate("020100", rectest::sample::kValidity, "")));
  ASSERT_EQ(zero.getError(), 0);
  // A one-octet 00 is kept instead of being emptied.
  EXPECT_EQ(hex(zero.getSerialNo(false)), "00");
}

TEST(PCertUtil, DisplayNamesOfUnlistedAlgorithms) {
  const std::string unknownAlg = rectest::seq("06022a03");          // 1 2 3
  const std::string kcdsa1 = rectest::seq("06082a831a8c9a440116");  // 1 2 410 200004 1 22
  struct Case {
    std::string alg;
    const char* oid;
    const char* name;
  };
  const Case cases[] = {
      {unknownAlg, "1 2 3", "1 2 3 : Unknown AlgorithmIdentifier"},
      {kcdsa1, "1 2 410 200004 1 22", "KCDSA1 With HAS160"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oid);
    // The builder's fourth argument replaces the signature algorithm.
    PCertUtil cert(bs(certtest::certificate("020101", rectest::sample::kValidity, "", c.alg)));
    ASSERT_EQ(cert.getError(), 0) << text(cert.getErrorMessage());
    // Preset to x so the check shows the display name is written.
    ByteString name("x");
    // Both OIDs parse and get a name, but neither maps to a digest, so the hash returns empty with
    // code 8 and leaves digestName untouched.
    EXPECT_EQ(text(cert.getCertSignatureAlgorithmValue(name)), c.oid);
    EXPECT_EQ(cert.getError(), 0);
    EXPECT_EQ(text(name), c.name);
    ByteString digest("untouched"), digestName("untouched");
    EXPECT_EQ(text(cert.getCertTBSCertificateHash(digest, digestName)), "");
    EXPECT_EQ(cert.getError(), 8);
    EXPECT_EQ(chain(cert.getErrorMessage()),
              "PCertUtil::getCertTBSCertificateHash-bsAlg(8),Unknown "
              "AlgorithmIdentifier.");
    EXPECT_EQ(text(digestName), "untouched");
  }
  // The key algorithm's name, its OID and parameters through the outs.
  PCertUtil rsa(bs(certtest::certificate("020101", rectest::sample::kValidity, "")));
  // Without outs only the name comes back; with them, the OID text and the parameters' DER, here a
  // NULL element.
  EXPECT_EQ(text(rsa.getSubjectPublicKeyAlgorithm()), "rsaEncryption");
  ByteString oid, parameters;
  EXPECT_EQ(text(rsa.getSubjectPublicKeyAlgorithm(&oid, &parameters)), "rsaEncryption");
  EXPECT_EQ(text(oid), "1 2 840 113549 1 1 1");
  EXPECT_EQ(hex(parameters), "0500");
  PCertUtil ec(certtest::file("pair.der"));
  // The OID out may be nullptr; the parameters then hold an OID element.
  EXPECT_EQ(text(ec.getSubjectPublicKeyAlgorithm(nullptr, &parameters)), "ecPublicKey");
  EXPECT_EQ(hex(parameters), "06082a8648ce3d030107");
}

// The index: each known OID's slot holds its position, every unrecognised
// extension (all eleven, the critical one too) is listed in order.
TEST(PCertUtil, ExtensionIndexOfManyExtensions) {
  auto expect = certtest::keyValues("many.expect");
  PCertUtil cert(certtest::file("many.der"));
  ASSERT_EQ(cert.getError(), 0);
  // Indexed by Slot value, so the order must follow PCertUtil's Slot numbering; all kSlotCount
  // OIDs are listed.
  const char* const known[PCertUtil::kSlotCount] = {
      "2 5 29 35", "2 5 29 14",          "2 5 29 15",         "2 5 29 16",           "2 5 29 32",   "2 5 29 33",
      "2 5 29 18", "2 5 29 17",          "2 5 29 9",          "2 5 29 19",           "2 5 29 30",   "2 5 29 36",
      "2 5 29 37", "2 5 29 31",          "1 3 6 1 5 5 7 1 1", "1 2 410 200004 4 1",  "2 23 43 3 1", "2 5 29 54",
      "2 5 29 46", "1 3 6 1 5 5 7 1 11", "1 3 6 1 5 5 7 1 3", "1 2 410 200012 1 2 1"};
  std::vector<int> unknown;
  // -1 marks a slot with no extension; a repeated OID leaves its last position, which matches the
  // library's rule in ParseEdgeCasesAndFailures.
  std::vector<int> slotOf(PCertUtil::kSlotCount, -1);
  for (int i = 0; i < cert.getExtensionCount(); ++i) {
    const std::string oid = certtest::extensionLine(expect["ext." + std::to_string(i)]).oid;
    // Linear search: s ends at kSlotCount when the OID is not among the known ones.
    int s = 0;
    while (s < PCertUtil::kSlotCount && oid != known[s]) ++s;
    if (s < PCertUtil::kSlotCount) {
      slotOf[static_cast<size_t>(s)] = i;
    } else {
      unknown.push_back(i);
    }
  }
  for (int s = 0; s < PCertUtil::kSlotCount; ++s) {
    EXPECT_EQ(cert.getExtensionIndex(static_cast<PCertUtil::Slot>(s)), slotOf[static_cast<size_t>(s)]) << known[s];
  }
  // many.der has no subject-annexed information, so that slot must read -1.
  EXPECT_EQ(slotOf[PCertUtil::kSubjectAnnexedInfo], -1);
  ASSERT_EQ(unknown.size(), 11u);
  ASSERT_EQ(cert.getUnknownExtensionCount(), 11);
  // Unknown positions come back in the order the extensions appear.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(cert.getUnknownExtensionIndex(i), unknown[static_cast<size_t>(i)]);
  // One past the end and a negative index both give -1.
  EXPECT_EQ(cert.getUnknownExtensionIndex(11), -1);
  EXPECT_EQ(cert.getUnknownExtensionIndex(-1), -1);
}

using ValueGetter = ByteString& (PCertUtil::*)();

TEST(PCertUtil, KnownExtensionValuesAndAbsenceTexts) {
  struct Case {
    ValueGetter getter;
    const char* oid;
    // The message after "PCertUtil::" when the extension is absent.
    const char* trace;  // when absent
  };
  const Case cases[] = {
      {&PCertUtil::getAuthorityKeyIdentifier, "2 5 29 35",
       "getAuthorityKeyIdentifier-m_nAuthorityKeyIdentifier(4096),"
       "AuthrityKeyIdentifier does not exist."},
      {&PCertUtil::getPrivateKeyUsagePeriod, "2 5 29 16",
       "getPrivateKeyUsagePeriod-m_nPrivateKeyUsagePeriod(4096),"
       "Privatekeyusageperiod does not exist."},
      {&PCertUtil::getCertPolicy, "2 5 29 32",
       "getCertPolicy-m_nCertificatePolicies(4096),CertificatePolicy does not "
       "exist."},
      {&PCertUtil::getploicyMapping, "2 5 29 33",
       "getploicyMapping-m_nPolicyMappings(4096),PolicyMapping does not "
       "exist."},
      {&PCertUtil::getSubjectAltNames, "2 5 29 17",
       "getSubjectAltNames-m_nSubjectAlternativeNames(4096),"
       "SubjectAlternativeNames does not exist."},
      {&PCertUtil::getIssuerAltNames, "2 5 29 18",
       "getIssuerAltNames-m_nIssuerAlterNames(4096),IssuerAlterNames does not "
       "exist."},
      {&PCertUtil::getSubjectDirAttributes, "2 5 29 9",
       "getSubjectDirAttributes-m_nSubjectDirectoryAttributes(4096),"
       "SubjectDirectoryAttributes does not exist."},
      {&PCertUtil::getBasicConstraints, "2 5 29 19",
       "getBasicConstraints-m_nBasicConstraints(4096),BasicConstraints does "
       "not exist."},
      {&PCertUtil::getNameConstraints, "2 5 29 30",
       "getNameConstraints-m_nNameConstraints(4096),NameConstraints dose not "
       "exist."},
      {&PCertUtil::getploicyConstraints, "2 5 29 36",
       "getploicyConstraints-m_nPolicyConstraints(4096),PolicyConstraints dose "
       "not exist."},
      {&PCertUtil::getExtendedKeyUsage, "2 5 29 37",
       "getExtendedKeyUsage-m_nExtendedKeyUsage(4096),ExtendedKeyUsage dose "
       "not exist."},
      {&PCertUtil::getCRLDistributionPoints, "2 5 29 31",
       "getCRLDistributionPoints-m_nCRLDistributionPoints(4096),"
       "CRLDistributionPoints dose not exist."},
      {&PCertUtil::getAuthorityInformationAccess, "1 3 6 1 5 5 7 1 1",
       "getAuthorityInformationAccess-m_nAuthorityInformationAccess(4096),"
       "AuthorityInformationAccess dose not "
       "exist."},
      {&PCertUtil::getProcuration, "1 2 410 200004 4 1",
       "getProcuration-m_nProcuration(4096),Procuration dose not exist."},
      {&PCertUtil::getDomainInformation, "2 23 43 3 1",
       "getDomainInformation-m_nDomainInformation(4096),DomainInformation dose "
       "not exist."},
      {&PCertUtil::getFreshestCRL, "2 5 29 46", "getFreshestCRL-m_nFreshestCRL(4096),FreshestCRL dose not exist."},
      {&PCertUtil::getSubjectInfoAccess, "1 3 6 1 5 5 7 1 11",
       "getSubjectInfoAccess-m_nSubjectInfoAccess(4096),SubjectInfoAccess dose "
       "not exist."},
      {&PCertUtil::getQCStatements, "1 3 6 1 5 5 7 1 3",
       "getQCStatements-m_nQCStatements(4096),QCStatements dose not exist."},
      {&PCertUtil::getSubjectAnnexedInfo, "1 2 410 200012 1 2 1",
       "getSubjectAnnexedInfo-m_nSubjectAnnexedInfo(4096),SubjectAnnexedInfo "
       "dose not exist."},
  };
  auto expect = certtest::keyValues("many.expect");
  // Maps each OID to the hex of its value from the expect file; a repeated OID keeps its last
  // value.
  std::map<std::string, std::string> values;
  for (int i = 0; i < std::stoi(expect["extensions"]); ++i) {
    const certtest::Ext e = certtest::extensionLine(expect["ext." + std::to_string(i)]);
    values[e.oid] = e.value;
  }
  PCertUtil many(certtest::file("many.der"));
  PCertUtil v1(certtest::file("v1.der"));
  // v1 has no extensions, so every getter on it must report 4096.
  ASSERT_EQ(v1.getExtensionCount(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oid);
    // Presence comes from the oracle's list, so each getter is checked on whichever branch
    // many.der allows.
    const bool present = values.count(c.oid) != 0;
    const std::string got = hex((many.*c.getter)());
    if (present) {
      EXPECT_EQ(many.getError(), 0);
      EXPECT_EQ(got, values[c.oid]);
    } else {
      EXPECT_EQ(many.getError(), 4096);
      EXPECT_EQ(got, "");
      EXPECT_EQ(chain(many.getErrorMessage()), std::string("PCertUtil::") + c.trace);
    }
    EXPECT_EQ(hex((v1.*c.getter)()), "");
    EXPECT_EQ(v1.getError(), 4096);
    EXPECT_EQ(chain(v1.getErrorMessage()), std::string("PCertUtil::") + c.trace);
  }
  // Only the subject-annexed information is missing from the big one.
  EXPECT_EQ(values.count("1 2 410 200012 1 2 1"), 0u);
}

TEST(PCertUtil, DecodedExtensionElements) {
  PCertUtil many(certtest::file("many.der"));
  PCertUtil pair(certtest::file("pair.der"));
  PCertUtil after(certtest::file("after.der"));
  PCertUtil v1(certtest::file("v1.der"));
  auto expect = certtest::keyValues("many.expect");

  // The getter returns the identifier without the 0414 OCTET STRING header that the expect line
  // carries.
  EXPECT_EQ("0414" + hex(many.get_SubjectKeyIdentifier_value()), certtest::extensionLine(expect["ext.3"]).value);
  int unused = -1;
  // Returns the key usage bits, 86, and writes the count of unused bits, 1, to the out.
  EXPECT_EQ(hex(many.get_KeyUsage_value(unused)), "86");
  EXPECT_EQ(unused, 1);
  int count = -1;
  EXPECT_EQ(many.getcertPolicyCNT(count), 0);
  EXPECT_EQ(count, 2);
  // Index 1 is the second of the two policies.
  EXPECT_EQ(text(many.getPolicyIdentifier(1)), "1 2 410 200004 5 2 1 2");
  // Out of range: the buffer still holds the fetched value, as on every
  // failure after the fetch.
  many.getPolicyIdentifier(2);
  // Index 2 is past the two policies, so the code is 3.
  EXPECT_EQ(many.getError(), 3);
  EXPECT_EQ(chain(many.getErrorMessage()).rfind("PCertUtil::getPolicyIdentifier-certificatePolicies(3)", 0), 0u);
  EXPECT_EQ(text(many.getExtensionID(0)),
            "2 5 29 19");  // a success clears the code
  EXPECT_EQ(many.getError(), 0);
  EXPECT_EQ(many.getSubjectDirAttribute_CNT(count), 0);
  EXPECT_EQ(count, 2);
  // The second attribute's type comes back as OID text; the first one's value comes back as DER.
  EXPECT_EQ(text(many.getSubjectDirAttribute_Type(1)), "2 5 4 42");
  EXPECT_EQ(hex(many.getSubjectDirAttribute_Value(0)), "1303646576");
  many.getSubjectDirAttribute_Value(2);
  // Out of range again gives 3.
  EXPECT_EQ(many.getError(), 3);
  EXPECT_EQ(chain(many.getErrorMessage())
                .rfind("PCertUtil::getSubjectDirAttribute_Value-"
                       "asnSubjectDirAttributes(3)",
                       0),
            0u);

  bool cA = false;
  int pathLen = -1;
  EXPECT_EQ(many.getBasicConstraints_cA(cA), 0);
  EXPECT_TRUE(cA);
  EXPECT_EQ(many.getBasicConstraints_pathLenConstraint(pathLen), 0);
  EXPECT_EQ(pathLen, 2);
  // pair has BasicConstraints without a pathLenConstraint, so this gives 4096 while cA still reads
  // true.
  EXPECT_EQ(pair.getBasicConstraints_pathLenConstraint(pathLen), 4096);
  EXPECT_EQ(chain(pair.getErrorMessage()),
            "PCertUtil::getBasicConstraints_pathLenConstraint-basicConstraints("
            "4096),pathLenConstraint dose not exist.");
  EXPECT_EQ(pair.getBasicConstraints_cA(cA), 0);
  EXPECT_TRUE(cA);
  // Preset to true so the false from after.der must actually be written.
  cA = true;
  EXPECT_EQ(after.getBasicConstraints_cA(cA), 0);
  EXPECT_FALSE(cA);
  // v1 has no BasicConstraints at all, which gives a different message from the missing pathLen.
  EXPECT_EQ(v1.getBasicConstraints_cA(cA), 4096);
  EXPECT_EQ(chain(v1.getErrorMessage()),
            "PCertUtil::getBasicConstraints_cA-m_nBasicConstraints(4096),"
            "BasicConstraints dose not exist.");

  int skip = -1;
  // Returns the extension value's DER, an INTEGER 3, and writes 3 to skip; the pointer argument
  // may be left out.
  EXPECT_EQ(hex(many.getInhibitAnyPolicy(&skip)), "020103");
  EXPECT_EQ(skip, 3);
  EXPECT_EQ(hex(many.getInhibitAnyPolicy()), "020103");

  // The private key usage period in both forms.
  struct Period {
    // Each end has an expected return code and, when that code is 0, the seconds.
    PCertUtil* cert;
    const char* what;
    int beforeCode;
    long long before;
    int afterCode;
    long long notAfter;
  };
  // many has both ends tagged and pair has both untagged. after has only the end, so its start
  // gives 4096, and v1 has no such extension.
  const Period periods[] = {
      {&many, "tagged, both", 0, certtest::utc(2021, 3, 4, 5, 6, 7), 0, certtest::utc(2055, 6, 7, 8, 9, 10)},
      {&pair, "untagged pair", 0, certtest::utc(2020, 1, 2, 3, 4, 5), 0, certtest::utc(2060, 1, 2, 3, 4, 5)},
      {&after, "tagged, end only", 4096, 0, 0, certtest::utc(2030, 1, 1, 0, 0, 0)},
      {&v1, "absent", 4096, 0, 4096, 0},
  };
  for (const Period& p : periods) {
    SCOPED_TRACE(p.what);
    // t is reset before each call and compared only when the code is 0.
    int64_t t = 0;
    EXPECT_EQ(p.cert->getPriKeyUsagePeriod_Before(t), p.beforeCode);
    if (p.beforeCode == 0) {
      EXPECT_EQ(t, p.before);
    }
    t = 0;
    EXPECT_EQ(p.cert->getPriKeyUsagePeriod_After(t), p.afterCode);
    if (p.afterCode == 0) {
      EXPECT_EQ(t, p.notAfter);
    }
  }
}

// Hand-made certificates: repeated and broken extensions, unique
// identifiers, and the parse's failure codes.
TEST(PCertUtil, ParseEdgeCasesAndFailures) {
  using rectest::sample::kValidity;
  // BasicConstraints (read below as kBasicConstraints), critical with an empty SEQUENCE; basicCA
  // is non-critical with cA true, and the third is an unknown critical extension with a NULL
  // value.
  const std::string basic = extension("551d13", true, "3000");
  const std::string basicCA = extension("551d13", false, "30030101ff");
  const std::string unknownCritical = extension("2a0304", true, "0500");
  struct Case {
    const char* what;
    std::string der;
    int code;
    int basicSlot;  // -1 when absent
    int unknownCount;
    const char* trace;  // after the code, when failing
  };
  // Repeats: BasicConstraints at positions 0 and 2 leaves slot 2, and the critical unknown counts
  // once. A bare INTEGER element fails with 8 but keeps the slot already read at 0. A bare INTEGER
  // gives 1, an empty SEQUENCE 2, and a SEQUENCE holding an INTEGER 3.
  const Case cases[] = {
      {"repeated OID: the last wins",
       certtest::certificate("020101", kValidity, extensions(basic + unknownCritical + basicCA)), 0, 2, 1, ""},
      {"an element that is no Extension",
       certtest::certificate("020101", kValidity, extensions(basic + rectest::seq("020101"))), 8, 0, 0,
       "PCertUtil::parseCertificate-extension(8)"},
      {"not a SEQUENCE", "020101", 1, -1, 0, "PCertUtil::parseCertificate-asnSeq(1)"},
      {"an empty SEQUENCE", "3000", 2, -1, 0, "PCertUtil::parseCertificate-asnSeq(2)"},
      {"no certificate inside", "3003020101", 3, -1, 0, "PCertUtil::parseCertificate-m_pCert(3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PCertUtil cert;
    EXPECT_EQ(cert.parseCertificate(bs(c.der)), c.code);
    EXPECT_EQ(cert.getExtensionIndex(PCertUtil::kBasicConstraints), c.basicSlot);
    EXPECT_EQ(cert.getUnknownExtensionCount(), c.unknownCount);
    if (c.code != 0) {
      // rfind from position 0 checks that the message starts with the trace.
      EXPECT_EQ(chain(cert.getErrorMessage()).rfind(c.trace, 0), 0u) << chain(cert.getErrorMessage());
    }
  }

  // Unique identifiers: the bits without the unused-bit octet.
  PCertUtil ids(bs(certtest::certificate("020101", kValidity,
                                         "810300aabb"
                                         "820200cc")));
  ASSERT_EQ(ids.getError(), 0) << text(ids.getErrorMessage());
  // The [1] and [2] elements each lose their leading 00 unused-bit octet.
  EXPECT_EQ(hex(ids.getIssuerUniqueID()), "aabb");
  EXPECT_EQ(hex(ids.getSubjectUniqueID()), "cc");
  PCertUtil none(certtest::file("v1.der"));
  EXPECT_EQ(hex(none.getIssuerUniqueID()), "");
  // v1 has no unique identifiers, so the answers are empty with 4096.
  EXPECT_EQ(none.getError(), 4096);
  EXPECT_EQ(chain(none.getErrorMessage()),
            "PCertUtil::getIssuerUniqueID-m_bsIssuerUniqueID(4096),"
            "IssuerUniqueID does not exist.");
  EXPECT_EQ(hex(none.getSubjectUniqueID()), "");
  EXPECT_EQ(chain(none.getErrorMessage()),
            "PCertUtil::getSubjectUniqueID-m_bsSubjectUniqueID(4096),"
            "subjectUniqueID does not exist.");
}

// Nothing parsed (never, or the last parse failed before the body): the
// getters report 1 instead of answering from an earlier certificate.
TEST(PCertUtil, GettersWithoutAParsedCertificate) {
  using Getter = ByteString& (PCertUtil::*)();
  // Every getter here must answer empty with error 1 when no certificate is parsed.
  const Getter getters[] = {&PCertUtil::getSignature,
                            &PCertUtil::getIssuer,
                            &PCertUtil::getIssuerDN,
                            &PCertUtil::getSubject,
                            &PCertUtil::getSubjectDN,
                            &PCertUtil::getValidity,
                            &PCertUtil::getSubjectPublicKeyInfo,
                            &PCertUtil::getSubjectPublicKey,
                            &PCertUtil::getCertSignatureValue,
                            &PCertUtil::getExtensions};
  PCertUtil fresh;
  // many.der is parsed, then "3000" fails with 2, which must leave nothing to answer from.
  PCertUtil reparsed(certtest::file("many.der"));
  ASSERT_EQ(reparsed.parseCertificate(bs("3000")), 2);
  for (PCertUtil* cert : {&fresh, &reparsed}) {
    for (Getter g : getters) {
      EXPECT_EQ(hex((cert->*g)()), "");
      EXPECT_EQ(cert->getError(), 1);
    }
    // The time values read 0 with error 1.
    EXPECT_EQ(cert->getValidityNotBefore_value(), 0);
    EXPECT_EQ(cert->getError(), 1);
    EXPECT_EQ(cert->getValidityNotAfter_value(), 0);
    EXPECT_EQ(cert->getError(), 1);
    EXPECT_EQ(hex(cert->getSerialNo(true)), "");
    EXPECT_EQ(cert->getError(), 1);
    // With no certificate, both extension counts are 0.
    EXPECT_EQ(cert->getExtensionCount(), 0);
    EXPECT_EQ(hex(cert->getExtensionValue(0)), "");
    EXPECT_EQ(cert->getError(), 1);
    EXPECT_EQ(cert->getUnknownExtensionCount(), 0);
  }
  // The message from the last call on fresh, getExtensionValue(0).
  EXPECT_EQ(chain(fresh.getErrorMessage()), "PCertUtil::getExtensionValue-ext(1),The m_pExtensions is NULL.");
  fresh.getIssuerDN();
  // getIssuerDN chains getIssuer's message after its own.
  EXPECT_EQ(chain(fresh.getErrorMessage()),
            "PCertUtil::getIssuerDN-this(1),PCertUtil::getIssuer-m_pIssuer(1),"
            "The m_pIssuer is NULL");

  // A second certificate with fewer extensions clears the first one's slots.
  PCertUtil again(certtest::file("many.der"));
  // pair.der has BasicConstraints at 0; slots that many.der filled, such as the policies, read -1
  // again, and no unknown extensions remain.
  ASSERT_EQ(again.parseCertificate(certtest::file("pair.der")), 0);
  EXPECT_EQ(again.getExtensionIndex(PCertUtil::kCertificatePolicies), -1);
  EXPECT_EQ(again.getExtensionIndex(PCertUtil::kBasicConstraints), 0);
  EXPECT_EQ(again.getUnknownExtensionCount(), 0);
}

TEST(PCertUtil, DnOfGivenName) {
  PCertUtil cert;
  ByteString out;
  // The sample Name becomes the text "cn=a".
  EXPECT_EQ(cert.getDN(bs(rectest::sample::kName), out), 0);
  EXPECT_EQ(text(out), "cn=a");
  // An INTEGER is not a Name, so the call returns 1 with the rdnSeq message.
  EXPECT_EQ(cert.getDN(bs("020101"), out), 1);
  EXPECT_EQ(chain(cert.getErrorMessage()).rfind("PCertUtil::getDN-rdnSeq(1)", 0), 0u);
}

}  // namespace
