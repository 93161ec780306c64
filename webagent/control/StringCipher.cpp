// The session key and the string cipher a page protects short texts with
// (certificate passwords it later hands back to the control).
#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "Base64.h"
#include "CipherRoutines.h"
#include "ControlErrors.h"
#include "Cp949.h"
#include "Registry.h"
#include "SecureWipe.h"
#include "CWebAgentCtrl.h"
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

// The page's text as the cipher reads it: its 8-bit form up to the first NUL
// (a NUL character is the only one that gives a zero byte).
std::u16string_view CTextUnits(BSTR text) {
  const std::u16string_view all(text, SysStringLen(text));
  return all.substr(0, all.find(u'\0'));
}

// The page's text is read a slice of characters at a time.
constexpr size_t kSliceUnits = 16384;

// The 8-bit form of a slice (ASCII, the usual page text, needs no table).
void AppendAnsi(std::u16string_view units, std::vector<unsigned char>* out) {
  if (std::all_of(units.begin(), units.end(), [](char16_t u) { return u < 0x80; })) {
    out->insert(out->end(), units.begin(), units.end());
    return;
  }
  std::string ansi = cp949::FromUtf16(units);
  out->insert(out->end(), ansi.begin(), ansi.end());
  SecureWipe(ansi.data(), ansi.size());
}

// The length of the 8-bit form of CTextUnits(text), counted without making
// it: one byte for ASCII and for a character the code page lacks (its '?'),
// two for a double-byte code. False past INT_MAX.
bool CTextLength(BSTR text, size_t* out) {
  size_t length = 0;
  uint8_t bytes[2];
  for (const char16_t unit : CTextUnits(text))
    length += unit < 0x80 ? 1 : std::max<size_t>(cp949::EncodeChar(unit, bytes), 1);
  SecureWipe(bytes, sizeof bytes);
  *out = length;
  return length <= INT_MAX;
}

// The string cipher's Base64 text of a page's text (of `length` 8-bit
// bytes), written into the page's result as it is made: the text is turned
// into 8-bit bytes, enciphered and encoded a slice at a time, so that the
// call holds the result and a few slices rather than the text's 8-bit copy,
// its enciphered copy and their Base64 text besides (100 MB of text took
// five times its size). Null when there is no memory for the result.
BSTR EncipherToBase64(const unsigned char key[16], BSTR text, size_t length) {
  const size_t padded = length / kSeedBlockSize * kSeedBlockSize + kSeedBlockSize;
  const int text_length = Base64EncodedLength(static_cast<int>(padded));
  if (text_length == 0) return nullptr;
  BSTR result = SysAllocStringLen(nullptr, static_cast<uint32_t>(text_length));
  if (!result) return nullptr;
  // Slices are encoded in runs of 48 bytes (whole blocks that are whole
  // Base64 groups), so that the encoded runs join into the text of the whole.
  constexpr size_t kRun = 3 * kSeedBlockSize;
  SeedCbcStream cipher(key);
  std::vector<unsigned char> plain;
  plain.reserve(2 * kSliceUnits + 2 * kRun);
  std::vector<char> base64;
  size_t written = 0;
  bool fits = true;
  auto encode = [&](size_t count) {
    base64.resize(static_cast<size_t>(Base64EncodedLength(static_cast<int>(count))) + 1);
    int n = 0;
    // The result was sized from the text's length: never written past.
    if (Base64Encode(plain.data(), static_cast<int>(count), base64.data(), &n) != 0 ||
        written + static_cast<size_t>(n) > static_cast<size_t>(text_length)) {
      fits = false;
      return;
    }
    std::copy(base64.begin(), base64.begin() + n, result + written);
    written += static_cast<size_t>(n);
  };
  const std::u16string_view units = CTextUnits(text);
  for (size_t at = 0; at < units.size(); at += kSliceUnits) {
    AppendAnsi(units.substr(at, kSliceUnits), &plain);
    const size_t runs = plain.size() / kRun * kRun;
    if (runs == 0) continue;
    cipher.Encrypt(plain.data(), runs);
    encode(runs);
    plain.erase(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(runs));
  }
  // Fewer than 48 bytes are left: their whole blocks, then the padded end.
  const size_t whole = plain.size() / kSeedBlockSize * kSeedBlockSize;
  const size_t tail = plain.size() - whole;
  plain.resize(whole + kSeedBlockSize);
  cipher.Encrypt(plain.data(), whole);
  encode(whole + cipher.Finish(plain.data() + whole, tail));
  // Moving the leftovers forward leaves plain text past the end as well.
  plain.resize(plain.capacity());
  SecureWipe(plain.data(), plain.size());
  if (!fits || written != static_cast<size_t>(text_length)) {
    SysFreeString(result);
    return nullptr;
  }
  return result;
}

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
  size_t length = 0;
  if (!key_chars || key_chars->empty() || !text || !CTextLength(text, &length) || length > INT_MAX - 16) {
    Fail(ctl_err::kBadArgument);
    return Empty();
  }
  Key16 key;
  BSTR result = nullptr;
  if (!StringCipherKey(*key_chars, key.bytes) || !(result = EncipherToBase64(key.bytes, text, length))) {
    Fail(ctl_err::kEncrypt);
    return Empty();
  }
  return result;
}

BSTR CWebAgentCtrl::ExecDecrypt(BSTR key_text, BSTR cipher_text) {
  const auto key_chars = CText(key_text);
  auto cipher = CText(cipher_text);
  if (!key_chars || key_chars->empty() || !cipher) {
    Fail(ctl_err::kBadArgument);
    return Empty();
  }
  // Straight from the deciphered bytes to the page's text: no copy between.
  // The 8-bit cipher text goes before the page's text is made, so that the
  // call never holds both beside the plain text.
  Deciphered plain;
  const bool deciphered = Decipher(*key_chars, *cipher, &plain);
  cipher.reset();
  if (!deciphered) {
    Fail(ctl_err::kDecrypt);
    return Empty();
  }
  BSTR result = BstrFromAnsi(plain.text());
  return result;
}
