#include "UPem.h"

#include <gtest/gtest.h>

#include <string>

#include "ByteStringTestSupport.h"
#include "TestSupport.h"

namespace {

using bytestring_tests::BS;
using bytestring_tests::Str;
using testing_support::RunCommand;

std::string Bytes(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i * 7));
  return s;
}

std::string Base64(const std::string& data) { return RunCommand("base64 -w0", data).output; }

TEST(UPemEncode, Layout) {
  const std::string b48 = Base64(Bytes(48));
  const std::string b49 = Base64(Bytes(49));
  struct Case {
    const char* name;
    int type;
    size_t size;
    std::string text;
  };
  const Case cases[] = {
      {"one short line", 1, 10,
       "-----BEGIN CERTIFICATE-----\r\n" + Base64(Bytes(10)) + "\r\n-----END CERTIFICATE-----"},
      {"one full line", 1, 48, "-----BEGIN CERTIFICATE-----\r\n" + b48 + "\r\n-----END CERTIFICATE-----"},
      {"a full line and four characters", 1, 49,
       "-----BEGIN CERTIFICATE-----\r\n" + b49.substr(0, 64) + "\r\n" + b49.substr(64) +
           "\r\n-----END CERTIFICATE-----"},
      {"no armour for type 0", 0, 49, b49.substr(0, 64) + "\r\n" + b49.substr(64)},
      {"no armour for type 10", 10, 10, Base64(Bytes(10))},
      {"empty data still armoured", 1, 0, "-----BEGIN CERTIFICATE-----\r\n\r\n-----END CERTIFICATE-----"},
      {"empty data without armour", 0, 0, ""},
      {"WTLS", 2, 3, "-----BEGIN WTLS CERTIFICATE-----\r\n" + Base64(Bytes(3)) + "\r\n-----END WTLS CERTIFICATE-----"},
      {"encrypted key", 5, 3,
       "-----BEGIN ENCRYPTED PRIVATE KEY-----\r\n" + Base64(Bytes(3)) + "\r\n-----END ENCRYPTED PRIVATE KEY-----"},
      {"CRL", 6, 3, "-----BEGIN X509 CRL-----\r\n" + Base64(Bytes(3)) + "\r\n-----END X509 CRL-----"},
      {"both PKCS7 codes", 9, 3, "-----BEGIN PKCS7-----\r\n" + Base64(Bytes(3)) + "\r\n-----END PKCS7-----"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteString out("stale");
    EXPECT_EQ(UPem::PemEncode(c.type, BS(Bytes(c.size)), out), 0);
    EXPECT_EQ(Str(out), c.text);
    ByteString back("stale");
    EXPECT_EQ(UPem::PemDecode(c.type, out, back), 0);
    EXPECT_EQ(Str(back), Bytes(c.size));
  }
}

// Real structures made by openssl: our armour must read back in openssl,
// and openssl's armour must read back in ours.
TEST(UPemOpenssl, ArmourBothWays) {
  const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout /dev/null -subj /CN=pem-test";
  struct Case {
    const char* name;
    int type;
    std::string make;    // writes the DER on standard output
    std::string read;    // reads PEM on standard input, writes DER
    std::string write;   // reads DER on standard input, writes PEM
    bool sameLabel;      // openssl writes the label of our type code
  };
  const Case cases[] = {
      {"certificate", 1, "openssl req -x509 " + ec + " -days 1 -outform DER", "openssl x509 -inform PEM -outform DER",
       "openssl x509 -inform DER -outform PEM", true},
      {"RSA private key", 3,
       "openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 | openssl rsa -traditional -outform DER",
       "openssl rsa -inform PEM -traditional -outform DER", "openssl rsa -inform DER -traditional -outform PEM", true},
      {"private key", 4,
       "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 | openssl pkcs8 -topk8 -nocrypt -outform DER",
       "openssl pkcs8 -topk8 -nocrypt -inform PEM -outform DER",
       "openssl pkcs8 -topk8 -nocrypt -inform DER -outform PEM", true},
      {"PKCS7", 7,
       "openssl req -x509 " + ec + " -days 1 | openssl crl2pkcs7 -nocrl -certfile /dev/stdin -outform DER",
       "openssl pkcs7 -inform PEM -outform DER", "openssl pkcs7 -inform DER -outform PEM", true},
      {"certificate request", 8, "openssl req -new " + ec + " -outform DER", "openssl req -inform PEM -outform DER",
       "openssl req -inform DER -outform PEM", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto made = RunCommand(c.make + " 2>/dev/null");
    ASSERT_EQ(made.exit_code, 0);
    ASSERT_GT(made.output.size(), 64u);

    ByteString pem;
    ASSERT_EQ(UPem::PemEncode(c.type, BS(made.output), pem), 0);
    const auto read = RunCommand(c.read + " 2>/dev/null", Str(pem));
    EXPECT_EQ(read.exit_code, 0);
    EXPECT_EQ(read.output, made.output);

    const auto written = RunCommand(c.write + " 2>/dev/null", made.output);
    ASSERT_EQ(written.exit_code, 0);
    // Text before the armour, as in the bag attributes of a PKCS#12 dump.
    const std::string withPreamble = "Bag Attributes\n    localKeyID: 01 02 03\n" + written.output;
    ByteString der("stale");
    EXPECT_EQ(UPem::PemDecode(c.type, BS(withPreamble), der), c.sameLabel ? 0 : 3);
    EXPECT_EQ(Str(der), c.sameLabel ? made.output : "stale");
    ByteString stripped;
    EXPECT_EQ(UPem::PemStrip(BS(withPreamble), stripped), 0);
    EXPECT_EQ(Str(stripped), made.output);
  }
}

TEST(UPemDecode, Failures) {
  const std::string body = "AAEC\r\nAwQF";
  const std::string six("\x00\x01\x02\x03\x04\x05", 6);
  struct Case {
    const char* name;
    int type;
    std::string text;
    int code;
    int stripCode;
    std::string der;  // what a successful decode gives
  };
  const Case cases[] = {
      {"whole", 1, "-----BEGIN CERTIFICATE-----\r\n" + body + "\r\n-----END CERTIFICATE-----", 0, 0, six},
      {"blanks and bare line feeds", 1, "-----BEGIN CERTIFICATE-----\n AAEC \nAwQF\n-----END CERTIFICATE-----\n", 0,
       0, six},
      {"other label", 1, "-----BEGIN X509 CRL-----\r\n" + body + "\r\n-----END X509 CRL-----", 3, 0,
       six},
      {"no END line", 1, "-----BEGIN CERTIFICATE-----\r\n" + body, 4, 4, ""},
      {"END before BEGIN only", 1, "-----END CERTIFICATE-----\r\n-----BEGIN CERTIFICATE-----\r\n" + body, 4, 0, ""},
      {"tab in the body", 1, "-----BEGIN CERTIFICATE-----\r\nAAEC\tAwQF\r\n-----END CERTIFICATE-----", 2, 2, ""},
      {"body not Base64", 1, "-----BEGIN CERTIFICATE-----\r\nAA*C\r\n-----END CERTIFICATE-----", 2, 2, ""},
      {"unclosed BEGIN line", 1, "-----BEGIN CERTIFICATE\r\n" + body, 3, 3, ""},
      {"plain Base64", 0, body, 0, 0, six},
      {"plain text that is not Base64", 0, "hello!", 2, 2, ""},
      {"empty without armour", 0, "", 0, 0, ""},
      {"empty needs the BEGIN line", 1, "", 3, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteString out("stale");
    EXPECT_EQ(UPem::PemDecode(c.type, BS(c.text), out), c.code);
    if (c.code == 0) {
      EXPECT_EQ(Str(out), c.der);
    } else {
      EXPECT_EQ(Str(out), "stale");
    }
    ByteString stripped("stale");
    EXPECT_EQ(UPem::PemStrip(BS(c.text), stripped), c.stripCode);
    if (c.stripCode == 0) {
      EXPECT_EQ(Str(stripped), c.der);
    }
  }
}

}  // namespace
