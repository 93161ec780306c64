// The crypto toolbox exports against tools we did not write: openssl dgst and
// enc for digests and ciphers, coreutils base64 for the texts; the error
// texts against the tables callers know, typed here as they are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "Codemint.h"
#include "Cp949.h"
#include "TestSupport.h"
#include "VXTCore.h"

namespace {

using testing_support::MachinePath;
using testing_support::RunCommand;
using testing_support::ScratchDir;
using testing_support::ShellQuote;

// 32 hex digits, that is 16 bytes; the same text goes into the configuration file and into
// openssl's -iv.
const char kIv[] = "00112233445566778899aabbccddeeff";
// 16 bytes once decoded; SessionKeyIsTheTextUnderTheConfiguredMask XORs it byte by byte over the
// padded text.
const char kMask[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
// OpenSSL 3 keeps SEED and DES in its legacy provider; the default provider is named as well so
// that other algorithms stay available.
const char kLegacy[] = " -provider legacy -provider default";

std::string Oracle(const std::string& command, const std::string& input = {}) {
  const auto r = RunCommand(command, input);
  EXPECT_EQ(r.exit_code, 0) << command;
  return r.output;
}

// Turns hex text into raw bytes, for instance to get the digest bytes that openssl dgst prints as
// hex.
std::string Bytes(const std::string& hex) {
  const auto b = testing_support::FromHex(hex);
  return std::string(b.begin(), b.end());
}

// The Base64 expected from the library is the coreutils form, unwrapped.
std::string Base64(const std::string& bytes) { return Oracle("base64 -w0", bytes); }

// The core configured with a known IV and session-key mask; returns
// CMX_QXInit's result.
int InitWithSettings() {
  const std::string dir = ScratchDir("conf");
  // The configuration is an INI section holding the IV and mask that the oracles below use too.
  testing_support::WriteFile(dir + "/VXTCore.conf", std::string("[VXTCore]\nCipherIV=") + kIv +
                                                        "\nSessionKeyMask=" + kMask + "\n");
  return CMX_QXInit(MachinePath(dir + "/VXTCore.conf").c_str());
}

// A block the library handed out, taken and released.
std::string Take(char* block, size_t length) {
  // Copies exactly `length` bytes, because cipher output and keys may hold NULs, then gives the
  // block back to the library.
  std::string s(block, length);
  CMX_Free(block);
  return s;
}
std::string TakeText(char* text) {
  // A null text becomes an empty string, so comparisons report instead of crashing; it is still
  // passed to CMX_Free.
  std::string s = text ? text : "";
  CMX_Free(text);
  return s;
}

class CryptoWrappers : public ::testing::Test {
 protected:
  // Each test starts with the core initialised from the known settings and the error triple
  // cleared, because success leaves the triple untouched.
  void SetUp() override {
    ASSERT_EQ(InitWithSettings(), 0);
    InitErrorNum();
  }
};

TEST_F(CryptoWrappers, HashMatchesOpensslDgst) {
  struct Case {
    int algorithm;
    const char* dgst;
  } cases[] = {{2, "md5"}, {4, "sha1"}, {6, "sha256"}, {8, "sha512"}};
  // The texts are the empty input, a short ASCII input and code page 949 Korean followed by ASCII.
  for (const std::string text : {"", "abc", "\xC7\xD1\xB1\xDB text of a page"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.dgst) + " of \"" + text + "\"");
      std::string expected = Oracle(std::string("openssl dgst -r -") + c.dgst, text);
      // openssl dgst -r prints the hex digest, a space and a name, so the text before the first
      // space is the digest.
      expected = expected.substr(0, expected.find(' '));
      char* out = nullptr;
      // Algorithms 2, 4, 6 and 8 are MD5, SHA-1, SHA-256 and SHA-512; the second argument chooses
      // hex (0) or Base64 (1).
      ASSERT_EQ(CMX_QXHash(c.algorithm, 0, text.c_str(), &out), 0);
      EXPECT_EQ(TakeText(out), expected) << "form 0: lower-case hex";
      ASSERT_EQ(CMX_QXHash(c.algorithm, 1, text.c_str(), &out), 0);
      EXPECT_EQ(TakeText(out), Base64(Bytes(expected))) << "form 1: the core's Base64 as it comes";
    }
  }
  EXPECT_EQ(CMX_QXGetErrorNum(), 0) << "success leaves the triple alone";
}

TEST_F(CryptoWrappers, HashFailuresSetTheTriple) {
  char* out = nullptr;
  // For an unknown algorithm the core's own code comes back unchanged, and the error number adds
  // the hash cause 0x5D0000 to it.
  EXPECT_EQ(CMX_QXHash(99, 0, "abc", &out), QX_ERR_ALGORITHM);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CMX_QXGetErrorNum(), 0x5D0000 + QX_ERR_ALGORITHM);
  // rfind with position 0 can only match at the start, so this is a prefix test: the message
  // begins with the core's text.
  EXPECT_EQ(std::string(CMX_QXGetErrorMsg()).rfind(QXGetErrorMsg(QX_ERR_ALGORITHM), 0), 0u)
      << "a library code shows the core's own text";
  // A null text or a null output gives 0x20000; the error number that follows is the one from the
  // last call.
  EXPECT_EQ(CMX_QXHash(4, 0, nullptr, &out), 0x20000);
  EXPECT_EQ(CMX_QXHash(4, 0, "abc", nullptr), 0x20000);
  EXPECT_EQ(CMX_QXGetErrorNum(), 0x5D0000 + 0x20000);
}

TEST_F(CryptoWrappers, SymmetricKeysAreRandomBytes) {
  struct Case {
    int algorithm;
    int length;
  } cases[] = {{10, 16}, {0, 8}, {3, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.algorithm);
    std::set<std::string> keys;
    bool outside_base64_alphabet = false;
    // Eight keys are drawn for each algorithm; the set must end up with eight members, so no two
    // keys are the same.
    for (int i = 0; i < 8; ++i) {
      char* out = nullptr;
      int length = -1;
      // Key generation answers with a reply string, not a code; "OK$" means success.
      ASSERT_STREQ(CMX_QXGenSymKey(c.algorithm, &out, &length), "OK$");
      ASSERT_EQ(length, c.length);
      EXPECT_EQ(out[length], 0) << "one zero byte after the key";
      const std::string key = Take(out, static_cast<size_t>(length));
      // The test fails only if all eight keys hold nothing but Base64 characters, which random
      // bytes almost never do.
      outside_base64_alphabet |= key.find_first_not_of(
                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") !=
                                 std::string::npos;
      keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 8u);
    // Keys made of Base64 characters would carry 6 bits a byte, not 8.
    EXPECT_TRUE(outside_base64_alphabet);
  }
  // Null outputs produce a FAIL reply in code page 949 carrying 0X00160000.
  EXPECT_EQ(cp949::ToUtf8(CMX_QXGenSymKey(10, nullptr, nullptr)), "FAIL$에러가 발생하였습니다.  $0X00160000$");
}

// The key is the text (cut or padded with "0" to 16 bytes) XOR the mask
// that the core's configuration holds.
TEST_F(CryptoWrappers, SessionKeyIsTheTextUnderTheConfiguredMask) {
  const std::string mask = Bytes(kMask);
  struct Case {
    const char* name;
    const char* text;
    std::string counted;
  } cases[] = {
      {"3 characters padded with 13 zeros", "abc", "abc0000000000000"},
      {"20 characters, the first 16 count", "0123456789abcdefWXYZ", "0123456789abcdef"},
      {"exactly 16", "sixteen-bytes-ok", "sixteen-bytes-ok"},
      {"empty", "", "0000000000000000"},
      {"Korean text in code page 949", "\xC7\xD1\xB1\xDB", "\xC7\xD1\xB1\xDB" "000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string key(16, '\0');
    // The expected key is the counted 16 bytes XOR the decoded mask, built the same way the core
    // is described to build it above.
    for (size_t i = 0; i < 16; ++i) key[i] = static_cast<char>(c.counted[i] ^ mask[i]);
    char* out = nullptr;
    ASSERT_EQ(CMX_QXGenSessionKey(c.text, &out), 0);
    const std::string text = TakeText(out);
    // 16 bytes take six groups of four characters in Base64, that is 24, ending with "==".
    EXPECT_EQ(text.size(), 24u);
    EXPECT_EQ(text, Base64(key));
  }
  char* out = nullptr;
  EXPECT_EQ(CMX_QXGenSessionKey(nullptr, &out), 0x20000);
  // With a null text the error number carries 0x0C000000 as its top part.
  EXPECT_EQ(CMX_QXGetErrorNum(), 0x0C000000 + 0x20000);
}

// Deciphering what openssl enciphered and the reverse, for SEED (10) and DES (0).
TEST_F(CryptoWrappers, DataCiphersMatchOpensslEnc) {
  struct Case {
    const char* name;
    int algorithm;
    const char* key_hex;
    const char* enc;
    // Each case takes its IV as hex text; DES uses only the first 16 hex digits, which is 8 bytes,
    // its block size.
    std::string iv;
  } cases[] = {
      {"SEED", 10, "000102030405060708090a0b0c0d0e0f", "seed-cbc", kIv},
      {"DES", 0, "133457799bbcdff1", "des-cbc", std::string(kIv, 16)},
  };
  // The plaintexts are 1, 16 and 25 bytes long; 16 bytes fills SEED's block exactly, so openssl's
  // padding adds a whole block.
  for (const std::string plain : {"x", "sixteen byte txt", "\xC7\xD1\xB1\xDB plain text of a page"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " over " + std::to_string(plain.size()) + " bytes");
      // The library takes the key as Base64 of its raw bytes, while openssl takes the same key as
      // hex through -K.
      const std::string key = Base64(Bytes(c.key_hex));
      // The ciphertext is piped through base64 so the expected value is the text form 0 hands
      // back.
      const std::string expected = Oracle(std::string("openssl enc -") + c.enc + " -K " + c.key_hex + " -iv " + c.iv +
                                              kLegacy + " | base64 -w0",
                                          plain);
      char* out = nullptr;
      int length = -1;
      ASSERT_EQ(CMX_QXEncryptData(c.algorithm, 0, key.c_str(), 0, reinterpret_cast<const unsigned char*>(plain.data()),
                                  static_cast<int>(plain.size()), &out, &length),
                0);
      EXPECT_EQ(out[length], 0);
      EXPECT_EQ(Take(out, static_cast<size_t>(length)), expected);
      // Decryption takes the Base64 text just checked and must give back the plaintext exactly.
      ASSERT_EQ(CMX_QXDecryptData(c.algorithm, 0, key.c_str(), 0, reinterpret_cast<const unsigned char*>(expected.data()),
                                  static_cast<int>(expected.size()), &out, &length),
                0);
      EXPECT_EQ(Take(out, static_cast<size_t>(length)), plain);
    }
  }
}

TEST_F(CryptoWrappers, FileCiphersMatchOpensslEnc) {
  const std::string dir = ScratchDir("files");
  // 126 bytes, which SEED's padding rounds up to 128 bytes of ciphertext.
  const std::string plain = "the document's attachment\n" + std::string(100, '\x7f');
  testing_support::WriteFile(dir + "/plain", plain);
  const std::string key_hex = "0f0e0d0c0b0a09080706050403020100";
  const std::string key = Base64(Bytes(key_hex));
  const std::string enc = "openssl enc -seed-cbc -K " + key_hex + " -iv " + kIv + kLegacy;
  // Raw ciphertext bytes, with no Base64 applied.
  const std::string ciphertext = Oracle(enc, plain);
  struct Case {
    int form;
    const char* decode;  // from the file's text to the sealed bytes
  } cases[] = {{0, "cat"}, {1, "base64 -d"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    ASSERT_EQ(CMX_QXEncryptFile(10, c.form, key.c_str(), 0, MachinePath(dir + "/plain").c_str(),
                                MachinePath(dir + "/enc").c_str()),
              0);
    const auto file = testing_support::ReadFile(dir + "/enc");
    const std::string enciphered(file.begin(), file.end());
    const std::string sealed = Oracle(c.decode, enciphered);
    // Form 1 is the sealed bytes as one line of Base64.
    if (c.form == 1) {
      EXPECT_EQ(enciphered, Base64(sealed));
    }
    // The core's sealed form: magic, openssl's ciphertext, a 32-byte tag.
    ASSERT_EQ(sealed.size(), 12 + ciphertext.size() + 32);
    EXPECT_EQ(sealed.substr(0, 12), "QXSealedFile");
    EXPECT_EQ(sealed.substr(12, ciphertext.size()), ciphertext);
    ASSERT_EQ(CMX_QXDecryptFile(10, c.form, key.c_str(), 0, MachinePath(dir + "/enc").c_str(),
                                MachinePath(dir + "/dec").c_str()),
              0);
    const auto deciphered = testing_support::ReadFile(dir + "/dec");
    EXPECT_EQ(std::string(deciphered.begin(), deciphered.end()), plain);
  }
}

TEST_F(CryptoWrappers, CipherKeysAndFailures) {
  const std::string dir = ScratchDir("keys");
  testing_support::WriteFile(dir + "/plain", "text");
  const std::string in = MachinePath(dir + "/plain");
  const std::string out = MachinePath(dir + "/enc");
  // key8 decodes to 8 bytes and key16 to 16, matching the two key lengths the wrapper checks.
  const std::string key8 = Base64("8bytekey");
  const std::string key16 = Base64("sixteen-byte-key");
  struct Case {
    const char* name;
    int algorithm;
    std::string key;
    std::string in_path;
    int result;
    int error_num;  // cause plus library code afterwards
  } cases[] = {
      {"algorithm 10 with an 8-byte key", 10, key8, in, 0xD0000, 0x0A000000 + 0xD0000},
      {"algorithm 0 with a 16-byte key", 0, key16, in, 0xD0000, 0x0A000000 + 0xD0000},
      {"key that is not Base64", 10, "!!not base64!!", in, 0x660000, 0x0A000000 + 0x660000},
      {"algorithm 0 with 8 bytes proceeds", 0, key8, in, 0, 0},
      {"other algorithms pass any key to the core", 7, key8, in, QX_ERR_ALGORITHM, 0x0A000000 + QX_ERR_ALGORITHM},
      {"missing input file", 10, key16, in + "-missing", QX_ERR_FILE_READ, 0x0A000000 + QX_ERR_FILE_READ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The triple is cleared for each case, because the success case expects 0 and a success leaves
    // any earlier value in place.
    InitErrorNum();
    // The wrapper rejects a key of the wrong length for 10 or 0 with 0xD0000 before calling the
    // core; for algorithm 7 the key reaches the core, which returns its own code.
    EXPECT_EQ(CMX_QXEncryptFile(c.algorithm, 0, c.key.c_str(), 0, c.in_path.c_str(), out.c_str()), c.result);
    EXPECT_EQ(CMX_QXGetErrorNum(), c.error_num);
  }
  InitErrorNum();
  // A decrypt of a file with a wrong-length key gives the same code as encryption, but 0x09000000
  // as the top part.
  EXPECT_EQ(CMX_QXDecryptFile(10, 0, key8.c_str(), 0, in.c_str(), out.c_str()), 0xD0000);
  EXPECT_EQ(CMX_QXGetErrorNum(), 0x09000000 + 0xD0000);

  char* block = nullptr;
  int length = -1;
  const auto* data = reinterpret_cast<const unsigned char*>("text");
  EXPECT_EQ(CMX_QXEncryptData(10, 0, key8.c_str(), 0, data, 4, &block, &length), 0xD0000);
  EXPECT_EQ(CMX_QXGetErrorNum(), 0x06000000 + 0xD0000);
  const auto* not_base64 = reinterpret_cast<const unsigned char*>("te*t");
  // Ciphertext that is not Base64 is reported with the core's QX_ERR_BASE64, not the wrapper's
  // 0x660000.
  EXPECT_EQ(CMX_QXDecryptData(10, 0, key16.c_str(), 0, not_base64, 4, &block, &length), QX_ERR_BASE64);
  EXPECT_EQ(CMX_QXGetErrorNum(), 0x07000000 + QX_ERR_BASE64);
  // A null key fails as a Base64 decode (0x660000), while a negative length or a null output is a
  // parameter error (0x20000).
  EXPECT_EQ(CMX_QXEncryptData(10, 0, nullptr, 0, data, 4, &block, &length), 0x660000);
  EXPECT_EQ(CMX_QXEncryptData(10, 0, key16.c_str(), 0, data, -1, &block, &length), 0x20000);
  EXPECT_EQ(CMX_QXEncryptData(10, 0, key16.c_str(), 0, data, 4, nullptr, &length), 0x20000);
  // None of the failing data calls writes `block` or `length`.
  EXPECT_EQ(block, nullptr) << "nothing is handed out on failure";
  EXPECT_EQ(length, -1);
}

// A failed initialisation is a failure, named as the initialisation.
TEST_F(CryptoWrappers, FailedInitialisationIsReported) {
  const std::string missing = MachinePath(ScratchDir("init") + "/none.conf");
  EXPECT_EQ(CMX_QXInit(missing.c_str()), QX_ERR_CONFIG);
  EXPECT_EQ(CMX_QXGetErrorNum(), 0x01000000 + QX_ERR_CONFIG);
  // This export holds the core's code without the wrapper's top part.
  EXPECT_EQ(CMX_QXVXTCoreGetErrorNum(), QX_ERR_CONFIG);
  const std::string text = TakeText(CMX_GetErrorMsgFromNum(CMX_QXGetErrorNum()));
  // The message has the form operation|cause|library text; with no cause bits set, the middle part
  // is NONE.
  EXPECT_EQ(text, std::string("QXWIInit|NONE|") + QXGetErrorMsg(QX_ERR_CONFIG));
  // The core is initialised again from the good settings after the failed attempt.
  EXPECT_EQ(InitWithSettings(), 0);
}

TEST_F(CryptoWrappers, ErrorTripleExports) {
  SetErrorNum(1, 0x20000, 5);
  // The result is 0x20000 plus 5; the first argument leaves no mark on the number here.
  EXPECT_EQ(CMX_QXGetErrorNum(), 0x20005);
  EXPECT_EQ(InitErrorNum(), 0);
  EXPECT_EQ(CMX_QXGetErrorNum(), 0);
  EXPECT_STREQ(CMX_QXGetErrorMsg(), "NONE");
  // Top byte 0x0D names QXJHash, the cause 0x5D gives the hash text, and with no library code the
  // last part is NONE.
  EXPECT_EQ(TakeText(CMX_GetErrorMsgFromNum(0x0D5D0000)),
            "QXJHash|" + cp949::FromUtf8("해쉬값 생성에 실패하였습니다.") + "|NONE");
  // Neither top byte 0x7F nor cause 0x74 is known, so all three parts are NONE.
  EXPECT_EQ(TakeText(CMX_GetErrorMsgFromNum(0x7F000000 | 0x740000)), "NONE|NONE|NONE");
  EXPECT_EQ(TakeText(CMX_GetErrorMsgFromNum(0x0B000000 | QX_ERR_CIPHER)),
            std::string("QXJDecryptFile|NONE|") + QXGetErrorMsg(QX_ERR_CIPHER));
  EXPECT_STREQ(CMX_QXVersion(), "2.5.0.1");
  // The three copy-protector exports each answer "OK$$".
  for (const char* reply : {CMX_mwxQXCopyProtectorDelete(), CMX_mwxQXCopyProtectorMakeFile(),
                            CMX_mwxQXCopyProtectorMakeData()})
    EXPECT_STREQ(reply, "OK$$");
}

// Every cause text of both tables, as callers have them.
TEST_F(CryptoWrappers, CauseTextsOfBothTables) {
  struct Case {
    uint32_t cause;
    const char* a;  // CMX_QXGetErrorMsg
    const char* b;  // CMX_GetErrorMsgFromNum; null: as a
  } cases[] = {
      {0x01, "서비스 파일이 존재하지 않습니다.", "툴킷 초기화를 수행하지 않았습니다"},
      {0x02, "파라미터 입력값이 적절하지 않습니다.", nullptr},
      {0x03, "프로파일이 존재하지 않습니다.", nullptr},
      {0x04, "파일이 존재하지 않습니다.", nullptr},
      {0x05, "파일 열기에 실패하였습니다.", nullptr},
      {0x06, "파일 정보를 읽어오는데 실패하였습니다.", nullptr},
      {0x07, "파일 읽기에 실패하였습니다", "파일 읽기에 실패하였습니다."},
      {0x08, "잘못된 서명파일입니다.", nullptr},
      {0x09, "세션 정보가 일치 하지 않습니다.(client/server)", nullptr},
      {0x0A, "사용자 DN 값이 일치 하지 않습니다.(client/server)", nullptr},
      {0x0B, "정의되지 않은 인증서 필드입니다.", nullptr},
      {0x0C, "메로리 할당에 실패하였습니다.", "메모리 할당에 실패하였습니다."},
      {0x0D, "잘못된 데이타 포맷입니다.", nullptr},
      {0x0E, "파일 쓰기에 실패하였습니다.", nullptr},
      {0x0F, "입력된 암호데이터 길이가 최소제한 길이(24byte)가 되지 않습니다.", nullptr},
      {0x50, "툴킷 초기화에 실패하였습니다.", nullptr},
      {0x51, "서명값 생성에 실패하였습니다.", nullptr},
      {0x52, "서명값 검증에 실패하였습니다.", nullptr},
      {0x53, "RSA 암호화에 실패하셨습니다.", nullptr},
      {0x54, "RSA 복호화에 실패하셨습니다.", nullptr},
      {0x55, "데이타 암호화에 실패하셨습니다.", nullptr},
      {0x56, "데이타 복호화에 실패하셨습니다.", nullptr},
      {0x57, "세션 Develop에 실패하셨습니다", "세션 Develop에 실패하셨습니다."},
      {0x58, "데이타 파일 암호화에 실패하셨습니다.", nullptr},
      {0x59, "데이타 파일 복호화에 실패하셨습니다.", nullptr},
      {0x5A, "CheckUserIDNumber 에 실패하셨습니다", nullptr},
      {0x5B, "서명된 데이타로부터 인증서 상세정보 가져오기에 실패하였습니다.", nullptr},
      {0x5C, "인증서로부터 상세정보 가져오기에 실패하셨습니다.", nullptr},
      {0x5D, "해쉬값 생성에 실패하였습니다.", nullptr},
      {0x5E, "NONE", nullptr},
      {0x5F, "사용자 등록에 실패하였습니다.", nullptr},
      {0x60, "SMIME 인증서 발급에 실패하였습니다.", nullptr},
      {0x61, "DecryptHashedIV에 실패하였습니다.", nullptr},
      {0x62, "CheckUserInfo 에 실패하였습니다.", nullptr},
      {0x63, "e-Flowdoc 파일 검증에 실패하였습니다.", nullptr},
      {0x64, "e-Flowdoc 파일로부터 DN 값 가져오기에 실패하였습니다.", nullptr},
      {0x65, "Base64 인코딩에 실패하였습니다.", nullptr},
      {0x66, "Base64 디코딩에 실패하였습니다.", nullptr},
      {0x67, "렌덤값 생성에 실패하였습니다.", "랜덤값 생성에 실패하였습니다."},
      {0x68, "e-Flowdoc 파일 검증에 실패하였습니다.", nullptr},
      {0x6F, "HSM 로그인에 실패하셨였니다.", "HSM 로그인에 실패하였습니다."},
      {0x70, "HSM 로그아웃에 실패하셨였니다.", "HSM 로그아웃에 실패하였습니다."},
      {0x71, "인증서 검증에 실패하셨였니다.", "인증서 검증에 실패하였습니다."},
      {0x72, "RSA 파일 암호화에 실패하였습니다.", nullptr},
      {0x73, "암호화 데이터(MultiEnvelop)로 부터 수신자 정보를 얻는데 실패하였습니다.", nullptr},
      {0x00, "NONE", nullptr},
      {0x10, "NONE", nullptr},
      {0xFF, "NONE", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    // Only the cause byte is set, in bits 16 to 23; the first and third arguments are 0.
    SetErrorNum(0, static_cast<int>(c.cause << 16), 0);
    EXPECT_EQ(cp949::ToUtf8(CMX_QXGetErrorMsg()), c.a);
    const std::string b = TakeText(CMX_GetErrorMsgFromNum(static_cast<int>(c.cause << 16)));
    // The second table's text comes between NONE markers, because the number has no operation and
    // no library code.
    EXPECT_EQ(cp949::ToUtf8(b), std::string("NONE|") + (c.b ? c.b : c.a) + "|NONE");
  }
  // Two whole-word causes that only the first table knows.
  struct Whole {
    uint32_t cause;
    const char* a;
  } whole[] = {
      {0x6A000000, "암호화용 프로파일 생성에 실패하였습니다."},
      {0x71000000, "전자 서명문으로 부터 서명자 인증서를 얻는데 실패하였습니다."},
      {0x0C000000, "NONE"},
  };
  for (const Whole& w : whole) {
    SCOPED_TRACE(w.cause);
    // The whole 32-bit value is set; 0x0C000000 has no text of its own here and shows NONE.
    SetErrorNum(0, static_cast<int>(w.cause), 0);
    EXPECT_EQ(cp949::ToUtf8(CMX_QXGetErrorMsg()), w.a);
  }
}

TEST_F(CryptoWrappers, OperationNames) {
  struct Case {
    uint32_t top;
    const char* name;
  } cases[] = {
      {0x01, "QXWIInit"}, {0x02, "QXJSignData"}, {0x03, "QXJVerifyData"}, {0x04, "QXJEnvelopData"},
      {0x05, "QXJDevelopData"}, {0x06, "QXJEncryptDataSharedKey"}, {0x07, "QXJDecryptDataSharedKey"},
      {0x08, "QXJEncryptData"}, {0x09, "QXJDecryptData"}, {0x0A, "QXJEncryptFile"}, {0x0B, "QXJDecryptFile"},
      {0x0C, "QXJGenSymKey"}, {0x0D, "QXJHash"}, {0x0E, "QXJSessionResponse"}, {0x0F, "QXJSessionResponseWithID"},
      {0x10, "QXJSessionResponseWithSignature"}, {0x11, "QXJSessionResponseWithUserInfo"},
      {0x12, "QXJSessionEncrypt"}, {0x13, "QXJSessionDecrypt"}, {0x14, "QXJSessionFileEncrypt"},
      {0x15, "QXJSessionFileDecrypt"}, {0x16, "QXJGetCertInfoFromCert"}, {0x17, "QXJGetCertInfoFromSignedData"},
      {0x18, "QXJVerifyEFlowdocFileAndGetPlainFile"}, {0x50, "QXJCheckUserID"}, {0x51, "QXJSignFile"},
      {0x52, "QXJVerifyFile"}, {0x53, "QXJVerifyDataBin"}, {0x54, "QXJEnvelopFile"}, {0x55, "QXJDevelopFile"},
      {0x56, "QXJEncryptFileSharedKey"}, {0x57, "QXJDecryptFileSharedKey"}, {0x58, "QXJDecryptDataSTI"},
      {0x59, "QXJVerifyEFlowdocFile"}, {0x5A, "QXJGetDNFromEFlowdocFile"}, {0x5B, "QXJIssueSmimeCert"},
      {0x5C, "QXJBase64Encode"}, {0x5D, "QXJBase64Decode"}, {0x5E, "QXJRegisterUser"},
      {0x63, "QXJBase64EncodeFile"}, {0x64, "QXJGenSessionKey"}, {0x65, "QXJEnvelopDataSessionKey"},
      {0x66, "QXJDevelopDataSessionKey"}, {0x6A, "QXJGetEpfFile"}, {0x6B, "QXJRandom"},
      {0x6C, "QXJECSEnvelopData"}, {0x6D, "QXJLoginToToken"}, {0x6E, "QXJLogoutFromToken"},
      {0x6F, "QXJVerifyCert"}, {0x70, "QXJECSEnvelopFile"}, {0x71, "QXJGetCertificateFromSignedData"},
      {0x00, "NONE"}, {0x19, "NONE"}, {0x5F, "NONE"}, {0x72, "NONE"}, {0xFF, "NONE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    // Only the top byte is set, so the cause and library parts are NONE; any top byte missing from
    // the table also gives NONE.
    EXPECT_EQ(TakeText(CMX_GetErrorMsgFromNum(static_cast<int>(c.top << 24))), std::string(c.name) + "|NONE|NONE");
  }
}

}  // namespace
