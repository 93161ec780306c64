// RSA key generation (checked by openssl rsa -check and asn1parse), the
// boundary lengths and every failure code of the paddings, the bounds on
// outside input (blobs, ciphertexts, signatures) and the exponent rules.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "BigIntModular.h"
#include "Primes.h"
#include "RSATestSupport.h"

namespace {

using namespace rsa_tests;

class RsaGenerate : public primitives_tests::SeededRandomTest {};

// Generated keys: prime sizes, order, modulus size, the blob's version and
// entries, and openssl's own check and signature with the same key.
TEST_F(RsaGenerate, KeysOfTwoThreeAndFourPrimes) {
  struct Case {
    const char* name;
    int bits, primes;
    bool multi;                  // RSA_GenerateMultiPrimeKey
    std::vector<int> primeBits;  // p, q, r3, r4
  };
  const Case cases[] = {
      {"two primes", 1024, 2, false, {512, 512}},
      {"multi-prime generator, two primes", 1024, 2, true, {512, 512}},
      {"three primes", 1024, 3, true, {342, 341, 341}},
      {"four primes", 2048, 4, true, {512, 512, 512, 512}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RSAKey key;
    const int made = c.multi ? RSA_GenerateMultiPrimeKey(&key, c.bits, 65537, c.primes)
                             : RSA_GenerateKey(&key, c.bits, 65537);
    ASSERT_EQ(made, 1);
    EXPECT_EQ(key.numPrimes, c.primes);
    EXPECT_EQ(BigInt_BitLength(&key.n), c.bits);
    EXPECT_EQ(IntBytes(key.e), FromHex("010001"));
    const BigInt* primes[] = {&key.p, &key.q, &key.otherPrime[0], &key.otherPrime[1]};
    for (int i = 0; i < c.primes; ++i) EXPECT_EQ(BigInt_BitLength(primes[i]), c.primeBits[size_t(i)]) << i;
    EXPECT_EQ(BigInt_Greater(&key.p, &key.q), 1);

    const Bytes der = EncodePrivate(key);
    const RSAKey back = DecodePrivate(der);
    EXPECT_EQ(ToHex(EncodePrivate(back)), ToHex(der));
    EXPECT_EQ(back.numPrimes, c.primes);

    const std::string dir = testing_support::ScratchDir("generated");
    testing_support::WriteFile(dir + "/key.der", der.data(), der.size());
    const std::string q = testing_support::ShellQuote(dir);
    EXPECT_EQ(RsaOracle({"check", dir + "/key.der"}), "ok");
    // openssl checks only as many primes as it would make for the size
    // itself: three up to 4095 bits.
    if (c.primes <= 3) {
      EXPECT_EQ(testing_support::Shell("openssl rsa -inform DER -in " + q + "/key.der -check -noout 2>&1"),
                "RSA key ok");
    }
    // The structure as openssl reads it: version 0 or 1, nine INTEGERs, and
    // one SEQUENCE of three INTEGERs per further prime.
    const std::string parsed = testing_support::Shell("openssl asn1parse -inform DER -in " + q + "/key.der");
    size_t integers = 0;
    for (size_t at = parsed.find("INTEGER"); at != std::string::npos; at = parsed.find("INTEGER", at + 1)) ++integers;
    EXPECT_EQ(integers, size_t(9 + 3 * (c.primes - 2)));
    EXPECT_NE(parsed.find(c.primes > 2 ? ":01\n" : ":00\n"), std::string::npos) << parsed;

    // openssl signs with our key to the same bytes as we do.
    const Bytes message = primitives_tests::PseudoRandomBytes(100, 1);
    testing_support::WriteFile(dir + "/msg.bin", message.data(), message.size());
    const Bytes expected = OpensslToFile(dir, "dgst", "-sha256 -keyform DER -sign key.der msg.bin");
    const Bytes info = DigestInfo(Hash::kSha256, message);
    Bytes sig(static_cast<size_t>(RSA_ModulusBytes(&key)));
    int sigLength = 0;
    ASSERT_EQ(RSA_SignPKCS1(&key, sig.data(), &sigLength, info.data(), int(info.size())), 1);
    EXPECT_EQ(ToHex(sig), ToHex(expected));
  }
}

// The private exponent for public exponents prime and composite, small and
// of a whole word, with two and three primes: d e = 1 modulo every prime
// less one, and openssl's check and a signature agree.
TEST_F(RsaGenerate, PrivateExponentForPrimeAndCompositeExponents) {
  struct Case {
    const char* name;
    uint32_t e;
    int primes;
  };
  const Case cases[] = {
      {"3", 3, 2},
      {"9, a square", 9, 2},
      {"15", 15, 2},
      {"65537, three primes", 65537, 3},
      {"15, three primes", 15, 3},
      {"2^32 - 5, a prime", 4294967291u, 2},
      {"2^32 - 1 = 3 5 17 257 65537", 0xFFFFFFFFu, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RSAKey key;
    ASSERT_EQ(c.primes == 2 ? RSA_GenerateKey(&key, 512, c.e) : RSA_GenerateMultiPrimeKey(&key, 768, c.e, 3), 1);
    const BigInt* primes[] = {&key.p, &key.q, &key.otherPrime[0]};
    for (int i = 0; i < c.primes; ++i) {
      BigInt pm1, t;
      BigInt_SubWord(&pm1, primes[i], 1);
      ASSERT_EQ(BigInt_ModMul(&t, &key.d, &key.e, &pm1), 1);
      EXPECT_EQ(BigInt_BitLength(&t), 1) << "d e mod (prime " << i << " - 1)";
    }
    BigInt n1;
    BigInt_SubWord(&n1, &key.n, 1);
    EXPECT_EQ(BigInt_Greater(&n1, &key.d), 1) << "d below n";
    const Bytes der = EncodePrivate(key);
    const std::string dir = testing_support::ScratchDir("exponents");
    testing_support::WriteFile(dir + "/key.der", der.data(), der.size());
    EXPECT_EQ(RsaOracle({"check", dir + "/key.der"}), "ok");
    // openssl takes three primes only from 1024 bits on.
    if (c.primes > 2) continue;
    EXPECT_EQ(testing_support::Shell("openssl rsa -inform DER -in " + testing_support::ShellQuote(dir) +
                                     "/key.der -check -noout 2>&1"),
              "RSA key ok");
  }
}

TEST_F(RsaGenerate, SafePrimeKey) {
  RSAKey key;
  ASSERT_EQ(RSA_GenerateKeySafePrimes(&key, 256, 3), 1);
  EXPECT_EQ(BigInt_BitLength(&key.n), 256);
  for (const BigInt* p : {&key.p, &key.q}) {
    BigInt half;
    BigInt_ShiftRight1(&half, p);
    EXPECT_EQ(BigInt_IsProbablePrime(&half), 1) << "(p - 1) / 2 is prime";
  }
  const uint8_t message[] = {1, 2, 3};
  uint8_t sig[32], back[32];
  ASSERT_EQ(RSA_PrivateEncryptPKCS1(&key, sig, message, 3), 32);
  EXPECT_EQ(RSA_PublicDecryptPKCS1(&key, back, sig, 32), 3);
}

// Exponents no key can be made with are refused at once instead of looping.
TEST_F(RsaGenerate, ExponentsWithoutKeysAreRefused) {
  for (uint32_t e : {0u, 1u, 2u, 65536u}) {
    SCOPED_TRACE(e);
    RSAKey key;
    EXPECT_EQ(RSA_GenerateKey(&key, 512, e), -1);
    EXPECT_EQ(RSA_GenerateMultiPrimeKey(&key, 512, e, 3), -1);
    EXPECT_EQ(RSA_GenerateKeySafePrimes(&key, 256, e), -1);
  }
  RSAKey key;
  EXPECT_EQ(RSA_GenerateKey(&key, 16, 65537), -1) << "too small";
  EXPECT_EQ(RSA_GenerateKey(&key, 8 * RSA_MAX_MODULUS_BYTES + 32, 65537), -1) << "beyond the operations";
  failing_ = true;
  EXPECT_EQ(RSA_GenerateKey(&key, 512, 65537), -1) << "no entropy, no key";
}

TEST(Rsa, KeyGenerationParameters) {
  struct Case {
    const char* name;
    const char* hex;
    int result;
    uint32_t exponent;
  };
  const Case cases[] = {
      {"none", "", 1, 65537},
      {"65537", "0203010001", 1, 65537},
      {"3", "020103", 1, 3},
      {"four content bytes", "020401000001", 1, 0x01000001},
      {"five content bytes", "02050100000001", -1, 0},
      {"not an INTEGER", "040103", -1, 0},
      {"count and length differ", "02030100", -1, 0},
      {"even", "020102", -1, 0},
      {"one", "020101", -1, 0},
      {"zero", "020100", -1, 0},
      {"empty INTEGER", "0200", -1, 0},
      {"header only", "02", -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes p = FromHex(c.hex);
    uint32_t e = 7;
    EXPECT_EQ(RSA_ParseKeyGenParameters(&e, p.empty() ? nullptr : p.data(), int(p.size())), c.result);
    EXPECT_EQ(e, c.result == 1 ? c.exponent : 7u) << "a refusal leaves the exponent alone";
  }
}

// ---- The paddings' boundaries and failure codes, on a 1024-bit key ----

class RsaBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = FixtureKey("1024-2");
    pub_ = PublicHalf(key_);
    k_ = RSA_ModulusBytes(&key_);
    ASSERT_EQ(k_, 128);
  }
  // The k bytes whose public operation gives `block` (a signature of it).
  Bytes RawPrivate(const Bytes& block) {
    BigInt x, y;
    BigInt_FromBytes(&x, block.data(), block.size());
    EXPECT_EQ(RSA_PrivateCRT(&key_, &y, &x), 1);
    Bytes out(static_cast<size_t>(k_));
    BigInt_ToBytesFixed(out.data(), &y, out.size());
    return out;
  }
  // The k bytes whose private operation gives `block` (a ciphertext of it).
  Bytes RawPublic(const Bytes& block) {
    BigInt x, y;
    BigInt_FromBytes(&x, block.data(), block.size());
    EXPECT_EQ(BigInt_ModExp(&y, &x, &key_.e, &key_.n), 1);
    Bytes out(static_cast<size_t>(k_));
    BigInt_ToBytesFixed(out.data(), &y, out.size());
    return out;
  }
  Bytes Modulus() { return IntBytes(key_.n); }

  RSAKey key_, pub_;
  int k_ = 0;
};

TEST_F(RsaBounds, MessageLengthLimits) {
  struct Case {
    const char* name;
    int length, result;
  };
  uint8_t out[256];
  const Bytes m = primitives_tests::PseudoRandomBytes(200, 2);
  for (const Case c : {Case{"v1.5 k - 11", 117, 128}, Case{"v1.5 k - 10", 118, -1}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RSA_PublicEncryptPKCS1(&pub_, out, m.data(), c.length), c.result);
    EXPECT_EQ(RSA_PrivateEncryptPKCS1(&key_, out, m.data(), c.length), c.result);
  }
  for (const Case c : {Case{"OAEP-SHA1 86", 86, 128}, Case{"OAEP-SHA1 87", 87, -1}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RSA_EncryptOAEP(&pub_, RSA_HASH_SHA1, out, m.data(), c.length, nullptr, 0), c.result);
  }
  for (const Case c : {Case{"OAEP-MD5 94", 94, 128}, Case{"OAEP-MD5 95", 95, -1}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RSA_EncryptOAEP(&pub_, RSA_HASH_MD5, out, m.data(), c.length, nullptr, 0), c.result);
  }
  EXPECT_EQ(RSA_EncryptOAEP(&pub_, 2, out, m.data(), 10, nullptr, 0), -1) << "hash selector 2 is no hash here";
}

// Zero padding bytes are drawn again one by one: the block carries none.
class RsaPadding : public primitives_tests::SeededRandomTest {
 protected:
  static void Take(void* context, uint8_t* out, int n) {
    auto* self = static_cast<RsaPadding*>(static_cast<primitives_tests::SeededRandomTest*>(context));
    for (int i = 0; i < n; ++i) out[i] = self->next_ < self->bytes_.size() ? self->bytes_[self->next_++] : 0x77;
  }
  Bytes bytes_;
  size_t next_ = 0;
};

TEST_F(RsaPadding, ZeroPaddingBytesAreDrawnAgain) {
  const RSAKey key = FixtureKey("1024-2");
  const int padLength = 128 - 3 - 10;
  // Every fifth byte comes out zero; the redraws then get a zero once more
  // before 0xAB.
  for (int i = 0; i < padLength; ++i) bytes_.push_back(i % 5 == 0 ? 0 : uint8_t(i + 1));
  for (int i = 0; i < padLength; i += 5) {
    bytes_.push_back(0);
    bytes_.push_back(0xAB);
  }
  seam_.libraryBytes = &RsaPadding::Take;
  const uint8_t message[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  uint8_t ct[128];
  ASSERT_EQ(RSA_PublicEncryptPKCS1(&key, ct, message, 10), 128);
  EXPECT_EQ(next_, bytes_.size()) << "one redraw per zero";
  BigInt c, m;
  BigInt_FromBytes(&c, ct, 128);
  ASSERT_EQ(RSA_PrivateCRT(&key, &m, &c), 1);
  uint8_t block[128];
  BigInt_ToBytesFixed(block, &m, 128);
  for (int i = 0; i < padLength; ++i) {
    EXPECT_EQ(block[2 + i], i % 5 == 0 ? 0xAB : uint8_t(i + 1)) << i;
  }
}

TEST_F(RsaBounds, BlockRemoval) {
  struct Case {
    const char* name;
    int type;       // 1: public removal of a signature, 2: private removal of a ciphertext
    int padLength;  // bytes between the type and the zero
    uint8_t first, second, padByte;
    bool noZero;
    int strayAt;  // index of a padding byte set to 0xFE, or 0
    int result;
  };
  const Case cases[] = {
      {"type 1, 8 bytes", 1, 8, 0, 1, 0xFF, false, 0, 128 - 11},
      {"type 1, 7 bytes", 1, 7, 0, 1, 0xFF, false, 0, -1},
      {"type 1, first byte not zero", 1, 8, 1, 1, 0xFF, false, 0, -1},
      {"type 1, type 2 block", 1, 8, 0, 2, 0xFF, false, 0, -1},
      {"type 1, a byte not FF", 1, 8, 0, 1, 0xFF, false, 5, -1},
      {"type 1, no zero", 1, 125, 0, 1, 0xFF, true, 0, -1},
      {"type 1, all padding but the zero", 1, 125, 0, 1, 0xFF, false, 0, 0},
      {"type 2, 8 bytes", 2, 8, 0, 2, 0x5C, false, 0, 128 - 11},
      {"type 2, 7 bytes", 2, 7, 0, 2, 0x5C, false, 0, -1},
      {"type 2, first byte not zero", 2, 8, 1, 2, 0x5C, false, 0, -1},
      {"type 2, type 1 block", 2, 8, 0, 1, 0x5C, false, 0, -1},
      {"type 2, no zero", 2, 125, 0, 2, 0x5C, true, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes block(128, 0x33);
    block[0] = c.first;
    block[1] = c.second;
    for (int i = 0; i < c.padLength && 2 + i < 128; ++i) block[size_t(2 + i)] = c.padByte;
    if (c.noZero) {
      block[127] = c.padByte;
    } else {
      block[size_t(2 + c.padLength)] = 0;
    }
    if (c.strayAt) block[size_t(c.strayAt)] = 0xFE;
    uint8_t out[128];
    if (c.type == 1) {
      // A first byte of 01 makes a block above n for some keys: the block
      // is then no value this key can produce, refused all the same.
      const Bytes sig = RawPrivate(block);
      EXPECT_EQ(RSA_PublicDecryptPKCS1(&pub_, out, sig.data(), 128), c.result);
    } else {
      const Bytes ct = RawPublic(block);
      EXPECT_EQ(RSA_PrivateDecryptPKCS1(&key_, out, ct.data(), 128), c.result);
    }
    if (c.result > 0) {
      EXPECT_EQ(Bytes(out, out + c.result), Bytes(block.end() - c.result, block.end()));
    }
  }
}

TEST_F(RsaBounds, InputsNotOfTheModulusLength) {
  uint8_t out[256];
  uint8_t sig[128];
  const uint8_t m[3] = {1, 2, 3};
  ASSERT_EQ(RSA_PrivateEncryptPKCS1(&key_, sig, m, 3), 128);
  Bytes longer(sig, sig + 128);
  longer.insert(longer.begin(), 0);
  struct Case {
    const char* name;
    Bytes input;
  };
  const Case cases[] = {
      {"k - 1 bytes", Bytes(sig + 1, sig + 128)},
      {"k + 1 bytes, same value", longer},
      {"n itself", Modulus()},
      {"empty", Bytes()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RSA_PublicDecryptPKCS1(&pub_, out, c.input.data(), int(c.input.size())), -1);
    EXPECT_EQ(RSA_PrivateDecryptPKCS1(&key_, out, c.input.data(), int(c.input.size())), -1);
  }
}

TEST_F(RsaBounds, OaepDecryptionCodes) {
  uint8_t ct[128], out[128];
  const uint8_t m[20] = {9};
  const uint8_t label[] = {'L'};
  ASSERT_EQ(RSA_EncryptOAEP(&pub_, RSA_HASH_SHA1, ct, m, 20, label, 1), 128);
  ASSERT_EQ(RSA_DecryptOAEP(&key_, RSA_HASH_SHA1, out, ct, 128, label, 1), 20);

  Bytes longer(ct, ct + 128);
  longer.insert(longer.begin(), 0);
  // n - 1 is its own ciphertext (odd e); it needs k bytes, one too many.
  Bytes nMinus1 = Modulus();
  nMinus1.back() -= 1;
  // An encoded message whose DB has a byte other than 00 or 01 before the
  // separator; and one whose separator is missing.
  auto encoded = [&](uint8_t separator, size_t at) {
    Bytes em(127, 0);
    uint8_t* seed = em.data();
    uint8_t* db = em.data() + 20;
    sha1_digest(db, nullptr, 0);
    db[at] = separator;
    const Bytes seedBytes = primitives_tests::PseudoRandomBytes(20, 4);
    std::copy(seedBytes.begin(), seedBytes.end(), seed);
    Bytes mask(107);
    RSA_MGF1(RSA_HASH_SHA1, mask.data(), 107, seed, 20);
    for (size_t i = 0; i < 107; ++i) db[i] ^= mask[i];
    Bytes seedMask(20);
    RSA_MGF1(RSA_HASH_SHA1, seedMask.data(), 20, db, 107);
    for (size_t i = 0; i < 20; ++i) seed[i] ^= seedMask[i];
    return RawPublic(em);
  };
  struct Case {
    const char* name;
    Bytes input;
    const uint8_t* label;
    int labelLength, hash, result;
  };
  const Case cases[] = {
      {"40 bytes", Bytes(ct, ct + 40), label, 1, RSA_HASH_SHA1, -1},
      {"k + 1 bytes", longer, label, 1, RSA_HASH_SHA1, -1},
      {"n itself", Modulus(), label, 1, RSA_HASH_SHA1, -1},
      {"wrong label", Bytes(ct, ct + 128), nullptr, 0, RSA_HASH_SHA1, -3},
      {"wrong hash", Bytes(ct, ct + 128), label, 1, RSA_HASH_MD5, -3},
      {"unknown hash", Bytes(ct, ct + 128), label, 1, 3, -1},
      {"decrypted value of k bytes", nMinus1, label, 1, RSA_HASH_SHA1, -2},
      {"stray byte before the separator", encoded(0x02, 60), nullptr, 0, RSA_HASH_SHA1, -3},
      {"no separator", encoded(0x00, 60), nullptr, 0, RSA_HASH_SHA1, -3},
      {"separator last: empty message", encoded(0x01, 106), nullptr, 0, RSA_HASH_SHA1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RSA_DecryptOAEP(&key_, c.hash, out, c.input.data(), int(c.input.size()), c.label, c.labelLength),
              c.result);
  }
}

TEST_F(RsaBounds, PssCodes) {
  uint8_t sig[128];
  int sigLength = 0;
  uint8_t mHash[20] = {1, 2, 3};
  ASSERT_EQ(RSA_SignPSS(&key_, RSA_HASH_SHA1, sig, &sigLength, mHash, 20, 0), 1);
  // emLen 128 (1023 bits): hLen + sLen + 2 <= 128 allows a salt of 106.
  EXPECT_EQ(RSA_SignPSS(&key_, RSA_HASH_SHA1, sig, &sigLength, mHash, 20, 107), -1);
  EXPECT_EQ(RSA_SignPSS(&key_, RSA_HASH_SHA1, sig, &sigLength, mHash, 16, 0), -1) << "hLen of another hash";
  ASSERT_EQ(RSA_SignPSS(&key_, RSA_HASH_SHA1, sig, &sigLength, mHash, 20, 0), 1);
  Bytes longer(sig, sig + 128);
  longer.insert(longer.begin(), 0);
  uint8_t changed[20] = {1, 2, 4};
  Bytes notBc = RawPrivate(Bytes(128, 0x11));
  struct Case {
    const char* name;
    Bytes sig;
    const uint8_t* mHash;
    int saltLength, result;
  };
  const Case cases[] = {
      {"as signed", Bytes(sig, sig + 128), mHash, 0, 1},
      {"changed mHash", Bytes(sig, sig + 128), changed, 0, -5},
      {"other salt length", Bytes(sig, sig + 128), mHash, 1, -5},
      {"k + 1 bytes", longer, mHash, 0, -5},
      {"n itself", Modulus(), mHash, 0, -5},
      {"no BC trailer", notBc, mHash, 0, -5},
      {"salt too long for emLen", Bytes(sig, sig + 128), mHash, 107, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RSA_VerifyPSS(&pub_, RSA_HASH_SHA1, c.mHash, 20, c.sig.data(), int(c.sig.size()), c.saltLength),
              c.result);
  }
}

// RSA_VerifyPKCS1: the whole expected DigestInfo, or the bare digest inside
// it, and nothing else; a signed message of any length up to k - 11.
TEST(Rsa, VerifyPkcs1) {
  const RSAKey key = FixtureKey("2048-2");
  const RSAKey pub = PublicHalf(key);
  const Bytes message = {'a', 'b', 'c'};
  const Bytes info = DigestInfo(Hash::kSha1, message);
  const Bytes digest = Digest(Hash::kSha1, message);
  auto sign = [&](const Bytes& data) {
    Bytes sig(256);
    int sigLength = 0;
    EXPECT_EQ(RSA_SignPKCS1(&key, sig.data(), &sigLength, data.data(), int(data.size())), 1);
    return sig;
  };
  Bytes longer = info;
  longer.push_back(0);
  const Bytes big = primitives_tests::PseudoRandomBytes(120, 9);
  Bytes sigLonger = sign(info);
  sigLonger.insert(sigLonger.begin(), 0);
  struct Case {
    const char* name;
    Bytes signedData, expected, sig;
    int result;
  };
  const Case cases[] = {
      {"DigestInfo", info, info, {}, 1},
      {"bare digest", digest, info, {}, 1},
      {"DigestInfo and one byte more", longer, info, {}, -1},
      {"DigestInfo without its last byte", Bytes(info.begin(), info.end() - 1), info, {}, -1},
      {"bare digest without its last byte", Bytes(digest.begin(), digest.end() - 1), info, {}, -1},
      {"another message", DigestInfo(Hash::kSha1, {'x'}), info, {}, -1},
      {"a signed message above 100 bytes", big, big, {}, 1},
      {"signature of k + 1 bytes", {}, info, sigLonger, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes sig = c.sig.empty() ? sign(c.signedData) : c.sig;
    EXPECT_EQ(RSA_VerifyPKCS1(&pub, c.expected.data(), int(c.expected.size()), sig.data(), int(sig.size())),
              c.result);
  }
}

// ---- Blob decoding ----

// A DER element with a short or two-byte long length.
Bytes Element(uint8_t tag, const Bytes& content) {
  Bytes out = {tag};
  if (content.size() < 128) {
    out.push_back(uint8_t(content.size()));
  } else {
    out.push_back(0x82);
    out.push_back(uint8_t(content.size() >> 8));
    out.push_back(uint8_t(content.size()));
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

Bytes Integer(const Bytes& magnitude) {
  Bytes content = magnitude;
  if (!content.empty() && content[0] & 0x80) content.insert(content.begin(), 0);
  return Element(0x02, content);
}

Bytes Sequence(const std::vector<Bytes>& parts) {
  Bytes content;
  for (const auto& p : parts) content.insert(content.end(), p.begin(), p.end());
  return Element(0x30, content);
}

// A private key with one bit of one field flipped is refused when its blob
// is read, and a record corrupted after reading (a fault in memory) makes
// the private operation refuse rather than release a value that is right
// modulo one prime only. d is not used by the CRT, so a record with a wrong
// d and its coefficient still computes the right power.
TEST(Rsa, OneBitCorruptedPrivateKeysAreRefused) {
  struct Case {
    const char* key;
    KeyField field;
    const char* name;
    int crtResult;  // of RSA_PrivateCRT on the corrupted record
  };
  const Case cases[] = {
      {"2048-2", KeyField::kDP, "dP", RSA_RESULT_UNCHECKED}, {"2048-2", KeyField::kDQ, "dQ", RSA_RESULT_UNCHECKED},
      {"2048-2", KeyField::kQInv, "qInv", RSA_RESULT_UNCHECKED}, {"2048-2", KeyField::kP, "p", RSA_RESULT_UNCHECKED},
      {"2048-2", KeyField::kQ, "q", RSA_RESULT_UNCHECKED},       {"2048-2", KeyField::kD, "d", 1},
      {"1024-3", KeyField::kDP, "dP", RSA_RESULT_UNCHECKED},     {"1024-3", KeyField::kQ, "q", RSA_RESULT_UNCHECKED},
      {"1024-3", KeyField::kQInv, "qInv", RSA_RESULT_UNCHECKED},
  };
  const std::map<std::string, RSAKey> keys = {{"2048-2", FixtureKey("2048-2")}, {"1024-3", FixtureKey("1024-3")}};
  for (const Case& c : cases) {
    const RSAKey& good = keys.at(c.key);
    BigInt x, want, y;
    BigInt_SubWord(&x, &good.n, 12345);
    ASSERT_EQ(BigInt_ModExp(&want, &x, &good.d, &good.n), 1);
    for (const int fromTop : {1, 200, BigInt_BitLength(FieldOf(const_cast<RSAKey*>(&good), c.field)) - 1}) {
      SCOPED_TRACE(std::string(c.key) + " " + c.name + " bit " + std::to_string(fromTop) + " from the top");
      const RSAKey bad = WithBitFlipped(good, c.field, fromTop);
      const Bytes blob = EncodePrivate(bad);
      RSAKey read;
      RSA_ClearKey(&read);
      EXPECT_EQ(RSA_DecodePrivateKey(&read, blob.data(), long(blob.size())), RSA_KEY_INCONSISTENT);
      BigInt_SetWord(&y, 77);
      const int got = RSA_PrivateCRT(&bad, &y, &x);
      EXPECT_EQ(got, c.crtResult);
      if (got == 1) {
        EXPECT_EQ(BigInt_Compare(&y, &want), 0);
      } else {
        BigInt untouched;
        BigInt_SetWord(&untouched, 77);
        EXPECT_EQ(BigInt_Compare(&y, &untouched), 0) << "nothing is released";
      }
      if (c.field == KeyField::kD) {
        // Without the coefficient the operation runs on n and d alone.
        RSAKey plain = bad;
        BigInt_SetWord(&plain.qInv, 0);
        EXPECT_EQ(RSA_PrivateCRT(&plain, &y, &x), RSA_RESULT_UNCHECKED);
      }
      uint8_t signature[RSA_MAX_MODULUS_BYTES];
      int signatureLength = 0;
      const uint8_t digest[20] = {1, 2, 3};
      EXPECT_EQ(RSA_SignPKCS1(&bad, signature, &signatureLength, digest, 20), c.crtResult == 1 ? 1 : -1);
    }
  }
}

// Public keys that read well but serve no one are refused with their own
// codes, and a verification with such a key is not reported as a forgery.
TEST(Rsa, WeakAndOversizedPublicKeys) {
  const RSAKey good = FixtureKey("1024-2");
  struct Case {
    const char* name;
    uint32_t e;
    int decoded;
  };
  const Case cases[] = {
      {"e = 0", 0, RSA_KEY_WEAK_EXPONENT}, {"e = 1", 1, RSA_KEY_WEAK_EXPONENT},
      {"e = 2", 2, RSA_KEY_WEAK_EXPONENT}, {"e = 65536", 65536, RSA_KEY_WEAK_EXPONENT},
      {"e = 3", 3, 1},                     {"e = 65537", 65537, 1},
  };
  const Bytes digest(20, 0x5A);
  const Bytes info = DigestInfo(Hash::kSha1, digest);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RSAKey pub = PublicHalf(good);
    BigInt_SetWord(&pub.e, c.e);
    const Bytes blob = EncodePublic(pub);
    RSAKey read;
    RSA_ClearKey(&read);
    EXPECT_EQ(RSA_DecodePublicKey(&read, blob.data(), long(blob.size())), c.decoded);
    uint8_t out[128];
    EXPECT_EQ(RSA_PublicEncryptPKCS1(&pub, out, info.data(), int(info.size())), c.decoded == 1 ? 128 : -1);
    // With e = 1 the padded block is its own signature.
    Bytes block(128, 0xFF);
    block[0] = 0;
    block[1] = 1;
    block[128 - info.size() - 1] = 0;
    std::copy(info.begin(), info.end(), block.end() - long(info.size()));
    EXPECT_EQ(RSA_VerifyPKCS1(&pub, info.data(), int(info.size()), block.data(), 128),
              c.decoded == 1 ? -1 : RSA_KEY_UNUSABLE);
    // The private half with such an exponent does not serve either.
    RSAKey priv = good;
    BigInt_SetWord(&priv.e, c.e);
    BigInt x, y;
    BigInt_SetWord(&x, 2);
    if (c.e != 3) {
      EXPECT_EQ(RSA_PrivateCRT(&priv, &y, &x), c.decoded == 1 ? 1 : -1);
    }
  }
  const Bytes der = testing_support::ReadFile(FixturePath("4096-4"));
  RSAKey big;
  RSA_ClearKey(&big);
  ASSERT_EQ(RSA_DecodePrivateKey(&big, der.data(), long(der.size())), RSA_KEY_TOO_LONG);
  const RSAKey bigPublic = PublicHalf(big);
  const Bytes blob = EncodePublic(bigPublic);
  RSAKey read;
  RSA_ClearKey(&read);
  EXPECT_EQ(RSA_DecodePublicKey(&read, blob.data(), long(blob.size())), RSA_KEY_TOO_LONG);
  const Bytes signature(512, 0x01);
  EXPECT_EQ(RSA_VerifyPKCS1(&bigPublic, info.data(), int(info.size()), signature.data(), 512), RSA_KEY_UNUSABLE);
  EXPECT_EQ(RSA_VerifyPKCS1(&good, info.data(), int(info.size()), signature.data(), 128), -1) << "a forgery";
}

// Private keys that cannot be right are refused when they are read: an even
// modulus, with a prime of 2 among its fields (which every field check lets
// pass, d mod 1 being 0) or without primes. A small key that is otherwise
// sound still reads. Values: p = 1000003 (and 1000039 for the sound key),
// e = 5, d = e^-1 mod lcm(p - 1, q - 1).
TEST(Rsa, PrivateKeysWithAnEvenModulusAreRefused) {
  struct Case {
    const char* name;
    const char *n, *d, *p, *q, *dP, *dQ, *qInv;
    int result;
  };
  const Case cases[] = {
      {"a prime of 2", "1e8486", "061a81", "0f4243", "02", "061a81", "00", "07a122", RSA_KEY_EVEN_MODULUS},
      {"even modulus, no primes", "1e8486", "061a81", "00", "00", "00", "00", "00", RSA_KEY_EVEN_MODULUS},
      {"small and sound", "e8d725eef5", "1f0b9a96b5", "0f4267", "0f4243", "0927d7", "061a81", "02f794", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> fields = {Integer({0})};
    for (const char* hex : {c.n, "05", c.d, c.p, c.q, c.dP, c.dQ, c.qInv}) fields.push_back(Integer(FromHex(hex)));
    const Bytes blob = Sequence(fields);
    RSAKey k;
    RSA_ClearKey(&k);
    EXPECT_EQ(RSA_DecodePrivateKey(&k, blob.data(), long(blob.size())), c.result);
  }
}

TEST(Rsa, BlobDecodersRefuseMalformedInput) {
  const RSAKey key = FixtureKey("1024-2");
  const Bytes n = IntBytes(key.n), e = IntBytes(key.e), d = IntBytes(key.d), p = IntBytes(key.p),
              q = IntBytes(key.q), dp = IntBytes(key.dP), dq = IntBytes(key.dQ), qi = IntBytes(key.qInv);
  auto priv = [&](const Bytes& version, const std::vector<Bytes>& tail) {
    std::vector<Bytes> parts = {Integer(version), Integer(n), Integer(e), Integer(d), Integer(p),
                                Integer(q),       Integer(dp), Integer(dq), Integer(qi)};
    parts.insert(parts.end(), tail.begin(), tail.end());
    return Sequence(parts);
  };
  const Bytes entry = Sequence({Integer(p), Integer(dp), Integer(qi)});
  Bytes oversized(601, 0x7F);
  Bytes negative = {0x02, 0x01, 0x85};
  Bytes trailing = Sequence({Integer(n), Integer(e), {0x05, 0x00}});
  struct Case {
    const char* name;
    Bytes blob;
    bool isPrivate;
    int result;
  };
  const Case cases[] = {
      {"public, well formed", Sequence({Integer(n), Integer(e)}), false, 1},
      {"public, INTEGER beyond the record", Sequence({Integer(oversized), Integer(e)}), false, -1},
      {"public, e longer than n", Sequence({Integer(e), Integer(n)}), false, -1},
      {"public, negative n", Sequence({negative, Integer(e)}), false, -1},
      {"public, element missing", Sequence({Integer(n)}), false, -1},
      {"public, bytes left inside", trailing, false, -1},
      {"public, not a SEQUENCE", Bytes{0x31, 0x03, 0x02, 0x01, 0x03}, false, -1},
      {"private, well formed", priv({0}, {}), true, 1},
      {"private, version 0 with other primes", priv({0}, {Sequence({entry})}), true, -1},
      {"private, version 1 without other primes", priv({1}, {}), true, -1},
      {"private, version 1 with an empty list", priv({1}, {Sequence({})}), true, -1},
      // Well formed, but the further prime repeats p: the primes no longer
      // multiply to n.
      {"private, version 1 with one prime", priv({1}, {Sequence({entry})}), true, RSA_KEY_INCONSISTENT},
      {"private, version 1 with three primes", priv({1}, {Sequence({entry, entry, entry})}), true, -1},
      {"private, entry of two INTEGERs", priv({1}, {Sequence({Sequence({Integer(p), Integer(dp)})})}), true, -1},
      {"private, INTEGER beyond the record", Sequence({Integer({0}), Integer(n), Integer(e), Integer(oversized)}), true,
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RSAKey k;
    RSA_ClearKey(&k);
    const int got = c.isPrivate ? RSA_DecodePrivateKey(&k, c.blob.data(), long(c.blob.size()))
                                : RSA_DecodePublicKey(&k, c.blob.data(), long(c.blob.size()));
    EXPECT_EQ(got, c.result);
    if (c.result == 1) {
      // Any shorter length cuts the blob: nothing past it is read.
      for (size_t cut = 0; cut < c.blob.size(); ++cut) {
        RSAKey t;
        RSA_ClearKey(&t);
        ASSERT_EQ(c.isPrivate ? RSA_DecodePrivateKey(&t, c.blob.data(), long(cut))
                              : RSA_DecodePublicKey(&t, c.blob.data(), long(cut)),
                  -1)
            << cut;
      }
    }
  }
}

}  // namespace
