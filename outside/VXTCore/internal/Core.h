// What the core's exports share: the error store, the settings QXInit read,
// handing blocks out, Base64 and the guard every export runs in.
#pragma once

#include "Base64Codec.h"
#include "Ossl.h"
#include "VXTCore.h"

#include "Cp949.h"

#include <cstring>

#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace vxtcore {

// --- error store (per thread) ---
// Records the code and its fixed text (plus `detail`, when given, which must
// never hold a secret) and returns the code.
int Fail(int code, std::string_view detail = {});
void ClearError();
int LastErrorCode();
const std::string& LastErrorText();
// The fixed text of a code; empty for an unknown one.
const std::string& MessageOf(int code);

// --- settings ---
struct Settings {
  std::string trust_folder;
  std::string envelop_cipher;
  int digest = 6;
  pki::Bytes cipher_iv;
  pki::Bytes shared_key;
  pki::Bytes shared_key_iv;
  pki::Bytes session_key_mask;
};
// The built-in values, and QXInit's reading of a configuration text.
Settings DefaultSettings();
// 0, or the error code for a bad value (with the key's name as detail).
int ParseSettings(std::string_view text, Settings& out, std::string& bad_key);
// The settings in force; only valid once Initialised().
Settings CurrentSettings();
void InstallSettings(Settings s);
bool Initialised();

// --- digests by number ---
// OpenSSL's name of a QXHash number; null for an unknown number.
const char* DigestName(int algorithm);
// The QXHash number of an OpenSSL digest short name; -1 when not listed.
int DigestNumber(std::string_view short_name);

// --- Base64 (the tree's codec, base64::) ---
// The core writes Base64 in one line and reads it with CR, LF, blanks and
// tabs skipped anywhere; "=" may fill the last group, as many as it lacks,
// or be left out; anything else outside the alphabet is refused.
inline constexpr base64::Rules kBase64Rules{true, true, base64::Padding::kOptional};

// --- record fields ---
// A text into a fixed NUL-terminated field, cut on a character boundary,
// the rest of the field zeroed.
template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
  const size_t n = cp949::CutOnCharBoundary(text, N - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}

// --- handing out ---
// A block of size + 1 bytes (the last 0) released with QXFree; the length
// must fit an int. Returns 0 or the error code.
int HandOut(const uint8_t* data, size_t size, unsigned char** out, int* out_length);
// form 1: the Base64 text of the bytes, else the bytes.
int HandOutForm(int form, const uint8_t* data, size_t size, unsigned char** out, int* out_length);
// The input of a form argument: form 1 decodes Base64 text. 0 or an error.
int TakeInput(int form, const unsigned char* data, int length, pki::Bytes& out);

// The input of a data-type argument (first argument of the certificate
// information, recipient and check functions): 2 decodes Base64 text, any
// other value (the callers pass 1) takes the bytes as they are.
int TakeData(int data_type, const unsigned char* data, int length, pki::Bytes& out);

// Runs an export: maps out-of-memory to QX_ERR_MEMORY and any other escape
// to QX_ERR_ARGUMENT so that nothing crosses the C boundary.
template <typename F>
int Guard(F&& body) {
  try {
    pki::ClearErrors();
    return body();
  } catch (const std::bad_alloc&) {
    return Fail(QX_ERR_MEMORY);
  } catch (...) {
    return Fail(QX_ERR_ARGUMENT);
  }
}

}  // namespace vxtcore
