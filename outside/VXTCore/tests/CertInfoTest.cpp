// Certificate and signer information, certificate files and checks, against
// what the openssl command line reads from the same fixtures.
#include "CoreTestSupport.h"

#include "AsciiText.h"
#include "Cp949.h"
#include "HexDigits.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <regex>
#include <sstream>

using namespace coretest;
using testing_support::FromHex;
using testing_support::MachinePath;
using testing_support::ScratchDir;
using testing_support::ShellQuote;
using testing_support::WriteFile;

namespace {

// One "key=value" line of `openssl x509 -noout ...`, value only.
std::string X509Field(const std::string& cert, const std::string& option) {
  // The oracle prints "option=value", and the value is what follows the first '='.
  std::string line = Oracle("openssl x509 -noout " + option + " -in " + ShellQuote(Fixture(cert)));
  line = line.substr(line.find('=') + 1);
  while (!line.empty() && (line.back() == '\n' || line.back() == 'Z')) line.pop_back();
  return line;
}

// openssl's RFC 2253 name with the attribute names in lower case, as UTF-8.
std::string OpensslName(const std::string& cert, const std::string& which) {
  // With -esc_msb turned off, non-ASCII name bytes come out as UTF-8, to match cp949::ToUtf8 of
  // the record's text.
  return testing_support::LowerAttributeNames(X509Field(cert, "-" + which + " -nameopt RFC2253,-esc_msb"));
}

}  // namespace

// The callers read the record at these offsets.
static_assert(offsetof(CertFullInfo, serialNumber) == 15 && offsetof(CertFullInfo, issuerDN) == 110 &&
                  offsetof(CertFullInfo, subjectDN) == 622 && offsetof(CertFullInfo, validFrom) == 1198 &&
                  offsetof(CertFullInfo, validTo) == 1262 && offsetof(CertFullInfo, policyOid) == 3463 &&
                  offsetof(CertFullInfo, authorityInfoAccess) == 4739 &&
                  offsetof(CertFullInfo, publicKeyValue) == 5039 &&
                  offsetof(CertFullInfo, publicKeySize) == 7087 && sizeof(CertFullInfo) == 7119,
              "CertFullInfo layout");

TEST(CoreCertInfo, FieldsMatchOpenssl) {
  ASSERT_EQ(InitCore(), 0);
  for (const char* cert : {"plain/npki_sign.der", "plain/gpki_env.der"}) {
    SCOPED_TRACE(cert);
    const Bytes der = FixtureBytes(cert);
    CertFullInfo info;
    // The 0x5A fill means a text field left unwritten would not compare equal.
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(QXGetCertFullInfoFromCert(1, der.data(), static_cast<int>(der.size()), &info), 0) << LastError();
    EXPECT_STREQ(info.version, "V3");
    EXPECT_EQ(info.serialNumber, X509Field(cert, "-serial"));
    EXPECT_EQ(cp949::ToUtf8(info.issuerDN), OpensslName(cert, "issuer"));
    EXPECT_EQ(cp949::ToUtf8(info.subjectDN), OpensslName(cert, "subject"));
    EXPECT_EQ(info.validFrom, X509Field(cert, "-startdate -dateopt iso_8601"));
    EXPECT_EQ(info.validTo, X509Field(cert, "-enddate -dateopt iso_8601"));
    // Both fixtures are expected to be 2048-bit RSA certificates signed with SHA-256 and carrying
    // this policy OID.
    EXPECT_STREQ(info.signatureAlgorithm, "sha256WithRSAEncryption");
    EXPECT_STREQ(info.publicKey, "RSA(2048 Bits)");
    EXPECT_STREQ(info.policyOid, "1.2.410.200004.5.2.1.2");
    const std::string text = Oracle("openssl x509 -noout -text -in " + ShellQuote(Fixture(cert)));
    // The key size as openssl counts it ("Public-Key: (2048 bit)").
    std::smatch bits;
    ASSERT_TRUE(std::regex_search(text, bits, std::regex(R"(Public-Key: \((\d+) bit\))")));
    // openssl prints "(2048 bit)", and the record holds "2048 bits".
    EXPECT_EQ(std::string(info.publicKeySize), bits[1].str() + " bits");
    // keyUsage must be non-empty and must appear word for word in openssl's -text output.
    EXPECT_NE(text.find(info.keyUsage), std::string::npos) << info.keyUsage;
    EXPECT_NE(std::string(info.keyUsage), "");
    // The public key text is the hex of the key bits openssl prints.
    std::string modulus = Oracle("openssl x509 -noout -modulus -in " + ShellQuote(Fixture(cert)));
    modulus = modulus.substr(modulus.find('=') + 1);
    modulus.pop_back();
    EXPECT_NE(std::string(info.publicKeyValue).find(modulus), std::string::npos);

    // One field at a time, numbered like the record.
    char* item = nullptr;
    ASSERT_EQ(QXGetCertPartialInfoFromCert(1, der.data(), static_cast<int>(der.size()), 4, &item), 0);
    EXPECT_EQ(TakeText(item), info.issuerDN);
    ASSERT_EQ(QXGetCertPartialInfoFromCert(1, der.data(), static_cast<int>(der.size()), 2, &item), 0);
    EXPECT_EQ(TakeText(item), info.serialNumber);
    // Field number 21 is refused as an argument error.
    EXPECT_EQ(QXGetCertPartialInfoFromCert(1, der.data(), static_cast<int>(der.size()), 21, &item), QX_ERR_ARGUMENT);
  }
  // The government test of the web control finds its organisation after the
  // first character.
  const Bytes gov = FixtureBytes("gpki/user_sig.cer");
  char* issuer = nullptr;
  ASSERT_EQ(QXGetCertPartialInfoFromCert(1, gov.data(), static_cast<int>(gov.size()), 4, &issuer), 0);
  const std::string lowered = ascii::LowerText(TakeText(issuer));
  // EXPECT_GT alone would also pass for npos, so the check below requires the organisation to be
  // found. Together they require it after position 0.
  EXPECT_GT(lowered.find("o=government of korea"), 0u);
  EXPECT_NE(lowered.find("o=government of korea"), std::string::npos);
}

TEST(CoreCertInfo, SignerRecordsOfSignedData) {
  ASSERT_EQ(InitCore(), 0);
  QXContext ctx;
  ASSERT_EQ(QXSetDefaultContext(&ctx, QX_CONTEXT_SIGN), 0);
  std::strcpy(ctx.certPath, MachinePath(Fixture("npki/user/signCert.der")).c_str());
  std::strcpy(ctx.keyPath, MachinePath(Fixture("npki/user/signPri.key")).c_str());
  // A fixed signing time, so that the signer record's value can be checked exactly.
  ctx.signingTime = 1700000000;
  const std::string data = "signer record";
  unsigned char* out = nullptr;
  int n = 0;
  ASSERT_EQ(QXSignContext(&ctx, 0, 0, Password().c_str(), 1, reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(data.size()), &out, &n),
            0);
  const Bytes sd = Take(out, n);

  CertFullInfo info;
  ASSERT_EQ(QXGetCertFullInfoFromSignedData(1, sd.data(), static_cast<int>(sd.size()), &info), 0);
  EXPECT_EQ(info.serialNumber, X509Field("plain/npki_sign.pem", "-serial"));

  int count = 0;
  // A null record pointer asks only for the count.
  ASSERT_EQ(QXGetSignerInfosFromSignedData(1, sd.data(), static_cast<int>(sd.size()), nullptr, &count), 0);
  ASSERT_EQ(count, 1);
  static_assert(sizeof(SignerInfoRecord) == 648, "signer record size");
  SignerInfoRecord rec;
  ASSERT_EQ(QXGetSignerInfosFromSignedData(1, sd.data(), static_cast<int>(sd.size()), &rec, &count), 0);
  EXPECT_EQ(rec.version, 1);
  EXPECT_EQ(rec.signerIdKind, 1);
  // Digest number 6 is the number that QXHash takes for SHA-256 in the cipher tests.
  EXPECT_EQ(rec.digestAlgorithm, 6);
  EXPECT_EQ(rec.signatureAlgorithm, 3);
  EXPECT_EQ(rec.signingTime, 1700000000);
  // The record's serial is raw bytes, and the full-info serial is hex text, so FromHex converts
  // between the two.
  EXPECT_EQ(Bytes(rec.serialNumber, rec.serialNumber + rec.serialNumberLength), FromHex(info.serialNumber));
  // The signature value as openssl prints it ("0000 - 1a 2b ...").
  const std::string dir = ScratchDir("signer");
  WriteFile(dir + "/sd.der", sd.data(), sd.size());
  const std::string printed = Oracle("openssl cms -cmsout -print -inform DER -in " + ShellQuote(dir + "/sd.der"));
  // The search starts after "signatureAlgorithm:", so that the following signature value field is
  // the one found.
  const size_t at = printed.find("signature:", printed.find("signatureAlgorithm:"));
  ASSERT_NE(at, std::string::npos);
  std::string hex;
  const std::regex line(R"(^\s+[0-9a-f]{4} - (.*)$)");
  std::istringstream lines(printed.substr(at));
  std::string l;
  // Skips the "signature:" line itself.
  std::getline(lines, l);
  while (std::getline(lines, l)) {
    std::smatch m;
    // Stops at the first line that is not in hex-dump form.
    if (!std::regex_match(l, m, line)) break;
    // Up to 16 bytes per line as "xx xx ...-xx ...", then three blanks and
    // the ASCII column.
    const std::string bytes = m[1].str().substr(0, m[1].str().find("   "));
    for (char ch : bytes)
      if (hexdigits::Value(ch) >= 0) hex += ch;
  }
  EXPECT_EQ(rec.signatureLength, 256);
  // A 2048-bit RSA signature is 256 bytes, which is 512 hex digits.
  EXPECT_EQ(testing_support::ToHex(rec.signature, static_cast<size_t>(rec.signatureLength)), hex.substr(0, 512));
  // Too few records given: refused, nothing written past them.
  int none = 0;
  // With a count of 0 and one signer present, the call is refused as too small a buffer.
  EXPECT_EQ(QXGetSignerInfosFromSignedData(1, sd.data(), static_cast<int>(sd.size()), &rec, &none),
            QX_ERR_BUFFER_TOO_SMALL);
}

TEST(CoreCertInfo, CertificateChecks) {
  ASSERT_EQ(InitCore(), 0);
  int64_t in_2020 = 0;
  ASSERT_EQ(QXStr2Time("2020-06-01 00:00:00", &in_2020), 0);
  struct Case {
    const char* name;
    const char* cert;
    const char* extra_folder;
    int path, crl, time;
    int64_t when;
    int expected;
  } cases[] = {
      {"valid, chain to the trust folder", "npki/user/signCert.der", nullptr, 1, 0, 1, 0, 0},
      {"valid, every check by option codes", "npki/user/signCert.der", nullptr, 35, 37, 42, 0, 0},
      {"government certificate without its root", "gpki/user_sig.cer", nullptr, 1, 0, 1, 0, QX_ERR_CERT_UNTRUSTED},
      {"government certificate with its root folder", "gpki/user_sig.cer", "gpkiroot", 1, 0, 1, 0, 0},
      {"expired, time check", "expired/signCert.der", nullptr, 0, 0, 42, 0, QX_ERR_CERT_EXPIRED},
      {"expired, no checks", "expired/signCert.der", nullptr, 0, 0, 0, 0, 0},
      {"expired, checked in 2020", "expired/signCert.der", nullptr, 0, 0, 1, in_2020, 0},
      {"not yet valid in 2020", "npki/user/signCert.der", nullptr, 0, 0, 1, in_2020, QX_ERR_CERT_NOT_YET_VALID},
      {"revoked", "revoked/signCert.der", nullptr, 1, 1, 1, 0, QX_ERR_CERT_REVOKED},
      {"revoked, CRL check off", "revoked/signCert.der", nullptr, 1, 38, 1, 0, 0},
  };
  // Each case runs with an explicit time. Where that time is 0, QXVerifyCert without a time must
  // give the same result, so 0 behaves like the current time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes der = FixtureBytes(c.cert);
    // The folder is only built when a case names one, and nullptr is passed otherwise.
    const std::string folder = c.extra_folder ? MachinePath(Fixture(c.extra_folder)) : "";
    const int rc = QXVerifyCertWithTime(1, der.data(), static_cast<int>(der.size()),
                                        c.extra_folder ? folder.c_str() : nullptr, c.path, c.crl, c.time, c.when);
    EXPECT_EQ(rc, c.expected);
    if (c.when == 0) {
      EXPECT_EQ(QXVerifyCert(1, der.data(), static_cast<int>(der.size()), c.extra_folder ? folder.c_str() : nullptr,
                             c.path, c.crl, c.time),
                c.expected);

    }
  }
}

TEST(CoreCertInfo, CertificateFilesInDerOrPem) {
  ASSERT_EQ(InitCore(), 0);
  const Bytes der = FixtureBytes("plain/npki_sign.der");
  for (const char* file : {"plain/npki_sign.der", "plain/npki_sign.pem"}) {
    SCOPED_TRACE(file);
    unsigned char* out = nullptr;
    int n = 0;
    // Both the DER and the PEM file must give the same DER bytes.
    ASSERT_EQ(QXGetCertificateFromDisk(MachinePath(Fixture(file)).c_str(), 0, &out, &n), 0);
    EXPECT_EQ(Take(out, n), der);
  }
  unsigned char* out = nullptr;
  int n = 0;
  // A file that is not a certificate is a decode error, and a file that does not exist is a read
  // error.
  EXPECT_EQ(QXGetCertificateFromDisk(MachinePath(Fixture("password")).c_str(), 0, &out, &n), QX_ERR_CERT_DECODE);
  EXPECT_EQ(QXGetCertificateFromDisk(MachinePath(Fixture("none.der")).c_str(), 0, &out, &n), QX_ERR_FILE_READ);
}
