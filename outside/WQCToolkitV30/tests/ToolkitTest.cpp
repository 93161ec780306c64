// The toolkit stand-in through its exports, checked against the openssl
// command line, Python's base64, datetime and cryptography modules, pyasn1,
// iconv and a loopback HTTP server from Python's standard library.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ToolkitTestSupport.h"
#include "WinPath.h"

extern char** environ;

namespace {

using namespace toolkit_testing;
using testing_support::Bytes;
using testing_support::FromHex;
using testing_support::RunCommand;
using testing_support::ScratchDir;
using testing_support::ShellQuote;
using testing_support::ToHex;
using testing_support::WriteFile;

// Converts a DER certificate into a PEM file named after it in a scratch folder, because openssl
// verify is given PEM files here.
std::string Der2Pem(const std::string& derPath) {
  const std::string pem = ScratchDir("pem") + "/" + std::filesystem::path(derPath).filename().string() + ".pem";
  Shell("openssl x509 -inform DER -in " + ShellQuote(derPath) + " -out " + ShellQuote(pem));
  return pem;
}

// What openssl prints for an extension, on one line.
std::string OpensslExtension(const std::string& derPath, const std::string& name) {
  // tail drops openssl's first line, the extension's heading. Python joins the remaining words
  // with single spaces, which is the one-line form the toolkit returns.
  const std::string text = Shell("openssl x509 -inform DER -in " + ShellQuote(derPath) + " -noout -ext " + name +
                                 " | tail -n +2");
  return Python("import sys; print(' '.join(sys.argv[1].split()))", {text});
}

// "notAfter=Dec 14 09:55:55 2027 GMT" as local time in the process's zone.
std::string OpensslLocalTime(const std::string& derPath, const char* which, const char* zone) {
  const std::string line =
      Shell("openssl x509 -inform DER -in " + ShellQuote(derPath) + " -noout -" + std::string(which));
  // Parses openssl's GMT text, moves it into the named zone, and prints it in the toolkit's
  // "YYYY-MM-DD hh:mm:ss" layout.
  return Python(
      "import sys, datetime, zoneinfo\n"
      "t = datetime.datetime.strptime(sys.argv[1].split('=', 1)[1], '%b %d %H:%M:%S %Y GMT')\n"
      "t = t.replace(tzinfo=datetime.timezone.utc).astimezone(zoneinfo.ZoneInfo(sys.argv[2]))\n"
      "print(t.strftime('%Y-%m-%d %H:%M:%S'))",
      {line, zone});
}

// Each test gets a fresh handle that trusts ca/root.der. Tests about time-stamp tokens add the
// time-stamp CA on top.
class Toolkit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(handle_.init_result(), 0);
    ASSERT_EQ(handle_.Trust(PkiPath("ca/root.der")), 0);
  }
  Handle handle_;
};

// A handle must be refused once finished, even through a copy, and so must a stack address and
// null, because FromHandle accepts only registered pointers.
TEST(ToolkitHandles, RefusesHandlesThatAreNotLive) {
  WQTK_HANDLE h = nullptr;
  ASSERT_EQ(WQTK_API_Init(&h, nullptr), 0);
  ASSERT_NE(h, nullptr);
  WQTK_HANDLE copy = h;
  EXPECT_EQ(WQTK_API_Finish(&h), 0);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(WQTK_CERT_Unload(copy), WQTK_ERR_HANDLE);
  EXPECT_EQ(WQTK_API_Finish(&copy), WQTK_ERR_HANDLE);
  int local = 0;
  EXPECT_EQ(WQTK_CERT_Unload(reinterpret_cast<WQTK_HANDLE>(&local)), WQTK_ERR_HANDLE);
  EXPECT_EQ(WQTK_CERT_Unload(nullptr), WQTK_ERR_HANDLE);
  EXPECT_EQ(WQTK_API_Init(nullptr, nullptr), WQTK_ERR_ARGUMENT);
}

TEST(ToolkitErrors, GetErrInfoGivesTheLastFailureCutOnACharacter) {
  Handle h;
  Bin garbage(std::string("not a certificate"));
  ASSERT_EQ(WQTK_CERT_Load(h.get(), garbage.get()), WQTK_ERR_CERT_DECODE);
  // No detail was given for a decode failure, so the text is the bare message.
  EXPECT_EQ(ErrorText(WQTK_ERR_CERT_DECODE), Cp949("인증서 형식이 올바르지 않습니다."));
  // Another code gets its general text; the last failure stays.
  EXPECT_EQ(ErrorText(WQTK_ERR_HANDLE), Cp949("초기화되지 않은 핸들입니다."));
  EXPECT_EQ(ErrorText(WQTK_ERR_CERT_DECODE), Cp949("인증서 형식이 올바르지 않습니다."));
  // A detail goes in brackets after the text.
  ASSERT_EQ(WQTK_MEDIA_DISK_ReadFile("/nonexistent/x.bin", garbage.get()), WQTK_ERR_FILE_READ);
  EXPECT_EQ(ErrorText(WQTK_ERR_FILE_READ), Cp949("파일을 읽을 수 없습니다.") + " (/nonexistent/x.bin)");
  // Four bytes hold "파" (two) and half of "일": the half is dropped.
  char small[5];
  std::memset(small, 'X', sizeof small);
  EXPECT_EQ(WQTK_API_GetErrInfo(WQTK_ERR_FILE_READ, 4, small), 0);
  EXPECT_EQ(std::string(small), Cp949("파"));
  EXPECT_EQ(small[4], 'X');
  // A zero size or a null buffer leaves no room for the terminator, and both are refused.
  EXPECT_EQ(WQTK_API_GetErrInfo(WQTK_ERR_FILE_READ, 0, small), WQTK_ERR_ARGUMENT);
  EXPECT_EQ(WQTK_API_GetErrInfo(WQTK_ERR_FILE_READ, 10, nullptr), WQTK_ERR_ARGUMENT);
}

TEST(ToolkitBinstr, HoldsACopyFollowedByAZeroByte) {
  BINSTR s{};
  ASSERT_EQ(WQTK_BINSTR_Create(&s), 0);
  EXPECT_EQ(s.pData, nullptr);
  EXPECT_EQ(s.nLen, 0);
  // data has a zero byte in the middle, so the length, not a terminator, decides the copy.
  // Changing data[0] afterwards must not change s.
  unsigned char data[] = {1, 0, 2};
  ASSERT_EQ(WQTK_BINSTR_SetData(&s, data, 3), 0);
  data[0] = 9;
  ASSERT_EQ(s.nLen, 3);
  // Reading the fourth byte checks the zero byte the library places after the three data bytes.
  EXPECT_EQ(Bytes(s.pData, s.pData + 4), (Bytes{1, 0, 2, 0}));
  EXPECT_EQ(WQTK_BINSTR_SetData(&s, data, -1), WQTK_ERR_ARGUMENT);
  EXPECT_EQ(WQTK_BINSTR_SetData(&s, nullptr, 2), WQTK_ERR_ARGUMENT);
  EXPECT_EQ(s.nLen, 3);  // a refused call leaves the string as it was
  // An empty copy still gets a buffer that holds just the zero byte, so pData is not null.
  ASSERT_EQ(WQTK_BINSTR_SetData(&s, nullptr, 0), 0);
  EXPECT_EQ(s.nLen, 0);
  ASSERT_NE(s.pData, nullptr);
  EXPECT_EQ(s.pData[0], 0);
  EXPECT_EQ(WQTK_BINSTR_Delete(&s), 0);
  EXPECT_EQ(s.pData, nullptr);
  EXPECT_EQ(WQTK_BINSTR_Create(nullptr), WQTK_ERR_ARGUMENT);
}

TEST(ToolkitFiles, ReadsFilesOfTheMachine) {
  const std::string root = ScratchDir("machine");
  winpath::Machine machine;
  // The scratch folder serves as the machine's root, with its c folder as drive C:, for as long as
  // scoped lives.
  machine.root = root;
  winpath::ScopedMachine scoped(machine);
  std::filesystem::create_directories(root + "/c/Data");
  const Bytes content = {0, 1, 2, 0xFF, 'a'};
  WriteFile(root + "/c/Data/blob.bin", content.data(), content.size());
  Bin out;
  ASSERT_EQ(WQTK_MEDIA_DISK_ReadFile("C:\\Data\\blob.bin", out.get()), 0);
  EXPECT_EQ(out.bytes(), content);
  // A host folder reaches the machine as a drive.
  const std::string host = ScratchDir("host") + "/host.bin";
  WriteFile(host, "host file");
  Bin again;
  // MachinePath gives the machine path through which the path layer reaches this host file.
  ASSERT_EQ(WQTK_MEDIA_DISK_ReadFile(testing_support::MachinePath(host).c_str(), again.get()), 0);
  EXPECT_EQ(again.text(), "host file");
  EXPECT_EQ(WQTK_MEDIA_DISK_ReadFile("C:\\Data\\missing.bin", out.get()), WQTK_ERR_FILE_READ);
  // A folder is not a file and fails like a missing one, without touching out.
  EXPECT_EQ(WQTK_MEDIA_DISK_ReadFile("C:\\Data", out.get()), WQTK_ERR_FILE_READ);
  EXPECT_EQ(out.bytes(), content);  // a failure leaves the output alone
  EXPECT_EQ(WQTK_MEDIA_DISK_ReadFile(nullptr, out.get()), WQTK_ERR_ARGUMENT);
}

TEST(ToolkitBase64, DecodesWhatPythonDecodes) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The cases cover padding, whitespace, other alphabets and misplaced '='. The verdict for each
  // comes from Python, not from this list.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"one byte", "QQ=="},
      {"two bytes", "QUI="},
      {"three bytes", "QUJD"},
      {"binary", "AP8Af/+A"},
      {"line breaks and blanks", "QUJD\r\nREVG\n R0g=\t"},
      {"76-column lines", std::string(76, 'A') + "\n" + std::string(24, 'A') + "\n"},
      {"missing padding", "QQ"},
      {"three characters", "QUJ"},
      {"bad character", "QU*D"},
      {"minus sign", "-QQ=="},
      {"url alphabet", "__8="},
      {"data after padding", "QQ==QQ=="},
      {"padding inside", "Q=JD"},
      {"lone padding", "===="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Python decides what Base64 is: whitespace aside, strictly validated.
    const auto expected = RunCommand(testing_support::OraclePython() + " -c " +
                                     ShellQuote("import sys, base64, binascii\n"
                                                "t = ''.join(sys.argv[1].split())\n"
                                                "try: print(base64.b64decode(t, validate=True).hex())\n"
                                                "except binascii.Error: sys.exit(3)") +
                                     " " + ShellQuote(c.text));
    // Any other exit code means the oracle itself failed rather than giving a verdict.
    ASSERT_TRUE(expected.exit_code == 0 || expected.exit_code == 3);
    Bin out;
    const int r = WQTK_BASE64_Decode(c.text.data(), static_cast<int>(c.text.size()), out.get());
    if (expected.exit_code == 3) {
      EXPECT_EQ(r, WQTK_ERR_BASE64);
    } else {
      ASSERT_EQ(r, 0);
      EXPECT_EQ(ToHex(out.bytes()) + "\n", expected.output);
    }
  }
  Bin out;
  EXPECT_EQ(WQTK_BASE64_Decode(nullptr, 4, out.get()), WQTK_ERR_ARGUMENT);
  // A negative length is refused before any decoding.
  EXPECT_EQ(WQTK_BASE64_Decode("QQ==", -1, out.get()), WQTK_ERR_ARGUMENT);
}

TEST_F(Toolkit, FieldsOfTheLoadedCertificateMatchOpenssl) {
  const std::string valid = PkiPath("plain/npki_sign.der");
  const std::string leaf = ToolkitPath("chain/leaf.der");
  struct Case {
    const char* name;
    std::string path;
    std::function<int(WQTK_HANDLE, BINSTR*)> get;
    std::function<std::string()> expected;
    bool binary = false;  // compared as hex
  };
  // Each expected value is a lambda, so openssl and Python run only when that case is checked.
  const auto ext = [](const std::string& path, const char* name) {
    return [path, name] { return Cp949(OpensslExtension(path, name)); };
  };
  const std::string subjectOf =
      "openssl x509 -inform DER -noout -nameopt RFC2253,-esc_msb,utf8 -in ";
  // RFC 2253 order is ours, most specific first; attribute names go lower case.
  const auto name = [subjectOf](const std::string& path, const char* which) {
    return [=] {
      const std::string line = Shell(subjectOf + ShellQuote(path) + " -" + which);
      return Cp949(Python("import sys, re\n"
                          "v = sys.argv[1].split('=', 1)[1]\n"
                          "print(re.sub(r'(^|,)([A-Za-z]+)=', lambda m: m.group(1) + m.group(2).lower() + '=', v))",
                          {line}));
    };
  };
  const std::vector<Case> cases = {
      {"subject", valid, WQTK_CERT_GetSubjectName, name(valid, "subject")},
      {"issuer", valid, WQTK_CERT_GetIssuerName, name(valid, "issuer")},
      {"chain subject", leaf, WQTK_CERT_GetSubjectName, name(leaf, "subject")},
      {"serial", valid, WQTK_CERT_GetSerialNum,
       [&] { return Shell("openssl x509 -inform DER -noout -serial -in " + valid + " | cut -d= -f2"); }},
      {"signature algorithm", valid, WQTK_CERT_GetSignatureAlgorithm,
       [&] {
         // The first "Signature Algorithm:" line of the text form is taken as the expected name.
         return Shell("openssl x509 -inform DER -noout -text -in " + valid +
                      " | sed -n 's/^ *Signature Algorithm: //p' | head -1");
       }},
      {"chain signature algorithm", leaf, WQTK_CERT_GetSignatureAlgorithm,
       [&] {
         return Shell("openssl x509 -inform DER -noout -text -in " + leaf +
                      " | sed -n 's/^ *Signature Algorithm: //p' | head -1");
       }},
      {"key usage", valid, WQTK_CERT_GetKeyUsage, ext(valid, "keyUsage")},
      {"authority key id", valid, WQTK_CERT_GetAuthKeyID, ext(valid, "authorityKeyIdentifier")},
      {"subject key id", valid, WQTK_CERT_GetSubKeyID, ext(valid, "subjectKeyIdentifier")},
      {"crl distribution points", valid, WQTK_CERT_GetCRLDP, ext(valid, "crlDistributionPoints")},
      {"authority information access", leaf, WQTK_CERT_GetAIA, ext(leaf, "authorityInfoAccess")},
      {"policies", valid, WQTK_CERT_GetCertPolicy_PolicyID,
       [&] {
         // The expected text is the dotted policy identifiers in certificate order, joined by ",".
         return Python("import sys\nfrom cryptography import x509\n"
                       "c = x509.load_der_x509_certificate(open(sys.argv[1], 'rb').read())\n"
                       "p = c.extensions.get_extension_for_class(x509.CertificatePolicies).value\n"
                       "print(','.join(i.policy_identifier.dotted_string for i in p))",
                       {valid});
       }},
      {"public key", valid, WQTK_CERT_GetPubKey,
       [&] {
         // The public key is re-encoded as a DER SubjectPublicKeyInfo and printed as one run of
         // hex, to compare with the bytes returned.
         return Shell("openssl x509 -inform DER -noout -pubkey -in " + valid +
                      " | openssl pkey -pubin -outform DER | od -An -v -tx1 | tr -d ' \\n'");
       },
       true},
      {"signature", leaf, WQTK_CERT_GetSignature,
       [&] {
         return Python("import sys\nfrom cryptography import x509\n"
                       "print(x509.load_der_x509_certificate(open(sys.argv[1], 'rb').read()).signature.hex())",
                       {leaf});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bin cert(ReadPath(c.path));
    ASSERT_EQ(WQTK_CERT_Load(handle_.get(), cert.get()), 0);
    Bin out;
    ASSERT_EQ(c.get(handle_.get(), out.get()), 0);
    // Binary outputs are compared as hex, and text outputs as they are.
    EXPECT_EQ(c.binary ? ToHex(out.bytes()) : out.text(), c.expected());
    // Every output must carry the zero byte after its length.
    EXPECT_EQ(out.get()->pData[out.get()->nLen], 0);
  }
}

TEST_F(Toolkit, VersionAndMissingExtensions) {
  struct Case {
    const char* name;
    std::string path;
  };
  for (const Case& c : {Case{"version 3", PkiPath("plain/npki_sign.der")}, Case{"version 1", ToolkitPath("chain/v1.der")}}) {
    SCOPED_TRACE(c.name);
    Bin cert(ReadPath(c.path));
    ASSERT_EQ(WQTK_CERT_Load(handle_.get(), cert.get()), 0);
    int version = 0;
    ASSERT_EQ(WQTK_CERT_GetVersion(handle_.get(), &version), 0);
    // openssl prints "Version: 3 (0x2)", and sed keeps the leading digit, which must equal the
    // version returned.
    const std::string text = Shell("openssl x509 -inform DER -noout -text -in " + c.path +
                                   " | sed -n 's/^ *Version: \\([0-9]\\).*/\\1/p'");
    EXPECT_EQ(std::to_string(version), text);
  }
  // The version 1 certificate is loaded now: it has no extension at all.
  using Getter = int (*)(WQTK_HANDLE, BINSTR*);
  // Each extension getter must fail with WQTK_ERR_NO_EXTENSION and leave its output's earlier
  // bytes alone.
  for (Getter get : {WQTK_CERT_GetKeyUsage, WQTK_CERT_GetCertPolicy_PolicyID, WQTK_CERT_GetAuthKeyID,
                     WQTK_CERT_GetSubKeyID, WQTK_CERT_GetCRLDP, WQTK_CERT_GetAIA}) {
    Bin out(std::string("kept"));
    EXPECT_EQ(get(handle_.get(), out.get()), WQTK_ERR_NO_EXTENSION);
    EXPECT_EQ(out.text(), "kept");
  }
  // After Unload, every getter reports WQTK_ERR_NO_CERT instead of reading a certificate.
  ASSERT_EQ(WQTK_CERT_Unload(handle_.get()), 0);
  Bin out;
  int version = 0;
  EXPECT_EQ(WQTK_CERT_GetSubjectName(handle_.get(), out.get()), WQTK_ERR_NO_CERT);
  EXPECT_EQ(WQTK_CERT_GetVersion(handle_.get(), &version), WQTK_ERR_NO_CERT);
  char notBefore[WQTK_VALIDITY_SIZE], notAfter[WQTK_VALIDITY_SIZE];
  EXPECT_EQ(WQTK_CERT_GetValidity(handle_.get(), notBefore, notAfter), WQTK_ERR_NO_CERT);
  Bin garbage(std::string("\x30\x03\x02\x01\x01", 5));
  EXPECT_EQ(WQTK_CERT_Load(handle_.get(), garbage.get()), WQTK_ERR_CERT_DECODE);
}

TEST_F(Toolkit, ValidityTextsAreLocalTime) {
  const std::string path = PkiPath("plain/npki_sign.der");
  Bin cert(ReadPath(path));
  ASSERT_EQ(WQTK_CERT_Load(handle_.get(), cert.get()), 0);
  for (const char* zone : {"UTC", "Asia/Seoul", "America/New_York"}) {
    SCOPED_TRACE(zone);
    // ScopedZone changes the process's zone for this pass. Each zone must give openssl's times
    // converted into that zone.
    ScopedZone scoped(zone);
    char notBefore[WQTK_VALIDITY_SIZE], notAfter[WQTK_VALIDITY_SIZE];
    // Filling with 'X' shows the function writes the terminator and also zeroes the rest of the
    // buffer, down to its last byte.
    std::memset(notBefore, 'X', sizeof notBefore);
    std::memset(notAfter, 'X', sizeof notAfter);
    ASSERT_EQ(WQTK_CERT_GetValidity(handle_.get(), notBefore, notAfter), 0);
    EXPECT_EQ(std::string(notBefore), OpensslLocalTime(path, "startdate", zone));
    EXPECT_EQ(std::string(notAfter), OpensslLocalTime(path, "enddate", zone));
    EXPECT_EQ(notAfter[WQTK_VALIDITY_SIZE - 1], 0);  // the rest of the buffer is zeroed
  }
}

TEST_F(Toolkit, VerifyAgreesWithOpensslVerify) {
  const std::string valid = PkiPath("plain/npki_sign.der");
  const std::string expired = PkiPath("expired/signCert.der");
  const std::string revoked = PkiPath("revoked/signCert.der");
  const std::string gov = PkiPath("plain/gpki_sig.der");
  const std::string leaf = ToolkitPath("chain/leaf.der");
  const std::string inter = ToolkitPath("chain/inter.pem");
  const std::string crl = PkiPath("trust/testca.crl");
  const std::string crlPem = ScratchDir("crl") + "/testca.pem";
  Shell("openssl crl -inform DER -in " + crl + " -out " + crlPem);
  // Moments around the valid certificate's period, as local text and as openssl's -attime.
  const std::string lateText = Python(
      "import datetime\nprint((datetime.datetime.now() + datetime.timedelta(days=800)).strftime('%Y-%m-%d %H:%M:%S'))");
  const std::string lateEpoch = Shell("date -d " + ShellQuote(lateText) + " +%s");
  const std::string earlyText = "2001-02-03 04:05:06";
  const std::string earlyEpoch = Shell("date -d " + ShellQuote(earlyText) + " +%s");
  struct Case {
    const char* name;
    std::string cert;
    int checks;
    std::string intermediates;  // a PEM file, or empty
    bool withCrl;
    std::string at;             // local time text, or empty
    std::string opensslOptions; // the same check for openssl verify
    int code;
  };
  // openssl's -no_check_time matches a call made without WQTK_CHECK_VALIDITY.
  const std::string noTime = "-no_check_time ";
  // Each case pairs a toolkit call with an openssl verify command that must agree on pass or fail.
  // The exact code is checked only against the toolkit.
  const std::vector<Case> cases = {
      {"valid", valid, WQTK_CHECK_VALIDITY, "", false, "", "", 0},
      {"valid without the period", valid, 0, "", false, "", noTime, 0},
      {"expired", expired, WQTK_CHECK_VALIDITY, "", false, "", "", WQTK_ERR_CERT_EXPIRED},
      {"expired without the period", expired, 0, "", false, "", noTime, 0},
      {"valid checked later", valid, WQTK_CHECK_VALIDITY, "", false, lateText, "-attime " + lateEpoch,
       WQTK_ERR_CERT_EXPIRED},
      {"valid checked earlier", valid, WQTK_CHECK_VALIDITY, "", false, earlyText, "-attime " + earlyEpoch,
       WQTK_ERR_CERT_NOT_YET_VALID},
      {"revoked", revoked, WQTK_CHECK_VALIDITY | WQTK_CHECK_CRL, "", true, "", "-crl_check -CRLfile " + crlPem,
       WQTK_ERR_CERT_REVOKED},
      {"revoked without the crl check", revoked, WQTK_CHECK_VALIDITY, "", true, "", "", 0},
      {"valid against the crl", valid, WQTK_CHECK_CRL, "", true, "", noTime + "-crl_check -CRLfile " + crlPem, 0},
      {"crl check without a crl", valid, WQTK_CHECK_CRL, "", false, "", noTime + "-crl_check", WQTK_ERR_CRL},
      {"other root", gov, WQTK_CHECK_VALIDITY, "", false, "", "", WQTK_ERR_CERT_UNTRUSTED},
      {"chain without its intermediate", leaf, WQTK_CHECK_VALIDITY, "", false, "", "", WQTK_ERR_CERT_UNTRUSTED},
      {"chain with its intermediate", leaf, WQTK_CHECK_VALIDITY, inter, false, "", "-untrusted " + inter, 0},
  };
  const Bytes crlBytes = ReadPath(crl);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bin cert(ReadPath(c.cert));
    // An empty Bytes gives an unused BINSTR, and null is passed instead when the case has no
    // intermediates.
    Bin chain(c.intermediates.empty() ? Bytes{} : ReadPath(c.intermediates));
    Bin revocations(crlBytes);
    const int r = WQTK_CERT_Verify(handle_.get(), cert.get(), c.checks, c.intermediates.empty() ? nullptr : chain.get(),
                                   c.withCrl ? revocations.get() : nullptr, c.at.empty() ? nullptr : c.at.c_str(),
                                   nullptr);
    EXPECT_EQ(r, c.code);
    const auto oracle = RunCommand("openssl verify -CAfile " + PkiPath("ca/root.pem") + " " + c.opensslOptions + " " +
                                   Der2Pem(c.cert) + " 2>&1");
    // Only pass or fail is compared with openssl, whose output is shown when the two differ.
    EXPECT_EQ(oracle.exit_code == 0, r == 0) << oracle.output;
  }
}

TEST_F(Toolkit, VerifyChecksPolicyTimeTextAndArguments) {
  Bin cert(ReadPath(PkiPath("plain/npki_sign.der")));
  struct Case {
    const char* name;
    int checks;
    const char* at;
    const char* policy;
    int code;
  };
  const std::vector<Case> cases = {
      {"policy held", 0, nullptr, "1.2.410.200004.5.2.1.2", 0},
      {"empty policy", 0, nullptr, "", 0},
      {"other policy", 0, nullptr, "1.2.410.200004.5.2.1.1", WQTK_ERR_CERT_POLICY},
      {"policy prefix only", 0, nullptr, "1.2.410.200004.5.2.1", WQTK_ERR_CERT_POLICY},
      {"empty time text", WQTK_CHECK_VALIDITY, "", nullptr, 0},
      {"month 13", WQTK_CHECK_VALIDITY, "2024-13-01 00:00:00", nullptr, WQTK_ERR_TIME},
      {"February 30", WQTK_CHECK_VALIDITY, "2024-02-30 00:00:00", nullptr, WQTK_ERR_TIME},
      {"February 29 of a common year", WQTK_CHECK_VALIDITY, "2023-02-29 00:00:00", nullptr, WQTK_ERR_TIME},
      {"slashes", WQTK_CHECK_VALIDITY, "2024/01/01 00:00:00", nullptr, WQTK_ERR_TIME},
      {"no seconds", WQTK_CHECK_VALIDITY, "2024-01-01 00:00", nullptr, WQTK_ERR_TIME},
      {"letters", WQTK_CHECK_VALIDITY, "2024-01-0a 00:00:00", nullptr, WQTK_ERR_TIME},
      {"unknown check bit", 4, nullptr, nullptr, WQTK_ERR_ARGUMENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WQTK_CERT_Verify(handle_.get(), cert.get(), c.checks, nullptr, nullptr, c.at, c.policy), c.code);
  }
  Bin empty;
  Bin garbage(std::string("garbage"));
  // An empty certificate string is refused as an argument before any decoding.
  EXPECT_EQ(WQTK_CERT_Verify(handle_.get(), empty.get(), 0, nullptr, nullptr, nullptr, nullptr), WQTK_ERR_ARGUMENT);
  EXPECT_EQ(WQTK_CERT_Verify(handle_.get(), cert.get(), 0, garbage.get(), nullptr, nullptr, nullptr),
            WQTK_ERR_CERT_DECODE);
  EXPECT_EQ(WQTK_CERT_Verify(handle_.get(), cert.get(), 0, nullptr, garbage.get(), nullptr, nullptr),
            WQTK_ERR_CERT_DECODE);
  // Without a trusted root nothing verifies.
  Handle bare;
  EXPECT_EQ(WQTK_CERT_Verify(bare.get(), cert.get(), 0, nullptr, nullptr, nullptr, nullptr),
            WQTK_ERR_CERT_UNTRUSTED);
}

TEST(ToolkitSettings, TrustedFolderAndUrlTimeoutFromTheFile) {
  const std::string dir = ScratchDir("settings");
  std::filesystem::create_directories(dir + "/roots");
  std::filesystem::copy_file(PkiPath("ca/root.der"), dir + "/roots/root.der");
  struct Case {
    const char* name;
    std::string text;
    int init;
    bool trusted;
  };
  // Only the first case makes the folder's certificates trusted roots. The others either hold no
  // [WQTK] settings or give a bad URLTimeout, which makes Init fail.
  const std::vector<Case> cases = {
      {"trusted folder",
       "[WQTK]\nTrustedCertFolder=" + testing_support::MachinePath(dir + "/roots") + "\nURLTimeout=5\n", 0, true},
      {"no settings", "; nothing\n", 0, false},
      {"timeout zero", "[WQTK]\nURLTimeout=0\n", WQTK_ERR_CONFIG, false},
      {"timeout too long", "[WQTK]\nURLTimeout=601\n", WQTK_ERR_CONFIG, false},
      {"timeout not a number", "[WQTK]\nURLTimeout=5s\n", WQTK_ERR_CONFIG, false},
      {"bad file", std::string("[WQTK]\nURLTimeout=5\0\n", 21), WQTK_ERR_CONFIG, false},
  };
  Bin cert(ReadPath(PkiPath("plain/npki_sign.der")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir + "/toolkit.conf", c.text);
    const std::string path = testing_support::MachinePath(dir + "/toolkit.conf");
    Handle h(path.c_str());
    ASSERT_EQ(h.init_result(), c.init);
    // A failed Init must leave the handle null.
    if (c.init != 0) {
      EXPECT_EQ(h.get(), nullptr);
      continue;
    }
    EXPECT_EQ(WQTK_CERT_Verify(h.get(), cert.get(), 0, nullptr, nullptr, nullptr, nullptr),
              c.trusted ? 0 : WQTK_ERR_CERT_UNTRUSTED);
    // The same through SetConfFile on a handle made without a file.
    Handle later;
    ASSERT_EQ(WQTK_API_SetConfFile(later.get(), path.c_str()), 0);
    EXPECT_EQ(WQTK_CERT_Verify(later.get(), cert.get(), 0, nullptr, nullptr, nullptr, nullptr),
              c.trusted ? 0 : WQTK_ERR_CERT_UNTRUSTED);
  }
  Handle h;
  // A missing file is a read error, not a settings error.
  EXPECT_EQ(WQTK_API_SetConfFile(h.get(), testing_support::MachinePath(dir + "/absent.conf").c_str()),
            WQTK_ERR_FILE_READ);
  EXPECT_EQ(WQTK_API_SetConfFile(h.get(), nullptr), WQTK_ERR_ARGUMENT);
}

// Python's http.server on a free loopback port, serving one folder.
class HttpServer {
 public:
  // The child prints the port it was given for port 0 on its first line, and the parent reads that
  // line one byte at a time from a pipe. If pipe or spawn fails, no line arrives and port_ stays
  // 0, which the test asserts against.
  explicit HttpServer(const std::string& folder) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string python = testing_support::OraclePythonPath();
    const char* program = python.c_str();
    const std::string script =
        "import http.server, functools, sys\n"
        "h = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])\n"
        "s = http.server.HTTPServer(('127.0.0.1', 0), h)\n"
        "print(s.server_address[1], flush=True)\n"
        "s.serve_forever()\n";
    char* argv[] = {const_cast<char*>(program), const_cast<char*>("-c"), const_cast<char*>(script.c_str()),
                    const_cast<char*>(folder.c_str()), nullptr};
    if (posix_spawn(&pid_, program, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end, so a child that exits without printing gives end of file
    // rather than a hang.
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    port_ = line.empty() ? 0 : std::stoi(line);
  }
  ~HttpServer() {
    // The server is sent SIGTERM and waited for, so none outlives the test.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

TEST_F(Toolkit, GetDataByUrlFetchesOnlyWebAddresses) {
  const std::string dir = ScratchDir("web");
  const Bytes crl = ReadPath(PkiPath("trust/testca.crl"));
  WriteFile(dir + "/ca.crl", crl.data(), crl.size());
  HttpServer server(dir);
  ASSERT_NE(server.port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  Bin out;
  ASSERT_EQ(WQTK_WQAP_GetDataByURL(handle_.get(), (base + "/ca.crl").c_str(), out.get()), 0);
  EXPECT_EQ(out.bytes(), crl);
  Bin kept(std::string("kept"));
  // A 404 fails with the status as the detail. kept must stay unchanged through this and every
  // failure below.
  EXPECT_EQ(WQTK_WQAP_GetDataByURL(handle_.get(), (base + "/absent.crl").c_str(), kept.get()), WQTK_ERR_URL);
  EXPECT_EQ(ErrorText(WQTK_ERR_URL), Cp949("URL에서 데이터를 가져올 수 없습니다.") + " (HTTP 404)");
  // file: and ftp: URLs are refused by scheme, even though the file exists and the port answers.
  EXPECT_EQ(WQTK_WQAP_GetDataByURL(handle_.get(), ("file://" + dir + "/ca.crl").c_str(), kept.get()), WQTK_ERR_URL);
  EXPECT_EQ(WQTK_WQAP_GetDataByURL(handle_.get(), ("ftp://127.0.0.1:" + std::to_string(server.port()) + "/").c_str(),
                                   kept.get()),
            WQTK_ERR_URL);
  EXPECT_EQ(kept.text(), "kept");
  EXPECT_EQ(WQTK_WQAP_GetDataByURL(handle_.get(), nullptr, kept.get()), WQTK_ERR_ARGUMENT);
}

// The fields of a token as pyasn1 decodes them, one per line: version,
// policy, digest algorithm, digest (hex), serial (hex), generation time
// (GeneralizedTime text), nonce (hex or "-").
std::vector<std::string> TokenFieldsByPyasn1(const std::string& path) {
  // h writes an integer as minimal big-endian hex of at least one byte, so 0 prints as "00". The
  // nonce line is "-" when the token has no nonce.
  const std::string out = Python(
      "import sys\n"
      "from pyasn1.codec.der import decoder\n"
      "from pyasn1_modules import rfc2315, rfc5652, rfc3161\n"
      "ci, _ = decoder.decode(open(sys.argv[1], 'rb').read(), asn1Spec=rfc5652.ContentInfo())\n"
      "sd, _ = decoder.decode(ci['content'], asn1Spec=rfc5652.SignedData())\n"
      "tst, _ = decoder.decode(sd['encapContentInfo']['eContent'], asn1Spec=rfc3161.TSTInfo())\n"
      "def h(n):\n"
      "    n = int(n); return n.to_bytes(max(1, (n.bit_length() + 7) // 8), 'big').hex()\n"
      "print(int(tst['version']))\n"
      "print(tst['policy'])\n"
      "print(tst['messageImprint']['hashAlgorithm']['algorithm'])\n"
      "print(bytes(tst['messageImprint']['hashedMessage']).hex())\n"
      "print(h(tst['serialNumber']))\n"
      "print(str(tst['genTime']))\n"
      "print(h(tst['nonce']) if tst['nonce'].isValue else '-')\n",
      {path});
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(Toolkit, TokenInfoMatchesPyasn1AndOpenssl) {
  ASSERT_EQ(handle_.Trust(StampPath("ca.pem")), 0);
  for (const char* name : {"before_pivot", "after_pivot", "bare"}) {
    SCOPED_TRACE(name);
    const std::string path = ToolkitPath(std::string("tok/") + name + ".der");
    const std::vector<std::string> want = TokenFieldsByPyasn1(path);
    ASSERT_EQ(want.size(), 7u);
    Bin token(ReadPath(path));
    int version = -1;
    Bin policy, algorithm, imprint, serial, nonce, tsa;
    char genTime[WQTK_TIME_SIZE];
    ASSERT_EQ(WQTK_TSP_GetTokenInfo(handle_.get(), token.get(), &version, policy.get(), algorithm.get(),
                                    imprint.get(), serial.get(), genTime, nonce.get(), tsa.get()),
              0);
    EXPECT_EQ(std::to_string(version), want[0]);
    EXPECT_EQ(policy.text(), want[1]);
    EXPECT_EQ(algorithm.text(), want[2]);
    EXPECT_EQ(ToHex(imprint.bytes()), want[3]);
    // The imprint must also be the SHA-256 of data.bin, which ties these tokens to that file.
    EXPECT_EQ(ToHex(imprint.bytes()), Shell("openssl dgst -sha256 -r " + ToolkitPath("data.bin") + " | cut -d' ' -f1"));
    EXPECT_EQ(ToHex(serial.bytes()), want[4]);
    EXPECT_EQ(ToHex(nonce.bytes()), want[6] == "-" ? "" : want[6]);
    // TZ is UTC in the tests: the local time is the token's own.
    const std::string g = want[5];
    // The GeneralizedTime text is cut into the toolkit's layout by position, so anything after the
    // seconds, such as the trailing 'Z', is dropped.
    EXPECT_EQ(std::string(genTime), g.substr(0, 4) + "-" + g.substr(4, 2) + "-" + g.substr(6, 2) + " " +
                                        g.substr(8, 2) + ":" + g.substr(10, 2) + ":" + g.substr(12, 2));
    // openssl's text of the TSA name, reversed into our order.
    const std::string tsaLine = Shell("openssl ts -reply -token_in -text -in " + path + " | sed -n 's/^TSA: //p'");
    // openssl prints "unspecified" for an absent TSA name. Otherwise its "DirName:/C=.../CN=..."
    // text is split on '/', reversed and lower-cased into "cn=...,c=...".
    const std::string expectedTsa =
        tsaLine == "unspecified"
            ? ""
            : Python("import sys\n"
                     "parts = sys.argv[1].split('DirName:', 1)[1].strip('/').split('/')\n"
                     "print(','.join(p.split('=')[0].lower() + '=' + p.split('=', 1)[1] for p in reversed(parts)))",
                     {tsaLine});
    EXPECT_EQ(tsa.text(), expectedTsa);
  }
}

TEST_F(Toolkit, TokenInfoTimeIsLocalAndOutputsAreOptional) {
  const std::string path = ToolkitPath("tok/before_pivot.der");
  Bin token(ReadPath(path));
  // With the zone set to Asia/Seoul, the text must be the local time there rather than the token's
  // own time.
  ScopedZone seoul("Asia/Seoul");
  char genTime[WQTK_TIME_SIZE];
  ASSERT_EQ(WQTK_TSP_GetTokenInfo(handle_.get(), token.get(), nullptr, nullptr, nullptr, nullptr, nullptr, genTime,
                                  nullptr, nullptr),
            0);
  EXPECT_STREQ(genTime, "2012-07-13 16:04:59");
  // With every output null the call still succeeds, though it still decodes the token and converts
  // its time.
  ASSERT_EQ(WQTK_TSP_GetTokenInfo(handle_.get(), token.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
            0);
}

TEST_F(Toolkit, TokenInfoRefusesWhatIsNotAToken) {
  const Bytes good = ReadPath(ToolkitPath("tok/after_pivot.der"));
  Bytes trailing = good;
  trailing.push_back(0);
  // A byte too many and a byte too few must both fail as decode errors.
  const Bytes cut(good.begin(), good.end() - 1);
  const Bytes signedData = ReadPath(StampPath("sd/attached_der.der"));  // SignedData, but not of a TSTInfo
  struct Case {
    const char* name;
    Bytes bytes;
  };
  for (const Case& c : {Case{"a byte after the token", trailing}, Case{"a byte short", cut},
                        Case{"text", Bytes{'a', 'b'}}, Case{"other signed data", signedData}}) {
    SCOPED_TRACE(c.name);
    Bin token(c.bytes);
    // The outputs are preset so the test can show that a refused token writes none of them.
    char genTime[WQTK_TIME_SIZE] = "untouched";
    int version = -7;
    Bin policy(std::string("kept"));
    EXPECT_EQ(WQTK_TSP_GetTokenInfo(handle_.get(), token.get(), &version, policy.get(), nullptr, nullptr, nullptr,
                                    genTime, nullptr, nullptr),
              WQTK_ERR_TOKEN_DECODE);
    EXPECT_STREQ(genTime, "untouched");
    EXPECT_EQ(version, -7);
    EXPECT_EQ(policy.text(), "kept");
  }
}

TEST_F(Toolkit, VerifyTokenAgreesWithOpensslTs) {
  ASSERT_EQ(handle_.Trust(StampPath("ca.pem")), 0);
  const std::string data = ToolkitPath("data.bin");
  const std::string other = ScratchDir("other") + "/other.bin";
  WriteFile(other, "other data\n");
  struct Case {
    const char* name;
    std::string token;
    std::string data;
    bool trusted;
    int code;
  };
  // The trusted flag picks the fixture's handle or a handle with no roots. openssl gets
  // ca/root.pem for the untrusted case, which doesn't lead to the TSA.
  const std::vector<Case> cases = {
      {"token of 2012", ToolkitPath("tok/before_pivot.der"), data, true, 0},
      {"token without nonce and name", ToolkitPath("tok/bare.der"), data, true, 0},
      {"splice fixture token", StampPath("tok/attached_der.der"), StampPath("sig/attached_der.bin"), true, 0},
      {"other data", ToolkitPath("tok/after_pivot.der"), other, true, WQTK_ERR_TOKEN_VERIFY},
      {"TSA not trusted", ToolkitPath("tok/after_pivot.der"), data, false, WQTK_ERR_TOKEN_VERIFY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handle untrusted;
    Bin token(ReadPath(c.token));
    Bin content(ReadPath(c.data));
    const int r = WQTK_TSP_VerifyToken(c.trusted ? handle_.get() : untrusted.get(), token.get(), content.get(), nullptr);
    EXPECT_EQ(r, c.code);
    const std::string roots = c.trusted ? StampPath("ca.pem") : PkiPath("ca/root.pem");
    // openssl ts -verify, given the same token, data and roots, must agree on pass or fail.
    const auto oracle = RunCommand("openssl ts -verify -token_in -in " + c.token + " -data " + c.data + " -CAfile " +
                                   roots + " 2>&1");
    EXPECT_EQ(oracle.exit_code == 0, r == 0) << oracle.output;
  }
  Bin garbage(std::string("garbage"));
  Bin content(ReadPath(data));
  EXPECT_EQ(WQTK_TSP_VerifyToken(handle_.get(), garbage.get(), content.get(), nullptr), WQTK_ERR_TOKEN_DECODE);
  Bin token(ReadPath(ToolkitPath("tok/bare.der")));
  // Null data is refused even with a good token.
  EXPECT_EQ(WQTK_TSP_VerifyToken(handle_.get(), token.get(), nullptr, nullptr), WQTK_ERR_ARGUMENT);
  // A tsaCert that is not a certificate fails with WQTK_ERR_CERT_DECODE before verification
  // starts.
  EXPECT_EQ(WQTK_TSP_VerifyToken(handle_.get(), token.get(), content.get(), garbage.get()), WQTK_ERR_CERT_DECODE);
}

TEST_F(Toolkit, VerifyTokenTakesTheTsaCertificateFromTheCaller) {
  ASSERT_EQ(handle_.Trust(StampPath("ca.pem")), 0);
  // This token carries no TSA certificate, so verification fails without tsaCert and passes with
  // it. openssl agrees when given the same certificate through -untrusted.
  const std::string token = ToolkitPath("tok/nocert.der");
  Bin tok(ReadPath(token));
  Bin content(ReadPath(ToolkitPath("data.bin")));
  Bin tsa(ReadPath(StampPath("work/tsa.pem")));
  EXPECT_EQ(WQTK_TSP_VerifyToken(handle_.get(), tok.get(), content.get(), nullptr), WQTK_ERR_TOKEN_VERIFY);
  EXPECT_EQ(WQTK_TSP_VerifyToken(handle_.get(), tok.get(), content.get(), tsa.get()), 0);
  const auto oracle = RunCommand("openssl ts -verify -token_in -in " + token + " -data " + ToolkitPath("data.bin") +
                                 " -CAfile " + StampPath("ca.pem") + " -untrusted " + StampPath("work/tsa.pem") +
                                 " 2>&1");
  EXPECT_EQ(oracle.exit_code, 0) << oracle.output;
}

TEST(ToolkitTrace, RecordsEveryCallWithItsArguments) {
  TraceFile trace;
  Handle h;
  Bin cert(ReadPath(PkiPath("plain/npki_sign.der")));
  ASSERT_EQ(WQTK_CERT_Load(h.get(), cert.get()), 0);
  char notBefore[WQTK_VALIDITY_SIZE], notAfter[WQTK_VALIDITY_SIZE];
  ASSERT_EQ(WQTK_CERT_GetValidity(h.get(), notBefore, notAfter), 0);
  const char* at = "x";
  // Arguments are traced before they are checked. The refused call still logs null as 0, -5 in
  // decimal and pointers in hex.
  EXPECT_EQ(WQTK_CERT_Verify(h.get(), nullptr, -5, cert.get(), nullptr, at, nullptr), WQTK_ERR_ARGUMENT);
  // A size above INT_MAX must appear as 4000000000, which TraceArg's unsigned overload keeps. The
  // call itself is refused because of the null buffer.
  WQTK_API_GetErrInfo(-3, 4000000000u, nullptr);
  const std::vector<std::string> lines = trace.Take();
  const std::string hp = PointerText(h.get());
  // Lines from the handle's setup come earlier, so only the last four are compared.
  ASSERT_GE(lines.size(), 5u);
  const std::vector<std::string> last(lines.end() - 4, lines.end());
  EXPECT_EQ(last[0], "WQTK_CERT_Load|" + hp + "|" + PointerText(cert.get()));
  EXPECT_EQ(last[1], "WQTK_CERT_GetValidity|" + hp + "|" + PointerText(notBefore) + "|" + PointerText(notAfter));
  EXPECT_EQ(last[2], "WQTK_CERT_Verify|" + hp + "|0|-5|" + PointerText(cert.get()) + "|0|" +
                         PointerText(at) + "|0");
  EXPECT_EQ(last[3], "WQTK_API_GetErrInfo|-3|4000000000|0");
}

}  // namespace
