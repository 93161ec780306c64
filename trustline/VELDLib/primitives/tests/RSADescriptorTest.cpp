// RSA through the low-level interface: which setup takes which identifier,
// key pairs checked by openssl, encryption, decryption and signatures of the
// RSA identifiers against the openssl command line, and the bounds on key
// blobs and buffers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ECSP.h"
#include "RSATestSupport.h"

namespace {

using namespace rsa_tests;

// Each row lists, for one identifier, whether the cipher, key-pair and signature setups accept it
// (0) or refuse it (1), and the sizes the context must then report; for example 12001 gives
// 1024-bit keys with 117-byte input blocks, 128 − 11, while 13101 gives 86, 128 − 2·20 − 2, the
// OAEP limit with SHA-1 that the encryption test below uses it for.
TEST(RsaDescriptor, SetupsTakeTheirIdentifiers) {
  struct Case {
    int algorithm;
    bool cipher, keyPair, signature;
    int keyBits, blockSize, outputBlockSize, primeCount;
  };
  const Case cases[] = {
      {12000, true, true, false, 512, 53, 64, 2},       {12001, true, true, false, 1024, 117, 128, 2},
      {12002, true, true, false, 2048, 245, 256, 2},    {13101, true, true, false, 1024, 86, 128, 2},
      {13102, true, true, false, 2048, 214, 256, 2},    {120201, false, true, false, 1024, 117, 128, 2},
      {120202, false, true, false, 2048, 245, 256, 2},  {120301, false, true, false, 1024, 117, 128, 3},
      {120402, false, true, false, 2048, 245, 256, 4},  {121200, false, true, true, 512, 53, 64, 2},
      {121201, false, true, true, 1024, 117, 128, 2},   {121202, false, true, true, 2048, 245, 256, 2},
      {121400, false, true, true, 512, 53, 64, 2},      {121401, false, true, true, 1024, 117, 128, 2},
      {121402, false, true, true, 2048, 245, 256, 2},   {121501, false, true, true, 1024, 117, 128, 2},
      {121502, false, true, true, 2048, 245, 256, 2},   {131401, false, true, true, 1024, 86, 128, 2},
      {131402, false, true, true, 2048, 214, 256, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algorithm);
    // A fresh context for each setup keeps fields left by one setup from satisfying the checks of
    // the next.
    std::unique_ptr<ECSP_CTX, ECSP_ContextDeleter> ctx(ECSP_NewContext());
    EXPECT_EQ(ECSP_SetupCipher(ctx.get(), c.algorithm, ECSP_MODE_PUBLIC_KEY), c.cipher ? 0 : 1);
    if (c.cipher) {
      EXPECT_EQ(ctx->kind, ECSP_KIND_PUBLIC_KEY);
      EXPECT_EQ(ctx->blockSize, c.blockSize);
      EXPECT_EQ(ctx->outputBlockSize, c.outputBlockSize);
    }
    ctx.reset(ECSP_NewContext());
    // ASSERT rather than EXPECT: the key size and prime count are read from the context straight
    // after, and every row in the table is accepted by the key-pair setup.
    ASSERT_EQ(ECSP_SetupKeyPair(ctx.get(), c.algorithm), c.keyPair ? 0 : 1);
    EXPECT_EQ(ctx->keyBits, c.keyBits);
    EXPECT_EQ(ctx->primeCount, c.primeCount);
    ctx.reset(ECSP_NewContext());
    EXPECT_EQ(ECSP_SetupSignature(ctx.get(), c.algorithm), c.signature ? 0 : 1);
    // Only the output block size is checked for signatures; it equals the modulus length in bytes,
    // 64, 128 or 256.
    if (c.signature) {
      EXPECT_EQ(ctx->outputBlockSize, c.outputBlockSize);
    }
  }
}

class RsaEcsp : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each run works in its own scratch directory; the public blob is derived by decoding the
    // stored private key and re-encoding its public half, so priv_ and pub_ describe one key.
    dir_ = testing_support::ScratchDir("ecsp");
    priv_ = testing_support::ReadFile(FixturePath("1024-2"));
    pub_ = EncodePublic(DecodePrivate(priv_));
    pem_ = FixturePath("1024-2", ".pem");
  }
  void Write(const std::string& name, const Bytes& b) {
    testing_support::WriteFile(dir_ + "/" + name, b.data(), b.size());
  }
  Bytes Openssl(const std::string& command, const std::string& args) { return OpensslToFile(dir_, command, args); }

  std::string dir_, pem_;
  Bytes priv_, pub_;
};

// Generated pairs: openssl checks the private blob, reads the public one,
// and finds the exponent the parameters asked for.
TEST_F(RsaEcsp, KeyPairs) {
  struct Case {
    int algorithm;
    const char* parameters;
    int primes;
    const char* exponent;
  };
  // Parameters are hex turned into bytes and passed as given, or as nullptr with length zero when
  // empty; the exponent column is what openssl must print for the resulting public key.
  const Case cases[] = {
      {12000, "", 2, "65537"},          {121401, "020103", 2, "3"},  {120201, "0203010001", 2, "65537"},
      {120301, "020102", 3, "65537"},  // an even exponent falls back to 65537
      {120402, "0205010000000001", 4, "65537"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algorithm);
    // Both lengths go in as buffer capacities and come back as the bytes written, which the
    // resizes below rely on.
    Bytes pub(4096), priv(4096);
    int publicLength = 4096, privateLength = 4096;
    const Bytes params = FromHex(c.parameters);
    ASSERT_EQ(ECSP_GenerateKeyPair(pub.data(), &publicLength, priv.data(), &privateLength, c.algorithm,
                                   params.empty() ? nullptr : params.data(), int(params.size())),
              0);
    pub.resize(size_t(publicLength));
    priv.resize(size_t(privateLength));
    Write("key.der", priv);
    // The oracle must answer exactly ok for the private DER written by the library.
    EXPECT_EQ(RsaOracle({"check", dir_ + "/key.der"}), "ok");
    const RSAKey key = DecodePrivate(priv);
    EXPECT_EQ(key.numPrimes, c.primes);
    Write("pub.der", pub);
    const std::string text = testing_support::Shell("cd " + testing_support::ShellQuote(dir_) +
                                                    " && openssl rsa -RSAPublicKey_in -inform DER -in pub.der -noout -text");
    // The trailing space keeps an expected 3 from matching a longer exponent such as 35.
    EXPECT_NE(text.find(std::string("Exponent: ") + c.exponent + " "), std::string::npos) << text;
    EXPECT_EQ(ToHex(EncodePublic(key)), ToHex(pub)) << "the public blob is the private key's public half";
  }
  // A 100-byte public buffer is too small for a 1024-bit public blob; this code carries no stage
  // offset, unlike the failures below.
  Bytes small(100), priv(4096);
  int publicLength = 100, privateLength = 4096;
  EXPECT_EQ(ECSP_GenerateKeyPair(small.data(), &publicLength, priv.data(), &privateLength, 12001, nullptr, 0),
            ECSP_NOT_ENOUGH_BUFFER);
}

TEST_F(RsaEcsp, V15AndOaepEncryptionAgainstOpenssl) {
  struct Case {
    int algorithm;
    const char* opensslOptions;
  };
  const Case cases[] = {
      {12001, ""},
      {13101, " -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1 -pkeyopt rsa_mgf1_md:sha1"},
  };
  // 60 bytes stay under both block limits for a 1024-bit key, 117 for v1.5 and 86 for OAEP with
  // SHA-1.
  const Bytes message = primitives_tests::PseudoRandomBytes(60, 21);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algorithm);
    Bytes ct(256);
    int n = 256;
    ASSERT_EQ(ECSP_EncryptData(pub_.data(), int(pub_.size()), c.algorithm, ECSP_MODE_PUBLIC_KEY, ct.data(), &n,
                               message.data(), int(message.size()), nullptr, 0, 0),
              0);
    // A 1024-bit modulus gives a 128-byte ciphertext, although 256 bytes were offered.
    ASSERT_EQ(n, 128);
    ct.resize(128);
    Write("ct.bin", ct);
    EXPECT_EQ(Openssl("pkeyutl", "-decrypt -inkey " + pem_ + c.opensslOptions + " -in ct.bin"), message);
    Write("msg.bin", message);
    // The reverse direction: openssl encrypts with its own random padding and the library must
    // decrypt it.
    const Bytes theirs = Openssl("pkeyutl", "-encrypt -inkey " + pem_ + c.opensslOptions + " -in msg.bin");
    Bytes back(256);
    n = 256;
    ASSERT_EQ(ECSP_DecryptData(priv_.data(), int(priv_.size()), c.algorithm, ECSP_MODE_PRIVATE_KEY, back.data(), &n,
                               theirs.data(), int(theirs.size()), nullptr, 0, 0),
              0);
    back.resize(size_t(n));
    EXPECT_EQ(back, message);
  }
  // v1.5 with the private key is the signature block; OAEP has no such use.
  Bytes out(256);
  int n = 256;
  ASSERT_EQ(ECSP_EncryptData(priv_.data(), int(priv_.size()), 12001, ECSP_MODE_PRIVATE_KEY, out.data(), &n,
                             message.data(), int(message.size()), nullptr, 0, 0),
            0);
  out.resize(size_t(n));
  // openssl's -verifyrecover with the same key must return the 60 message bytes.
  Write("sig.bin", out);
  EXPECT_EQ(Openssl("pkeyutl", "-verifyrecover -inkey " + pem_ + " -in sig.bin"), message);
  n = 256;
  // OAEP under the private-key mode is refused at the final stage with the staged-operation
  // failure code.
  EXPECT_EQ(ECSP_EncryptData(priv_.data(), int(priv_.size()), 13101, ECSP_MODE_PRIVATE_KEY, out.data(), &n,
                             message.data(), int(message.size()), nullptr, 0, 0),
            ECSP_STAGE_FINAL + ECSP_STAGED_OPERATION_FAILED);
}

TEST_F(RsaEcsp, SignaturesAgainstOpenssl) {
  struct Case {
    int algorithm;
    const char* opensslArgs;
  };
  const Case cases[] = {
      {121201, "-md5"},
      {121401, "-sha1"},
      {121501, "-sha256"},
      {131401, "-sha1 -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:0 -sigopt rsa_mgf1_md:sha1"},
  };
  // The openssl signature is the reference, since v1.5 and PSS with zero salt are both
  // deterministic.
  const Bytes message = primitives_tests::PseudoRandomBytes(3000, 22);
  Write("msg.bin", message);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algorithm);
    // openssl dgst signs msg.bin with the PEM of the same key, using the digest and padding
    // options of the row.
    const Bytes expected = Openssl("dgst", std::string(c.opensslArgs) + " -sign " + pem_ + " msg.bin");
    Bytes sig(2048);
    int n = 2048;
    ASSERT_EQ(ECSP_SignData(priv_.data(), int(priv_.size()), c.algorithm, sig.data(), &n, message.data(),
                            int(message.size())),
              0);
    sig.resize(size_t(n));
    EXPECT_EQ(ToHex(sig), ToHex(expected)) << "deterministic: byte for byte";
    // Verification runs on openssl's bytes, not ours, so each side is checked against the other.
    EXPECT_EQ(ECSP_VerifyData(pub_.data(), int(pub_.size()), c.algorithm, expected.data(), int(expected.size()),
                              message.data(), int(message.size())),
              0);
    Bytes other = message;
    // Flipping the low bit of byte 100 must turn verification into the final-stage verify failure.
    other[100] ^= 1;
    EXPECT_EQ(ECSP_VerifyData(pub_.data(), int(pub_.size()), c.algorithm, expected.data(), int(expected.size()),
                              other.data(), int(other.size())),
              ECSP_STAGE_FINAL + ECSP_VERIFY_FAIL);
  }
}

// The blob is read within the length the caller gives, never further; the
// descriptor's minimum only bounds that length from below; a key larger
// than the identifier's needs a buffer of its own size.
TEST_F(RsaEcsp, BlobLengthsAndBuffers) {
  const Bytes message = {1, 2, 3};
  Bytes out(256);
  // n is reset before every call because it is both the capacity passed in and the length passed
  // out.
  int n = 256;
  EXPECT_EQ(ECSP_SignData(priv_.data(), 99, 121401, out.data(), &n, message.data(), 3),
            ECSP_STAGE_INIT + ECSP_INVALID_KEY)
      << "below the minimum of 100";
  n = 256;
  // A length one short of the real blob cuts off its last byte, so decoding fails at the init
  // stage.
  EXPECT_EQ(ECSP_SignData(priv_.data(), int(priv_.size()) - 1, 121401, out.data(), &n, message.data(), 3),
            ECSP_STAGE_INIT + ECSP_INVALID_KEY)
      << "one byte short of the blob";
  n = 256;
  // Only the remainder modulo 1000 is compared, so an invalid-key code is accepted from whichever
  // stage the encryption path reports it in.
  EXPECT_EQ(ECSP_EncryptData(pub_.data(), int(pub_.size()) - 1, 12001, ECSP_MODE_PUBLIC_KEY, out.data(), &n,
                             message.data(), 3, nullptr, 0, 0) %
                1000,
            ECSP_INVALID_KEY);

  const Bytes priv2048 = testing_support::ReadFile(FixturePath("2048-2"));
  // A 2048-bit signature needs 256 bytes; offering 128 under the 1024-bit identifier must fail at
  // the final stage rather than trust the identifier's size.
  n = 128;
  EXPECT_EQ(ECSP_SignData(priv2048.data(), int(priv2048.size()), 121401, out.data(), &n, message.data(), 3),
            ECSP_STAGE_FINAL + ECSP_NOT_ENOUGH_BUFFER)
      << "a 2048-bit key under a 1024-bit identifier does not write past 128 bytes";
  n = 256;
  // With 256 bytes offered the same call succeeds and reports the full 256-byte signature.
  EXPECT_EQ(ECSP_SignData(priv2048.data(), int(priv2048.size()), 121401, out.data(), &n, message.data(), 3), 0);
  EXPECT_EQ(n, 256);
}

}  // namespace
