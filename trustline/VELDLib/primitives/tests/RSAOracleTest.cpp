// RSA against what we did not write: the RSA Laboratories PKCS#1 examples
// (python3-cryptography-vectors) with their seeds and salts fed through the
// random seam, keys made by openssl, the openssl command line both ways and
// pycryptodome.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "RSATestSupport.h"

namespace {

using namespace rsa_tests;

// One published example: the input, the seed or salt bytes it prescribes (empty when the vector
// has none), and the expected output.
struct Example {
  Bytes message, random, result;
};
// A key from the vector file with the examples that follow it.
struct VectorKey {
  RSAKey key;
  std::vector<Example> examples;
};

// The oracle writes a lone dash for an empty field; anything else is hex.
Bytes HexOrEmpty(const std::string& s) { return s == "-" ? Bytes() : FromHex(s); }

// The oracle turns a vector file into lines: K followed by eight hex fields n, e, d, p, q, dP, dQ,
// qInv, then C lines of message, random and result belonging to the latest K. A C line before any
// K is dropped and other kinds are skipped.
std::vector<VectorKey> LoadVectors(const std::string& file) {
  const std::string text = RsaOracle({"vectors", testing_support::PublishedVectorPath("asymmetric/RSA/" + file)});
  std::vector<VectorKey> keys;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::string kind;
    f >> kind;
    if (kind == "K") {
      std::string v[8];
      for (auto& s : v) f >> s;
      VectorKey k;
      RSA_ClearKey(&k.key);
      k.key.n = Int(v[0]);
      k.key.e = Int(v[1]);
      k.key.d = Int(v[2]);
      k.key.p = Int(v[3]);
      k.key.q = Int(v[4]);
      k.key.dP = Int(v[5]);
      k.key.dQ = Int(v[6]);
      k.key.qInv = Int(v[7]);
      // Only two-prime CRT fields are read from a K line, so the prime count is fixed at 2.
      k.key.numPrimes = 2;
      keys.push_back(k);
    } else if (kind == "C" && !keys.empty()) {
      std::string m, r, out;
      f >> m >> r >> out;
      keys.back().examples.push_back({HexOrEmpty(m), HexOrEmpty(r), FromHex(out)});
    }
  }
  // An empty result records a failure but still returns, so the calling loop simply runs zero
  // times.
  EXPECT_FALSE(keys.empty()) << file;
  return keys;
}

// Hands out exactly the bytes a test queued in place of the library's own
// random bytes.
class RsaSeamTest : public primitives_tests::SeededRandomTest {
 protected:
  // Installs Take as the library's byte source and restarts consumption from the first queued
  // byte; each example queues afresh.
  void Queue(const Bytes& b) {
    queued_ = b;
    taken_ = 0;
    seam_.libraryBytes = &RsaSeamTest::Take;
  }
  // Serves the queue in order; a draw past its end records a failure and writes the filler 0x5A so
  // the test still finishes and shows the mismatch.
  static void Take(void* context, uint8_t* out, int n) {
    // The context arrives as a void pointer to the base test, so it is cast to the base before
    // being cast down to this class.
    auto* self = static_cast<RsaSeamTest*>(static_cast<primitives_tests::SeededRandomTest*>(context));
    for (int i = 0; i < n; ++i) {
      EXPECT_LT(self->taken_, self->queued_.size()) << "more random bytes drawn than the example gives";
      out[i] = self->taken_ < self->queued_.size() ? self->queued_[self->taken_] : 0x5A;
      ++self->taken_;
    }
  }
  Bytes queued_;
  size_t taken_ = 0;
};

// ---- Published examples ----

TEST_F(RsaSeamTest, OaepExamplesOfPkcs1) {
  for (const auto& vk : LoadVectors("pkcs-1v2-1d2-vec/oaep-vect.txt")) {
    // k is the modulus length in bytes; the ciphertext and every buffer here are exactly k bytes.
    const int k = RSA_ModulusBytes(&vk.key);
    const RSAKey pub = PublicHalf(vk.key);
    for (const auto& ex : vk.examples) {
      SCOPED_TRACE(ToHex(ex.message));
      // The example's seed is queued so the padding draws the published bytes and the ciphertext
      // can match byte for byte.
      Queue(ex.random);
      Bytes out(static_cast<size_t>(k));
      ASSERT_EQ(RSA_EncryptOAEP(&pub, RSA_HASH_SHA1, out.data(), ex.message.data(), int(ex.message.size()), nullptr, 0), k);
      // Every queued byte must be consumed, no more and no fewer than the example gives.
      EXPECT_EQ(taken_, ex.random.size());
      EXPECT_EQ(ToHex(out), ToHex(ex.result));
      Bytes back(static_cast<size_t>(k));
      // Decryption uses the full key and returns the message length.
      const int n = RSA_DecryptOAEP(&vk.key, RSA_HASH_SHA1, back.data(), ex.result.data(), int(ex.result.size()), nullptr, 0);
      ASSERT_EQ(n, int(ex.message.size()));
      back.resize(size_t(n));
      EXPECT_EQ(back, ex.message);
    }
  }
}

TEST_F(RsaSeamTest, PssExamplesOfPkcs1) {
  for (const auto& vk : LoadVectors("pkcs-1v2-1d2-vec/pss-vect.txt")) {
    const int k = RSA_ModulusBytes(&vk.key);
    for (const auto& ex : vk.examples) {
      SCOPED_TRACE(ToHex(ex.message));
      // PSS signs the 20-byte SHA-1 hash of the message, not the message itself.
      const Bytes mHash = Digest(Hash::kSha1, ex.message);
      // The queued bytes serve as the salt, and their count is passed as the salt length to both
      // sign and verify.
      Queue(ex.random);
      Bytes sig(static_cast<size_t>(k));
      int sigLength = 0;
      ASSERT_EQ(RSA_SignPSS(&vk.key, RSA_HASH_SHA1, sig.data(), &sigLength, mHash.data(), 20, int(ex.random.size())), 1);
      EXPECT_EQ(sigLength, k);
      EXPECT_EQ(ToHex(sig), ToHex(ex.result));
      EXPECT_EQ(RSA_VerifyPSS(&vk.key, RSA_HASH_SHA1, mHash.data(), 20, ex.result.data(), int(ex.result.size()),
                              int(ex.random.size())),
                1);
    }
  }
}

// The v1.5 files hold 20 examples per key; three per key cover every key
// size without repeating the same path twenty times.
constexpr size_t kV15ExamplesPerKey = 3;

TEST_F(RsaSeamTest, V15EncryptionExamples) {
  for (const auto& vk : LoadVectors("pkcs1v15crypt-vectors.txt")) {
    const int k = RSA_ModulusBytes(&vk.key);
    for (size_t i = 0; i < kV15ExamplesPerKey && i < vk.examples.size(); ++i) {
      const auto& ex = vk.examples[i];
      SCOPED_TRACE(ToHex(ex.message));
      Queue(ex.random);
      Bytes out(static_cast<size_t>(k));
      // The queued bytes feed the v1.5 padding, so the output must equal the published ciphertext.
      ASSERT_EQ(RSA_PublicEncryptPKCS1(&vk.key, out.data(), ex.message.data(), int(ex.message.size())), k);
      EXPECT_EQ(ToHex(out), ToHex(ex.result));
      Bytes back(static_cast<size_t>(k));
      const int n = RSA_PrivateDecryptPKCS1(&vk.key, back.data(), ex.result.data(), int(ex.result.size()));
      ASSERT_EQ(n, int(ex.message.size()));
      back.resize(size_t(n));
      EXPECT_EQ(back, ex.message);
    }
  }
}

// A plain TEST with no seam: v1.5 signatures are deterministic, so the published signature is
// reproduced directly.
TEST(Rsa, V15SignatureExamples) {
  for (auto vk : LoadVectors("pkcs1v15sign-vectors.txt")) {
    const int k = RSA_ModulusBytes(&vk.key);
    const RSAKey pub = PublicHalf(vk.key);
    for (size_t i = 0; i < kV15ExamplesPerKey && i < vk.examples.size(); ++i) {
      const auto& ex = vk.examples[i];
      SCOPED_TRACE(ToHex(ex.message));
      // The SHA-1 DigestInfo of the message is what is signed; the hash encoding comes from the
      // test helper.
      const Bytes info = DigestInfo(Hash::kSha1, ex.message);
      Bytes sig(static_cast<size_t>(k));
      int sigLength = 0;
      ASSERT_EQ(RSA_SignPKCS1(&vk.key, sig.data(), &sigLength, info.data(), int(info.size())), 1);
      EXPECT_EQ(sigLength, k);
      EXPECT_EQ(ToHex(sig), ToHex(ex.result));
      EXPECT_EQ(RSA_VerifyPKCS1(&pub, info.data(), int(info.size()), ex.result.data(), int(ex.result.size())), 1);
      // Without qInv the key signs with n and d alone, to the same bytes.
      RSAKey plain = vk.key;
      BigInt_SetWord(&plain.qInv, 0);
      ASSERT_EQ(RSA_SignPKCS1(&plain, sig.data(), &sigLength, info.data(), int(info.size())), 1);
      EXPECT_EQ(ToHex(sig), ToHex(ex.result));
    }
  }
}

// ---- Keys made by openssl ----

TEST(Rsa, OpensslKeysDecodeReencodeAndSignAlike) {
  struct Case {
    const char* name;
    int primes;
    bool usable;  // within the operations' modulus limit
  };
  // 4096-4 lies beyond the modulus limit, so it is decoded and re-encoded but only used to check
  // the refusal.
  for (const Case c : {Case{"1024-2", 2, true}, Case{"1024-3", 3, true}, Case{"2048-2", 2, true},
                       Case{"4096-4", 4, false}}) {
    SCOPED_TRACE(c.name);
    const Bytes der = testing_support::ReadFile(FixturePath(c.name));
    // A modulus beyond the limit is read whole but refused with its own
    // code, apart from a malformed blob.
    RSAKey key;
    RSA_ClearKey(&key);
    // The prime count is checked even when decoding returns the too-long code, since the key is
    // still read whole.
    EXPECT_EQ(RSA_DecodePrivateKey(&key, der.data(), long(der.size())), c.usable ? 1 : RSA_KEY_TOO_LONG);
    EXPECT_EQ(key.numPrimes, c.primes);
    // openssl writes minimal DER as we do: the same key gives the same bytes.
    EXPECT_EQ(ToHex(EncodePrivate(key)), ToHex(der));
    if (!c.usable) {
      uint8_t out[RSA_MAX_MODULUS_BYTES];
      int outLength = 0;
      const uint8_t digest[20] = {0};
      EXPECT_EQ(RSA_SignPKCS1(&key, out, &outLength, digest, 20), -1) << "a modulus beyond the limit is refused";
      continue;
    }
    // Every prime takes part in the private operation: openssl's v1.5
    // signature (deterministic) must come out byte for byte.
    const std::string dir = testing_support::ScratchDir(std::string("sign-") + c.name);
    // Seed 7 makes the 300 message bytes the same on each run, so openssl and the library sign
    // identical input.
    const Bytes message = primitives_tests::PseudoRandomBytes(300, 7);
    testing_support::WriteFile(dir + "/msg.bin", message.data(), message.size());
    const Bytes expected = OpensslToFile(dir, "dgst", "-sha256 -sign " + FixturePath(c.name, ".pem") + " msg.bin");
    const Bytes info = DigestInfo(Hash::kSha256, message);
    // The signature buffer is sized from the decoded modulus, 128 or 256 bytes.
    Bytes sig(size_t(RSA_ModulusBytes(&key)));
    int sigLength = 0;
    ASSERT_EQ(RSA_SignPKCS1(&key, sig.data(), &sigLength, info.data(), int(info.size())), 1);
    EXPECT_EQ(ToHex(sig), ToHex(expected));
  }
}

// ---- The openssl command line both ways ----

class RsaOpenssl : public ::testing::Test {
 protected:
  // Every test in this fixture uses the 1024-bit two-prime key, as a decoded RSAKey for the
  // library and as a PEM path for openssl.
  void SetUp() override {
    dir_ = testing_support::ScratchDir("pkeyutl");
    key_ = FixtureKey("1024-2");
    k_ = RSA_ModulusBytes(&key_);
    pem_ = FixturePath("1024-2", ".pem");
  }
  void Write(const std::string& name, const Bytes& b) { testing_support::WriteFile(dir_ + "/" + name, b.data(), b.size()); }
  // The first word of args names the openssl command and the rest are its arguments.
  Bytes Openssl(const std::string& args) {
    const size_t space = args.find(' ');
    return OpensslToFile(dir_, args.substr(0, space), args.substr(space + 1));
  }

  std::string dir_, pem_;
  RSAKey key_;
  int k_ = 0;
};

TEST_F(RsaOpenssl, V15EncryptionBothWays) {
  // Lengths 0, 1 and 117 cover the empty message, the shortest one and the longest v1.5 allows in
  // 128 bytes, 128 − 11.
  for (size_t length : {size_t(0), size_t(1), size_t(117)}) {
    SCOPED_TRACE(length);
    const Bytes message = primitives_tests::PseudoRandomBytes(length, uint32_t(length));
    Bytes ct(static_cast<size_t>(k_));
    ASSERT_EQ(RSA_PublicEncryptPKCS1(&key_, ct.data(), message.data(), int(length)), k_);
    Write("ct.bin", ct);
    EXPECT_EQ(Openssl("pkeyutl -decrypt -inkey " + pem_ + " -in ct.bin"), message);
    Write("msg.bin", message);
    const Bytes theirs = Openssl("pkeyutl -encrypt -inkey " + pem_ + " -in msg.bin");
    Bytes back(static_cast<size_t>(k_));
    // Decryption of openssl's ciphertext returns the message length, 0 included.
    ASSERT_EQ(RSA_PrivateDecryptPKCS1(&key_, back.data(), theirs.data(), int(theirs.size())), int(length));
    back.resize(length);
    EXPECT_EQ(back, message);
  }
}

TEST_F(RsaOpenssl, OaepBothWaysWithSha1AndMd5) {
  struct Case {
    const char* md;
    int hash;
    size_t longest;  // k - 2 hLen - 2
  };
  // For k = 128: SHA-1 gives 128 − 40 − 2 = 86 and MD5 gives 128 − 32 − 2 = 94.
  for (const Case c : {Case{"sha1", RSA_HASH_SHA1, 86}, Case{"md5", RSA_HASH_MD5, 94}}) {
    SCOPED_TRACE(c.md);
    const std::string opts = std::string(" -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:") + c.md +
                             " -pkeyopt rsa_mgf1_md:" + c.md;
    for (size_t length : {size_t(0), size_t(20), c.longest}) {
      SCOPED_TRACE(length);
      const Bytes message = primitives_tests::PseudoRandomBytes(length, uint32_t(length + 1));
      Bytes ct(static_cast<size_t>(k_));
      ASSERT_EQ(RSA_EncryptOAEP(&key_, c.hash, ct.data(), message.data(), int(length), nullptr, 0), k_);
      Write("ct.bin", ct);
      EXPECT_EQ(Openssl("pkeyutl -decrypt -inkey " + pem_ + opts + " -in ct.bin"), message);
      Write("msg.bin", message);
      const Bytes theirs = Openssl("pkeyutl -encrypt -inkey " + pem_ + opts + " -in msg.bin");
      Bytes back(static_cast<size_t>(k_));
      ASSERT_EQ(RSA_DecryptOAEP(&key_, c.hash, back.data(), theirs.data(), int(theirs.size()), nullptr, 0), int(length));
      back.resize(length);
      EXPECT_EQ(back, message);
    }
  }
}

TEST_F(RsaOpenssl, BlockType1BothWays) {
  const Bytes message = primitives_tests::PseudoRandomBytes(40, 3);
  Bytes sig(static_cast<size_t>(k_));
  // Private-key v1.5 encryption, block type 1, returns the k-byte block; openssl must recover the
  // 40 bytes from it.
  ASSERT_EQ(RSA_PrivateEncryptPKCS1(&key_, sig.data(), message.data(), int(message.size())), k_);
  Write("sig.bin", sig);
  EXPECT_EQ(Openssl("pkeyutl -verifyrecover -inkey " + pem_ + " -in sig.bin"), message);
  Write("msg.bin", message);
  const Bytes theirs = Openssl("pkeyutl -sign -inkey " + pem_ + " -in msg.bin");
  // Block type 1 pads with fixed bytes, so openssl's -sign output over the raw bytes must equal
  // ours exactly.
  EXPECT_EQ(ToHex(theirs), ToHex(sig)) << "block type 1 is deterministic";
  Bytes back(static_cast<size_t>(k_));
  // Public decryption strips the padding from openssl's block and reports the 40 payload bytes.
  ASSERT_EQ(RSA_PublicDecryptPKCS1(&key_, back.data(), theirs.data(), int(theirs.size())), 40);
  back.resize(40);
  EXPECT_EQ(back, message);
}

TEST_F(RsaOpenssl, V15SignaturesByteForByte) {
  const Bytes message = primitives_tests::PseudoRandomBytes(1000, 11);
  Write("msg.bin", message);
  const RSAKey pub = PublicHalf(key_);
  // Each hash gets its own DigestInfo; v1.5 signing is deterministic, so openssl's signature is
  // the exact expected value.
  for (Hash h : {Hash::kMd5, Hash::kSha1, Hash::kSha256}) {
    SCOPED_TRACE(OpensslName(h));
    const Bytes expected = Openssl(std::string("dgst -") + OpensslName(h) + " -sign " + pem_ + " msg.bin");
    const Bytes info = DigestInfo(h, message);
    Bytes sig(static_cast<size_t>(k_));
    int sigLength = 0;
    ASSERT_EQ(RSA_SignPKCS1(&key_, sig.data(), &sigLength, info.data(), int(info.size())), 1);
    EXPECT_EQ(ToHex(sig), ToHex(expected));
    // Verification uses only the public half, on openssl's bytes.
    EXPECT_EQ(RSA_VerifyPKCS1(&pub, info.data(), int(info.size()), expected.data(), int(expected.size())), 1);
  }
}

TEST_F(RsaOpenssl, PssWithoutSaltByteForByte) {
  const Bytes message = primitives_tests::PseudoRandomBytes(500, 12);
  Write("msg.bin", message);
  const Bytes expected = Openssl("dgst -sha1 -sign " + pem_ +
                                 " -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:0 -sigopt rsa_mgf1_md:sha1 msg.bin");
  const Bytes mHash = Digest(Hash::kSha1, message);
  Bytes sig(static_cast<size_t>(k_));
  int sigLength = 0;
  // Salt length 0 leaves PSS with no random input, which is why openssl's output can be compared
  // byte for byte.
  ASSERT_EQ(RSA_SignPSS(&key_, RSA_HASH_SHA1, sig.data(), &sigLength, mHash.data(), 20, 0), 1);
  EXPECT_EQ(ToHex(sig), ToHex(expected));
  Write("sig.bin", sig);
  // openssl then checks our signature with the private key file and the same PSS options.
  testing_support::Shell("cd " + testing_support::ShellQuote(dir_) + " && openssl dgst -sha1 -prverify " + pem_ +
                         " -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:0 -sigopt rsa_mgf1_md:sha1"
                         " -signature sig.bin msg.bin");
}

// ---- pycryptodome: OAEP with MD5, PSS with MD5 and no salt ----

std::string Cryptodome(const std::vector<std::string>& args) { return RsaOracle(args); }

TEST(Rsa, PycryptodomeOaepMd5AndPssMd5) {
  // der is the path of the DER fixture handed to the pycryptodome oracle, while key is the same
  // key decoded for the library.
  const std::string der = FixturePath("2048-2");
  const RSAKey key = FixtureKey("2048-2");
  const int k = RSA_ModulusBytes(&key);
  const Bytes message = primitives_tests::PseudoRandomBytes(200, 5);

  Bytes ct(static_cast<size_t>(k));
  // 200 bytes fit the OAEP limit with MD5 for a 256-byte modulus, 256 − 32 − 2 = 222.
  ASSERT_EQ(RSA_EncryptOAEP(&key, RSA_HASH_MD5, ct.data(), message.data(), int(message.size()), nullptr, 0), k);
  EXPECT_EQ(Cryptodome({"oaep-decrypt", der, "md5", ToHex(ct)}), ToHex(message));
  // pycryptodome's ciphertext comes back as hex and is decrypted here with the library.
  const Bytes theirs = FromHex(Cryptodome({"oaep-encrypt", der, "md5", ToHex(message)}));
  Bytes back(static_cast<size_t>(k));
  ASSERT_EQ(RSA_DecryptOAEP(&key, RSA_HASH_MD5, back.data(), theirs.data(), int(theirs.size()), nullptr, 0),
            int(message.size()));
  back.resize(message.size());
  EXPECT_EQ(back, message);

  const Bytes mHash = Digest(Hash::kMd5, message);
  Bytes sig(static_cast<size_t>(k));
  int sigLength = 0;
  // PSS over the 16-byte MD5 hash with no salt is deterministic, so pycryptodome's signature must
  // be identical, and pycryptodome must also accept ours.
  ASSERT_EQ(RSA_SignPSS(&key, RSA_HASH_MD5, sig.data(), &sigLength, mHash.data(), 16, 0), 1);
  EXPECT_EQ(ToHex(sig), Cryptodome({"pss-sign", der, "md5", ToHex(message)}));
  EXPECT_EQ(Cryptodome({"pss-verify", der, "md5", ToHex(message), ToHex(sig)}), "ok");
}

}  // namespace
