// The certificate, CRL and time-stamp facade against outside readings of
// the same files: openssl's x509 view of each certificate, its revocation
// verdicts and its ts text of each token, python3-cryptography's reading of
// each CRL, and Python's datetime for every local time text, under a pinned
// time zone.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AsciiText.h"
#include "CLCertListProcess.h"
#include "CLCertificate.h"
#include "CLItemBuffer.h"
#include "CLTimeStampToken.h"
#include "ScopedSetting.h"
#include "WireTestSupport.h"

namespace {

using wiretest::Cp949;
using wiretest::Hex;
using wiretest::Str;

// Every fixture and oracle file is looked up under the directory named by the CERT_FACADE_FIXTURES
// test setting.
std::string FixturePath(const std::string& name) {
  return testing_support::TestSetting("CERT_FACADE_FIXTURES") + "/" + name;
}

// The whole file becomes one ByteString; its size is narrowed to int because the ByteString
// constructor takes an int length.
ByteString Fixture(const std::string& name) {
  const testing_support::Bytes b = testing_support::ReadFile(FixturePath(name));
  return ByteString(b.data(), static_cast<int>(b.size()));
}

// getline splits on '\n' only, so a file written with "\r\n" keeps a trailing '\r' on each line.
std::vector<std::string> Lines(const std::string& name) {
  const testing_support::Bytes b = testing_support::ReadFile(FixturePath(name));
  std::istringstream in(std::string(b.begin(), b.end()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "key=value" lines of an oracle file; later keys of the same name are
// collected under "key#1", "key#2", ...
std::map<std::string, std::string> Fields(const std::string& name) {
  std::map<std::string, std::string> fields;
  for (const std::string& line : Lines(name)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    // Each repeat of a key tries suffixes from #1 until one is free. For example, a third "entry"
    // line finds "entry" and "entry#1" taken and is stored as "entry#2", which is the numbering
    // the CRL entry loop below reads back.
    for (int n = 1; fields.count(key) != 0; ++n) key = line.substr(0, eq) + "#" + std::to_string(n);
    fields[key] = line.substr(eq + 1);
  }
  return fields;
}

// The first line of an oracle's text that starts (after blanks) with
// `prefix`, without the prefix.
std::string FirstLine(const std::string& file, const std::string& prefix) {
  for (const std::string& line : Lines(file)) {
    const size_t start = line.find_first_not_of(' ');
    // Lines that are empty or all blanks never match. An empty prefix matches the first other
    // line, which is how the sha256 file's digest is read. A file with no match yields "".
    if (start != std::string::npos && line.compare(start, prefix.size(), prefix) == 0) {
      return line.substr(start + prefix.size());
    }
  }
  return "";
}

// openssl's x509 view of a certificate.
std::string X509Line(const std::string& cert, const std::string& prefix) {
  return FirstLine(cert + ".x509.txt", prefix);
}

// Turns a dotted OID such as "1.2.840" into "1 2 840", the spaced form the facade's OID getters
// are compared in.
std::string Blanks(std::string oid) {
  for (char& c : oid) c = c == '.' ? ' ' : c;
  return oid;
}

// openssl's serial text (upper case, odd lengths unpadded) as our hex.
std::string EvenHex(const std::string& text) {
  const std::string hex = ascii::LowerText(text);
  // Lowers the text and pads an odd length with a leading zero, e.g. "ABC" becomes "0abc", to
  // match Hex of the serial bytes.
  return hex.size() % 2 ? "0" + hex : hex;
}

std::string DnText(const std::string& rfc2253) { return testing_support::LowerAttributeNames(rfc2253); }

// A zone pinned for one scope; the C library reads TZ again on both ends.
class Zone {
 public:
  // tzset runs after TZ is set, so the C library's local-time conversions use the pinned zone for
  // the rest of the scope.
  explicit Zone(const char* name) : setting_("TZ", name) { tzset(); }
  ~Zone() = default;

 private:
  // Members are destroyed in reverse order of declaration, so reread_ goes after setting_. Its
  // tzset therefore runs once TZ has already been put back, and the C library leaves the scope
  // reading the restored zone.
  struct Reread {
    ~Reread() { tzset(); }
  } reread_;  // destroyed after the setting is restored
  testing_support::ScopedSetting setting_;
};

// Python's seconds since 1970 of openssl's "Mon DD HH:MM:SS YYYY GMT".
int64_t OpensslSeconds(const std::string& text) {
  // calendar.timegm reads the struct as UTC, so the seconds do not depend on the zone the test
  // pinned.
  return std::stoll(wiretest::Python(
      "import sys, calendar, time\n"
      "print(calendar.timegm(time.strptime(sys.argv[1], '%b %d %H:%M:%S %Y GMT')))",
      {text}));
}

// Python's local time text of an instant under the zone the test pinned.
std::string LocalText(int64_t seconds, const std::string& strftimeFormat) {
  // fromtimestamp converts to local time, so the text follows the zone in effect for the Python
  // process; the instant itself comes in as plain seconds.
  return wiretest::Python(
      "import sys, datetime\n"
      "print(datetime.datetime.fromtimestamp(int(sys.argv[1])).strftime(sys.argv[2]))",
      {std::to_string(seconds), strftimeFormat});
}

const char kSlashed[] = "%Y/%m/%d %H:%M:%S";
const char kDashed[] = "%Y-%m-%d %H:%M:%S";
// The summary tests repeat under both zones, so every local date text is checked at two different
// offsets from UTC.
const char* const kZones[] = {"Asia/Seoul", "America/New_York"};

// A trace line as the client writes it, the step and detail given in UTF-8.
std::string TraceLine(const std::string& location, const std::string& stepUtf8, int code,
                      const std::string& detailUtf8 = "") {
  // Builds "location - step(code)\r\n" followed by the detail, with step and detail converted
  // through Cp949. For example, TraceLine("A", "s", 41) is "A - s(41)\r\n".
  return location + " - " + Cp949(stepUtf8) + "(" + std::to_string(code) + ")\r\n" +
         (detailUtf8.empty() ? "" : Cp949(detailUtf8));
}

// An empty prefix always matches, which is how the success cases with an empty expected trace pass
// the prefix checks.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

TEST(CertificateFacade, SummaryMatchesOpenssl) {
  for (const char* zone : kZones) {
    Zone pinned(zone);
    for (const char* name : {"good", "nodp", "expired", "stranger", "lastorg"}) {
      SCOPED_TRACE(std::string(zone) + " " + name);
      CLCertificate cert;
      // A parse failure stops this fixture at once, printing the facade's trace, because every
      // getter below would read nothing.
      ASSERT_EQ(cert.ParseCertificate(Fixture(std::string(name) + ".der")), 0) << Str(cert.GetErrorTrace());
      EXPECT_EQ(Str(cert.GetVersion()), "2");  // the version field as it stands: 2 for version 3
      EXPECT_EQ(Str(cert.GetPolicyOID()), Blanks(X509Line(name, "Policy: ")));
      EXPECT_EQ(Str(cert.GetSignAlgOID()), "1 2 840 113549 1 1 11");  // the CAs sign with sha256
      EXPECT_EQ(Str(cert.GetIssuerDN()), DnText(X509Line(name, "issuer=")));
      EXPECT_EQ(Str(cert.GetSubjectDN()), DnText(X509Line(name, "subject=")));
      // The serial is compared as even-length lower-case hex, so openssl's unpadded text goes
      // through EvenHex first.
      EXPECT_EQ(Hex(cert.GetSerialNo()), EvenHex(X509Line(name, "serial=")));
      EXPECT_EQ(Str(cert.GetCRLDP()), X509Line(name, "URI:"));
      // notBefore and notAfter go through Python's reading of openssl's GMT text, which keeps the
      // expected instants independent of the facade's own date parsing.
      const int64_t notBefore = OpensslSeconds(X509Line(name, "notBefore="));
      const int64_t notAfter = OpensslSeconds(X509Line(name, "notAfter="));
      EXPECT_EQ(cert.GetStartTime(), notBefore);
      EXPECT_EQ(cert.GetEndTime(), notAfter);
      // The date getters must give the same instant as local text in the pinned zone, in the
      // slashed format.
      EXPECT_EQ(Str(cert.GetStartDate()), LocalText(notBefore, kSlashed));
      EXPECT_EQ(Str(cert.GetEndDate()), LocalText(notAfter, kSlashed));
    }
  }
}

TEST(CertificateFacade, RefusedCertificates) {
  const std::string parse = "CLCertificate::ParseCertificate";
  struct Case {
    const char* name;
    ByteString der;
    int code;
    std::string tracePrefix;
  };
  // Unreadable input, including an empty string, is refused with 41, and its trace then opens a
  // "[" detail whose content is not compared. The missing-policy refusal reports 42.
  const Case cases[] = {
      {"no certificate policy", Fixture("nopolicy.der"), 42, TraceLine(parse, "인증서에 정책이 없습니다", 42)},
      {"not a certificate", Fixture("crl1.der"), 41, TraceLine(parse, "certUtil.parseCertificate", 41) + "["},
      {"empty", ByteString(), 41, TraceLine(parse, "certUtil.parseCertificate", 41) + "["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLCertificate cert;
    EXPECT_EQ(cert.ParseCertificate(c.der), c.code);
    EXPECT_EQ(cert.GetResultCode(), c.code);
    EXPECT_TRUE(StartsWith(Str(cert.GetErrorTrace()), c.tracePrefix)) << Str(cert.GetErrorTrace());
    // Nothing of the refused certificate is summarised.
    EXPECT_EQ(cert.GetSubjectDN().getLength(), 0);
    // After a refusal, the no-argument validity check sees nothing parsed and answers 43.
    EXPECT_EQ(cert.CheckTermOfValidaty(), 43);
  }
  // Verification is not offered, so it never reads as passed.
  CLCertificate cert;
  // The good certificate is also refused here, with 44 and a single trace line.
  EXPECT_EQ(cert.VerifyCertificate(Fixture("good.der")), 44);
  EXPECT_EQ(Str(cert.GetErrorTrace()),
            TraceLine("CLCertificate::VerifyCertificate", "certificate verification is not supported", 44));
}

// The identity number and random number against the VID the fixture script
// put into a certificate's identity data with hashlib; each failure reads
// as 40 with the identity-data trace as detail, and neither secret is
// written into the trace.
TEST(CertificateFacade, VerifyVID) {
  // vid.values holds the identity number as text and the random number as hex, written by the
  // fixture script.
  const std::map<std::string, std::string> values = Fields("vid.values");
  const std::string idn = values.at("idn");
  const ByteString r = wiretest::FromHex(values.at("r"));
  ASSERT_EQ(r.getLength(), 20);
  std::string otherIdn = idn;
  // Bumps the last character, wrapping '9' to '0', so the number differs from idn in exactly one
  // digit; a last digit 5 becomes 6.
  otherIdn.back() = otherIdn.back() == '9' ? '0' : static_cast<char>(otherIdn.back() + 1);
  testing_support::Bytes flipped = testing_support::FromHex(values.at("r"));
  // Flipping the low bit of the last byte gives a random number of the same 20-byte length that
  // differs in one bit.
  flipped.back() ^= 0x01;
  const ByteString otherR(flipped.data(), static_cast<int>(flipped.size()));
  const std::string failed = TraceLine("CLCertificate::VerifyVID", "idutil.verifyVIDWithCert", 40) +
                             "[";
  struct Case {
    const char* name;
    const char* fixture;
    // A reference works here because r and otherR live for the whole test, longer than the cases
    // array.
    const ByteString& random;
    std::string identity;
    int code;
    const char* innerCode;  // the identity-data code inside the detail
  };
  const Case cases[] = {
      {"matching identity number and random number", "vid", r, idn, 0, nullptr},
      {"wrong identity number", "vid", r, otherIdn, 40, "(4105)"},
      {"wrong random number", "vid", otherR, idn, 40, "(4105)"},
      {"certificate without identity data", "good", r, idn, 40, "(8)"},
      {"not a certificate", "crl1", r, idn, 40, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLCertificate cert;
    EXPECT_EQ(cert.VerifyVID(Fixture(std::string(c.fixture) + ".der"), c.random, ByteString(c.identity.c_str())),
              c.code);
    EXPECT_EQ(cert.GetResultCode(), c.code);
    const std::string trace = Str(cert.GetErrorTrace());
    // A success must leave the trace fully empty, so the failure checks below apply only to
    // nonzero codes.
    if (c.code == 0) {
      EXPECT_EQ(trace, "");
      continue;
    }
    // Every failure reads as 40 from VerifyVID, and the identity-data step's own code, 4105 or 8,
    // appears only inside the detail.
    EXPECT_TRUE(StartsWith(trace, failed)) << trace;
    EXPECT_NE(trace.find("PIdentifyDataUtil::verifyVIDWithCert"), std::string::npos) << trace;
    if (c.innerCode != nullptr) {
      EXPECT_NE(trace.find(c.innerCode), std::string::npos) << trace;
    }
    // Neither the identity number nor the random number, raw or hex, may appear anywhere in the
    // trace.
    for (const std::string& secret : {idn, otherIdn, Str(r), Hex(r), Str(otherR), Hex(otherR)}) {
      EXPECT_EQ(trace.find(secret), std::string::npos) << trace;
    }
  }
}

TEST(CertificateFacade, ValidityChecks) {
  Zone pinned("Asia/Seoul");
  const ByteString good = Fixture("good.der");
  const int64_t notBefore = OpensslSeconds(X509Line("good", "notBefore="));
  const int64_t notAfter = OpensslSeconds(X509Line("good", "notAfter="));
  const std::string atDate = "CLCertificate::CheckValidityTermAtSpecialDate";
  const std::string outside =
      TraceLine(atDate, "Check Validity Of Cert", 43, "해당일은 인증서의 유효기간이 아닙니다.");
  struct Case {
    const char* name;
    int64_t time;
    int code;
    std::string trace;
  };
  // Both ends of the validity term are inclusive: the exact notBefore and notAfter seconds pass,
  // and one second beyond either side fails with 43.
  const Case cases[] = {
      {"at notBefore", notBefore, 0, ""},
      {"at notAfter", notAfter, 0, ""},
      {"a second before notBefore", notBefore - 1, 43, outside},
      {"a second after notAfter", notAfter + 1, 43, outside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLCertificate cert;
    EXPECT_EQ(cert.CheckValidityTermAtSpecialDate(good, c.time), c.code);
    EXPECT_EQ(Str(cert.GetErrorTrace()), c.trace);
  }

  const std::string term = "CLCertificate::CheckTermOfValidaty";
  const std::string parse = "CLCertificate::ParseCertificate";
  struct NowCase {
    const char* name;
    const char* fixture;  // null: no certificate given
    int code;
    std::string tracePrefix;
  };
  // A certificate that fails to parse gives two lines: the term check's line with 41, then the
  // parser's own line. Without a policy, the outer line still says 41 while the inner line carries
  // 42.
  const NowCase nowCases[] = {
      {"valid now", "good", 0, ""},
      {"expired", "expired", 43, TraceLine(term, "Check Validity Of Cert", 43)},
      {"not a certificate", "crl1", 41,
       TraceLine(term, "ParseCertificate", 41) + TraceLine(parse, "certUtil.parseCertificate", 41) + "["},
      {"without policy", "nopolicy", 41,
       TraceLine(term, "ParseCertificate", 41) + TraceLine(parse, "인증서에 정책이 없습니다", 42)},
      {"nothing parsed", nullptr, 43, TraceLine(term, "Check Validity Of Cert", 43)},
  };
  for (const NowCase& c : nowCases) {
    SCOPED_TRACE(c.name);
    CLCertificate cert;
    const int code = c.fixture ? cert.CheckTermOfValidaty(Fixture(std::string(c.fixture) + ".der"))
                               : cert.CheckTermOfValidaty();
    EXPECT_EQ(code, c.code);
    // Only the prefix is compared, since the parser's bracketed detail varies; an empty prefix is
    // backed by the length check below.
    EXPECT_EQ(Str(cert.GetErrorTrace()).substr(0, c.tracePrefix.size()), c.tracePrefix);
    if (c.tracePrefix.empty()) {
      EXPECT_EQ(cert.GetErrorTrace().getLength(), 0);
    }
  }
}

TEST(CertificateFacade, DerivedTexts) {
  Zone pinned("America/New_York");
  CLCertificate good, lastOrg, noDP;
  ASSERT_EQ(good.ParseCertificate(Fixture("good.der")), 0);
  ASSERT_EQ(lastOrg.ParseCertificate(Fixture("lastorg.der")), 0);
  ASSERT_EQ(noDP.ParseCertificate(Fixture("nodp.der")), 0);

  struct Component {
    CLCertificate* cert;
    int which;
    const char* expected;
  };
  // GetDNComponent picks from the issuer DN: 0 gives the cn, 1 the organisation, and 2 an empty
  // text. For lastorg, the organisation is the final "o=" value, running to the end of the DN.
  const Component components[] = {
      {&good, 0, "ca1"},
      {&good, 1, "Facade Org"},
      {&good, 2, ""},
      {&lastOrg, 1, "Last Org"},  // not the "o=y" inside "ou=xo=y"; runs to the end
      {&lastOrg, 0, "ca3"},
  };
  for (const Component& c : components) {
    SCOPED_TRACE(Str(c.cert->GetIssuerDN()) + " #" + std::to_string(c.which));
    EXPECT_EQ(Str(c.cert->GetDNComponent(c.which)), c.expected);
  }

  // The URL starts non-empty so that the success check proves it was replaced rather than appended
  // to.
  ByteString url("kept");
  EXPECT_EQ(good.MakeIssuerURL(url), 0);
  // The expected URL is a fixed prefix followed by the issuer DN as DnText renders openssl's
  // issuer line.
  EXPECT_EQ(Str(url), "http://crl.example.kr:8080/cdp/" + DnText(X509Line("good", "issuer=")));
  // Without a CRL distribution point the URL cannot be made, and the call fails with 43 and a
  // one-line trace carrying the detail.
  EXPECT_EQ(noDP.MakeIssuerURL(url), 43);
  EXPECT_EQ(Str(noDP.GetErrorTrace()), TraceLine("CLCertificate::MakeIssuerURL", "Check CRL DP", 43, "CRL_DP가 없습니다."));

  // The caller's format gets six ints; anything else it might read is
  // refused with an empty text.
  const int64_t notBefore = OpensslSeconds(X509Line("good", "notBefore="));
  struct Format {
    const char* format;
    const char* strftimeFormat;  // null: refused
  };
  // Accepted formats take the six date ints in order, year first. So "%d.%d" prints year and
  // month, matching "%Y.%-m". "100%% %-5d|" prints "100% 2026 |" for a four-digit year 2026, as
  // the strftime form does. Formats naming another type, more than six ints, a star width, %n, a
  // trailing % or null are refused.
  const Format formats[] = {
      {"%04d%02d%02d%02d%02d%02d", "%Y%m%d%H%M%S"},
      {"%d.%d", "%Y.%-m"},
      {"100%% %-5d|", "100%% %Y |"},
      {"%s", nullptr},
      {"%d%d%d%d%d%d%d", nullptr},
      {"%ld", nullptr},
      {"%*d", nullptr},
      {"%n", nullptr},
      {"%d%", nullptr},
      {nullptr, nullptr},
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.format ? f.format : "null");
    // The result code is read after each call, so a refusal must set it nonzero and an accepted
    // format must leave it 0.
    const std::string got = Str(good.FormatNotBefore(f.format));
    if (f.strftimeFormat) {
      EXPECT_EQ(good.GetResultCode(), 0);
      EXPECT_EQ(got, LocalText(notBefore, f.strftimeFormat));
    } else {
      EXPECT_NE(good.GetResultCode(), 0);
      EXPECT_EQ(got, "");
    }
  }
  // "%04d" consumes only the first int, so the notAfter text is just its four-digit year.
  EXPECT_EQ(Str(good.FormatNotAfter("%04d")), LocalText(OpensslSeconds(X509Line("good", "notAfter=")), "%Y"));
}

TEST(CrlFacade, RevocationOnlyFromAuthenticCurrentCrl) {
  Zone pinned("Asia/Seoul");
  const std::string loc = "CLCertListProcess::isRevocked";
  const std::string otherIssuer = TraceLine(loc, "certListProcess.parseCertList", 45,
                                            "해당인증서의 발행기관에서 배포한 CRL이 아닙니다.");
  // Each case names fixture files by stem; the CA stem may be empty, meaning no CA certificate is
  // passed.
  struct Case {
    const char* name;
    const char* cert;
    const char* ca;  // "" for none
    const char* crl;
    int code;
    int revoked;  // -1: the verdict file of the certificate
    std::string tracePrefix;
  };
  const Case cases[] = {
      {"listed", "revoked", "ca1", "crl1", 0, -1, ""},
      {"not listed", "good", "ca1", "crl1", 0, -1, ""},
      {"negative serial listed", "negative", "ca1", "crl1", 0, -1, ""},
      {"other CA's own certificate", "stranger", "ca2", "crl2", 0, 0, ""},
      {"CRL of another issuer", "good", "ca2", "crl2", 45, 0, otherIssuer},
      {"CRL not signed by the CA given", "good", "ca2", "crl1", 46, 0,
       TraceLine(loc, "certListProcess.parseCertList", 46) + "["},
      {"no CA certificate", "good", "", "crl1", 46, 0,
       TraceLine(loc, "no CA certificate", 46, "a revocation answer needs the CA certificate that signed the CRL")},
      {"stale CRL", "good", "ca1", "crl_stale", 46, 0, TraceLine(loc, "Check Term Of CRL", 46)},
      {"CRL not yet valid", "good", "ca1", "crl_future", 46, 0, TraceLine(loc, "Check Term Of CRL", 46)},
      {"CRL issued before the certificate", "good", "ca1", "crl_before_cert", 46, 0,
       TraceLine(loc, "certificate.CheckValidityTermAtSpecialDate", 46) +
           TraceLine("CLCertificate::CheckValidityTermAtSpecialDate", "Check Validity Of Cert", 43)},
      {"CRL issued after the certificate expired", "expired", "ca1", "crl1", 46, 0,
       TraceLine(loc, "certificate.CheckValidityTermAtSpecialDate", 46)},
      {"certificate without policy", "nopolicy", "ca1", "crl1", 41, 0,
       TraceLine(loc, "certificate.ParseCertificate", 41) +
           TraceLine("CLCertificate::ParseCertificate", "인증서에 정책이 없습니다", 42)},
      {"not a CRL", "good", "ca1", "good", 46, 0, TraceLine(loc, "certListProcess.parseCertList", 46) + "["},
      // The CA's CRL with its outer signatureAlgorithm changed: openssl
      // refuses it (the verdict file).
      {"CRL whose outer algorithm was changed", "good", "ca1", "crl1_outer_alg", 46, 0,
       TraceLine(loc, "certListProcess.parseCertList", 46) +
           "[PCertListProcess.cpp:"},
  };
  // The changed-algorithm case rests on openssl having refused that CRL, so the test stops if the
  // verdict file says otherwise.
  ASSERT_EQ(Lines("crl1_outer_alg.verdict").at(0), "refused");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int expectedFlag =
        c.revoked >= 0 ? c.revoked : std::stoi(Lines(std::string(c.cert) + ".verdict").at(0));
    CLCertListProcess process;
    // 0x5A is neither 0 nor 1, so a failed call that wrote the flag would be caught by the check
    // below.
    unsigned char revoked = 0x5A;
    const ByteString ca = *c.ca ? Fixture(std::string(c.ca) + ".der") : ByteString();
    EXPECT_EQ(process.isRevocked(Fixture(std::string(c.cert) + ".der"), ca, Fixture(std::string(c.crl) + ".der"),
                                 &revoked),
              c.code);
    EXPECT_EQ(process.GetResultCode(), c.code);
    if (c.code == 0) {
      EXPECT_EQ(revoked, expectedFlag);
      EXPECT_EQ(process.GetErrorTrace().getLength(), 0);
    } else {
      // On failure the flag must be left untouched at the sentinel, and the trace must start with
      // the case's prefix.
      EXPECT_EQ(revoked, 0x5A);
      EXPECT_TRUE(StartsWith(Str(process.GetErrorTrace()), c.tracePrefix)) << Str(process.GetErrorTrace());
    }
  }
  // The changed CRL is refused for its algorithm fields, not its signature.
  CLCertListProcess process;
  unsigned char revoked = 0;
  // The same changed CRL run again to look past the prefix: the detail must name the
  // signatureAlgorithm step with its code 56.
  ASSERT_EQ(process.isRevocked(Fixture("good.der"), Fixture("ca1.der"), Fixture("crl1_outer_alg.der"), &revoked), 46);
  EXPECT_NE(Str(process.GetErrorTrace()).find("PCertListProcess::parseCertList-signatureAlgorithm(56)"),
            std::string::npos)
      << Str(process.GetErrorTrace());
}

TEST(CrlFacade, SummaryAndEntriesMatchCryptography) {
  for (const char* zone : kZones) {
    Zone pinned(zone);
    for (const char* name : {"crl2", "crl_entries"}) {
      SCOPED_TRACE(std::string(zone) + " " + name);
      const std::map<std::string, std::string> f = Fields(std::string(name) + ".fields");
      const ByteString der = Fixture(std::string(name) + ".der");
      // this and next come from python3-cryptography as seconds since 1970, so both getters are
      // compared with plain integers.
      const int64_t thisUpdate = std::stoll(f.at("this"));
      const int64_t nextUpdate = std::stoll(f.at("next"));
      const int count = std::stoi(f.at("count"));

      // ParseCRL gives the summary through getters, with slashed dates; getParseCRLInfo below
      // gives it through out-parameters, with dashed dates.
      CLCertListProcess summary;
      ASSERT_EQ(summary.ParseCRL(der), 0) << Str(summary.GetErrorTrace());
      EXPECT_EQ(summary.GetVersion(), 1);
      EXPECT_EQ(Str(summary.GetSignatureAlg()), Blanks(f.at("signature")));
      EXPECT_EQ(Str(summary.GetIssuerDN()), DnText(f.at("issuer")));
      EXPECT_EQ(summary.GetThisUpdateTime(), thisUpdate);
      EXPECT_EQ(summary.GetNextUpdateTime(), nextUpdate);
      EXPECT_EQ(Str(summary.GetThisUpdate()), LocalText(thisUpdate, kSlashed));
      EXPECT_EQ(Str(summary.GetNextUpdate()), LocalText(nextUpdate, kSlashed));
      EXPECT_EQ(summary.GetRevokedCnt(), count);

      CLCertListProcess info;
      int version = -1, revokedCount = -1;
      ByteString issuer, thisText, nextText, signature, list;
      ASSERT_EQ(info.getParseCRLInfo(der, &version, issuer, thisText, nextText, signature, &revokedCount, list), 0)
          << Str(info.GetErrorTrace());
      EXPECT_EQ(version, 1);
      EXPECT_EQ(Str(issuer), DnText(f.at("issuer")));
      EXPECT_EQ(Str(thisText), LocalText(thisUpdate, kDashed));
      EXPECT_EQ(Str(nextText), LocalText(nextUpdate, kDashed));
      EXPECT_EQ(Str(signature), Blanks(f.at("signature")));
      EXPECT_EQ(revokedCount, count);
      CLItemBuffer reader;
      ASSERT_EQ(reader.GetCount(list), count);
      // An empty revoked list is exactly four zero bytes and nothing else.
      if (count == 0) {
        EXPECT_EQ(Hex(list), "00000000");
      }
      for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // Entry keys follow Fields' renaming: the first is "entry", and later ones are "entry#1",
        // "entry#2" and so on.
        const std::string key = i == 0 ? "entry" : "entry#" + std::to_string(i);
        std::vector<std::string> want;  // serial|revoked|reason|invalidity|issuer
        std::istringstream split(f.at(key));
        for (std::string part; std::getline(split, part, '|');) want.push_back(part);
        // getline yields no part for a trailing empty field, so padding to five gives "" for any
        // missing tail, such as an absent issuer.
        want.resize(5);
        ByteString item, field;
        ASSERT_EQ(reader.GetItem(list, i, item), 0);
        // Every entry item has six fields: serial, revocation time, reason, a hold instruction,
        // invalidity time and issuer, in that order.
        ASSERT_EQ(reader.GetCount(item), 6);
        std::vector<std::string> got;
        for (int k = 0; k < 6; ++k) {
          ASSERT_EQ(reader.GetItem(item, k, field), 0);
          got.push_back(Str(field));
        }
        EXPECT_EQ(got[0], EvenHex(want[0]));
        EXPECT_EQ(got[1], LocalText(std::stoll(want[1]), kDashed));
        EXPECT_EQ(got[2], want[2]);
        EXPECT_EQ(got[3], "");  // python3-cryptography writes no hold instructions
        EXPECT_EQ(got[4], LocalText(std::stoll(want[3]), kDashed));  // 0 when absent: the text of time 0
        EXPECT_EQ(got[5], want[4].empty() ? "" : DnText(want[4]));
      }
    }
  }
}

TEST(CrlFacade, UnreadableCrlsAreRefused) {
  struct Case {
    const char* name;
    ByteString der;
    std::string infoPrefix;
  };
  const std::string info = "CLCertListProcess::getParseCRLInfo";
  const Case cases[] = {
      {"an entry revoked after thisUpdate", Fixture("crl_bad_entry.der"),
       TraceLine(info, "certListProcess.getRevokedCertificate", 46) + "["},
      {"not a CRL", Fixture("good.der"), TraceLine(info, "certListProcess.parseCertList", 46) + "["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLCertListProcess process;
    int version = -1, revokedCount = -1;
    // Every output starts as "kept", so the check below proves a refused CRL writes none of them.
    ByteString issuer("kept"), thisText("kept"), nextText("kept"), signature("kept"), list("kept");
    EXPECT_EQ(process.getParseCRLInfo(c.der, &version, issuer, thisText, nextText, signature, &revokedCount, list),
              46);
    EXPECT_TRUE(StartsWith(Str(process.GetErrorTrace()), c.infoPrefix)) << Str(process.GetErrorTrace());
    EXPECT_EQ(version, -1);
    EXPECT_EQ(revokedCount, -1);
    for (const ByteString* out : {&issuer, &thisText, &nextText, &signature, &list}) EXPECT_EQ(Str(*out), "kept");
  }
  CLCertListProcess summary;
  // ParseCRL refuses the same non-CRL input with 46, through the same parseCertList step.
  EXPECT_EQ(summary.ParseCRL(Fixture("good.der")), 46);
  EXPECT_TRUE(StartsWith(Str(summary.GetErrorTrace()),
                         TraceLine("CLCertListProcess::ParseCRL", "certListProcess.parseCertList", 46) + "["));
}

TEST(TimeStampFacade, TokenFieldsMatchOpenssl) {
  for (const char* zone : kZones) {
    Zone pinned(zone);
    for (const char* name : {"token_plain", "token_fraction", "token_lead0", "token_no_nonce"}) {
      SCOPED_TRACE(std::string(zone) + " " + name);
      const std::string text = std::string(name) + ".txt";
      CLTimeStampToken token;
      ASSERT_EQ(token.ParseTimeStampToken(Fixture(std::string(name) + ".der")), 0) << Str(token.GetErrorTrace());
      EXPECT_EQ(Str(token.GetPolicy()), Blanks(FirstLine(text, "Policy OID: ")));
      EXPECT_EQ(Str(token.GetHashAlg()), "2 16 840 1 101 3 4 2 1");  // the query asked for sha256
      EXPECT_EQ(Hex(token.GetHashedMsg()), FirstLine("message.sha256", ""));
      EXPECT_EQ(Hex(token.GetSerialNum()), EvenHex(FirstLine(text, "Serial number: 0x")));
      // openssl prints "Nonce: unspecified" for a token without one.
      const std::string nonce = FirstLine(text, "Nonce: ");
      // With a nonce, openssl's "0x" hex goes through EvenHex. Without one, the facade's nonce
      // must be empty.
      EXPECT_EQ(Hex(token.GetNonce()), nonce == "unspecified" ? "" : EvenHex(FirstLine(text, "Nonce: 0x")));
      EXPECT_EQ(Hex(token.GetTSACert()), Hex(Fixture("tsa.der")));
      // "Dec 15 04:24:33.07 2026 GMT": the seconds, and the fraction's
      // digits as written ("0" without any).
      std::string stamp = FirstLine(text, "Time stamp: ");
      // A stamp without a fraction expects ".0" after the seconds.
      std::string digits = "0";
      const size_t dot = stamp.find('.');
      if (dot != std::string::npos) {
        const size_t end = stamp.find(' ', dot);
        digits = stamp.substr(dot + 1, end - dot - 1);
        // Removes the fraction before parsing, so ".07" leaves digits "07" and a stamp
        // OpensslSeconds can read.
        stamp.erase(dot, end - dot);
      }
      EXPECT_EQ(Str(token.GetGenTime()), LocalText(OpensslSeconds(stamp), kSlashed) + "." + digits);
    }
  }
  CLTimeStampToken token;
  // A certificate given as a token is refused with 48, and the trace opens the parser's bracketed
  // detail.
  EXPECT_EQ(token.ParseTimeStampToken(Fixture("good.der")), 48);
  EXPECT_TRUE(StartsWith(Str(token.GetErrorTrace()),
                         TraceLine("CLTimeStampToken::ParseTimeStampToken",
                                   "timeStampResponseProcess.parseTimeStampToken", 48) +
                             "["))
      << Str(token.GetErrorTrace());
}

}  // namespace
