// Field texts of certificates and signed data, checked against the openssl
// command line (and Python datetime for the signing time), through the
// dispatch interface as a page asks for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "AsciiText.h"
#include "ControlErrors.h"
#include "Cp949.h"
#include "GovernmentCert.h"
#include "PageDriver.h"
#include "VXTCore.h"
#include "CWebAgentCtrl.h"

namespace {

using page::Call;
using page::Num;
using page::Ref;
using page::Reply;

// An unset variable gives an empty text, so the fixture paths built from it then begin at the
// root, as "/plain/npki_sign.der", and the tests fail on missing files.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Pki(const std::string& rel) { return Env("PKI_FIXTURES") + "/" + rel; }
std::string Info(const std::string& rel) { return Env("INFO_FIXTURES") + "/" + rel; }

// One page's view of a fresh control: calls go by name through the dispatch interface, while the
// raw ctl pointer lets the tests also read GetErrCode and err_text directly; the destructor
// releases only the dispatch reference.
struct Page {
  CWebAgentCtrl* ctl = new CWebAgentCtrl();
  IDispatch* disp = nullptr;
  Page() { ctl->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)); }
  ~Page() { disp->Release(); }
  // The dispatch call itself must succeed (S_OK) whatever the method reports; the method's own
  // long result is returned, 0 for success and -1 for failure in these tests.
  int32_t Do(const std::string& name, std::vector<VARIANT> args) {
    Reply r;
    Call(disp, name, std::move(args), &r);
    EXPECT_EQ(r.hr, S_OK) << name;
    return r.Long();
  }
  // A field's text; "<-1 code>" when the call failed.
  std::string Field(const char* method, int32_t field) {
    ScopedVariant out;
    // The field number goes first and the text comes back through a by-reference variant; a failed
    // call becomes "<-1 code>" with the control's error code, so failures compare as plain
    // strings, for example "<-1 " + kBadArgument + ">" for field 0.
    if (Do(method, {Num(field), Ref(&out.v)}) != 0) return "<-1 " + std::to_string(ctl->GetErrCode()) + ">";
    return out.v.vt == VT_BSTR ? AnsiFromBstr(out.v.bstrVal) : "<not a text>";
  }
  // The file's bytes go in as the page's byte-array argument; the setter's result (0 on success)
  // is returned.
  int32_t SetBytes(const std::string& method, const std::string& path) {
    const auto bytes = testing_support::ReadFile(path);
    return Do(method, {page::Bytes(std::vector<uint8_t>(bytes.begin(), bytes.end()))});
  }
};

// The failing command is part of the text, so a mismatch shows which openssl call broke.
std::string Openssl(const std::string& args) {
  const auto r = testing_support::RunCommand("openssl " + args);
  return r.exit_code == 0 ? r.output : "<openssl failed: " + args + ">";
}

// "name=value" lines of the signer oracle.
std::map<std::string, std::string> SignerOracle(const std::string& file) {
  // TZ=UTC keeps the signing time the oracle prints independent of the machine's zone.
  const auto r = testing_support::RunCommand("TZ=UTC python3 " + Env("BUNDLE_SOURCE_DIR") +
                                             "/webagent/control/tests/signer_oracle.py " + file);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  std::map<std::string, std::string> values;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    // Split at the first "=", so a value may itself contain "="; lines without one are skipped.
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

TEST(CertInfo, CertificateFieldsAgreeWithOpensslAndFollowNewData) {
  Page p;
  const std::string first = Pki("plain/npki_sign.der"), second = Pki("plain/gpki_sig.der");
  ASSERT_EQ(p.SetBytes("SetCertDataBin", first), 0);
  const std::string serial = Openssl("x509 -inform DER -noout -serial -in " + first);
  // openssl prints "serial=HEX" and a newline, so field 2 is given the same prefix and newline
  // before comparing.
  EXPECT_EQ("serial=" + p.Field("ExecGetInfoFromCert", 2) + "\n", serial);
  const std::string issuer = p.Field("ExecGetInfoFromCert", 4);
  // Field 4 is compared with openssl's RFC2253 issuer, both lowered, so letter case does not
  // count.
  EXPECT_EQ("issuer=" + ascii::LowerText(issuer) + "\n",
            ascii::LowerText(Openssl("x509 -inform DER -noout -issuer -nameopt RFC2253 -in " + first)));
  // The parsed record outlives GetData.
  ScopedVariant type, value;
  // GetData runs between two reads of field 4, which must still give the same issuer.
  p.Do("GetData", {Ref(&type.v), Ref(&value.v)});
  EXPECT_EQ(p.Field("ExecGetInfoFromCert", 4), issuer);
  // New data is parsed anew.
  const auto b = testing_support::ReadFile(second);
  // The second certificate goes in as hex text through another setter, and its serial must replace
  // the first one's.
  ASSERT_EQ(p.Do("SetCertDataHex", {page::Str(testing_support::ToHex(b, true))}), 0);
  EXPECT_EQ("serial=" + p.Field("ExecGetInfoFromCert", 2) + "\n",
            Openssl("x509 -inform DER -noout -serial -in " + second));
  EXPECT_NE(ascii::LowerText(p.Field("ExecGetInfoFromCert", 4)).find("o=government of korea"), std::string::npos);
}

TEST(CertInfo, SignedDataFieldsAgreeWithOpensslAndPython) {
  Page cert;
  ASSERT_EQ(cert.SetBytes("SetCertDataBin", Pki("plain/npki_sign.der")), 0);
  for (const char* name : {"signed_120509.der", "signed_000007.der", "signed_235959.der"}) {
    SCOPED_TRACE(name);
    // Each signed file gets a fresh page; the cert page holds the signer's certificate, whose
    // fields 1 to 20 it must match. Field 23 is not compared.
    const auto oracle = SignerOracle(Info(name));
    Page p;
    ASSERT_EQ(p.SetBytes("SetSignedDataBin", Info(name)), 0);
    // Fields 1 to 20 are the signer's certificate.
    for (int32_t f = 1; f <= 20; ++f) EXPECT_EQ(p.Field("ExecGetInfoFromSignedData", f), cert.Field("ExecGetInfoFromCert", f)) << f;
    EXPECT_EQ(p.Field("ExecGetInfoFromSignedData", 21), oracle.at("version"));
    EXPECT_EQ(p.Field("ExecGetInfoFromSignedData", 22), "sha1");
    EXPECT_EQ(p.Field("ExecGetInfoFromSignedData", 24), oracle.at("serial"));
    // The control's time text is code page 949, so the oracle's UTF-8 text is converted before
    // comparing.
    EXPECT_EQ(p.Field("ExecGetInfoFromSignedData", 25), cp949::FromUtf8(oracle.at("time")));
    EXPECT_EQ(p.Field("ExecGetInfoFromSignedData", 26), oracle.at("signature"));
  }
}

TEST(CertInfo, FailuresThroughDispatch) {
  struct Case {
    const char* what;
    const char* method;
    const char* setter;  // nullptr: nothing set
    std::string file;
    int32_t field;
    int32_t code;
  };
  const Case cases[] = {
      {"certificate not set", "ExecGetInfoFromCert", nullptr, "", 1, ctl_err::kNoInput},
      {"signed data not set", "ExecGetInfoFromSignedData", nullptr, "", 1, ctl_err::kNoInput},
      {"certificate field 0", "ExecGetInfoFromCert", "SetCertDataBin", Pki("plain/npki_sign.der"), 0, ctl_err::kBadArgument},
      {"certificate field 21", "ExecGetInfoFromCert", "SetCertDataBin", Pki("plain/npki_sign.der"), 21, ctl_err::kBadArgument},
      {"signed-data field 27", "ExecGetInfoFromSignedData", "SetSignedDataBin", Info("signed_120509.der"), 27, ctl_err::kBadArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page p;
    if (c.setter) {
      ASSERT_EQ(p.SetBytes(c.setter, c.file), 0);
    }
    // Each failure must give both the expected code through Field and the matching ctl_err text.
    EXPECT_EQ(p.Field(c.method, c.field), "<-1 " + std::to_string(c.code) + ">");
    EXPECT_EQ(p.ctl->err_text(), ctl_err::Text(c.code));
  }
  // Bytes the core cannot read: its own code and text.
  Page p;
  // The setter takes any bytes and returns 0; only reading a field makes the core parse them and
  // fail with its own code and text.
  ASSERT_EQ(p.Do("SetCertDataBin", {page::Bytes({0x30, 0x03, 0x02, 0x01, 0x01})}), 0);
  EXPECT_EQ(p.Field("ExecGetInfoFromCert", 1).rfind("<-1 ", 0), 0u);
  EXPECT_NE(p.ctl->GetErrCode(), 0);
  EXPECT_FALSE(p.ctl->err_text().empty());
  // Signed data without a signer: the core finds no signer's certificate.
  Page q;
  ASSERT_EQ(q.SetBytes("SetSignedDataBin", Info("certs_only.der")), 0);
  EXPECT_EQ(q.Field("ExecGetInfoFromSignedData", 21).rfind("<-1 ", 0), 0u);
  // A code other than kNoInput shows the data was set and the core itself failed.
  EXPECT_NE(q.ctl->GetErrCode(), ctl_err::kNoInput);
  EXPECT_FALSE(q.ctl->err_text().empty());
  // No result variant at all.
  EXPECT_EQ(p.ctl->ExecGetInfoFromCert(1, nullptr), -1);
  EXPECT_EQ(p.ctl->GetErrCode(), ctl_err::kBadArgument);
}

TEST(CertInfo, GovernmentIssuerIsAnAttributeNotASubstring) {
  const struct {
    const char* issuer;
    bool government;
  } cases[] = {
      {"ou=GPKI,o=Government of Korea,c=KR", true},
      {"o=Government of Korea,c=KR", true},  // at the start
      {"cn=CA134100031, ou=GPKI, o=Government of Korea, c=KR", true},
      {"ou=GPKI/o=Government of Korea", true},
      {"cn=not o=government of korea,o=TestCA,c=KR", false},  // inside another value
      {"o=Government of Korea Partners,c=KR", false},
      {"o=TestCA,c=KR", false},
      {"", false},
  };
  // The attribute counts only as a whole value at the start, after a comma with or without a
  // space, or after "/"; inside another value or with trailing words it does not.
  for (const auto& c : cases) EXPECT_EQ(IsGovernmentIssuer(c.issuer), c.government) << c.issuer;
  // The core is set up before the byte checks read certificates.
  ASSERT_EQ(QXInit(nullptr), 0);
  const auto gov = testing_support::ReadFile(Pki("plain/gpki_sig.der"));
  const auto npki = testing_support::ReadFile(Pki("plain/npki_sign.der"));
  EXPECT_TRUE(IsGovernmentCertBytes(std::vector<uint8_t>(gov.begin(), gov.end())));
  EXPECT_FALSE(IsGovernmentCertBytes(std::vector<uint8_t>(npki.begin(), npki.end())));
  page::ScopedRoot root("government_cert");
  std::filesystem::create_directories(root.dir() + "/c/certs");
  testing_support::WriteFile(root.dir() + "/c/certs/gov.der", std::string(gov.begin(), gov.end()));
  // The Windows path resolves under the scoped root to the c/certs folder written above; an empty
  // path is not a government certificate.
  EXPECT_TRUE(IsGovernmentCert("C:\\certs\\gov.der"));
  EXPECT_FALSE(IsGovernmentCert(""));
}

}  // namespace
