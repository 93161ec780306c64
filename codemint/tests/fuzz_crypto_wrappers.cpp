// Feeds arbitrary caller input to the crypto toolbox: Base64 texts and
// bytes, session-key texts, Base64 cipher keys and cipher texts, error
// numbers. What goes in and comes back out must agree.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Codemint.h"

namespace {

// The first NUL-terminated text of the input, and the rest.
std::string TakeText(const uint8_t*& data, size_t& size) {
  const void* nul = std::memchr(data, 0, size);
  const size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
  std::string text(reinterpret_cast<const char*>(data), n);
  const size_t used = nul ? n + 1 : n;
  data += used;
  size -= used;
  return text;
}

int32_t TakeInt(const uint8_t*& data, size_t& size) {
  uint32_t v = 0;
  for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) v = v << 8 | *data;
  return static_cast<int32_t>(v);
}

// Base64 text back to the bytes it came from.
void CheckRoundTrip(const char* bytes, int length) {
  char* text = nullptr;
  int text_length = 0;
  if (CMX_QXBase64Encode(reinterpret_cast<const unsigned char*>(bytes), length, &text, &text_length) != 0)
    __builtin_trap();
  if (static_cast<int>(std::strlen(text)) != text_length) __builtin_trap();
  char* back = nullptr;
  if (CMX_QXBase64Decode(text, text_length, &back) != 0) __builtin_trap();
  if (length > 0 && std::memcmp(back, bytes, static_cast<size_t>(length)) != 0) __builtin_trap();
  if (back[length] != 0) __builtin_trap();
  CMX_Free(back);
  CMX_Free(text);
}

// A Base64 key and a Base64 cipher text: a success hands out a text
// that ends in NUL, a failure hands out nothing.
void DecryptUnderKey(const uint8_t* data, size_t size) {
  const int algorithm = size > 0 ? (*data++ & 1 ? 10 : 0) : 10;
  if (size > 0) --size;
  const std::string key = TakeText(data, size);
  char* out = nullptr;
  int out_length = -1;
  const int rc = CMX_QXDecryptData(algorithm, 0, key.c_str(), 0, data, static_cast<int>(size), &out, &out_length);
  if (rc == 0) {
    if (out_length < 0 || out[out_length] != 0) __builtin_trap();
    CMX_Free(out);
  } else if (out != nullptr) {
    __builtin_trap();
  }
}

// Plain data enciphered and deciphered under a caller's key comes back.
void EncryptAndDecrypt(const uint8_t* data, size_t size) {
  const std::string key = TakeText(data, size);
  char* sealed = nullptr;
  int sealed_length = 0;
  if (CMX_QXEncryptData(10, 0, key.c_str(), 0, data, static_cast<int>(size), &sealed, &sealed_length) != 0) return;
  char* plain = nullptr;
  int plain_length = 0;
  if (CMX_QXDecryptData(10, 0, key.c_str(), 0, reinterpret_cast<unsigned char*>(sealed), sealed_length, &plain,
                        &plain_length) != 0)
    __builtin_trap();
  if (plain_length != static_cast<int>(size) || (size > 0 && std::memcmp(plain, data, size) != 0))
    __builtin_trap();
  CMX_Free(plain);
  CMX_Free(sealed);
}

// Error numbers: any number has a text, and the error triple's message
// stays within its buffer.
void ErrorNumbers(const uint8_t* data, size_t size) {
  const int32_t number = TakeInt(data, size);
  char* text = CMX_GetErrorMsgFromNum(number);
  if (!text) __builtin_trap();
  CMX_Free(text);
  const int32_t operation = TakeInt(data, size);
  const int32_t cause = TakeInt(data, size);
  SetErrorNum(operation, cause, TakeInt(data, size));
  if (std::strlen(CMX_QXGetErrorMsg()) >= 260) __builtin_trap();
  InitErrorNum();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = CMX_QXInit(nullptr) == 0;
  if (!ready) __builtin_trap();
  if (size == 0) return 0;
  const uint8_t op = *data++;
  --size;
  const int whole = static_cast<int>(size);
  switch (op % 8) {
    case 0: {  // a Base64 text from outside
      char* bytes = nullptr;
      const std::string text(reinterpret_cast<const char*>(data), size);
      if (CMX_QXBase64Decode(text.data(), whole, &bytes) == 0) CMX_Free(bytes);
      else if (bytes != nullptr) __builtin_trap();  // nothing is handed out on failure
      break;
    }
    case 1:
      CheckRoundTrip(reinterpret_cast<const char*>(data), whole);
      break;
    case 2: {  // a session-key text
      const std::string text = TakeText(data, size);
      char* key = nullptr;
      if (CMX_QXGenSessionKey(text.c_str(), &key) != 0) __builtin_trap();
      if (std::strlen(key) != 24) __builtin_trap();
      CMX_Free(key);
      break;
    }
    case 3:  // a Base64 key and a Base64 cipher text
      DecryptUnderKey(data, size);
      break;
    case 4:  // plain data enciphered and deciphered under a caller's key
      EncryptAndDecrypt(data, size);
      break;
    case 5:
      ErrorNumbers(data, size);
      break;
    case 6: {  // a text to hash
      const int algorithm = size > 0 ? *data++ % 12 : 4;
      if (size > 0) --size;
      const std::string text = TakeText(data, size);
      char* digest = nullptr;
      if (CMX_QXHash(algorithm, 0, text.c_str(), &digest) == 0) CMX_Free(digest);
      break;
    }
    case 7: {  // the flat family's Base64 reply
      const char* reply = StrData2B64Str1(data, whole);
      if (!reply || (size > 0 && std::strncmp(reply, "OK$", 3) != 0)) __builtin_trap();
      FreeProfile();
      break;
    }
  }
  return 0;
}
