// The two password-based key derivations against their published vectors:
// PBKDF2-HMAC-SHA1 (RFC 6070) and the PKCS#12 derivation over SHA-1 (cases
// produced by openssl's PKCS12KDF, the RFC 7292 appendix B example first).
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
};

TEST(PasswordKdf, Pbkdf2HmacSha1MatchesRfc6070) {
  const auto records = testing_support::ReadVectorFile(testing_support::VectorPath("pbkdf2_hmac_sha1_rfc6070.txt"), 5);
  for (const auto& r : records) {
    SCOPED_TRACE(r.at("P") + " c=" + r.at("c"));
    PBKDF2Probe probe;
    EXPECT_EQ(probe.derive(FromHex(r.at("P")), FromHex(r.at("S")), std::stoi(r.at("c")), std::stoi(r.at("dkLen"))),
              r.at("DK"));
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
