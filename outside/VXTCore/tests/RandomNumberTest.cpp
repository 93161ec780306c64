// Taking the identity random number out of a key and putting it back,
// checked by opening the keys with oracles we did not write: pycryptodome
// for the PBES2 form, the openssl command line for the SEED form.
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace coretest;
using testing_support::ShellQuote;

namespace {

// The unencrypted PKCS#8 structure of a key file, as the oracle opens it.
Bytes OpenWithOracle(const std::string& form, const Bytes& key) {
  // Writes the key to a scratch file and decrypts it with the fixture password. The pbes2 form
  // uses pycryptodome; any other form uses the shell script with --plain. Oracle fails the test on
  // a non-zero exit, and the decrypted DER comes back from stdout.
  const std::string path = testing_support::ScratchDir("oracle") + "/key.der";
  testing_support::WriteFile(path, key.data(), key.size());
  std::string command;
  if (form == "pbes2")
    command = testing_support::OraclePython() + " -c 'import sys; from Cryptodome.IO._PBES import PBES2; "
              "sys.stdout.buffer.write(PBES2.decrypt(open(sys.argv[1], \"rb\").read(), sys.argv[2].encode()))' " +
              ShellQuote(path) + " " + ShellQuote(Password());
  else
    command = "bash " + ShellQuote(testing_support::SourceDir() + "/outside/pkicommon/tests/open_seed_key.sh") + " " +
              ShellQuote(path) + " " + ShellQuote(Password()) + " --plain";
  const std::string out = Oracle(command);
  return Bytes(out.begin(), out.end());
}

// asn1parse text, searched below for OIDs and tags.
std::string Asn1(const Bytes& der) { return Oracle("openssl asn1parse -inform DER", std::string(der.begin(), der.end())); }

TEST(CoreRandomNumber, SplitAndJoinGiveBackTheKey) {
  ASSERT_EQ(InitCore(), 0);
  const Bytes plain = testing_support::ReadFile(TokenFixture("rkey/plain.der"));
  const Bytes r_fixture = testing_support::FromHex(
      std::string(reinterpret_cast<const char*>(testing_support::ReadFile(TokenFixture("rkey/r.hex")).data()),
                  testing_support::ReadFile(TokenFixture("rkey/r.hex")).size()));
  struct Case {
    const char* form;
    const char* scheme_oid;   // the protection the key keeps
  } cases[] = {{"pbes2", ":PBES2"}, {"seed", ":1.2.410.200004.1.15"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const Bytes key = testing_support::ReadFile(TokenFixture(std::string("rkey/") + c.form + ".der"));
    unsigned char *r = nullptr, *stripped = nullptr;
    int r_len = 0, stripped_len = 0;
    // Splits one call into two blocks, R and the key without R; both are copied and freed through
    // Take.
    ASSERT_EQ(QXGetRNumberAndNewPriKey(Password().c_str(), key.data(), static_cast<int>(key.size()), &r, &r_len,
                                       &stripped, &stripped_len),
              0);
    EXPECT_EQ(Take(r, r_len), r_fixture);
    const Bytes without = Take(stripped, stripped_len);
    // The stripped key keeps the same encryption scheme as the input.
    EXPECT_NE(Asn1(without).find(c.scheme_oid), std::string::npos);
    const Bytes without_plain = OpenWithOracle(c.form, without);
    const std::string parsed = Asn1(without_plain);
    // After decryption, neither the R attribute's OID nor a leftover empty [0] attribute set may
    // appear.
    EXPECT_EQ(parsed.find("1.2.410.200004.10.1.1.3"), std::string::npos) << parsed;
    EXPECT_EQ(parsed.find("cont [ 0 ]"), std::string::npos) << "no empty attribute set is left\n" << parsed;
    // Only the attribute went: the key itself is the fixture's.
    EXPECT_EQ(Oracle("openssl pkey -inform DER -pubout", std::string(without_plain.begin(), without_plain.end())),
              Oracle("openssl pkey -inform DER -pubout", std::string(plain.begin(), plain.end())));

    unsigned char* full = nullptr;
    int full_len = 0;
    // Joins the fixture R back onto the stripped key. Reopened, the result must equal plain.der
    // exactly, so split then join is lossless for both forms.
    ASSERT_EQ(QXGetPriKeyFromRNumber(Password().c_str(), without.data(), static_cast<int>(without.size()),
                                     r_fixture.data(), static_cast<int>(r_fixture.size()), &full, &full_len),
              0);
    const Bytes joined = Take(full, full_len);
    EXPECT_NE(Asn1(joined).find(c.scheme_oid), std::string::npos);
    EXPECT_EQ(OpenWithOracle(c.form, joined), plain) << "byte for byte the key the fixture wrapped";
  }
}

// Each refusal must return the listed code and set neither output pointer.
TEST(CoreRandomNumber, Refusals) {
  ASSERT_EQ(InitCore(), 0);
  const Bytes with_r = testing_support::ReadFile(TokenFixture("rkey/pbes2.der"));
  const Bytes without_r = testing_support::ReadFile(TokenFixture("pairs/alice_sign.key"));
  // A short DER value that is not a key.
  const Bytes garbage = {0x30, 0x03, 0x02, 0x01, 0x00};
  // Any R will do here, since every join case must be refused before R matters.
  const Bytes r = {1, 2, 3, 4};
  struct Case {
    const char* name;
    bool split;
    const Bytes* key;
    std::string password;
    int expected;
  } cases[] = {
      {"a key without R has nothing to split", true, &without_r, Password(), QX_ERR_NO_RANDOM_NUMBER},
      {"a key with R takes no second one", false, &with_r, Password(), QX_ERR_NO_RANDOM_NUMBER},
      {"a wrong password", true, &with_r, "wrong", QX_ERR_WRONG_PASSWORD},
      {"a wrong password when joining", false, &without_r, "wrong", QX_ERR_WRONG_PASSWORD},
      {"not a key", true, &garbage, Password(), QX_ERR_KEY_DECODE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char *a = nullptr, *b = nullptr;
    int al = 0, bl = 0;
    // `split` selects QXGetRNumberAndNewPriKey or QXGetPriKeyFromRNumber. Join never receives `b`,
    // so its null check only tests the split calls.
    const int rc = c.split ? QXGetRNumberAndNewPriKey(c.password.c_str(), c.key->data(), static_cast<int>(c.key->size()),
                                                      &a, &al, &b, &bl)
                           : QXGetPriKeyFromRNumber(c.password.c_str(), c.key->data(), static_cast<int>(c.key->size()),
                                                    r.data(), static_cast<int>(r.size()), &a, &al);
    EXPECT_EQ(rc, c.expected);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
  }
}

}  // namespace
