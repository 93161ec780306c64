// The identity check against a certificate's VID, the identity random number
// read out of a key, the key-recovery answer and the smart-card certificate.
// The VID certificates are made by the fixture script with pyasn1, hashlib
// and openssl x509; recovery answers by openssl cms, recovered keys opened by
// pycryptodome; the card is written through the card library itself.
#include "CoreTestSupport.h"

#include "SKCommIC.h"
#include "WinPath.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace coretest;
using testing_support::MachinePath;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::ShellQuote;

namespace {

// Str copies bytes unchanged into a string. Idn is the fixture identity number as stored, and
// FixtureR hex-decodes the R the fixture keys carry.
std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }
std::string Idn() { return Str(ReadFile(TokenFixture("vid/idn"))); }
Bytes FixtureR() { return testing_support::FromHex(Str(ReadFile(TokenFixture("rkey/r.hex")))); }

// Checks only the fixture: the subjectAltName must hold an otherName with this OID, which is the
// data the VID check reads.
TEST(CoreIdentity, FixtureCertificatesCarryIdentityData) {
  // What the check reads is there as openssl sees it.
  const std::string text = Oracle("openssl x509 -inform DER -noout -ext subjectAltName -in " +
                                  ShellQuote(TokenFixture("vid/sha256.der")));
  EXPECT_NE(text.find("othername: 1.2.410.200004.10.1.1:"), std::string::npos) << text;
}

TEST(CoreIdentity, CheckVidWithCert) {
  ASSERT_EQ(InitCore(), 0);
  // The DER certificate as one-line Base64 (-w0), passed as text with form 2.
  const std::string base64 = Oracle("base64 -w0", Str(ReadFile(TokenFixture("vid/sha256.der"))));
  const std::string password = Password();
  // Each case gives the certificate, as a path (form 1) or as Base64 text (form 2). It also gives
  // the number to check, the key file and password to read R from, and the code expected both as
  // the return value and as the last error.
  struct Case {
    const char* name;
    std::string cert;
    int form;
    std::string idn;
    const char* key;
    std::string password;
    int expected;
  } cases[] = {
      {"SHA-256 VID, PBES2 key", TokenFixture("vid/sha256.der"), 1, Idn(), "rkey/pbes2.der", password, 0},
      {"SHA-256 VID, SEED key", TokenFixture("vid/sha256.der"), 1, Idn(), "rkey/seed.der", password, 0},
      {"SHA-1 VID", TokenFixture("vid/sha1.der"), 1, Idn(), "rkey/pbes2.der", password, 0},
      {"after another name", TokenFixture("vid/second.der"), 1, Idn(), "rkey/pbes2.der", password, 0},
      {"certificate as Base64 text", base64, 2, Idn(), "rkey/pbes2.der", password, 0},
      {"another person's number", TokenFixture("vid/sha256.der"), 1, "8001017654321", "rkey/pbes2.der", password,
       QX_ERR_VID},
      {"one digit off", TokenFixture("vid/sha256.der"), 1, Idn().substr(0, 12) + "8", "rkey/pbes2.der", password,
       QX_ERR_VID},
      {"VID of another number", TokenFixture("vid/other.der"), 1, Idn(), "rkey/pbes2.der", password, QX_ERR_VID},
      {"identity data without VID", TokenFixture("vid/noinfo.der"), 1, Idn(), "rkey/pbes2.der", password,
       QX_ERR_NO_VID},
      {"no identity data", TokenFixture("pairs/alice_sign.der"), 1, Idn(), "rkey/pbes2.der", password,
       QX_ERR_NO_VID},
      {"key without R", TokenFixture("vid/sha256.der"), 1, Idn(), "pairs/alice_sign.key", password,
       QX_ERR_NO_RANDOM_NUMBER},
      {"wrong password", TokenFixture("vid/sha256.der"), 1, Idn(), "rkey/pbes2.der", "wrong", QX_ERR_WRONG_PASSWORD},
      {"number not printable text", TokenFixture("vid/sha256.der"), 1, Idn() + "*", "rkey/pbes2.der", password,
       QX_ERR_ARGUMENT},
      {"not a certificate", TokenFixture("rkey/r.hex"), 1, Idn(), "rkey/pbes2.der", password, QX_ERR_CERT_DECODE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only paths go through MachinePath; form 2 text is passed as it is.
    const std::string cert = c.form == 2 ? c.cert : MachinePath(c.cert);
    // The number goes in as data plus length, so it needs no terminator. The fifth argument is 0
    // in every case.
    EXPECT_EQ(QXCheckVIDwithCert(cert.c_str(), c.form, c.idn.data(), static_cast<int>(c.idn.size()), 0,
                                 MachinePath(TokenFixture(c.key)).c_str(), c.password.c_str()),
              c.expected);
    // The error number must match the return value, so a success has to leave it at 0 rather than
    // keep an earlier case's error.
    EXPECT_EQ(LastError(), c.expected);
  }
}

// Every key is read twice, once by path through QXGetRNumber and once from its bytes through
// QXGetRNumberFromPriKey. Both must give the same answer: raw R for form 0, its Base64 for form 1.
TEST(CoreIdentity, RandomNumberOfAKey) {
  ASSERT_EQ(InitCore(), 0);
  const Bytes r = FixtureR();
  const std::string r_base64 = Oracle("base64 -w0", Str(r));
  struct Case {
    const char* key;
    int form;
    std::string expected;
  } cases[] = {
      {"rkey/pbes2.der", 0, Str(r)},
      {"rkey/seed.der", 0, Str(r)},
      {"rkey/seed.der", 1, r_base64},
      {"pairs/alice_sign.key", 0, ""},  // keeps none: an empty answer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " form " + std::to_string(c.form));
    unsigned char* out = nullptr;
    // Starts at -1 so the test sees whether the call sets a length. For a key without R the answer
    // must still be an empty string.
    int n = -1;
    ASSERT_EQ(QXGetRNumber(MachinePath(TokenFixture(c.key)).c_str(), Password().c_str(), c.form, &out, &n), 0)
        << LastError();
    EXPECT_EQ(Str(Take(out, n)), c.expected);
    const Bytes key = ReadFile(TokenFixture(c.key));
    // `out` is reused here because Take has already freed the previous block.
    ASSERT_EQ(QXGetRNumberFromPriKey(Password().c_str(), key.data(), static_cast<int>(key.size()), c.form, nullptr,
                                     &out, &n),
              0)
        << LastError();
    EXPECT_EQ(Str(Take(out, n)), c.expected);
  }
  // Failing calls must leave `out` null; it starts null and both failures run before the check.
  unsigned char* out = nullptr;
  int n = 0;
  EXPECT_EQ(QXGetRNumber(MachinePath(TokenFixture("rkey/pbes2.der")).c_str(), "wrong", 0, &out, &n),
            QX_ERR_WRONG_PASSWORD);
  // A key path that must fail with QX_ERR_FILE_READ.
  EXPECT_EQ(QXGetRNumber(MachinePath(TokenFixture("rkey/none.der")).c_str(), "x", 0, &out, &n), QX_ERR_FILE_READ);
  EXPECT_EQ(out, nullptr);
}

// The recovery service answers with the key enveloped for the recovery code
// (openssl cms -pwri_password); the core hands the key out under the new
// password, attributes and all.
TEST(CoreIdentity, KeyRecoveryAnswer) {
  ASSERT_EQ(InitCore(), 0);
  const std::string plain = TokenFixture("rkey/plain.der");
  const std::string code = "1234-5678-RECOVER";
  // A Base64 CMS EnvelopedData whose only recipient is the recovery code as a password (pwri).
  // QXCGIKeyRecovery has to open it with that code and then re-seal the key.
  const std::string answer = Oracle("openssl cms -encrypt -binary -aes256 -outform DER -pwri_password " +
                                    ShellQuote(code) + " -in " + ShellQuote(plain) + " | base64 -w0");
  unsigned char* out = nullptr;
  int n = 0;
  ASSERT_EQ(QXCGIKeyRecovery(answer.c_str(), code.c_str(), "new password", &out, &n), 0) << LastError();
  const Bytes sealed = Take(out, n);
  const std::string path = ScratchDir("recovery") + "/key.der";
  // The re-sealed key goes to a scratch file so pycryptodome can decrypt it with the new password.
  // The result must equal plain.der byte for byte, attributes included.
  testing_support::WriteFile(path, sealed.data(), sealed.size());
  const std::string opened =
      Oracle(testing_support::OraclePython() + " -c 'import sys; from Cryptodome.IO._PBES import PBES2; "
             "sys.stdout.buffer.write(PBES2.decrypt(open(sys.argv[1], \"rb\").read(), b\"new password\"))' " +
             ShellQuote(path));
  EXPECT_EQ(opened, Str(ReadFile(plain))) << "the key with its identity random number";

  // Envelopes the same key for the alice_km certificate, so there is no password recipient for the
  // code to match.
  const std::string for_cert = Oracle("openssl cms -encrypt -binary -aes256 -outform DER -in " + ShellQuote(plain) +
                                      " " + ShellQuote(TokenFixture("pairs/alice_km.der")) + " | base64 -w0");
  // A correct password envelope whose content is plain text rather than a key.
  const std::string not_key = Oracle("printf 'not a key' | openssl cms -encrypt -binary -aes256 -outform DER "
                                     "-pwri_password " + ShellQuote(code) + " | base64 -w0");
  struct Case {
    const char* name;
    std::string answer;
    std::string code;
    int expected;
  } cases[] = {
      {"wrong code", answer, "1234-5678-RECOVEr", QX_ERR_DEVELOP},
      {"for a certificate, not a code", for_cert, code, QX_ERR_NOT_RECIPIENT},
      {"content not a key", not_key, code, QX_ERR_KEY_DECODE},
      {"not enveloped data", Oracle("base64 -w0", Str(ReadFile(plain))), code, QX_ERR_ENVELOPED_DATA},
      {"not Base64", "%%%", code, QX_ERR_BASE64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset on every case so the null check reflects this call alone.
    out = nullptr;
    EXPECT_EQ(QXCGIKeyRecovery(c.answer.c_str(), c.code.c_str(), "new password", &out, &n), c.expected);
    EXPECT_EQ(out, nullptr);
  }
}

// A card in the reader: the machine's "smartcard" folder, written through the
// card library as an issuer would.
TEST(CoreIdentity, CertificateFromSmartCard) {
  ASSERT_EQ(InitCore(), 0);
  winpath::Machine machine;
  machine.root = ScratchDir("card_machine");
  // Points the card library at a scratch machine root for the rest of the test. Before any card is
  // formatted, the call must fail with QX_ERR_SMART_CARD.
  winpath::ScopedMachine scoped(machine);
  unsigned char* out = nullptr;
  int n = 0;
  EXPECT_EQ(QXGetCertificateFromSmartCard(1, "1234", &out, &n), QX_ERR_SMART_CARD) << "no card yet";

  // Formats a card with PIN "1234"; until a file is written, reading it gives QX_ERR_FILE_READ.
  ASSERT_EQ(scard_FormatCard("1234", 5), 0);
  EXPECT_EQ(QXGetCertificateFromSmartCard(1, "1234", &out, &n), QX_ERR_FILE_READ) << "a blank card";

  const Bytes cert = ReadFile(TokenFixture("pairs/alice_sign.der"));
  const char* const names[] = {"signcert", nullptr};
  // PIN, the "map00" folder and a null-terminated name list. There is one buffer and one length
  // per name.
  const ScardFileRequest request{"1234", "map00", names};
  Bytes buffer(cert);
  // The buffer is padded to SCARD_FILE_MAX bytes, while `lengths` keeps the real certificate size.
  buffer.resize(SCARD_FILE_MAX);
  unsigned char* buffers[] = {buffer.data()};
  int32_t lengths[] = {static_cast<int32_t>(cert.size())};
  ASSERT_EQ(scard_PutFile_Multi_Ex(&request, buffers, lengths), 0);

  // The certificate read back must match the stored bytes exactly. The wrong PIN "9999" must give
  // QX_ERR_TOKEN_PIN and hand out no block.
  ASSERT_EQ(QXGetCertificateFromSmartCard(1, "1234", &out, &n), 0) << LastError();
  EXPECT_EQ(Take(out, n), cert);
  out = nullptr;
  EXPECT_EQ(QXGetCertificateFromSmartCard(1, "9999", &out, &n), QX_ERR_TOKEN_PIN);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
