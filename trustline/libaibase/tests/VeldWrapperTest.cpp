// The crypto facade CLVELDWrapper: each method runs its facade class and
// hands the result out only on success, so the successes are read back by
// openssl (enc, cms, base64, dgst, x509) and the failures must leave the
// caller's outputs alone under one line over the facade class's trace.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ByteStringTestSupport.h"
#include "CLVELDWrapper.h"
#include "FacadeTestSupport.h"
#include "TestSupport.h"

namespace {

using bytestring_tests::BS;
using bytestring_tests::Hex;
using bytestring_tests::Str;
using facadetest::Line;
using facadetest::Load;
using facadetest::Openssl;
using testing_support::ToHex;

// Reads a fixture from the directory named by the CERT_FACADE_FIXTURES setting.
ByteString CertFixture(const std::string& name) {
  const testing_support::Bytes b =
      testing_support::ReadFile(testing_support::TestSetting("CERT_FACADE_FIXTURES") + "/" + name);
  return ByteString(b.data(), static_cast<int>(b.size()));
}

// openssl x509's line "<key>=<value>" of a certificate's view.
std::string ViewOf(const std::string& name, const std::string& key) {
  const testing_support::Bytes b =
      testing_support::ReadFile(testing_support::TestSetting("CERT_FACADE_FIXTURES") + "/" + name + ".x509.txt");
  const std::string text(b.begin(), b.end());
  const size_t at = text.find(key + "=");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 1;
  // The value runs to the end of its line; on a last line with no newline, find gives npos and
  // substr takes the rest. For example, "serial=0A1B\n" with key serial gives "0A1B".
  return text.substr(from, text.find('\n', from) - from);
}

// The first certificate policy openssl shows, as the facade writes OIDs.
std::string FirstPolicy(const std::string& name) {
  const testing_support::Bytes b =
      testing_support::ReadFile(testing_support::TestSetting("CERT_FACADE_FIXTURES") + "/" + name + ".x509.txt");
  const std::string text(b.begin(), b.end());
  // 8 skips the text "Policy: " itself.
  const size_t at = text.find("Policy: ") + 8;
  std::string oid = text.substr(at, text.find('\n', at) - at);
  // The facade writes OIDs with spaces between arcs, so "1.2.3" becomes "1 2 3".
  for (char& c : oid) c = c == '.' ? ' ' : c;
  return oid;
}

TEST(VeldWrapper, TripleDesRoundTripsThroughOpensslAndRandomGivesItsLength) {
  const std::string keyHex = "0123456789abcdeffedcba987654321089abcdef01234567";
  const std::string ivHex = "1122334455667788";
  // A 24-byte three-key 3DES key and an 8-byte IV, built from the same hex given to openssl.
  const ByteString key(testing_support::FromHex(keyHex).data(), 24);
  const ByteString iv(testing_support::FromHex(ivHex).data(), 8);
  // Lengths 0, 7, 8 and 17 cover empty input, a short block, exactly one block and more than two
  // blocks.
  for (const std::string& data : {std::string(), std::string("seven b"), std::string(8, 'e'), std::string(17, 's')}) {
    SCOPED_TRACE(data.size());
    CLVELDWrapper wrapper;
    ByteString sealed, opened;
    ASSERT_EQ(wrapper.Encrypt(key, iv, BS(data), sealed), 0);
    // Padding always adds one to eight bytes, so the lengths give 0 to 8, 7 to 8, 8 to 16 and 17
    // to 24.
    EXPECT_EQ(sealed.getLength(), static_cast<int>(8 * (data.size() / 8 + 1)));
    // openssl decrypts with the same key and IV; its hex output must equal the original data.
    EXPECT_EQ(Openssl("enc -d -des-ede3-cbc -K " + keyHex + " -iv " + ivHex, sealed), ToHex(
        reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    ASSERT_EQ(wrapper.Decrypt(key, iv, sealed, opened), 0);
    EXPECT_EQ(Str(opened), data);
    // A successful call leaves no trace.
    EXPECT_EQ(wrapper.GetErrorTrace().getLength(), 0);
  }
  CLVELDWrapper wrapper;
  ByteString random;
  EXPECT_EQ(wrapper.Random(32, random), 0);
  EXPECT_EQ(random.getLength(), 32);
}

// A token of openssl ts -reply read through the wrapper, against openssl's
// text of the same token.
void CheckTimeStampToken(CLVELDWrapper& wrapper, const std::string& name) {
  const testing_support::Bytes view = testing_support::ReadFile(
      testing_support::TestSetting("CERT_FACADE_FIXTURES") + "/" + name + ".txt");
  const std::string tokenText(view.begin(), view.end());
  ByteString tsaName, tsaSubject, tsPolicy, hashAlgorithm, hashed, tsSerial, genTime, nonce, tsaCert;
  // Ten outputs, all filled by one call on the token's DER.
  ASSERT_EQ(wrapper.ParseTimeStampToken(CertFixture(name + ".der"), tsaName, tsaSubject, tsPolicy, hashAlgorithm,
                                        hashed, tsSerial, genTime, nonce, tsaCert),
            0)
      << Str(wrapper.GetErrorTrace());
  EXPECT_EQ(Str(tsaName), "tsa");
  EXPECT_EQ(Str(tsaSubject), "cn=tsa");
  // 12 skips the text "Policy OID: ".
  const size_t policyAt = tokenText.find("Policy OID: ") + 12;
  std::string policyText = tokenText.substr(policyAt, tokenText.find('\n', policyAt) - policyAt);
  for (char& c : policyText) c = c == '.' ? ' ' : c;
  EXPECT_EQ(Str(tsPolicy), policyText);
  // The tokens stamp the SHA-256 of "a message to stamp"; the hashed output must equal that
  // digest.
  EXPECT_EQ(Hex(hashed), Openssl("dgst -sha256 -binary", "a message to stamp"));
  EXPECT_EQ(Hex(tsaCert), Hex(CertFixture("tsa.der")));
  ASSERT_GT(tsSerial.getLength(), 0);
  // Without a nonce in the token, the wrapper must leave nonce empty rather than fill in a value.
  if (tokenText.find("Nonce: unspecified") != std::string::npos) {
    EXPECT_EQ(Hex(nonce), "") << "no nonce is made up";
  } else {
    ASSERT_GT(nonce.getLength(), 0);
    // openssl prints the nonce as upper-case hex after 0x; tr converts ours to match.
    EXPECT_NE(tokenText.find("Nonce: 0x" + testing_support::Shell("printf %s " + Hex(nonce) + " | tr a-f A-F")),
              std::string::npos);
  }
}

TEST(VeldWrapper, SuccessfulCallsReadBackByOutsideTools) {
  CLVELDWrapper wrapper;
  const ByteString userCert = Load("user_cert.der");
  const ByteString userKey = Load("user_key.der");

  ByteString envelope, opened;
  // The envelope is made to the user certificate; openssl opens it with the PEM key and must
  // return the 12 bytes.
  ASSERT_EQ(wrapper.EnvelopData(userCert, "key material", envelope), 0);
  EXPECT_EQ(Openssl("cms -decrypt -inform DER -inkey " + facadetest::Fixture("user.key"), envelope),
            ToHex(reinterpret_cast<const uint8_t*>("key material"), 12));
  ASSERT_EQ(wrapper.OpenEnvelopedData(envelope, userCert, userKey, opened), 0);
  EXPECT_EQ(Str(opened), "key material");

  ByteString signedData;
  ASSERT_EQ(wrapper.MakeSignedData(userCert, userKey, "signed text", signedData), 0);
  // -noverify: only the signature is judged, not the certificate's chain.
  EXPECT_EQ(Openssl("cms -verify -noverify -inform DER", signedData),
            ToHex(reinterpret_cast<const uint8_t*>("signed text"), 11));

  ByteString privateKeyInfo;
  // The password-protected fixture must decrypt to exactly the PKCS#8 bytes of user_key.der.
  ASSERT_EQ(wrapper.DecryptEncPrivateKeyInfo(Load("p8_pbes2_des3.der"), "facade-pass-7301", privateKeyInfo), 0);
  EXPECT_EQ(Hex(privateKeyInfo), Hex(userKey));

  ByteString base64, digest;
  ASSERT_EQ(wrapper.Base64Enc(userCert, base64), 0);
  // -A writes the base64 on one line, with no breaks, as the wrapper does.
  EXPECT_EQ(Hex(base64), Openssl("base64 -A", userCert));
  // 1011 is SHA-1 here, as in the signed-data tests.
  ASSERT_EQ(wrapper.MakeHash(userCert, digest, 1011), 0);
  EXPECT_EQ(Hex(digest), Openssl("dgst -sha1 -binary", userCert));

  // The certificate rows against openssl x509's view of the same file.
  const ByteString good = CertFixture("good.der");
  ByteString serial, issuer, version, subject, notBefore, notAfter, crlURL, algorithm, policy;
  // Six conversions of fixed width give 14 characters for each time.
  ASSERT_EQ(wrapper.ParseCert(good, serial, issuer, version, subject, "%04d%02d%02d%02d%02d%02d", notBefore,
                              notAfter, crlURL, algorithm, policy),
            0)
      << Str(wrapper.GetErrorTrace());
  // openssl shows the serial as upper-case hex; tr lowers it to match Hex.
  EXPECT_EQ(Hex(serial), testing_support::Shell("printf %s " + ViewOf("good", "serial") + " | tr A-F a-f"));
  EXPECT_EQ(Str(subject), "cn=user");
  EXPECT_EQ(Str(policy), FirstPolicy("good"));
  EXPECT_EQ(notBefore.getLength(), 14);
  ByteString policyOut;
  ASSERT_EQ(wrapper.GetPolicyOID(&good, &policyOut), 0);
  EXPECT_EQ(Str(policyOut), FirstPolicy("good"));
  ByteString organization;
  ASSERT_EQ(wrapper.GetIssuerDNOrganization(good, organization), 0);
  EXPECT_EQ(Str(organization), "Facade Org");
  // The inverted answer: 90 when the certificate has the policy.
  EXPECT_EQ(wrapper.CheckCertPolicyOID(BS(FirstPolicy("good")), good), 90);
  EXPECT_EQ(wrapper.CheckCertPolicyOID("1 2 3", good), 0);
  // The identity number and random number the fixture script hashed into
  // vid.der's identity data.
  const std::string values = "\n" + Str(CertFixture("vid.values"));
  // Prepending a newline lets the first line match "\n" + key + "=". The offset key.size() + 2
  // skips the newline and the '=': for key r, three characters.
  const auto field = [&](const std::string& key) {
    const size_t at = values.find("\n" + key + "=") + key.size() + 2;
    return values.substr(at, values.find('\n', at) - at);
  };
  // r is stored as hex and becomes bytes; idn is passed as text.
  EXPECT_EQ(wrapper.VerifyVID(CertFixture("vid.der"), BS(field("r")).fromHex(), BS(field("idn"))), 0)
      << Str(wrapper.GetErrorTrace());

  // Tokens of openssl ts -reply, with a nonce and without one, against
  // openssl's text of each.
  for (const std::string name : {"token_plain", "token_no_nonce"}) {
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(CheckTimeStampToken(wrapper, name));
  }
  // The trace stays empty after every successful call on the same wrapper.
  EXPECT_EQ(wrapper.GetErrorTrace().getLength(), 0);
}

// Each row runs one failing call with its outputs set to "kept" and names
// the code, the trace's first line (its detail must start with the facade
// class's own line) and whether resultCode took the facade's value.
struct Failure {
  const char* name;
  std::function<int(CLVELDWrapper&, ByteString&)> call;
  // The code the call must return.
  int code;
  // The prefix the trace must start with; empty means the trace must be empty.
  std::string firstLine;
  const char* detailStarts;  // "" when the line has none or a fixed one
};

TEST(VeldWrapper, FailuresKeepTheOutputsAndTraceTheFacadeClass) {
  const ByteString userCert = Load("user_cert.der");
  const ByteString userKey = Load("user_key.der");
  const std::vector<Failure> rows = {
      {"wrong password",
       [](CLVELDWrapper& w, ByteString& out) {
         return w.DecryptEncPrivateKeyInfo(Load("p8_pbes2_des3.der"), "not the password", out);
       },
       60, Line("CLVELDWrapper::DecryptEncPrivateKeyInfo", "cLPrivateKey.Decrypt", 60, ""), "CLPrivateKey::Decrypt"},
      {"base64 of a length not a multiple of 4",
       [](CLVELDWrapper& w, ByteString& out) { return w.Base64Dec("abc", out); }, 9903,
       Line("CLVELDWrapper::Base64Dec", "WQBase::base64Decode", 9903, "Base64 Decode Fail!!"), ""},
      {"null policy output",
       [](CLVELDWrapper& w, ByteString& out) { return w.GetPolicyOID(&out, nullptr); }, 4096, "", ""},
      {"key without a random number",
       [&](CLVELDWrapper& w, ByteString& out) {
         ByteString key = userKey;
         return w.GetRValueFromEncPrivateKeyInfo(key, out, 1);
       },
       91, Line("CLVELDWrapper::GetRValueFromEncPrivateKeyInfo", "cLPrivateKey.ParseRValue", 91, ""),
       "CLPrivateKey::ParseRValue"},
      {"certificate verification is refused",
       [&](CLVELDWrapper& w, ByteString&) { return w.VerifyCert(userCert); }, 92,
       Line("CLVELDWrapper::VerifyCert", "cLCertificate.VerifyCertificate", 92, ""), "CLCertificate::VerifyCertificate"},
      {"VID of a certificate without identity data",
       [&](CLVELDWrapper& w, ByteString&) { return w.VerifyVID(userCert, "01234567890123456789", "8501011234567"); },
       40, Line("CLVELDWrapper::VerifyVID", "cLCertificate.VerifyVID", 40, ""), "CLCertificate::VerifyVID"},
      {"policy check of a CRL",
       [](CLVELDWrapper& w, ByteString&) { return w.CheckCertPolicyOID("1 2 3", CertFixture("crl1.der")); }, 41,
       Line("CLVELDWrapper::CheckCertPolicyOID", "cLCertificate.ParseCertificate", 41, ""),
       "CLCertificate::ParseCertificate"},
      {"envelop to a key, not a certificate",
       [&](CLVELDWrapper& w, ByteString& out) { return w.EnvelopData(userKey, "data", out); }, 30,
       Line("CLVELDWrapper::EnvelopData", "cLEnvelopedData.Envelop", 30, ""), "CLEnvelopedData::Envelop"},
      {"open with another key",
       [&](CLVELDWrapper& w, ByteString& out) {
         ByteString envelope;
         // Its result is not checked: the row requires only that opening under another key fails
         // with 33.
         w.EnvelopData(userCert, "data", envelope);
         return w.OpenEnvelopedData(envelope, Load("other_cert.der"), Load("other_key.der"), out);
       },
       33, Line("CLVELDWrapper::OpenEnvelopedData", "cLEnvelopedData.OpenEnvelop", 33, ""),
       "CLEnvelopedData::OpenEnvelop"},
      {"decrypt under a short key",
       [](CLVELDWrapper& w, ByteString& out) { return w.Decrypt("short", "12345678", "0123456789abcdef", out); }, 25,
       Line("CLVELDWrapper::Decrypt", "cLCrypto.Decrypt", 25, ""), "CLCrypto::Decrypt"},
      // No padded encryption ends empty: refused as a bad pad is.
      {"decrypt an empty ciphertext",
       [](CLVELDWrapper& w, ByteString& out) {
         return w.Decrypt("0123456789abcdef01234567", "12345678", ByteString(), out);
       },
       25, Line("CLVELDWrapper::Decrypt", "cLCrypto.Decrypt", 25, ""), "CLCrypto::Decrypt"},
      {"a certificate as a time-stamp token",
       [](CLVELDWrapper& w, ByteString& out) {
         ByteString a, b, c, d, e, f, g, h;
         return w.ParseTimeStampToken(CertFixture("good.der"), out, a, b, c, d, e, f, g, h);
       },
       48, Line("CLVELDWrapper::ParseTimeStampToken", "timeStampToken.ParseTimeStampToken", 48, ""),
       "CLTimeStampToken::ParseTimeStampToken"},
      {"a time format of seven conversions",
       [](CLVELDWrapper& w, ByteString& out) {
         ByteString a, b, c, d;
         // Any positive code becomes 1, so the row requires only a positive result. The first line
         // is matched up to "(", leaving the rest free.
         return w.ParseCert(CertFixture("good.der"), a, b, c, "%d%d%d%d%d%d%d", out, d, d) > 0 ? 1 : 0;
       },
       1, "CLVELDWrapper::ParseCert - lCertificate.ParseCertificate(", ""},
  };
  for (const Failure& row : rows) {
    SCOPED_TRACE(row.name);
    CLVELDWrapper wrapper;
    // Set before the call, so any write by a failing call shows up.
    ByteString out("kept");
    EXPECT_EQ(row.call(wrapper, out), row.code);
    EXPECT_EQ(Str(out), "kept");
    const std::string trace = Str(wrapper.GetErrorTrace());
    // Any trace starts with an empty prefix, hence the separate empty check below.
    EXPECT_EQ(trace.substr(0, row.firstLine.size()), row.firstLine);
    if (row.firstLine.empty()) {
      EXPECT_EQ(trace, "");
    }
    if (*row.detailStarts) {
      // Trace lines are separated by CRLF; the detail is the second line, which must begin with
      // the facade class's own method.
      const size_t detail = trace.find("\r\n") + 2;
      EXPECT_EQ(trace.substr(detail, std::string(row.detailStarts).size()), row.detailStarts) << trace;
    }
  }
}

}  // namespace
