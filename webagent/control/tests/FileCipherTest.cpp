// The file cipher driven through the control's dispatch interface, its files
// checked with the openssl command line: the key and IV are taken from
// openssl's own digest of the key text, openssl reads the ciphertext of
// what the control writes and recomputes its HMAC, and the control reads
// the bare ciphertext openssl writes, the form files had before they were
// sealed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ControlErrors.h"
#include "Cp949.h"
#include "PageDriver.h"
#include "VXTCore.h"
#include "gpkiapi.h"

namespace {

using page::Null;
using page::Num;
using page::Reply;
using page::Str;
using testing_support::ShellQuote;

// The IV the crypto core takes from its settings; not all zeros, so that a
// core left on its defaults would give other files.
constexpr char kCoreIvHex[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// A machine with the core's settings in place and a folder for the files.
struct Machine {
  page::ScopedRoot root;
  std::string files;  // host folder of C:\fc
  explicit Machine(const std::string& name, const std::string& core_settings = std::string("[VXTCore]\nCipherIV=") +
                                                                                 kCoreIvHex + "\n")
      : root(name), files(root.dir() + "/c/fc") {
    std::filesystem::create_directories(files);
    std::filesystem::create_directories(root.dir() + "/c/Program Files/NVL");
    testing_support::WriteFile(root.dir() + "/c/Program Files/NVL/VXTCore.conf", core_settings);
  }
  std::string Host(const std::string& name) const { return files + "/" + name; }
  static std::string Win(const std::string& name) { return "C:\\fc\\" + name; }
};

int32_t CallCipher(page::ControlPage& p, const char* method, int32_t mode, const std::string& key,
                   const std::string& in, const std::string& out) {
  Reply r = p.Run(method, {Num(mode), Str(key), Str(in), Str(out)});
  return r.Long();
}

std::string Text(const testing_support::Bytes& b) { return std::string(b.begin(), b.end()); }

// Key and IV in hex as openssl derives them from the key text's bytes: the
// core branch takes 16 bytes of SHA-1 and its configured IV, the government
// branch bytes 0-15 and 16-31 of SHA-256.
std::pair<std::string, std::string> KeyAndIv(int32_t mode, const std::string& key_text, const std::string& dir) {
  testing_support::WriteFile(dir + "/key-text", key_text);
  const std::string digest = testing_support::Shell(std::string("openssl dgst -") + (mode == 0 ? "sha1" : "sha256") +
                                                    " -r " + ShellQuote(dir + "/key-text") + " | cut -c1-64");
  if (mode == 0) return {digest.substr(0, 32), kCoreIvHex};
  return {digest.substr(0, 32), digest.substr(32, 32)};
}

// A sealed file's parts: the library's magic, the ciphertext, the tag.
struct Sealed {
  std::string magic, ciphertext, tag;
};
Sealed Split(const std::string& file) {
  if (file.size() < 12 + 32) return {};
  return {file.substr(0, 12), file.substr(12, file.size() - 12 - 32), file.substr(file.size() - 32)};
}

// HMAC-SHA256 of a file under a hex key, in hex, by openssl.
std::string OpensslHmac(const std::string& key_hex, const std::string& path) {
  const std::string line = testing_support::Shell("openssl dgst -sha256 -mac HMAC -macopt hexkey:" + key_hex + " -r " +
                                                  ShellQuote(path));
  return line.substr(0, 64);
}

std::string Hex(const std::string& bytes) {
  return testing_support::ToHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string OpensslSeed(bool encrypt, const std::pair<std::string, std::string>& key_iv, const std::string& in,
                        const std::string& out) {
  testing_support::Shell(std::string("openssl enc ") + (encrypt ? "-e" : "-d") +
                         " -seed-cbc -provider legacy -provider default -K " + key_iv.first + " -iv " + key_iv.second +
                         " -in " + ShellQuote(in) + " -out " + ShellQuote(out));
  return Text(testing_support::ReadFile(out));
}

TEST(FileCipher, FilesAreSeedCbcUnderTheKeyTextsDigest) {
  Machine m("file-cipher-oracle");
  std::string binary;
  for (int i = 0; i < 1000; ++i) binary += static_cast<char>((i * 37) & 0xFF);
  struct Case {
    const char* name;
    int32_t mode;
    std::string key_text;  // code page 949
    std::string content;
  };
  const Case cases[] = {
      {"core, text file", 0, "PAGE-KEY", "a document to keep apart\n"},
      {"core, Korean key text, whole blocks", 0, KS("파일 암호 키"), std::string(32, 'b')},
      {"core, empty key text, empty file", 0, "", ""},
      {"government, binary file", 1, "PAGE-KEY", binary},
      {"government mode 7, Korean key text", 7, KS("파일 암호 키"), "x"},
      {"government mode -1, empty key text", -1, "", std::string(16, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page::ControlPage p;
    testing_support::WriteFile(m.Host("org"), c.content);
    const auto key_iv = KeyAndIv(c.mode, c.key_text, m.files);

    // Ours: the magic, a ciphertext openssl reads and writes the same, and
    // openssl's HMAC of magic, IV and ciphertext under HMAC(key, magic).
    ASSERT_EQ(CallCipher(p, "ExecEncryptFile", c.mode, c.key_text, Machine::Win("org"), Machine::Win("enc")), 0)
        << p.ErrText();
    const Sealed sealed = Split(Text(testing_support::ReadFile(m.Host("enc"))));
    EXPECT_EQ(sealed.magic, c.mode == 0 ? "QXSealedFile" : "GPKISealFile");
    testing_support::WriteFile(m.Host("enc-body"), sealed.ciphertext);
    EXPECT_EQ(OpensslSeed(false, key_iv, m.Host("enc-body"), m.Host("openssl-dec")), c.content);
    EXPECT_EQ(OpensslSeed(true, key_iv, m.Host("org"), m.Host("openssl-enc")), sealed.ciphertext);
    testing_support::WriteFile(m.Host("mac-key-input"), sealed.magic);
    const std::string mac_key = OpensslHmac(key_iv.first, m.Host("mac-key-input"));
    testing_support::WriteFile(m.Host("covered"), sealed.magic + Text(testing_support::FromHex(key_iv.second)) +
                                                      sealed.ciphertext);
    EXPECT_EQ(Hex(sealed.tag), OpensslHmac(mac_key, m.Host("covered")));

    // openssl's bare ciphertext, read by us.
    ASSERT_EQ(CallCipher(p, "ExecDecryptFile", c.mode, c.key_text, Machine::Win("openssl-enc"), Machine::Win("dec")), 0)
        << p.ErrText();
    EXPECT_EQ(Text(testing_support::ReadFile(m.Host("dec"))), c.content);
    EXPECT_EQ(p.ErrCode(), 0);
  }
}

// The government branches of different modes are one cipher; the two
// libraries' files are not interchangeable.
TEST(FileCipher, ModesAgreeWithinABranchOnly) {
  Machine m("file-cipher-modes");
  page::ControlPage p;
  const std::string content = "the same text under the same key\n";
  testing_support::WriteFile(m.Host("org"), content);
  ASSERT_EQ(CallCipher(p, "ExecEncryptFile", 1, "K", Machine::Win("org"), Machine::Win("enc1")), 0);
  ASSERT_EQ(CallCipher(p, "ExecDecryptFile", 7, "K", Machine::Win("enc1"), Machine::Win("dec7")), 0);
  EXPECT_EQ(Text(testing_support::ReadFile(m.Host("dec7"))), content);
  ASSERT_EQ(CallCipher(p, "ExecEncryptFile", 0, "K", Machine::Win("org"), Machine::Win("enc0")), 0);
  EXPECT_NE(testing_support::ReadFile(m.Host("enc0")), testing_support::ReadFile(m.Host("enc1")));
}

// A wrong key text never deciphers, in either branch: before the files were
// sealed about one wrong key in 256 passed the padding check and wrote
// garbage with success. FILE_CIPHER_WRONG_KEYS sets how many wrong keys
// each branch tries (a long run by hand); a changed byte fails as well.
TEST(FileCipher, WrongKeysAndChangedFilesAlwaysFail) {
  Machine m("file-cipher-wrong-keys");
  std::string content;
  for (int i = 0; i < 1283; ++i) content += static_cast<char>((i * 101) & 0xFF);
  testing_support::WriteFile(m.Host("org"), content);
  const char* count_text = std::getenv("FILE_CIPHER_WRONG_KEYS");
  const int count = count_text && std::atoi(count_text) > 0 ? std::atoi(count_text) : 300;
  struct Branch {
    int32_t mode;
    int32_t cipher_error;
  } branches[] = {{0, QX_ERR_CIPHER}, {1, GPKI_ERR_CIPHER}};
  for (const Branch& b : branches) {
    SCOPED_TRACE(b.mode);
    page::ControlPage p;
    ASSERT_EQ(CallCipher(p, "ExecEncryptFile", b.mode, "right key", Machine::Win("org"), Machine::Win("enc")), 0)
        << p.ErrText();
    // Refused with the library's cipher code, and nothing at the output.
    auto refused = [&](const std::string& key, const std::string& in) {
      std::filesystem::remove(m.Host("out"));
      return CallCipher(p, "ExecDecryptFile", b.mode, key, Machine::Win(in), Machine::Win("out")) == -1 &&
             p.ErrCode() == b.cipher_error && !std::filesystem::exists(m.Host("out"));
    };
    int accepted = 0;
    for (int i = 0; i < count; ++i)
      if (!refused("wrong key " + std::to_string(i), "enc")) ++accepted;
    EXPECT_EQ(accepted, 0) << "of " << count << " wrong keys";
    std::printf("mode %d: %d of %d wrong keys accepted\n", b.mode, accepted, count);

    const std::string sealed = Text(testing_support::ReadFile(m.Host("enc")));
    for (size_t at : {size_t{12}, sealed.size() / 2, sealed.size() - 33, sealed.size() - 1}) {
      SCOPED_TRACE(at);
      std::string changed = sealed;
      changed[at] = static_cast<char>(changed[at] ^ 1);
      testing_support::WriteFile(m.Host("changed"), changed);
      EXPECT_TRUE(refused("right key", "changed"));
    }
    ASSERT_EQ(CallCipher(p, "ExecDecryptFile", b.mode, "right key", Machine::Win("enc"), Machine::Win("out")), 0);
    EXPECT_EQ(Text(testing_support::ReadFile(m.Host("out"))), content);
  }
}

// Every way the calls fail, as the page reads it back.
TEST(FileCipher, FailuresReachThePage) {
  Machine m("file-cipher-failures");
  testing_support::WriteFile(m.Host("org"), "content");
  // A path of 260 characters is taken, one of 261 is refused though the
  // file is there.
  const std::string dir_name(120, 'd');
  std::filesystem::create_directories(m.Host(dir_name));
  const std::string prefix = Machine::Win(dir_name) + "\\";
  const std::string name260(260 - prefix.size(), 'n'), name261(261 - prefix.size(), 'n');
  testing_support::WriteFile(m.Host(dir_name) + "/" + name260, "content");
  testing_support::WriteFile(m.Host(dir_name) + "/" + name261, "content");
  const std::string missing = KS("파일 읽기에 실패하였습니다.");

  struct Case {
    const char* name;
    const char* method;
    int32_t mode;
    std::string key;
    VARIANT in;
    std::string out;
    int32_t ret;
    int32_t code;
    std::string text;  // empty: the library's own text, which must not be empty
  };
  const Case cases[] = {
      {"missing input, core", "ExecEncryptFile", 0, "K", Str(Machine::Win("absent")), Machine::Win("o"), -1,
       ctl_err::kFileMissing, missing},
      {"missing input, government", "ExecDecryptFile", 3, "K", Str(Machine::Win("absent")), Machine::Win("o"), -1,
       ctl_err::kFileMissing, missing},
      {"no input path", "ExecEncryptFile", 1, "K", Null(), Machine::Win("o"), -1, ctl_err::kFileMissing, missing},
      {"input path of 261 characters", "ExecEncryptFile", 0, "K", Str(prefix + name261), Machine::Win("o"), -1,
       ctl_err::kFileMissing, missing},
      {"input path of 260 characters", "ExecEncryptFile", 1, "K", Str(prefix + name260), Machine::Win("o260"), 0, 0,
       ""},
      {"output folder missing, core", "ExecEncryptFile", 0, "K", Str(Machine::Win("org")),
       Machine::Win("no-dir\\o"), -1, QX_ERR_FILE_WRITE, ""},
      {"output folder missing, government", "ExecEncryptFile", 1, "K", Str(Machine::Win("org")),
       Machine::Win("no-dir\\o"), -1, GPKI_ERR_FILE_WRITE, ""},
      {"no output path, core", "ExecEncryptFile", 0, "K", Str(Machine::Win("org")), "", -1, QX_ERR_ARGUMENT, ""},
      {"no output path, government", "ExecEncryptFile", 2, "K", Str(Machine::Win("org")), "", -1,
       GPKI_ERR_ARGUMENT, ""},
      {"a folder as input, core", "ExecEncryptFile", 0, "K", Str("C:\\fc"), Machine::Win("o"), -1, QX_ERR_FILE_READ,
       ""},
      {"a folder as input, government", "ExecDecryptFile", 1, "K", Str("C:\\fc"), Machine::Win("o"), -1,
       GPKI_ERR_FILE_READ, ""},
      {"wrong key, core", "ExecDecryptFile", 0, "other key", Str(Machine::Win("enc0")), Machine::Win("o"), -1,
       QX_ERR_CIPHER, ""},
      {"wrong key, government", "ExecDecryptFile", 1, "other key", Str(Machine::Win("enc1")), Machine::Win("o"), -1,
       GPKI_ERR_CIPHER, ""},
      {"a plain file deciphered, government", "ExecDecryptFile", 1, "K", Str(Machine::Win("org")), Machine::Win("o"),
       -1, GPKI_ERR_CIPHER, ""},
  };
  {
    page::ControlPage p;
    ASSERT_EQ(CallCipher(p, "ExecEncryptFile", 0, "K", Machine::Win("org"), Machine::Win("enc0")), 0);
    ASSERT_EQ(CallCipher(p, "ExecEncryptFile", 1, "K", Machine::Win("org"), Machine::Win("enc1")), 0);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page::ControlPage p;
    Reply r = p.Run(c.method, {Num(c.mode), Str(c.key), c.in, Str(c.out)});
    EXPECT_EQ(r.Long(), c.ret);
    EXPECT_EQ(p.ErrCode(), c.code);
    if (c.ret == 0 || !c.text.empty())
      EXPECT_EQ(p.ErrText(), c.text);
    else
      EXPECT_NE(p.ErrText(), "");
  }
  // Nothing deciphered under a wrong key reached the output's name.
  EXPECT_FALSE(std::filesystem::exists(m.Host("o")));
}

// The core branch reads the core's settings itself: settings that do not
// parse fail the call with the core's code, and a success keeps an earlier
// failure's error for the page.
TEST(FileCipher, CoreSettingsAreReadByTheCall) {
  Machine m("file-cipher-settings", "[VXTCore]\nCipherIV=not hex\n");
  testing_support::WriteFile(m.Host("org"), "content");
  page::ControlPage p;
  EXPECT_EQ(CallCipher(p, "ExecEncryptFile", 0, "K", Machine::Win("org"), Machine::Win("enc")), -1);
  EXPECT_EQ(p.ErrCode(), QX_ERR_CONFIG);
  EXPECT_NE(p.ErrText(), "");
  EXPECT_FALSE(std::filesystem::exists(m.Host("enc")));
  // The government branch needs no core settings; the earlier error stays.
  EXPECT_EQ(CallCipher(p, "ExecEncryptFile", 1, "K", Machine::Win("org"), Machine::Win("enc")), 0);
  EXPECT_EQ(p.ErrCode(), QX_ERR_CONFIG);
}

}  // namespace
