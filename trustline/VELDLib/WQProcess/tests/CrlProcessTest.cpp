// CRL processing against openssl's verdicts: CRLs made by `openssl ca
// -gencrl` and by python3-cryptography's builder under a small CA (the
// fixture script), checked with their issuer and subject certificates, and
// small hand-made CRLs for the checks no tool writes.
#include "AsciiText.h"
#include "PCertListProcess.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::element;
using rectest::hex;
using rectest::seq;
using rectest::text;

// The CRL_FIXTURES environment variable chooses the fixture folder. Without it, the relative
// crl_fixtures folder is read from the working directory.
std::string fixtureDir() {
  const char* v = std::getenv("CRL_FIXTURES");
  return v != nullptr ? v : "crl_fixtures";
}

// Reads the whole file, and its length is narrowed to int for ByteString.
ByteString fixture(const std::string& name) {
  const testing_support::Bytes b = testing_support::ReadFile(fixtureDir() + "/" + name);
  return ByteString(b.data(), static_cast<int>(b.size()));
}

// A one-line text file of the fixture script, without its line end.
std::string line(const std::string& name) {
  // The script's files end in a newline. Stripping trailing whitespace lets "1\n" compare equal to
  // "1".
  std::string t = text(fixture(name));
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  return t;
}

// Hex read from the script's files is lowered before it is compared with hex() output.
std::string lower(const std::string& s) { return ascii::LowerText(s); }

// Pieces of hand-made CRLs, in hex; their signatures are never checked.
const std::string kAlg = "300d06092a864886f70d01010b0500";
const std::string kIssuer = "300c310a30080603550403130161";  // cn=a
const std::string kThis = "170d3230303130313030303030305a";  // 2020-01-01 00:00:00Z
const std::string kNext = "170d3330303130313030303030305a";
const std::string kLater = "170d3230303130313030303030315a";  // one second after kThis
// Version INTEGER 1, the v2 version field. A list with extensions needs it, as the "extensions
// without a version" case shows.
const std::string kV2 = "020101";

// Builds an Extension. The critical BOOLEAN TRUE is written only for critical ones, because DER
// omits a FALSE default. The value is wrapped in an OCTET STRING.
std::string ext(const std::string& oidContent, bool critical, const std::string& value) {
  return seq(element("06", oidContent) + (critical ? "0101ff" : "") + element("04", value));
}
// CRL extensions sit in an explicit [0] around a SEQUENCE.
std::string crlExts(const std::string& list) { return element("a0", seq(list)); }
// The entry-extensions SEQUENCE is added only when extensions are given, so entry("08", kThis) has
// no extensions at all.
std::string entry(const std::string& serial, const std::string& when, const std::string& exts = "") {
  return seq(element("02", serial) + when + (exts.empty() ? "" : seq(exts)));
}
// Wraps the body as the TBSCertList and adds kAlg and a three-octet signature. Tests that leave
// out an issuer certificate never verify that signature.
std::string crlOf(const std::string& tbsContent) {
  return seq(seq(tbsContent) + kAlg + "0303000102");
}
const std::string kCRLNumber = "551d14";
const std::string kReason = "551d15";

TEST(CrlProcess, OpensslCrlAgainstItsIssuer) {
  const ByteString issuer = fixture("goodca_cert.der");
  PCertListProcess crl;
  // With the issuer certificate given, a 0 here also means the signature verified.
  ASSERT_EQ(crl.parseCertList(fixture("crl.der"), &issuer, nullptr), 0) << chain(crl.getErrorMessage());
  // The script recorded openssl's own check of the same CRL, so both verdicts agree.
  ASSERT_EQ(line("crl.verified"), "1");  // openssl finds the signature good as well
  EXPECT_EQ(crl.getVersion(), 1);
  ByteString dn;
  EXPECT_EQ(text(crl.getIssuerDN(dn)), "cn=goodca,o=Example,c=KR");
  ByteString oid, signature;
  crl.getSignature(oid, &signature);
  EXPECT_EQ(text(oid), "1 2 840 113549 1 1 11");
  // RSA signatures are as long as the modulus, so 256 octets means a 2048-bit issuer key.
  EXPECT_EQ(signature.getLength(), 256);
  // Starting with "kept" shows that a successful read overwrites every output, including the
  // issuer and serial.
  ByteString number, keyId("kept"), authIssuer("kept"), authSerial("kept");
  ASSERT_EQ(crl.getCRLNumber(number), 0);
  EXPECT_EQ(hex(number), lower(line("crl.number")));
  ASSERT_EQ(crl.getAuthorityKeyIdentifier(keyId, authIssuer, authSerial), 0);
  EXPECT_EQ(hex(keyId), lower(line("goodca.skid")));
  // The CA signs itself: the authority's issuer and serial are its own.
  EXPECT_EQ(text(authIssuer), "cn=goodca,o=Example,c=KR");
  EXPECT_EQ(hex(authSerial), lower(line("goodca.serial")));
  // openssl verify -crl_check gives each user certificate's verdict.
  EXPECT_EQ(crl.getRevokedCertCnt(), 3);
  for (int u = 1; u <= 4; ++u) {
    const std::string user = "user" + std::to_string(u);
    SCOPED_TRACE(user);
    bool revoked = false;
    int index = -1;
    // The serial text from the script is turned into octets by bs() and asked as given.
    ASSERT_EQ(crl.isRevoked(bs(line(user + ".serial")), revoked, &index), 0);
    EXPECT_EQ(revoked, line(user + ".revoked") == "1");
    // The revoked users are listed in order at indices 0 to 2. For the one that is not revoked,
    // isRevoked leaves the index at its starting -1.
    EXPECT_EQ(index, revoked ? u - 1 : -1);
  }
  struct Entry {
    int index;
    const char* serial;
    int reason;
    const char* hold;
    // Seconds since the epoch, or 0 when the entry carries no invalidity date.
    int64_t invalidity;
  };
  const Entry entries[] = {
      {0, "1000", 1, "", 0},
      {1, "1001", 6, "1 2 840 10040 2 3", 0},
      {2, "1002", 1, "", 1704164645},  // 2024-01-02 03:04:05Z
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.serial);
    ByteString serial, hold, certIssuer;
    int64_t revokedAt = 0, invalidity = -1;
    int reason = -1;
    ASSERT_EQ(crl.getRevokedCertificate(e.index, serial, revokedAt, reason, hold, invalidity, certIssuer),
              0) << chain(crl.getErrorMessage());
    EXPECT_EQ(hex(serial), e.serial);
    EXPECT_EQ(reason, e.reason);
    EXPECT_EQ(text(hold), e.hold);
    EXPECT_EQ(invalidity, e.invalidity);
    // No entry of this CRL has a certificate issuer, so the output is emptied rather than left as
    // it was.
    EXPECT_EQ(text(certIssuer), "");
    int64_t thisUpdate = 0;
    crl.getThisUpdate(thisUpdate);
    // A revocation date after thisUpdate is refused with code 5, as EntriesOfTheBuilder shows, so
    // every entry read here sits at or before it.
    EXPECT_LE(revokedAt, thisUpdate);
    // The lower bound rules out a zero or unconverted time.
    EXPECT_GT(revokedAt, 1700000000);
  }
}

TEST(CrlProcess, IssuerAndSubjectChecks) {
  const ByteString good = fixture("goodca_cert.der");
  const ByteString noCrlSign = fixture("nocrlsign_cert.der");
  const ByteString user = fixture("user4.der");
  const ByteString rsa4096 = fixture("rsa4096ca_cert.der");
  const ByteString p256 = fixture("p256ca_cert.der");
  ByteString tampered = fixture("crl.der");
  // Flipping the lowest bit of the last octet changes only the signature BIT STRING. The DER still
  // parses, but the signature check gives code 21. The same bytes serve as a "subject" that is no
  // certificate, giving code 8.
  tampered.setAt(tampered.getLength() - 1, tampered.getBytes()[tampered.getLength() - 1] ^ 0x01);
  struct Case {
    const char* what;
    const char* crl;
    bool tamper;
    const ByteString* issuer;
    const ByteString* subject;
    int code;
    const char* trace;  // the start of the trace, when code is not 0
  };
  // Each row gets its own PCertListProcess. The codes show the order of checks: issuer name (17)
  // comes before key usage (25), and the distribution-point name (43) comes before the
  // onlyContainsCACerts flag (45). Without an issuer, the authority key identifier is not
  // compared, and without a subject, no distribution point is compared.
  const Case cases[] = {
      {"no certificates", "crl.der", false, nullptr, nullptr, 0, nullptr},
      {"a signature that does not hold", "crl.der", true, &good, nullptr, 21,
       "PCertListProcess::parseCertList-publicKey(21),"},
      {"another CA's certificate", "crl.der", false, &noCrlSign, nullptr, 17,
       "PCertListProcess::parseCertList-bsIssuerDn(17),CRL Issuer Dn is different from Issuer "
       "Certificate subjectName."},
      {"an issuer without cRLSign", "nocrlsign_crl.der", false, &noCrlSign, nullptr, 25,
       "PCertListProcess::parseCertList-asnOct(25),The KeyUsage in the IssuerCert does not have crlSign bit."},
      {"a builder's CRL and its issuer", "py_entries.der", false, &good, nullptr, 0, nullptr},
      {"the IDP names the subject's distribution point", "py_idp_match.der", false, &good, &user, 0, nullptr},
      {"the IDP names another point", "py_idp_other.der", false, &good, &user, 43,
       "PCertListProcess::parseCertList-dpName(43),One of the names in the IDP does not match"},
      {"CA certificates only, for a user", "py_idp_ca_only.der", false, &good, &user, 45,
       "PCertListProcess::parseCertList-issuingDistributionPoint(45),The onlyContainsCACerts is true"},
      {"CA certificates only, no subject given", "py_idp_ca_only.der", false, &good, nullptr, 0, nullptr},
      {"a subject without distribution points", "py_idp_match.der", false, nullptr, &good, 43, nullptr},
      {"the authority key identifier names another issuer", "py_aki_other_issuer.der", false, &good, nullptr, 35,
       "PCertListProcess::parseCertList-this(35),PCertListProcess::checkAuthorityKeyIdentifier-generalName(9),"
       "The issuer of the crl issuer cert is different from the authCertIssuer of the AKI."},
      {"the authority key identifier names another serial", "py_aki_other_serial.der", false, &good, nullptr, 35,
       "PCertListProcess::parseCertList-this(35),PCertListProcess::checkAuthorityKeyIdentifier-generalName(13),"
       "The serialNumber of the crl issuer is different from the authCertSerialNumber of the AKI."},
      {"another issuer and serial, no issuer certificate", "py_aki_other_issuer.der", false, nullptr, nullptr, 0, nullptr},
      {"attribute certificates only", "py_idp_attr_only.der", false, nullptr, nullptr, 46,
       "PCertListProcess::parseCertList-issuingDistributionPoint(46),The onlyContainsAttributeCerts is asserted."},
      {"a subject that is no certificate", "crl.der", false, nullptr, &tampered, 8,
       "PCertListProcess::parseCertList-subCert(8),"},
      // The outer signatureAlgorithm changed, the signed body and its
      // signature untouched: openssl refuses it (checked below).
      {"outer algorithm changed", "crl_outer_alg.der", false, &good, nullptr, 56,
       "PCertListProcess::parseCertList-signatureAlgorithm(56),CRL signatureAlgorithm is different from the "
       "signature of TBSCertList."},
      {"outer algorithm changed, no certificates", "crl_outer_alg.der", false, nullptr, nullptr, 56,
       "PCertListProcess::parseCertList-signatureAlgorithm(56),"},
      // Issuers whose keys there is no verifier for: the signature is not
      // checked, which is no verdict that it is forged (openssl verifies
      // both, checked below).
      {"an RSA-4096 issuer", "rsa4096ca_crl.der", false, &rsa4096, nullptr, 4114,
       "PCertListProcess::parseCertList-publicKey(4114),Can't verify the CRL signature. The issuer's key is not "
       "supported.,"},
      {"a P-256 issuer", "p256ca_crl.der", false, &p256, nullptr, 4114,
       "PCertListProcess::parseCertList-publicKey(4114),Can't verify the CRL signature. The issuer's key is not "
       "supported.,"},
      {"an RSA-4096 issuer's CRL, no certificates", "rsa4096ca_crl.der", false, nullptr, nullptr, 0, nullptr},
  };
  // If openssl had accepted the changed outer algorithm, code 56 below would not stand for a
  // verdict it shares.
  ASSERT_EQ(line("crl_outer_alg.verified"), "0") << "openssl verified the CRL with its outer algorithm changed";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PCertListProcess crl;
    // The tampered case uses the flipped bytes instead of the named file.
    const ByteString der = c.tamper ? tampered : fixture(c.crl);
    EXPECT_EQ(crl.parseCertList(der, c.issuer, c.subject), c.code) << chain(crl.getErrorMessage());
    if (c.trace != nullptr) {
      // rfind with position 0 succeeds only at the start, so this is a prefix test on the joined
      // trace.
      EXPECT_EQ(chain(crl.getErrorMessage()).rfind(c.trace, 0), 0u) << chain(crl.getErrorMessage());
    }
  }
  // What is not supported is named further down the trace.
  struct Unsupported {
    const char* crl;
    const ByteString* issuer;
    const char* names;
  } unsupported[] = {
      {"rsa4096ca_crl", &rsa4096, "nLen(4096) is not proper RSA public key length."},
      {"p256ca_crl", &p256, "The named curve(1 2 840 10045 3 1 7) is not supported."},
  };
  // openssl verified both of these CRLs. Code 4114 therefore reports an unsupported key, and the
  // trace has to name which one.
  for (const Unsupported& u : unsupported) {
    SCOPED_TRACE(u.crl);
    EXPECT_EQ(line(std::string(u.crl) + ".verified"), "1");
    PCertListProcess crl;
    EXPECT_EQ(crl.parseCertList(fixture(std::string(u.crl) + ".der"), u.issuer, nullptr), 4114);
    // The reason is searched for anywhere in the trace, because it comes after the 4114 prefix.
    EXPECT_NE(chain(crl.getErrorMessage()).find(u.names), std::string::npos) << chain(crl.getErrorMessage());
  }
}

TEST(CrlProcess, EntriesOfTheBuilder) {
  PCertListProcess crl;
  // No issuer is passed, so only the structure and the entries' own rules are checked here.
  ASSERT_EQ(crl.parseCertList(fixture("py_entries.der"), nullptr, nullptr), 0);
  struct Case {
    int index;
    int code;
    const char* serial;
    int reason;
    int64_t invalidity;
    const char* certIssuer;
    const char* trace;
  };
  const Case cases[] = {
      {0, 0, "80", 4, 1767225599, "", nullptr},  // superseded; 2025-12-31 23:59:59Z
      {1, 0, "0102", 0, 0, "cn=other,o=Other,c=KR", nullptr},
      {2, 16, "0103", 0, 0, "", "PCertListProcess::getRevokedCertificate-generalName(16),certificateIssuer is not DNSName."},
      {3, 5, "0104", 0, 0, "", "PCertListProcess::getRevokedCertificate-revokedCert(5),The ThisUpdate is earlier than revocationDate."},
      {4, 1, "", 0, 0, "", "PCertListProcess::getRevokedCertificate-m_pTBSCertList(1),index(4) is exceed the number of RevokedCertificates."},
      {-1, 1, "", 0, 0, "", "PCertListProcess::getRevokedCertificate-m_pTBSCertList(1),index(-1) is exceed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The outputs start as "stale" and -1. The expected rows show they are reset to empty and 0
    // even on refusal, while serial is already set when the entry's later checks fail, as at index
    // 2.
    ByteString serial("stale"), hold("stale"), certIssuer("stale");
    int64_t revokedAt = -1, invalidity = -1;
    int reason = -1;
    EXPECT_EQ(crl.getRevokedCertificate(c.index, serial, revokedAt, reason, hold, invalidity, certIssuer),
              c.code) << chain(crl.getErrorMessage());
    EXPECT_EQ(hex(serial), c.serial);
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(invalidity, c.invalidity);
    EXPECT_EQ(text(certIssuer), c.certIssuer);
    // Only refusing rows carry a trace prefix to match.
    if (c.trace != nullptr) {
      EXPECT_EQ(chain(crl.getErrorMessage()).rfind(c.trace, 0), 0u) << chain(crl.getErrorMessage());
    }
  }
  // The serial as the list holds it: 0x80 came with a sign octet.
  bool revoked = true;
  // The question is compared as given: "0080" misses, while "80", the number without its sign
  // octet, finds index 0.
  crl.isRevoked(bs("0080"), revoked, nullptr);
  EXPECT_FALSE(revoked);
  int index = -1;
  crl.isRevoked(bs("80"), revoked, &index);
  EXPECT_TRUE(revoked);
  EXPECT_EQ(index, 0);
}

TEST(CrlProcess, HandMadeCrls) {
  // Without a leading INTEGER the list reads as version 1. That is accepted unless
  // setMandatory(true) demands the field.
  const std::string v1 = kAlg + kIssuer + kThis + kNext;
  const std::string number = ext(kCRLNumber, false, "020105");
  std::string sixteen;
  // Sixteen CRL numbers fill the extension store. CRL_EXTENSION_MAX_CNT is 15, so the sixteenth,
  // at index 15, is refused with code 48.
  for (int i = 0; i < 16; ++i) sixteen += number;
  struct Case {
    const char* what;
    std::string der;
    bool strict;
    int code;
    const char* trace;
  };
  // The bodies are built from the constants above, so each row differs from a good list in a
  // single field. "No CRL" is a bare INTEGER and fails before any field is read (4110). The last
  // two rows change only the outer AlgorithmIdentifier octets, so they differ byte-wise from the
  // inner kAlg and give 56.
  const Case cases[] = {
      {"version 1", crlOf(v1), false, 0, nullptr},
      {"version 1, strict", crlOf(v1), true, 6, "PCertListProcess::parseCertList-m_bMandatory(6),CRL Version does not exist."},
      {"version field 0", crlOf("020100" + v1), false, 5, "PCertListProcess::parseCertList-nVersion(5),CRL version(0) is not CRL Version2(1)"},
      {"no nextUpdate", crlOf(kV2 + kAlg + kIssuer + kThis), false, 28, "PCertListProcess::parseCertList-m_bMandatory(28),NaxtUpdate does not exist."},
      {"extensions without a version", crlOf(v1 + crlExts(number)), false, 29,
       "PCertListProcess::parseCertList-pCRLExtensions(29),This CRL can't have Extension(s) because version is not 2(1)"},
      {"a critical unknown extension", crlOf(kV2 + v1 + crlExts(ext("551d63", true, "0500"))), false, 47,
       "PCertListProcess::parseCertList-extension(47),CRL Extension(2 5 29 99, critical) is UNKNOWN"},
      {"a non-critical unknown extension", crlOf(kV2 + v1 + crlExts(ext("551d63", false, "0500"))), false, 0, nullptr},
      {"sixteen stored values", crlOf(kV2 + v1 + crlExts(sixteen)), false, 48,
       "PCertListProcess::parseCertList-this(48),PCertListProcess::setExtension-m_nIndex(1),The m_nIndex(15) is more "
       "or equal than CRL_EXTENSION_MAX_CNT(15)"},
      {"strict without an authority key identifier", crlOf(kV2 + v1 + crlExts(number)), true, 49,
       "PCertListProcess::parseCertList-m_bMandatory(49),CRL Extension AuthorityKeyIdentifier does not exist."},
      {"strict without a CRL number", crlOf(kV2 + v1 + crlExts(ext("551d23", false, seq("800101")))), true, 50,
       "PCertListProcess::parseCertList-m_bMandatory(50),CRL Extension CRLNumber does not exist."},
      {"a critical issuer alt name, no issuer", crlOf(kV2 + v1 + crlExts(ext("551d12", true, seq("820161")))), false, 36,
       "PCertListProcess::parseCertList-m_bsIssuerAltName(36),CRL Issuer Alt Name is different from IssuerCert SubjectAltName."},
      {"a non-critical issuer alt name", crlOf(kV2 + v1 + crlExts(ext("551d12", false, seq("820161")))), false, 0, nullptr},
      {"an authority issuer of no directory name",
       crlOf(kV2 + v1 + crlExts(ext("551d23", false, seq(element("a1", "820161") + "820101")))), false, 35,
       "PCertListProcess::parseCertList-this(35),PCertListProcess::checkAuthorityKeyIdentifier-generalName(7),"
       "AuthorityCertIssuer is not DNSName."},
      {"no CRL", "020101", false, 4110, "PCertListProcess::parseCertList-certList(4110),"},
      // The two algorithm fields: sha256WithRSAEncryption inside, other
      // identifiers outside (the parameters count too).
      {"outer algorithm sha1WithRSAEncryption", seq(seq(v1) + "300d06092a864886f70d0101050500" + "0303000102"),
       false, 56, "PCertListProcess::parseCertList-signatureAlgorithm(56),"},
      {"outer algorithm without its NULL parameters", seq(seq(v1) + "300b06092a864886f70d01010b" + "0303000102"),
       false, 56, "PCertListProcess::parseCertList-signatureAlgorithm(56),"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PCertListProcess crl;
    // Strictness is set before parsing, because the version and extension checks happen inside
    // parseCertList.
    crl.setMandatory(c.strict);
    EXPECT_EQ(crl.parseCertList(bs(c.der), nullptr, nullptr), c.code) << chain(crl.getErrorMessage());
    if (c.trace != nullptr) {
      EXPECT_EQ(chain(crl.getErrorMessage()).rfind(c.trace, 0), 0u) << chain(crl.getErrorMessage());
    }
  }
}

TEST(CrlProcess, HandMadeEntries) {
  // The entries are: serial 00ff with reason 11; 07 with reason 7; 08 with no reason; and 07
  // again, dated kLater. The last one is never read by index, so its date past thisUpdate does not
  // fail the parse.
  const std::string entries = seq(entry("00ff", kThis, ext(kReason, false, "0a010b")) +
                                  entry("07", kThis, ext(kReason, false, "0a0107")) +
                                  entry("08", kThis) + entry("07", kLater));
  struct Case {
    int index;
    bool strict;
    int code;
    const char* serial;
    int reason;
    const char* trace;
  };
  const Case cases[] = {
      {0, false, 9, "ff", 11, "PCertListProcess::getRevokedCertificate-nReasonCode(9),Unknown Reason Code."},
      {1, false, 0, "07", 7, nullptr},  // unassigned, yet accepted
      {2, false, 0, "08", 0, nullptr},
      {2, true, 18, "08", 0, "PCertListProcess::getRevokedCertificate-m_bMandatory(18),CRL EntryExtension ReasonCode does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    PCertListProcess crl;
    // Each row parses anew, so the strictness of one row does not carry over.
    ASSERT_EQ(crl.parseCertList(bs(crlOf(kV2 + kAlg + kIssuer + kThis + kNext + entries)), nullptr, nullptr), 0)
        << chain(crl.getErrorMessage());
    // Set after parsing: the reason-code requirement is applied when an entry is read, not while
    // the list is parsed.
    crl.setMandatory(c.strict);
    ByteString serial, hold, certIssuer;
    int64_t revokedAt = 0, invalidity = 0;
    int got = -1;
    // At index 0 the reason 11 is written out before the refusal, and an entry without the
    // extension reads as reason 0.
    EXPECT_EQ(crl.getRevokedCertificate(c.index, serial, revokedAt, got, hold, invalidity, certIssuer), c.code);
    EXPECT_EQ(hex(serial), c.serial);
    EXPECT_EQ(got, c.reason);
    // 1577836800 is kThis in seconds since the epoch. All three entries read here carry kThis.
    EXPECT_EQ(revokedAt, 1577836800);
    if (c.trace != nullptr) {
      EXPECT_EQ(chain(crl.getErrorMessage()).rfind(c.trace, 0), 0u) << chain(crl.getErrorMessage());
    }
  }
  // A serial written with a sign octet matches the number without it; the
  // first of two equal serials answers.
  PCertListProcess crl;
  ASSERT_EQ(crl.parseCertList(bs(crlOf(kV2 + kAlg + kIssuer + kThis + kNext + entries)), nullptr, nullptr), 0);
  EXPECT_EQ(crl.getRevokedCertCnt(), 4);
  bool revoked = false;
  int index = -1;
  // The stored 00ff loses its sign octet in the comparison, so the question ff finds index 0.
  crl.isRevoked(bs("ff"), revoked, &index);
  EXPECT_TRUE(revoked);
  EXPECT_EQ(index, 0);
  // Both 07 entries match, and the first, at index 1, answers.
  crl.isRevoked(bs("07"), revoked, &index);
  EXPECT_EQ(index, 1);
  // A miss leaves the index untouched, so 99 survives.
  index = 99;
  crl.isRevoked(bs("09"), revoked, &index);
  EXPECT_FALSE(revoked);
  EXPECT_EQ(index, 99);
}

TEST(CrlProcess, ReadersOfHandMadeValues) {
  const std::string v2 = kV2 + kAlg + kIssuer + kThis + kNext;
  struct Case {
    const char* what;
    std::string extensions;
    const char* reader;
    int code;
    // A decimal number for the ordered and base readers, hex for the others. Code 3 still writes
    // the value, so "ff" is checked there too.
    std::string value;  // hex, or the trace's start when code is not 0
  };
  const Case cases[] = {
      {"a CRL number with a sign octet", ext(kCRLNumber, false, "02020080"), "number", 0, "80"},
      {"a negative CRL number still written", ext(kCRLNumber, false, "0201ff"), "number", 3, "ff"},
      {"a negative base number", ext("551d1b", true, "0201ff"), "delta", 3, "ff"},
      {"a stream identifier", ext("551d28", false, "020107"), "stream", 0, "07"},
      {"an ordered list", ext("551d2f", false, "0a0101"), "ordered", 0, "01"},
      {"an ordered list of no ENUMERATED", ext("551d2f", false, "020101"), "ordered", 2, ""},
      {"a base update time", ext("551d33", false, "180f32303330303130313132303030305a"), "base", 0,
       "1893499200"},
      {"a later CRL number replaces the first", ext(kCRLNumber, false, "020101") + ext(kCRLNumber, false, "020102"),
       "number", 0, "02"},
      {"no extensions", "", "number", 4096, "PCertListProcess::getCRLNumber-m_pCrlExtIndex(4096),CrlNumber dose not exist."},
      {"no extensions", "", "delta", 4096, "PCertListProcess::getDeltaCRLIndicator-m_pCrlExtIndex(4096),DeltaCRLIndicator dose not exist."},
      {"no extensions", "", "stream", 4096, "PCertListProcess::getCRLStreamIdentifier-m_pCrlExtIndex(4096),CrlStreamIdentifier dose not exist."},
      {"no extensions", "", "ordered", 4096, "PCertListProcess::getOrderedList-m_pCrlExtIndex(4096),OrderedList dose not exist."},
      {"no extensions", "", "base", 4096, "PCertListProcess::getBaseUpdate-m_pCrlExtIndex(4096),BaseUpdate dose not exist."},
      {"no extensions", "", "aki", 4096, "PCertListProcess::getAuthorityKeyIdentifier-m_pCrlExtIndex(4096),AuthorityKeyIentifier dose not exist."},
      {"no extensions", "", "idp", 4096, "PCertListProcess::getIssuingDistributionPoint-this(4096),PCertListProcess::getIssuingDistributionPoint-m_pCrlExtIndex(4096),IssuingDistributionPoint dose not exist."},
      {"no extensions", "", "freshest", 4096, "PCertListProcess::getFreshestCRL-m_pCrlExtIndex(4096),FreshestCRL dose not exist."},
      {"no extensions", "", "delta info", 4096, "PCertListProcess::getDeltaInformation-m_pCrlExtIndex(4096),DeltaInfo dose not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " / " + c.reader);
    PCertListProcess crl;
    // A CRL with every stored kind first: nothing of it may answer later.
    const std::string earlier = crlOf(v2 + crlExts(ext(kCRLNumber, false, "020109") + ext("551d1b", false, "020109") +
                                                 ext("551d28", false, "020109") + ext("551d2f", false, "0a0100") +
                                                 ext("551d33", false, "180f32303330303130313132303030305a") +
                                                 ext("551d23", false, seq("800101")) +
                                                 ext("551d1c", false, seq("8101ff")) + ext("551d2e", false, "3000") +
                                                 ext("551d35", false, seq("860161"))));
    ASSERT_EQ(crl.parseCertList(bs(earlier), nullptr, nullptr), 0) << chain(crl.getErrorMessage());
    // The second parse on the same object must replace everything the first one stored.
    ASSERT_EQ(crl.parseCertList(bs(crlOf(v2 + (c.extensions.empty() ? "" : crlExts(c.extensions)))),
                                nullptr, nullptr), 0);
    ByteString out("kept");
    int ordered = -1;
    int64_t when = -1;
    int code = -1;
    const std::string reader = c.reader;
    if (reader == "number") code = crl.getCRLNumber(out);
    if (reader == "delta") code = crl.getDeltaCRLIndicator(out);
    if (reader == "stream") code = crl.getCRLStreamIdentifier(out);
    if (reader == "ordered") code = crl.getOrderedList(ordered);
    if (reader == "base") code = crl.getBaseUpdate(when);
    if (reader == "freshest") code = crl.getFreshestCRL(out);
    if (reader == "delta info") code = crl.getDeltaInformation(out, when);
    if (reader == "idp") {
      bool a = false, b = false, d = false, e = false;
      ByteString reasons;
      code = crl.getIssuingDistributionPoint(out, a, b, reasons, d, e);
    }
    if (reader == "aki") {
      ByteString issuer, serial;
      code = crl.getAuthorityKeyIdentifier(out, issuer, serial);
    }
    EXPECT_EQ(code, c.code) << chain(crl.getErrorMessage());
    // Codes 0 and 3 both leave a value in the output, so both are checked.
    if (c.code == 0 || c.code == 3) {
      if (reader == "ordered") {
        EXPECT_EQ(ordered, std::stoi(c.value));
      } else if (reader == "base") {
        EXPECT_EQ(when, std::stoll(c.value));
      } else {
        EXPECT_EQ(hex(out), c.value);
      }
    }
    // A missing extension leaves every output as it started, and the trace is compared whole.
    if (c.code == 4096) {
      EXPECT_EQ(chain(crl.getErrorMessage()), c.value);
      EXPECT_EQ(text(out), "kept");
      EXPECT_EQ(ordered, -1);
      EXPECT_EQ(when, -1);
    }
  }
}

}  // namespace
