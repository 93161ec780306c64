// The cipher and hash facade: ciphertexts and digests beside `openssl enc`,
// `openssl dgst`, md5sum, sha1sum and rhash, the published triple-DES and
// SEED blocks, and one table per class with every code and its trace line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationProbe.h"
#include "CLCrypto.h"
#include "CLHash.h"
#include "FacadeTestSupport.h"
#include "WQEncrypt.h"
#include "WQHash.h"

namespace {

using facadetest::Line;
using facadetest::Openssl;
using wiretest::Cp949;
using wiretest::FromHex;
using wiretest::Hex;
using wiretest::Str;
using testing_support::ShellQuote;

// Algorithm and mode numbers passed unchanged to CLCrypto, WQEncrypt and OpensslCipher.
constexpr int kTripleDes = 3011;
constexpr int kSeed = 3020;
constexpr int kCbc = 4;

// The keys of the published examples (tdes-sp800-67.txt, the shared
// seed-rfc4269.txt), used again for the other cases.
const char kTdesKey[] = "0123456789abcdef23456789abcdef01456789abcdef0123";
const char kSeedZeroKey[] = "00000000000000000000000000000000";
const char kSeedCountKey[] = "000102030405060708090a0b0c0d0e0f";

// Any algorithm other than kSeed maps to openssl's triple-DES CBC name.
std::string OpensslCipher(int algorithm) { return algorithm == kSeed ? "seed-cbc" : "des-ede3-cbc"; }

// What `openssl enc` makes of the data (PKCS#5 padding, its default).
std::string OpensslEncrypt(int algorithm, const std::string& keyHex, const std::string& ivHex,
                           const std::string& dataHex) {
  // Openssl gets the data bytes as input and returns the ciphertext as hex, which is compared with
  // Hex output below.
  return Openssl("enc -" + OpensslCipher(algorithm) + " -K " + keyHex + " -iv " + ivHex, FromHex(dataHex));
}

TEST(CipherFacade, CiphertextsMatchOpensslAndThePublishedBlocks) {
  struct Case {
    std::string name;
    int algorithm;
    std::string key;
    std::string iv;
    std::string data;
    std::string firstBlock;  // the published one, with a zero IV; "" when none
  };
  // Only the first record of the triple-DES vector file is used; its KEY, PLAINTEXT and CIPHERTEXT
  // fields are hex.
  const auto tdes = testing_support::ReadVectorFile(testing_support::VectorPath("tdes-sp800-67.txt"), 1).at(0);
  const auto seed = testing_support::ReadVectorFile(testing_support::SharedVectorPath("seed-rfc4269.txt"), 4);
  const std::string sixteen = "00112233445566778899aabbccddeeff";
  std::vector<Case> cases = {
      // With a zero IV the first CBC block is the block cipher's output.
      {"triple DES, SP 800-67 text", kTripleDes, tdes.at("KEY"), "0000000000000000", tdes.at("PLAINTEXT"),
       tdes.at("CIPHERTEXT").substr(0, 16)},
      {"triple DES, 16 bytes gain a whole pad block", kTripleDes, kTdesKey, "1122334455667788", sixteen, ""},
      {"triple DES, empty data is one pad block", kTripleDes, kTdesKey, "1122334455667788", "", ""},
      {"triple DES, 13 bytes", kTripleDes, kTdesKey, "a1a2a3a4a5a6a7a8", "000102030405060708090a0b0c", ""},
      {"SEED, 17 bytes", kSeed, kSeedCountKey, "0f0e0d0c0b0a09080706050403020100",
       "0102030405060708090a0b0c0d0e0f1011", ""},
  };
  for (const char* example : {"B.1", "B.2"}) {
    const auto& r = testing_support::VectorNamed(seed, example);
    // Each SEED example's whole ciphertext is used as firstBlock, and only its first block's
    // length is compared below.
    cases.push_back({std::string("SEED, RFC 4269 ") + example, kSeed, r.at("KEY"), kSeedZeroKey, r.at("PLAINTEXT"),
                     r.at("CIPHERTEXT")});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The round trip through bytes puts the data hex into Hex's own form, so it compares equal to
    // decrypted output.
    const std::string data = Hex(FromHex(c.data));
    const std::string expected = OpensslEncrypt(c.algorithm, c.key, c.iv, data);
    const size_t block = c.algorithm == kSeed ? 16 : 8;
    // PKCS#5 always adds padding, up to the next whole block: 13 bytes give 16, 16 bytes give 24,
    // and empty data gives 8 with triple DES.
    EXPECT_EQ(expected.size() / 2, (data.size() / 2 / block + 1) * block);
    if (!c.firstBlock.empty()) {
      EXPECT_EQ(expected.substr(0, block * 2), c.firstBlock);
    }

    CLCrypto mine;
    ASSERT_EQ(mine.Encrypt(c.algorithm, kCbc, FromHex(c.key), FromHex(c.iv), FromHex(c.data)), 0)
        << Str(mine.GetErrorTrace());
    EXPECT_EQ(Hex(mine.GetOutput()), expected);
    EXPECT_EQ(mine.GetResultCode(), 0);

    // openssl's ciphertext back through the pointer form.
    const ByteString key = FromHex(c.key), iv = FromHex(c.iv), theirs = FromHex(expected);
    CLCrypto back;
    ASSERT_EQ(back.Decrypt(c.algorithm, kCbc, key.getBytes(), key.getLength(), iv.getBytes(), iv.getLength(),
                           theirs.getBytes(), theirs.getLength()),
              0)
        << Str(back.GetErrorTrace());
    EXPECT_EQ(Hex(back.GetOutput()), data);
    EXPECT_EQ(back.GetErrorTrace().getLength(), 0);
  }
}

// Every code of CLCrypto with its one trace line. Refusals made before the
// engine leave resultCode alone; an engine failure leaves the engine's code
// there and its trace as the detail.
TEST(CipherFacade, CodesAndTraceLines) {
  enum Op { kEncrypt, kDecrypt, kEncryptPointers, kDecryptPointers };
  struct Case {
    const char* name;
    Op op;
    int algorithm;
    int mode;
    const char* key;
    const char* ciphertext;  // for decryption
    int code;
    const char* location;
    std::string step;
    bool engineDetail;
    // Default IV for the triple-DES cases; the SEED cases below pass a 16-byte IV.
    const char* iv = "0001020304050607";
    const char* engineText = "";  // part of the engine's detail
  };
  const std::string badAlgorithm = Cp949("지원하지 않는 암호화 알고리즘입니다.");
  const std::string badMode = Cp949("지원하지 않는 암호화 알고리즘 모드입니다.");
  // A ciphertext that is no whole number of blocks cannot be deciphered.
  const Case cases[] = {
      {"encrypt, DES is not offered", kEncrypt, 3000, kCbc, kTdesKey, "", 20, "CLCrypto::Encrypt", badAlgorithm, false},
      {"encrypt, wrong algorithm and mode: the algorithm is named", kEncrypt, 3000, 3, kTdesKey, "", 20,
       "CLCrypto::Encrypt", badAlgorithm, false},
      {"encrypt, ECB is not offered", kEncrypt, kTripleDes, 3, kTdesKey, "", 21, "CLCrypto::Encrypt", badMode, false},
      {"encrypt pointers, SHA-1 is no cipher", kEncryptPointers, 1011, kCbc, kTdesKey, "", 20, "CLCrypto::Encrypt",
       badAlgorithm, false},
      {"encrypt, a key too short for the cipher", kEncrypt, kTripleDes, kCbc, "0011", "", 22, "CLCrypto::Encrypt",
       "encrypt.EncryptData_NoGenKey", true},
      {"decrypt, ARIA is not offered", kDecrypt, 3091, kCbc, kSeedZeroKey, "00", 23, "CLCrypto::Decrypt",
       badAlgorithm, false},
      {"decrypt pointers, OFB is not offered", kDecryptPointers, kSeed, 6, kSeedZeroKey, "00", 24,
       "CLCrypto::Decrypt", badMode, false},
      {"decrypt, ciphertext of a partial block", kDecrypt, kTripleDes, kCbc, kTdesKey, "0011223344", 25,
       "CLCrypto::Decrypt", "encrypt.DecryptData_NoGenKey", true},
      // No padded encryption ends empty: an empty ciphertext fails as a bad
      // pad does.
      {"decrypt, empty ciphertext", kDecrypt, kTripleDes, kCbc, kTdesKey, "", 25, "CLCrypto::Decrypt",
       "encrypt.DecryptData_NoGenKey", true, "0001020304050607", "Final stage; Invalid encrypted data.(3114)"},
      {"decrypt pointers, empty SEED ciphertext", kDecryptPointers, kSeed, kCbc, kSeedCountKey, "", 25,
       "CLCrypto::Decrypt", "encrypt.DecryptData_NoGenKey", true, "000102030405060708090a0b0c0d0e0f",
       "Final stage; Invalid encrypted data.(3114)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteString key = FromHex(c.key), iv = FromHex(c.iv), input = FromHex(c.ciphertext);
    CLCrypto mine;
    int code = -1;
    // The ByteString forms encrypt the fixed bytes 616263 and decrypt the case's ciphertext. The
    // pointer forms pass the case's ciphertext field for both.
    switch (c.op) {
      case kEncrypt: code = mine.Encrypt(c.algorithm, c.mode, key, iv, FromHex("616263")); break;
      case kDecrypt: code = mine.Decrypt(c.algorithm, c.mode, key, iv, input); break;
      case kEncryptPointers:
        code = mine.Encrypt(c.algorithm, c.mode, key.getBytes(), key.getLength(), iv.getBytes(), iv.getLength(),
                            input.getBytes(), input.getLength());
        break;
      case kDecryptPointers:
        code = mine.Decrypt(c.algorithm, c.mode, key.getBytes(), key.getLength(), iv.getBytes(), iv.getLength(),
                            input.getBytes(), input.getLength());
        break;
    }
    EXPECT_EQ(code, c.code);
    std::string detail;
    if (c.engineDetail) {
      // The engine's own text for the same call, word for word.
      WQEncrypt engine;
      ByteString out;
      // The engine is called with the same key, IV and input, so its code and message are the
      // exact expectation. Only kEncrypt goes the encrypt way, and every engine-detail encrypt
      // case uses kEncrypt.
      const int engineCode = c.op == kEncrypt ? engine.EncryptData(c.algorithm, kCbc, key, iv, input, out, 2)
                                              : engine.DecryptData(c.algorithm, kCbc, key, iv, input, out, 2);
      EXPECT_GT(engineCode, 0);
      // After an engine failure, the facade's result code is the engine's own code.
      EXPECT_EQ(mine.GetResultCode(), engineCode);
      detail = Str(engine.getErrorMessage());
      EXPECT_NE(detail.find("WQEncrypt::"), std::string::npos) << detail;
      EXPECT_NE(detail.find(c.engineText), std::string::npos) << detail;
    } else {
      // Refusals made before the engine is reached leave the result code at 0.
      EXPECT_EQ(mine.GetResultCode(), 0);
    }
    // The trace is exactly one line: location, step and code, with the engine's message as detail
    // when there is one.
    EXPECT_EQ(Str(mine.GetErrorTrace()), Line(c.location, c.step, c.code, detail));
    EXPECT_EQ(mine.GetOutput().getLength(), 0);
  }
}

TEST(CipherFacade, WrongKeyFailsThePaddingOrGivesOtherBytes) {
  CLCrypto enc;
  const ByteString data = FromHex("000102030405060708090a0b0c0d0e0f");
  ASSERT_EQ(enc.Encrypt(kTripleDes, kCbc, FromHex(kTdesKey), FromHex("0000000000000000"), data), 0);
  // 16 bytes of data with full-block PKCS#5 padding give 24 bytes of ciphertext.
  EXPECT_EQ(enc.GetOutput().getLength(), 24);
  std::string otherKey = kTdesKey;
  // Changing the first hex digit gives a different key of the same length.
  otherKey[0] = 'f';
  CLCrypto dec;
  const int code = dec.Decrypt(kTripleDes, kCbc, FromHex(otherKey), FromHex("0000000000000000"), enc.GetOutput());
  // A wrong key may still end in bytes that happen to pass the padding check, so either outcome is
  // accepted. A success must not return the data, and a failure must be 25.
  if (code == 0) {
    EXPECT_NE(Hex(dec.GetOutput()), Hex(data));
  } else {
    EXPECT_EQ(code, 25);
  }
}

TEST(CipherFacade, RandomGivesFreshBytesOfTheLength) {
  CLCrypto a, b;
  ASSERT_EQ(a.Random(24), 0);
  ASSERT_EQ(b.Random(24), 0);
  EXPECT_EQ(a.GetRandom().getLength(), 24);
  // Two separate 24-byte draws are expected to differ.
  EXPECT_NE(Hex(a.GetRandom()), Hex(b.GetRandom()));
  // Zero and negative lengths succeed with no bytes rather than failing.
  for (int length : {0, -5}) {
    CLCrypto none;
    EXPECT_EQ(none.Random(length), 0);
    EXPECT_EQ(none.GetRandom().getLength(), 0);
  }
}

// Digests of buffers beside openssl dgst and rhash (HAS-160), and the
// FIPS 180-2 value for "abc" from the shared vector file.
TEST(HashFacade, DigestsMatchTheOracles) {
  struct Case {
    const char* name;
    int algorithm;
    std::string data;
  };
  const Case cases[] = {
      {"MD5 of abc", 1002, "abc"},
      {"SHA-1 of abc", 1011, "abc"},
      {"HAS-160 of abc", 1020, "abc"},
      {"SHA-1 of nothing", 1011, ""},
      {"HAS-160 of 100 bytes", 1020, std::string(100, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLHash mine;
    ASSERT_EQ(mine.MakeHash(c.algorithm, ByteString(c.data.data(), static_cast<int>(c.data.size()))), 0)
        << Str(mine.GetErrorTrace());
    // The expected digest is the hex from the outside tool chosen for each algorithm.
    EXPECT_EQ(Hex(mine.GetHash()), facadetest::OracleDigest(c.algorithm, c.data));
  }
  CLHash abc;
  ASSERT_EQ(abc.MakeHash(1011, ByteString("abc")), 0);
  const auto sha1 = testing_support::ReadVectorFile(testing_support::SharedVectorPath("sha1-fips180-2.txt"), 4);
  // The SHA-1 of "abc" is also checked against the published FIPS 180-2 value taken from the
  // shared vector file.
  EXPECT_EQ(Hex(abc.GetHash()), testing_support::VectorNamed(sha1, "\"abc\"").at("MD"));
}

// Files around the chunk size, each algorithm, beside md5sum, sha1sum and
// rhash; and the buffer form agrees on the same bytes.
TEST(HashFacade, FilesInChunksMatchTheOracles) {
  const std::string dir = testing_support::ScratchDir("hash_files");
  // The sizes cover empty, one byte, one below 8192, exactly 8192, one above, three whole 8192
  // blocks, and a partial tail.
  for (int size : {0, 1, 8191, 8192, 8193, 3 * 8192, 20000}) {
    std::string bytes(static_cast<size_t>(size), '\0');
    // A fixed byte pattern from (i * 131 + 7) & 0xff that runs through every byte value, so files
    // differ in content as well as length.
    for (int i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((i * 131 + 7) & 0xff);
    const std::string path = dir + "/f" + std::to_string(size);
    testing_support::WriteFile(path, bytes);
    for (int algorithm : {1002, 1011, 1020}) {
      SCOPED_TRACE(std::to_string(size) + " bytes, algorithm " + std::to_string(algorithm));
      CLHash file;
      ASSERT_EQ(file.MakeHashBig(algorithm, path.c_str()), 0) << Str(file.GetErrorTrace());
      EXPECT_EQ(Hex(file.GetHash()), facadetest::OracleFileDigest(algorithm, path));
      CLHash buffer;
      ASSERT_EQ(buffer.MakeHash(algorithm, ByteString(bytes.data(), size)), 0);
      EXPECT_EQ(Hex(buffer.GetHash()), Hex(file.GetHash()));
    }
  }
}

// The staged digest's record is the largest block the method asks for, so
// starving allocations of a chunk's size fails the start of the digest.
TEST(HashFacade, CodesAndTraceLines) {
  const std::string dir = testing_support::ScratchDir("hash_codes");
  testing_support::WriteFile(dir + "/small", "abc");
  const std::string unsupported = Cp949("지원하지 않는 Hash 알고리즘입니다.");
  const std::string unread = Cp949("파일을 읽지 못했습니다.");
  std::string initDetail;
  {
    // The engine's own failure text under the same starvation is captured first, to serve as the
    // expected detail.
    const allocation_probe::FailFrom starve(CLHash::kChunk + 1);
    WQHash engine;
    EXPECT_EQ(engine.DigestData_Init(1011), 1);
    initDetail = Str(engine.getErrorMessage());
  }
  EXPECT_NE(initDetail.find("WQHash::DigestData_Init"), std::string::npos) << initDetail;
  struct Case {
    const char* name;
    bool big;
    int algorithm;
    std::string path;
    bool starve;
    int code;
    int resultCode;
    std::string line;
  };
  const Case cases[] = {
      {"SHA-256 is not offered", false, 1012, "", false, 80, 0, Line("CLHash::MakeHash", unsupported, 80, "")},
      {"MD2 is not offered", false, 1000, "", false, 80, 0, Line("CLHash::MakeHash", unsupported, 80, "")},
      {"file, SHA-256 is not offered before the file is looked at", true, 1012, dir + "/missing", false, 80, 0,
       Line("CLHash::MakeHashBig", unsupported, 80, "")},
      {"file, missing", true, 1011, dir + "/missing", false, 81, 0, Line("CLHash::MakeHashBig", unread, 81, "")},
      {"file, a folder opens but does not read", true, 1011, dir, false, 81, 0,
       Line("CLHash::MakeHashBig", unread, 81, "")},
      {"file, no memory for the digest", true, 1011, dir + "/small", true, 81, 1,
       Line("CLHash::MakeHashBig", "wqHash.DigestData_Init", 81, initDetail)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLHash mine;
    int code;
    if (c.starve) {
      const allocation_probe::FailFrom starve(CLHash::kChunk + 1);
      code = mine.MakeHashBig(c.algorithm, c.path.c_str());
    } else {
      // The buffer form always digests "abc", so only its algorithm is tested here.
      code = c.big ? mine.MakeHashBig(c.algorithm, c.path.c_str()) : mine.MakeHash(c.algorithm, ByteString("abc"));
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(mine.GetResultCode(), c.resultCode);
    EXPECT_EQ(Str(mine.GetErrorTrace()), c.line);
    EXPECT_EQ(mine.GetHash().getLength(), 0);
  }
  CLHash null;
  // A null path is refused with 81, the same code as an unreadable file.
  EXPECT_EQ(null.MakeHashBig(1011, nullptr), 81);
}

}  // namespace
