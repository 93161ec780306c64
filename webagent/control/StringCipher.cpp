// The session key and the string cipher a page protects short texts with
// (certificate passwords it later hands back to the control).
#include <climits>
#include <cstring>

#include "CipherRoutines.h"
#include "ControlErrors.h"
#include "Registry.h"
#include "SecureWipe.h"
#include "WebAgentCtrl.h"
#include "internal/ArgText.h"
#include "internal/SessionKey.h"

namespace {

constexpr char kSettingsKey[] = "Software\\NVL\\WebAgent";
constexpr char kSessionKeyValue[] = "SessionKey";

// Built-in material of the session key. Four tables are gathered into the
// key; the fifth supplies a mask that selector values of 3 modulo 4 mix in.
constexpr unsigned char kTables[5][16] = {
    {0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x48, 0xB3, 0x06, 0xEF, 0x7C, 0x24, 0xD9, 0x60, 0x8B, 0x35, 0xF2},
    {0x0D, 0xA6, 0x3B, 0xE4, 0x72, 0x19, 0xC8, 0x5F, 0x27, 0x94, 0x6E, 0x01, 0xBD, 0x43, 0xFA, 0x88},
    {0xC1, 0x39, 0x84, 0x6D, 0x1F, 0xE2, 0x57, 0xAB, 0x70, 0x0C, 0x9E, 0x35, 0xD6, 0x4A, 0x23, 0xB7},
    {0x66, 0xF0, 0x1A, 0x97, 0x4C, 0x2B, 0xD5, 0x83, 0x3E, 0xA9, 0x05, 0x7D, 0xE8, 0x52, 0xC4, 0x19},
    {0x9B, 0x2F, 0x74, 0xE1, 0x08, 0xB6, 0x4D, 0x63, 0xF9, 0x12, 0xAC, 0x57, 0x3A, 0xD0, 0x6F, 0x85},
};
constexpr unsigned char kFinal = 0xA5;

struct Key16 {
  unsigned char bytes[16] = {};
  ~Key16() { SecureWipe(bytes, sizeof bytes); }
};

// The key text padded with "0" to 16 bytes (only 16 count), mixed with the
// session key.
bool StringCipherKey(std::string_view key_text, unsigned char key[16]) {
  Key16 session;
  if (!BuildSessionKey(3, session.bytes)) return false;
  for (size_t i = 0; i < 16; ++i) {
    const unsigned char c = i < key_text.size() ? static_cast<unsigned char>(key_text[i]) : '0';
    key[i] = c ^ session.bytes[i];
  }
  return true;
}

BSTR Empty() { return BstrFromAnsi(""); }

}  // namespace

bool BuildSessionKey(int selector, unsigned char key[16]) {
  if (const auto setting =
          winpath::registry::GetValue(winpath::Hive::kLocalMachine, kSettingsKey, kSessionKeyValue)) {
    if (setting->type != winpath::kRegBinary || setting->data.size() != 16) return false;
    std::memcpy(key, setting->data.data(), 16);
    return true;
  }
  unsigned char t[4][16];
  std::memcpy(t, kTables, sizeof t);
  if (selector % 4 == 3)
    for (auto& row : t)
      for (int i = 0; i < 16; ++i) row[i] ^= kTables[4][i % 4];
  for (int i = 0; i < 16; ++i) {
    const unsigned char first = t[i % 4][(i * 7 + 1) % 16];
    const unsigned char second = t[(i + 1) % 4][(i * 5 + 3) % 16];
    key[i] = first ^ second ^ kFinal;
  }
  SecureWipe(t, sizeof t);
  return true;
}

namespace {

// A text the string cipher deciphered, as the cipher routine handed it out;
// wiped and released with its holder. The text runs to its first NUL.
struct Deciphered {
  unsigned char* bytes = nullptr;
  int length = 0;
  Deciphered() = default;
  Deciphered(const Deciphered&) = delete;
  Deciphered& operator=(const Deciphered&) = delete;
  ~Deciphered() {
    if (!bytes) return;
    SecureWipe(bytes, static_cast<size_t>(length));
    FreeCipherBuffer(bytes);
  }
  std::string_view text() const {
    const std::string_view all(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    return all.substr(0, all.find('\0'));
  }
};

bool Decipher(std::string_view key_text, std::string_view cipher_text, Deciphered* plain) {
  Key16 key;
  if (cipher_text.size() > INT_MAX || !StringCipherKey(key_text, key.bytes)) return false;
  return SeedCbcDecrypt(kFormBase64, key.bytes, 16, reinterpret_cast<const unsigned char*>(cipher_text.data()),
                        static_cast<int>(cipher_text.size()), &plain->bytes, &plain->length) == 0;
}

}  // namespace

std::optional<std::string> CWebAgentCtrl::DecryptString(std::string_view key_text,
                                                        std::string_view cipher_text) const {
  Deciphered plain;
  if (!Decipher(key_text, cipher_text, &plain)) return std::nullopt;
  return std::string(plain.text());
}

BSTR CWebAgentCtrl::ExecEncrypt(BSTR key_text, BSTR text) {
  const auto key_chars = CText(key_text);
  const auto plain = CText(text);
  if (!key_chars || key_chars->empty() || !plain || plain->size() > INT_MAX - 16) {
    Fail(ctl_err::kBadArgument);
    return Empty();
  }
  Key16 key;
  unsigned char* out = nullptr;
  int out_length = 0;
  if (!StringCipherKey(*key_chars, key.bytes) ||
      SeedCbcEncrypt(kFormBase64, key.bytes, 16, reinterpret_cast<const unsigned char*>(plain->data()),
                     static_cast<int>(plain->size()), &out, &out_length) != 0) {
    Fail(ctl_err::kEncrypt);
    return Empty();
  }
  BSTR result = BstrFromAnsi(std::string_view(reinterpret_cast<const char*>(out), static_cast<size_t>(out_length)));
  FreeCipherBuffer(out);
  return result;
}

BSTR CWebAgentCtrl::ExecDecrypt(BSTR key_text, BSTR cipher_text) {
  const auto key_chars = CText(key_text);
  const auto cipher = CText(cipher_text);
  if (!key_chars || key_chars->empty() || !cipher) {
    Fail(ctl_err::kBadArgument);
    return Empty();
  }
  // Straight from the deciphered bytes to the page's text: no copy between.
  Deciphered plain;
  if (!Decipher(*key_chars, *cipher, &plain)) {
    Fail(ctl_err::kDecrypt);
    return Empty();
  }
  BSTR result = BstrFromAnsi(plain.text());
  return result;
}
