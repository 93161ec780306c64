// The string cipher of ExecEncrypt/ExecDecrypt, checked against the openssl
// command line under the configured session key.
#include <unistd.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "ControlErrors.h"
#include "ControlTestSupport.h"
#include "Cp949.h"
#include "PageDriver.h"
#include "Registry.h"
#include "CWebAgentCtrl.h"

namespace {

using page::Call;
using page::Null;
using page::Reply;
using page::Str;
using testing_support::FromHex;
using testing_support::ToHex;

constexpr char kSettingsKey[] = "Software\\NVL\\WebAgent";

void ConfigureSessionKey(const testing_support::Bytes& key) {
  using namespace winpath;
  ASSERT_TRUE(registry::CreateKey(Hive::kLocalMachine, kSettingsKey));
  ASSERT_TRUE(registry::SetValue(Hive::kLocalMachine, kSettingsKey, "SessionKey", RegValue{kRegBinary, key}));
}

struct Control {
  IDispatch* disp = nullptr;
  Control() { (new CWebAgentCtrl())->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)); }
  ~Control() { disp->Release(); }
  std::string Text(const std::string& method, std::vector<VARIANT> args, HRESULT* hr = nullptr) {
    Reply r;
    Call(disp, method, std::move(args), &r);
    if (hr) *hr = r.hr;
    return r.Text();
  }
  int32_t ErrCode() {
    Reply r;
    Call(disp, "GetErrCode", {}, &r);
    return r.Long();
  }
};

// The key openssl gets: the key text padded with "0" (16 bytes count), mixed
// with the session key.
std::string CipherKeyHex(const std::string& key_text, const testing_support::Bytes& session) {
  testing_support::Bytes key(16);
  for (size_t i = 0; i < 16; ++i)
    key[i] = static_cast<uint8_t>((i < key_text.size() ? key_text[i] : '0') ^ session[i]);
  return ToHex(key);
}

// Texts of many blocks: letters in a fixed scramble, and a piece repeated.
std::string Letters(size_t n) {
  std::string text(n, 'a');
  for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('A' + (i * 7 + i / 26) % 26);
  return text;
}

std::string Repeated(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(StringCipher, AgreesWithOpensslUnderTheConfiguredKey) {
  page::ScopedRoot root("cipher-openssl");
  const auto session = FromHex("00112233445566778899aabbccddeeff");
  ConfigureSessionKey(session);
  struct Case {
    const char* name;
    std::string key_text;
    std::string text;
  };
  const Case cases[] = {
      {"one-character key", "K", "secret"},
      {"sixteen-character key", "0123456789ABCDEF", "password!"},
      {"longer key counts 16", "0123456789ABCDEF-and-more", "x"},
      {"empty text is one block", "page", ""},
      {"text of a whole block", "page", std::string(16, 'a')},
      {"Korean key and text", KS("키"), KS("인증서 암호 1234")},
      // The text is read, enciphered and encoded a slice of characters at a
      // time: lengths around and across the slices, ASCII and Korean.
      {"text of several slices", "page", Letters(3 * 16384 + 29)},
      {"text of one slice less a character", "page", Letters(16384 - 1)},
      {"Korean text across slices", KS("키"), Repeated(KS("인증서 암호 1234 "), 2500)},
      {"text runs to its first NUL", "page", std::string("before\0after", 12)},
      {"long text runs to its first NUL", "page", Letters(20000) + std::string(1, '\0') + Letters(40000)},
  };
  Control c;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string read = k.text.substr(0, k.text.find('\0'));
    const std::string base64 = c.Text("ExecEncrypt", {Str(k.key_text), Str(k.text)});
    const std::string expected =
        oracles::OpensslSeed("seed-cbc", CipherKeyHex(k.key_text, session), oracles::kIvHex, read, "-a -A");
    EXPECT_EQ(base64, expected);
    EXPECT_EQ(c.Text("ExecDecrypt", {Str(k.key_text), Str(base64)}), read);
    // What openssl enciphers, the control deciphers.
    EXPECT_EQ(c.Text("ExecDecrypt", {Str(k.key_text), Str(expected)}), read);
  }
}

// A character the code page lacks is read as its '?': the text enciphers
// as the same text with '?' in its place, alone, beside a double-byte
// character and at the edge of a slice of the page's text. The result is
// sized from the text's 8-bit length before it is made, so each text is
// filled to a length just at and just below a whole block, where a count one
// off changes the size.
TEST(StringCipher, CharacterTheCodePageLacksIsEncipheredAsItsReplacement) {
  page::ScopedRoot root("cipher-replacement");
  const std::u16string lacking = u"\xD800";  // a lone surrogate half
  const std::u16string korean = cp949::ToUtf16(KS("가"));
  const std::u16string ascii = cp949::ToUtf16(Letters(16384 - 1));
  Control c;
  for (const std::u16string& start : {lacking, u"a" + lacking + korean + lacking + u"b", ascii + lacking + ascii,
                                      ascii + korean + lacking}) {
    for (const size_t block_end : {0, 15}) {
      std::u16string text = start, replaced = start;
      std::replace(replaced.begin(), replaced.end(), lacking[0], cp949::kReplacement);
      while (cp949::FromUtf16(replaced).size() % 16 != block_end) {
        text += u'x';
        replaced += u'x';
      }
      SCOPED_TRACE(std::to_string(text.size()) + " characters");
      const std::string expected = c.Text("ExecEncrypt", {Str("page"), Str(cp949::FromUtf16(replaced))});
      ASSERT_FALSE(expected.empty());
      const BSTR wide = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
      EXPECT_EQ(c.Text("ExecEncrypt", {Str("page"), TakeBstrVariant(wide)}), expected);
      EXPECT_EQ(c.ErrCode(), 0);
    }
  }
}

TEST(StringCipher, KeyTextsAndFailures) {
  page::ScopedRoot root("cipher-keys");
  Control c;
  const std::string sealed = c.Text("ExecEncrypt", {Str("abc"), Str("text")});
  ASSERT_FALSE(sealed.empty());
  struct Case {
    const char* name;
    const char* method;
    std::vector<VARIANT> (*args)(const std::string& sealed);
    std::string expected;
    int32_t err;
  };
  const Case cases[] = {
      {"padding with zeros gives the same key", "ExecDecrypt",
       [](const std::string& s) { return std::vector<VARIANT>{Str("abc0000"), Str(s)}; }, "text", 0},
      {"the first 16 characters count", "ExecDecrypt",
       [](const std::string& s) { return std::vector<VARIANT>{Str("abc0000000000000zzz"), Str(s)}; }, "text", 0},
      {"another key text fails", "ExecDecrypt",
       [](const std::string& s) { return std::vector<VARIANT>{Str("abd"), Str(s)}; }, "", ctl_err::kDecrypt},
      {"a cipher text that is not Base64 fails", "ExecDecrypt",
       [](const std::string&) { return std::vector<VARIANT>{Str("abc"), Str("not base64!")}; }, "", ctl_err::kDecrypt},
      {"a cipher text of a partial block fails", "ExecDecrypt",
       [](const std::string&) { return std::vector<VARIANT>{Str("abc"), Str("AAAA")}; }, "", ctl_err::kDecrypt},
      {"an empty key text is refused", "ExecEncrypt",
       [](const std::string&) { return std::vector<VARIANT>{Str(""), Str("t")}; }, "", ctl_err::kBadArgument},
      {"an absent text is refused", "ExecEncrypt",
       [](const std::string&) { return std::vector<VARIANT>{Str("k"), Null()}; }, "", ctl_err::kBadArgument},
      {"an absent cipher text is refused", "ExecDecrypt",
       [](const std::string&) { return std::vector<VARIANT>{Str("k"), Null()}; }, "", ctl_err::kBadArgument},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Control fresh;
    HRESULT hr = E_FAIL;
    EXPECT_EQ(fresh.Text(k.method, k.args(sealed), &hr), k.expected);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(fresh.ErrCode(), k.err);
  }
}

// The built-in key serves until the setting names another; a setting that is
// not 16 bytes of binary makes the cipher fail rather than fall back.
TEST(StringCipher, SessionKeySetting) {
  page::ScopedRoot root("cipher-setting");
  Control c;
  const std::string built_in = c.Text("ExecEncrypt", {Str("k"), Str("t")});
  ConfigureSessionKey(FromHex("0102030405060708090a0b0c0d0e0f10"));
  const std::string configured = c.Text("ExecEncrypt", {Str("k"), Str("t")});
  EXPECT_NE(built_in, configured);
  EXPECT_EQ(c.Text("ExecDecrypt", {Str("k"), Str(configured)}), "t");
  ConfigureSessionKey(FromHex("0102"));
  EXPECT_EQ(c.Text("ExecEncrypt", {Str("k"), Str("t")}), "");
  EXPECT_EQ(c.ErrCode(), ctl_err::kEncrypt);
  EXPECT_EQ(c.Text("ExecDecrypt", {Str("k"), Str(configured)}), "");
  EXPECT_EQ(c.ErrCode(), ctl_err::kDecrypt);
}

// A machine root that another user made is not this user's machine: a
// session key planted in its registry never reaches the cipher.
TEST(StringCipher, PlantedSessionKeyOfAForeignRootIsNotUsed) {
  const testing_support::Bytes zero(16, 0);
  std::string built_in, planted_own;
  {
    page::ScopedRoot clean("cipher-clean");
    built_in = Control().Text("ExecEncrypt", {Str("k"), Str("t")});
  }
  {
    page::ScopedRoot own("cipher-own-zero");
    ConfigureSessionKey(zero);
    planted_own = Control().Text("ExecEncrypt", {Str("k"), Str("t")});
  }
  ASSERT_NE(built_in, planted_own);
  page::ScopedRoot foreign("cipher-foreign");
  ConfigureSessionKey(zero);
  ASSERT_EQ(chown(foreign.dir().c_str(), 65534, 65534), 0);
  EXPECT_EQ(Control().Text("ExecEncrypt", {Str("k"), Str("t")}), built_in);
}

}  // namespace
