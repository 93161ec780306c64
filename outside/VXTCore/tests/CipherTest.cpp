// Digests, ciphers and random bytes by algorithm number, against openssl
// dgst/enc and coreutils base64.
#include "CoreTestSupport.h"

#include <unistd.h>

#include <gtest/gtest.h>

using namespace coretest;
using testing_support::FromHex;
using testing_support::ReadFile;
using testing_support::MachinePath;
using testing_support::ScratchDir;
using testing_support::ShellQuote;
using testing_support::ToHex;
using testing_support::WriteFile;

namespace {

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }
const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
// OpenSSL 3 keeps RIPEMD-160, SEED and DES in the legacy provider. Naming providers replaces the
// default set, so the default provider is listed again.
const char kLegacy[] = " -provider legacy -provider default";

}  // namespace

TEST(CoreCipher, HashNumbersMatchOpensslDgst) {
  ASSERT_EQ(InitCore(), 0);
  struct Case {
    int algorithm;
    const char* dgst;
  } cases[] = {{2, "md5"}, {3, "rmd160"}, {4, "sha1"}, {6, "sha256"}, {7, "sha384"}, {8, "sha512"}, {9, "sha224"}};
  // The data is empty, short, or contains NUL and 0xFF bytes. The explicit length 11 keeps the
  // embedded NUL.
  for (const std::string& data : {std::string(), std::string("abc"), std::string("\x00\xff key text", 11)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.dgst) + " of " + std::to_string(data.size()) + " bytes");
      unsigned char* out = nullptr;
      int n = 0;
      // Empty input is passed as nullptr with length 0.
      ASSERT_EQ(QXHash(c.algorithm, 0, data.empty() ? nullptr : U(data), static_cast<int>(data.size()), &out, &n), 0)
          << LastError();
      const std::string hex = ToHex(Take(out, n));
      std::string expected = Oracle(std::string("openssl dgst -r -") + c.dgst + kLegacy, data);
      // dgst -r prints the hex digest, a space and the input's name, so only the text up to the
      // space is kept.
      expected = expected.substr(0, expected.find(' '));
      EXPECT_EQ(hex, expected);
      // Form 1 returns Base64 of the same digest, compared with coreutils' encoding of the raw
      // digest bytes.
      ASSERT_EQ(QXHash(c.algorithm, 1, U(data), static_cast<int>(data.size()), &out, &n), 0);
      EXPECT_EQ(Str(Take(out, n)) + "\n", Oracle("base64 -w0; echo", Str(FromHex(expected))));
    }
  }
  unsigned char* out = nullptr;
  int n = 0;
  EXPECT_EQ(QXHash(5, 0, U("a"), 1, &out, &n), QX_ERR_ALGORITHM);
  EXPECT_EQ(QXHash(99, 0, U("a"), 1, &out, &n), QX_ERR_ALGORITHM);
}

TEST(CoreCipher, DataCiphersMatchOpensslEnc) {
  const std::string iv = "00112233445566778899aabbccddeeff";
  ASSERT_EQ(InitCore("CipherIV=" + iv + "\n"), 0);
  struct Case {
    const char* name;
    int algorithm;
    std::string key_hex;
    const char* enc;
    std::string iv_hex;
  } cases[] = {
      {"SEED", 10, "0f1e2d3c4b5a69788796a5b4c3d2e1f0", "seed-cbc", iv},
      {"DES", 0, "133457799bbcdff1", "des-cbc", iv.substr(0, 16)},
  };
  // 16 bytes is one whole block, so PKCS padding adds a full extra block, as openssl does.
  for (const std::string& data : {std::string("x"), std::string(16, 'a'), std::string("plain text of the page")}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " over " + std::to_string(data.size()) + " bytes");
      const Bytes key = FromHex(c.key_hex);
      const std::string expected =
          Oracle(std::string("openssl enc -") + c.enc + " -K " + c.key_hex + " -iv " + c.iv_hex + kLegacy, data);
      unsigned char* out = nullptr;
      int n = 0;
      ASSERT_EQ(QXEncrypt(c.algorithm, 0, key.data(), static_cast<int>(key.size()), U(data),
                          static_cast<int>(data.size()), &out, &n),
                0)
          << LastError();
      EXPECT_EQ(Str(Take(out, n)), expected);
      ASSERT_EQ(QXEncrypt(c.algorithm, 1, key.data(), static_cast<int>(key.size()), U(data),
                          static_cast<int>(data.size()), &out, &n),
                0);
      const std::string text = Str(Take(out, n));
      // Form 1 output is Base64 of the same ciphertext bytes.
      EXPECT_EQ(Oracle("base64 -d", text), expected);
      ASSERT_EQ(QXDecrypt(c.algorithm, 1, key.data(), static_cast<int>(key.size()), U(text),
                          static_cast<int>(text.size()), &out, &n),
                0);
      EXPECT_EQ(Str(Take(out, n)), data);
      ASSERT_EQ(QXDecrypt(c.algorithm, 0, key.data(), static_cast<int>(key.size()), U(expected),
                          static_cast<int>(expected.size()), &out, &n),
                0);
      EXPECT_EQ(Str(Take(out, n)), data);
    }
  }
  const Bytes k16(16, 7), k8(8, 7);
  unsigned char* out = nullptr;
  int n = 0;
  struct Refusal {
    const char* name;
    int result;
    int expected;
  } refusals[] = {
      {"SEED with an 8-byte key", QXEncrypt(10, 0, k8.data(), 8, U("abc"), 3, &out, &n), QX_ERR_KEY_LENGTH},
      {"DES with a 16-byte key", QXEncrypt(0, 0, k16.data(), 16, U("abc"), 3, &out, &n), QX_ERR_KEY_LENGTH},
      {"unknown algorithm", QXEncrypt(77, 0, k16.data(), 16, U("abc"), 3, &out, &n), QX_ERR_ALGORITHM},
      {"not whole blocks", QXDecrypt(10, 0, k16.data(), 16, U("abc"), 3, &out, &n), QX_ERR_CIPHER},
      {"not Base64", QXDecrypt(10, 1, k16.data(), 16, U("a*c="), 4, &out, &n), QX_ERR_BASE64},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.result, r.expected);
  }
}

TEST(CoreCipher, FileCiphersMatchOpensslEnc) {
  ASSERT_EQ(InitCore(), 0);
  const std::string dir = ScratchDir("files");
  std::string content;
  // 5000 bytes is not a whole number of 16-byte blocks, so the last block is padded.
  for (int i = 0; i < 5000; ++i) content += static_cast<char>(i * 7);
  WriteFile(dir + "/org", content);
  // The web control's file cipher: the first 16 bytes of SHA-1 of the key text.
  unsigned char* digest = nullptr;
  int dn = 0;
  // Algorithm 4 is SHA-1, whose 20-byte digest gives the 16-byte SEED key.
  ASSERT_EQ(QXHash(4, 0, U("key text"), 8, &digest, &dn), 0);
  const Bytes key = Take(digest, dn);
  ASSERT_EQ(QXEncryptFile(10, 0, key.data(), 16, MachinePath(dir + "/org").c_str(), MachinePath(dir + "/enc").c_str()), 0);
  const std::string key_hex = ToHex(key.data(), 16);
  // The sealed file: magic, the ciphertext openssl reads, a 32-byte tag.
  const std::string sealed = Str(ReadFile(dir + "/enc"));
  // The file must hold more than the 12-byte magic and the 32-byte tag.
  ASSERT_GT(sealed.size(), 12u + 32u);
  EXPECT_EQ(sealed.substr(0, 12), "QXSealedFile");
  WriteFile(dir + "/enc-body", sealed.substr(12, sealed.size() - 12 - 32));
  // With no CipherIV configured, the test expects the ciphertext between the magic and the tag to
  // open with an all-zero IV.
  EXPECT_EQ(Oracle("openssl enc -d -seed-cbc -K " + key_hex + " -iv 00000000000000000000000000000000 -in " +
                   ShellQuote(dir + "/enc-body") + kLegacy),
            content);
  ASSERT_EQ(QXDecryptFile(10, 0, key.data(), 16, MachinePath(dir + "/enc").c_str(), MachinePath(dir + "/dec").c_str()), 0);
  EXPECT_EQ(Str(ReadFile(dir + "/dec")), content);
  EXPECT_EQ(QXDecryptFile(10, 0, key.data(), 16, MachinePath(dir + "/missing").c_str(), MachinePath(dir + "/dec").c_str()), QX_ERR_FILE_READ);
  // An output path in a folder that does not exist fails the write.
  EXPECT_EQ(QXEncryptFile(10, 0, key.data(), 16, MachinePath(dir + "/org").c_str(), MachinePath(dir + "/no/such/folder/x").c_str()),
            QX_ERR_FILE_WRITE);
  // The output takes its name: a link planted there is replaced, not written
  // through.
  WriteFile(dir + "/victim", "kept");
  ASSERT_EQ(symlink((dir + "/victim").c_str(), (dir + "/planted").c_str()), 0);
  ASSERT_EQ(QXEncryptFile(10, 0, key.data(), 16, MachinePath(dir + "/org").c_str(), MachinePath(dir + "/planted").c_str()), 0);
  // The link's target keeps its content. The link's path now holds a sealed file byte for byte
  // equal to enc, so the same key and IV give the same output.
  EXPECT_EQ(Str(ReadFile(dir + "/victim")), "kept");
  EXPECT_EQ(Str(ReadFile(dir + "/planted")), Str(ReadFile(dir + "/enc")));
}

// Sealed files know their key: a wrong key, another configured IV or any
// change fails with the cipher error and writes nothing, where the bare
// ciphertext let about one wrong key in 256 through with other bytes. Bare
// ciphertexts written before still open.
TEST(CoreCipher, SealedFilesRefuseWrongKeysAndChanges) {
  const std::string iv_hex = "00112233445566778899aabbccddeeff";
  const std::string dir = ScratchDir("sealed");
  std::string content;
  for (int i = 0; i < 1283; ++i) content += static_cast<char>(i * 11);
  WriteFile(dir + "/org", content);
  struct Cipher {
    int algorithm;
    size_t key_size;
    const char* openssl;
  } ciphers[] = {{10, 16, "seed-cbc"}, {0, 8, "des-cbc"}};
  for (const Cipher& c : ciphers) {
    SCOPED_TRACE(c.openssl);
    // Initialised again for each cipher because the last step of the loop switches to another IV.
    ASSERT_EQ(InitCore("CipherIV=" + iv_hex + "\n"), 0);
    Bytes key(c.key_size);
    // The key bytes are 0xA5 ^ (i * 29), so each position differs from the next.
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(0xA5 ^ (i * 29));
    const int n = static_cast<int>(c.key_size);
    const std::string enc = dir + "/enc", out = dir + "/out";
    ASSERT_EQ(QXEncryptFile(c.algorithm, 0, key.data(), n, MachinePath(dir + "/org").c_str(), MachinePath(enc).c_str()),
              0);
    // Removes out first so that a file left by an earlier call is not mistaken for new output.
    auto open = [&](const std::string& in, const Bytes& k) {
      unlink(out.c_str());
      return QXDecryptFile(c.algorithm, 0, k.data(), n, MachinePath(in).c_str(), MachinePath(out).c_str());
    };
    ASSERT_EQ(open(enc, key), 0);
    EXPECT_EQ(Str(ReadFile(out)), content);

    // Wrong keys: each differs from the right one in its first bytes.
    int accepted = 0;
    for (uint32_t i = 1; i <= 300; ++i) {
      Bytes wrong = key;
      // i is spread over the first four key bytes, low byte first. For example, i = 1 flips bit 0
      // of byte 0, and i = 257 flips bit 0 of both byte 0 and byte 1.
      for (int b = 0; b < 4; ++b) wrong[b] ^= static_cast<uint8_t>(i >> (8 * b));
      // A wrong key counts as accepted if it gives any other result, or if it leaves an output
      // file behind.
      if (open(enc, wrong) != QX_ERR_CIPHER || access(out.c_str(), F_OK) == 0) ++accepted;
    }
    EXPECT_EQ(accepted, 0);

    const std::string sealed = Str(ReadFile(enc));
    struct Change {
      const char* name;
      std::string bytes;
    } changes[] = {
        {"magic byte flipped", std::string(1, static_cast<char>(sealed[0] ^ 1)) + sealed.substr(1)},
        {"ciphertext byte flipped", sealed.substr(0, 500) + static_cast<char>(sealed[500] ^ 0x80) + sealed.substr(501)},
        {"last ciphertext byte flipped", sealed.substr(0, sealed.size() - 33) +
                                             static_cast<char>(sealed[sealed.size() - 33] ^ 1) +
                                             sealed.substr(sealed.size() - 32)},
        {"tag byte flipped", sealed.substr(0, sealed.size() - 1) + static_cast<char>(sealed.back() ^ 1)},
        {"cut by 4 bytes", sealed.substr(0, sealed.size() - 4)},
        {"cut by a block", sealed.substr(0, sealed.size() - 16)},
        {"a block more", sealed + std::string(16, 'x')},
        {"magic alone", sealed.substr(0, 12)},
    };
    for (const Change& ch : changes) {
      SCOPED_TRACE(ch.name);
      WriteFile(dir + "/changed", ch.bytes);
      EXPECT_EQ(open(dir + "/changed", key), QX_ERR_CIPHER);
      EXPECT_NE(access(out.c_str(), F_OK), 0) << "nothing written";
    }

    // A bare ciphertext, the form written before, opens as it did.
    WriteFile(dir + "/bare", Oracle(std::string("openssl enc -") + c.openssl + " -K " + ToHex(key.data(), key.size()) +
                                        " -iv " + iv_hex.substr(0, 2 * c.key_size) + kLegacy,
                                    content));
    ASSERT_EQ(open(dir + "/bare", key), 0);
    EXPECT_EQ(Str(ReadFile(out)), content);

    // The IV is covered too: the core set up with another one refuses.
    ASSERT_EQ(InitCore("CipherIV=ffeeddccbbaa99887766554433221100\n"), 0);
    EXPECT_EQ(open(enc, key), QX_ERR_CIPHER);
  }
}

TEST(CoreCipher, SharedKeyDeciphersWithTheConfiguredKey) {
  struct Case {
    const char* name;
    std::string setting;
    std::string key_hex;
    std::string iv_hex;
  } cases[] = {
      // "VXTCoreSharedKey" / "VXTCoreSharedIV0": the built-in defaults.
      {"built-in default", "", ToHex(Bytes{'V', 'X', 'T', 'C', 'o', 'r', 'e', 'S', 'h', 'a', 'r', 'e', 'd', 'K', 'e', 'y'}),
       ToHex(Bytes{'V', 'X', 'T', 'C', 'o', 'r', 'e', 'S', 'h', 'a', 'r', 'e', 'd', 'I', 'V', '0'})},
      {"configured", "SharedKey=000102030405060708090a0b0c0d0e0f\nSharedKeyIV=f0e0d0c0b0a090807060504030201000\n",
       "000102030405060708090a0b0c0d0e0f", "f0e0d0c0b0a090807060504030201000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty setting leaves the built-in key and IV in place.
    ASSERT_EQ(InitCore(c.setting), 0);
    const std::string password = "profile password";
    const std::string text = Oracle("openssl enc -seed-cbc -K " + c.key_hex + " -iv " + c.iv_hex + kLegacy +
                                        " | base64 -w0",
                                    password);
    unsigned char* out = nullptr;
    int n = 0;
    // Form 1 means the input is Base64 text.
    ASSERT_EQ(QXDecryptSK(10, 1, U(text), static_cast<int>(text.size()), &out, &n), 0) << LastError();
    EXPECT_EQ(Str(Take(out, n)), password);
  }
}

TEST(CoreCipher, SessionKeyMaskIsTheConfiguredSetting) {
  struct Case {
    const char* name;
    std::string setting;
    std::string mask_hex;
  } cases[] = {
      // "VXTCoreSessionMk": the built-in default every party shares.
      {"built-in default", "", ToHex(Bytes{'V', 'X', 'T', 'C', 'o', 'r', 'e', 'S', 'e', 's', 's', 'i', 'o', 'n', 'M', 'k'})},
      {"configured", "SessionKeyMask=00112233445566778899AABBCCDDEEFF\n", "00112233445566778899aabbccddeeff"},
  };
  // Sixteen ASCII characters used as raw bytes, not decoded as hex.
  const Bytes text = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(InitCore(c.setting), 0);
    unsigned char key[16];
    ASSERT_EQ(QXMaskSessionKey(text.data(), 16, key), 0) << LastError();
    const Bytes mask = FromHex(c.mask_hex);
    // For example, with the configured mask, byte 1 is '1' (0x31) XOR 0x11, which gives 0x20.
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(key[i], text[i] ^ mask[i]) << i;
  }
  unsigned char key[16];
  // The length must be exactly 16 bytes, and null input or output pointers are refused.
  EXPECT_EQ(QXMaskSessionKey(text.data(), 15, key), QX_ERR_ARGUMENT);
  EXPECT_EQ(QXMaskSessionKey(nullptr, 16, key), QX_ERR_ARGUMENT);
  EXPECT_EQ(QXMaskSessionKey(text.data(), 16, nullptr), QX_ERR_ARGUMENT);
}

TEST(CoreCipher, RandomBytesAndText) {
  ASSERT_EQ(InitCore(), 0);
  unsigned char* a = nullptr;
  unsigned char* b = nullptr;
  ASSERT_EQ(QXRandom(0, 0, 16, &a), 0);
  ASSERT_EQ(QXRandom(0, 0, 16, &b), 0);
  // Two 16-byte draws must differ.
  EXPECT_NE(Take(a, 16), Take(b, 16));
  ASSERT_EQ(QXRandom(0, 1, 16, &a), 0);
  // Form 1 is read as a C string, so it must end in a terminator. Decoding it gives 16 bytes.
  const std::string text = reinterpret_cast<char*>(a);
  QXFree(a);
  EXPECT_EQ(Oracle("base64 -d | wc -c", text), "16\n");
  // A length of 0 and a first argument of 1 are both refused.
  EXPECT_EQ(QXRandom(0, 0, 0, &a), QX_ERR_ARGUMENT);
  EXPECT_EQ(QXRandom(1, 0, 8, &a), QX_ERR_ARGUMENT);
}

// The hashed-IV cipher is CBC under the key with SHA-256(key) as the IV:
// openssl enc with that IV (its digest from openssl dgst) gives the same
// bytes, and the core opens what openssl made.
TEST(CoreCipher, HashedIvCipherMatchesOpensslEncWithTheKeyDigest) {
  ASSERT_EQ(InitCore(), 0);
  struct Case {
    const char* name;
    int algorithm;
    std::string key_hex;
    const char* enc;
    size_t iv_hex_digits;
  } cases[] = {
      {"SEED", 10, "0f1e2d3c4b5a69788796a5b4c3d2e1f0", "seed-cbc", 32},
      {"DES", 0, "133457799bbcdff1", "des-cbc", 16},
  };
  const std::string data = "plain text of the page";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes key = FromHex(c.key_hex);
    std::string digest = Oracle("openssl dgst -sha256 -r", Str(key));
    // SEED takes the first 32 hex digits (16 bytes) of SHA-256(key) as its IV, and DES takes the
    // first 16 (8 bytes).
    const std::string iv = digest.substr(0, c.iv_hex_digits);
    const std::string expected =
        Oracle(std::string("openssl enc -") + c.enc + " -K " + c.key_hex + " -iv " + iv + kLegacy, data);
    unsigned char* out = nullptr;
    int n = 0;
    ASSERT_EQ(QXEncryptHashedIV(c.algorithm, 0, key.data(), static_cast<int>(key.size()), U(data),
                                static_cast<int>(data.size()), &out, &n),
              0)
        << LastError();
    EXPECT_EQ(Str(Take(out, n)), expected);
    // openssl's bytes, Base64 encoded, to test form 1 decryption.
    const std::string text = Oracle("base64 -w0", expected);
    ASSERT_EQ(QXDecryptHashedIV(c.algorithm, 1, key.data(), static_cast<int>(key.size()), U(text),
                                static_cast<int>(text.size()), &out, &n),
              0)
        << LastError();
    EXPECT_EQ(Str(Take(out, n)), data);
    // The configured IV is not what this cipher uses.
    ASSERT_EQ(QXEncrypt(c.algorithm, 0, key.data(), static_cast<int>(key.size()), U(data),
                        static_cast<int>(data.size()), &out, &n),
              0);
    // QXEncrypt uses the configured IV rather than the key's digest, so its output differs.
    EXPECT_NE(Str(Take(out, n)), expected);
  }
  unsigned char* out = nullptr;
  int n = 0;
  const Bytes short_key(15, 1);
  // A 15-byte key is refused, and out stays null.
  EXPECT_EQ(QXEncryptHashedIV(10, 0, short_key.data(), 15, U(data), 3, &out, &n), QX_ERR_KEY_LENGTH);
  EXPECT_EQ(out, nullptr);
}

// Data files are `openssl enc -pbkdf2 -md sha256` files: each side opens
// what the other wrote, in binary and in Base64 form.
TEST(CoreCipher, DataFilesAreOpensslEncPbkdf2Files) {
  ASSERT_EQ(InitCore(), 0);
  const std::string dir = ScratchDir("datafile");
  const std::string plain = dir + "/plain.bin";
  std::string content = "a data file\n";
  content += std::string("\x00\xff\x10", 3);
  content += std::string(5000, 'z');
  WriteFile(plain, content);
  const std::string password = "data-file pass";
  struct Case {
    const char* name;
    int algorithm;
    const char* enc;
  } ciphers[] = {{"SEED", 10, "seed-cbc"}, {"DES", 0, "des-cbc"}};
  for (const Case& c : ciphers) {
    for (const int form : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + " form " + std::to_string(form));
      const std::string base = std::string("openssl enc -") + c.enc + " -pbkdf2 -md sha256 -iter 10000" +
                               (form == 1 ? " -a -A" : "") + kLegacy + " -pass pass:" + ShellQuote(password);
      const std::string ours = dir + "/ours." + c.enc + std::to_string(form);
      // Encryption takes the password before the form, and decryption below takes the form before
      // the password.
      ASSERT_EQ(QXEncryptDataFile(password.c_str(), form, MachinePath(plain).c_str(), MachinePath(ours).c_str(),
                                  c.algorithm, 0),
                0)
          << LastError();
      EXPECT_EQ(Oracle(base + " -d -in " + ShellQuote(ours)), content);

      const std::string theirs = dir + "/theirs." + c.enc + std::to_string(form);
      // The oracle's output is not used; openssl writes the file itself.
      Oracle(base + " -in " + ShellQuote(plain) + " -out " + ShellQuote(theirs));
      const std::string opened = dir + "/opened";
      ASSERT_EQ(QXDecryptDataFile(form, password.c_str(), MachinePath(theirs).c_str(), MachinePath(opened).c_str(),
                                  c.algorithm),
                0)
          << LastError();
      EXPECT_EQ(Str(ReadFile(opened)), content);
    }
  }
  // Two encryptions of one file differ (fresh salt).
  const std::string a = dir + "/a", b = dir + "/b";
  ASSERT_EQ(QXEncryptDataFile(password.c_str(), 0, MachinePath(plain).c_str(), MachinePath(a).c_str(), 10, 0), 0);
  ASSERT_EQ(QXEncryptDataFile(password.c_str(), 0, MachinePath(plain).c_str(), MachinePath(b).c_str(), 10, 0), 0);
  // Each encryption draws a new salt, so the two files differ.
  EXPECT_NE(ReadFile(a), ReadFile(b));
}

TEST(CoreCipher, DataFileRefusals) {
  ASSERT_EQ(InitCore(), 0);
  const std::string dir = ScratchDir("datafile_bad");
  const std::string plain = dir + "/plain.txt";
  WriteFile(plain, std::string("secret text"));
  // A fixed salt, so that the wrong password below deterministically fails
  // the padding check.
  const std::string sealed = dir + "/sealed";
  Oracle(std::string("openssl enc -seed-cbc -pbkdf2 -md sha256 -iter 10000 -S 0102030405060708 -pass pass:right") +
         kLegacy + " -in " + ShellQuote(plain) + " -out " + ShellQuote(sealed));
  const std::string not_salted = dir + "/raw";
  // 32 bytes without the "Salted__" header and salt that openssl enc -pbkdf2 writes at the front.
  WriteFile(not_salted, std::string(32, 'x'));
  const std::string out = dir + "/out";
  // Pre-filled with "kept" so the loop can tell that a failure leaves the output alone.
  WriteFile(out, std::string("kept"));
  struct Case {
    const char* name;
    const char* password;
    std::string in;
    int algorithm;
    int expected;
  } cases[] = {
      {"wrong password", "wrong!", sealed, 10, QX_ERR_CIPHER},
      {"not a salted file", "right", not_salted, 10, QX_ERR_CIPHER},
      {"unknown algorithm", "right", sealed, 7, QX_ERR_ALGORITHM},
      {"empty password", "", sealed, 10, QX_ERR_ARGUMENT},
      {"missing file", "right", dir + "/none", 10, QX_ERR_FILE_READ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QXDecryptDataFile(0, c.password, MachinePath(c.in).c_str(), MachinePath(out).c_str(), c.algorithm),
              c.expected);
    EXPECT_EQ(Str(ReadFile(out)), "kept") << "a failure writes nothing";
  }
  // A last argument of 1 is refused when encrypting.
  EXPECT_EQ(QXEncryptDataFile("right", 0, MachinePath(plain).c_str(), MachinePath(out).c_str(), 10, 1),
            QX_ERR_ARGUMENT);
}
