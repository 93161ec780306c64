// The two password-based key derivations against their published vectors:
// PBKDF2-HMAC-SHA1 (RFC 6070, and `openssl kdf` for whole derivations) and
// the PKCS#12 derivation over SHA-1 (cases produced by openssl's PKCS12KDF,
// the RFC 7292 appendix B example first).
#include "ByteStringTestSupport.h"
#include "PPKCS12.h"
#include "PPKCS8.h"
#include "RecordTestUtil.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using bytestring_tests::FromHex;
using rectest::hex;

// Drives PBKDF2 with a salt of our choosing.
class PBKDF2Probe : public PPKCS8 {
 public:
  std::string derive(const ByteString& password, const ByteString& salt, int iterations, int length) {
    setPassword(password);
    m_bsSalt = salt;
    m_nIterationCount = iterations;
    std::string out;
    for (int block = 0; int(out.size()) < 2 * length; ++block) {
      ByteString piece;
      EXPECT_EQ(PBKDF2_F(block, piece), 0);
      out += hex(piece);
    }
    return out.substr(0, size_t(2 * length));
  }

  // The whole derivation of `length` octets, as a PBES2 key without an IV.
  std::string deriveKey(const ByteString& password, const ByteString& salt, int iterations, int length) {
    setPassword(password);
    m_bsSalt = salt;
    m_nIterationCount = iterations;
    m_nKeyLen = length;
    m_nIVLen = 0;
    m_nHashLen = 20;
    m_bsIV.clear();
    EXPECT_EQ(PBKDF2(), 0);
    return hex(m_bsDerivedKey);
  }
};

TEST(PasswordKdf, Pbkdf2HmacSha1MatchesRfc6070) {
  const auto records = testing_support::ReadVectorFile(testing_support::VectorPath("pbkdf2_hmac_sha1_rfc6070.txt"), 6);
  for (const auto& r : records) {
    SCOPED_TRACE(r.at("P") + " c=" + r.at("c"));
    PBKDF2Probe probe;
    EXPECT_EQ(probe.derive(FromHex(r.at("P")), FromHex(r.at("S")), std::stoi(r.at("c")), std::stoi(r.at("dkLen"))),
              r.at("DK"));
  }
}

// Lengths below, at and above whole SHA-1 blocks (20 and 40 octets were
// derived with one block too many), against `openssl kdf PBKDF2`.
TEST(PasswordKdf, Pbkdf2HmacSha1MatchesOpensslKdf) {
  struct Case {
    const char* name;
    std::string password;  // hex
    std::string salt;      // hex
    int iterations;
    int length;
  };
  const Case cases[] = {
      {"16 octets", "70617373776f7264", "0102030405060708", 2048, 16},
      {"20 octets, one whole block", "70617373776f7264", "0102030405060708", 2048, 20},
      {"32 octets", "6b6579", "73616c7473616c74", 1000, 32},
      {"40 octets, two whole blocks", "6b6579", "73616c7473616c74", 1000, 40},
      {"41 octets, a third block begun", "00ff00ff", "", 3, 41},
      {"1 octet, one round, empty password", "", "73616c74", 1, 1},
      {"24 octets, a password longer than a block", std::string(140, 'a'), "0011223344556677", 2, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = testing_support::Shell(
        "openssl kdf -keylen " + std::to_string(c.length) + " -kdfopt digest:SHA1 -kdfopt hexpass:" + c.password +
        " -kdfopt hexsalt:" + c.salt + " -kdfopt iter:" + std::to_string(c.iterations) +
        " PBKDF2 | tr -d ':' | tr A-F a-f");
    ASSERT_EQ(expected.size(), size_t(2 * c.length));
    PBKDF2Probe probe;
    EXPECT_EQ(probe.deriveKey(FromHex(c.password), FromHex(c.salt), c.iterations, c.length), expected);
  }
}

TEST(PasswordKdf, Pkcs12DerivationMatchesOpenssl) {
  const auto records = testing_support::ReadVectorFile(testing_support::VectorPath("pkcs12_kdf_sha1.txt"), 8);
  for (const auto& r : records) {
    SCOPED_TRACE(r.at("Password") + " id=" + r.at("ID") + " n=" + r.at("Iterations"));
    PPKCS12 pkcs12;
    ByteString out("stale");
    ASSERT_EQ(pkcs12.keyGenAsc(FromHex(r.at("Password")), FromHex(r.at("Salt")), std::stoi(r.at("ID")),
                               std::stoi(r.at("Iterations")), std::stoi(r.at("Length")), out),
              0);
    EXPECT_EQ(hex(out), r.at("Output"));
  }
}

TEST(PasswordKdf, PasswordAsBmpStringKeepsEveryByte) {
  struct Case {
    const char* name;
    std::string password;
    std::string bmp;
  } cases[] = {
      {"three bytes", "616263", "0061006200630000"},
      {"a byte above 127 is not converted", "e9ff", "00e900ff0000"},
      {"empty", "", "0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PPKCS12 pkcs12;
    ByteString out;
    ASSERT_EQ(pkcs12.asc2uniWithByteString(FromHex(c.password), out), 0);
    EXPECT_EQ(hex(out), c.bmp);
  }
}

}  // namespace
