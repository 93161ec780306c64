// The crypto toolbox of scripts and other callers: digests, random and
// session keys, file and data ciphers under a Base64 key, the core's
// initialisation, and the anti-copy-mark placeholders.
#include <climits>
#include <cstring>
#include <new>
#include <string_view>

#include "Codemint.h"
#include "CoreCalls.h"
#include "ErrorNum.h"
#include "ReplyCode.h"
#include "SecureWipe.h"
#include "TraceLog.h"
#include "VXTCore.h"

using namespace codemint;

namespace {

// Holds the reply text CMX_QXGenSymKey returns. Each call clears and rewrites it, so a pointer a
// caller got earlier shows the newest reply.
char g_sym_key_reply[2048];

constexpr int kSeedAlgorithm = 10;  // the core's cipher with a 16-byte key
constexpr int kDesAlgorithm = 0;    // and with an 8-byte key

// Records a failure of a wrapper and returns `result`.
int Failed(uint32_t operation, uint32_t cause, uint32_t library, int result) {
  // The triple is stored before the result goes back, so the error exports read this call's values
  // until the next failure overwrites them.
  SetErrorTriple(operation, cause, library);
  return result;
}

// The cipher key from its Base64 text: 0, or the wrapper's cause.
uint32_t DecodeKey(int algorithm, const char* text, SecretBytes& key) {
  if (!text) return kWrapDecode;
  // Out-of-memory from the decoder is kept apart from other decoding failures, so the caller can
  // tell the two apart by cause.
  const ReplyCode rc = CoreBase64Decode(text, key);
  if (rc == kCauseNoMemory) return kWrapNoMemory;
  if (rc != 0) return kWrapDecode;
  // Only the two known algorithms have their key length checked: 8 decoded bytes for algorithm 0
  // and 16 for algorithm 10. Any other algorithm passes with whatever length the text decodes to,
  // and the core judges it.
  if ((algorithm == kDesAlgorithm && key.size() != 8) || (algorithm == kSeedAlgorithm && key.size() != 16))
    return kWrapBadKey;
  return 0;
}

using CoreFileCipher = int (*)(int, int, const unsigned char*, int, const char*, const char*);
using CoreDataCipher = int (*)(int, int, const unsigned char*, int, const unsigned char*, int, unsigned char**, int*);

// Shared body of the two file exports: decode the key, then hand algorithm, form, key bytes and
// both paths to the given core function. A key failure returns the wrapper cause itself; a core
// failure returns the core's own code and records the core's error number as the library part.
int CipherFile(CoreFileCipher cipher, uint32_t operation, int algorithm, int form, const char* key_text,
               const char* in_path, const char* out_path) {
  SecretBytes key;
  if (const uint32_t cause = DecodeKey(algorithm, key_text, key))
    return Failed(operation, operation, cause, static_cast<int>(cause));
  // The paths go to the core as the caller gave them; it maps them itself.
  const int rc = cipher(algorithm, form, key.data(), static_cast<int>(key.size()), in_path, out_path);
  if (rc != 0) return Failed(operation, operation, CoreErrorNumber(), rc);
  return 0;
}

// Shared body of the data exports. A positive length needs data, but zero length with null data is
// accepted. The key is decoded, the core cipher runs, and the core's buffer is copied into an
// OutputBlock the caller then owns.
int CipherData(CoreDataCipher cipher, uint32_t operation, int algorithm, const char* key_text,
               const unsigned char* data, int length, char** out, int* out_length) {
  if (!out || !out_length || length < 0 || (!data && length > 0))
    return Failed(operation, operation, kWrapBadArgument, static_cast<int>(kWrapBadArgument));
  SecretBytes key;
  if (const uint32_t cause = DecodeKey(algorithm, key_text, key))
    return Failed(operation, operation, cause, static_cast<int>(cause));
  unsigned char* result = nullptr;
  int result_length = 0;
  // Form 1: enciphering hands out Base64 text, deciphering takes it.
  const int rc = cipher(algorithm, 1, key.data(), static_cast<int>(key.size()), data, length, &result,
                        &result_length);
  if (rc != 0) return Failed(operation, operation, CoreErrorNumber(), rc);
  OutputBlock copy;
  // A negative length from the core counts as a failed copy, so it ends as out-of-memory instead
  // of being cast to a huge size.
  const bool copied = result_length >= 0 &&
                      copy.Assign(std::string_view(reinterpret_cast<char*>(result), static_cast<size_t>(result_length)));
  // The core's buffer is wiped before it is freed, whether or not the copy worked; a negative
  // length wipes nothing.
  if (result) SecureWipe(result, static_cast<size_t>(result_length > 0 ? result_length : 0));
  QXFree(result);
  // The outputs are written only on success; on any failure *out and *out_length keep their old
  // values.
  if (!copied) return Failed(operation, operation, kWrapNoMemory, static_cast<int>(kWrapNoMemory));
  *out_length = static_cast<int>(copy.size());
  *out = copy.Release();
  return 0;
}

}  // namespace

extern "C" {

// Hashes the NUL-terminated text, not counting the terminator, with the core's algorithm and form.
// Form 0 turns the digest into hex text of twice its length; any other form hands back the raw
// digest bytes.
int CMX_QXHash(int algorithm, int form, const char* text, char** out) {
  if (!text || !out) return Failed(kOpHash, kWrapHash, kWrapBadArgument, static_cast<int>(kWrapBadArgument));
  const size_t length = std::strlen(text);
  // The core takes an int length, so a text longer than INT_MAX is refused rather than cut short.
  if (length > INT_MAX) return Failed(kOpHash, kWrapHash, kWrapBadArgument, static_cast<int>(kWrapBadArgument));
  unsigned char* digest = nullptr;
  int digest_length = 0;
  const int rc = QXHash(algorithm, form, reinterpret_cast<const unsigned char*>(text), static_cast<int>(length),
                        &digest, &digest_length);
  if (rc != 0) return Failed(kOpHash, kWrapHash, CoreErrorNumber(), rc);
  OutputBlock result;
  bool made = false;
  // The INT_MAX / 2 bound keeps the hex length 2 * n within int range; for example, a 32-byte
  // digest becomes 64 hex characters.
  if (digest_length >= 0 && static_cast<size_t>(digest_length) <= INT_MAX / 2) {
    const size_t n = static_cast<size_t>(digest_length);
    if (form == 0) {
      made = result.Allocate(2 * n);
      if (made) bin2hex(digest, digest_length, result.data());
    } else {
      made = result.Assign(std::string_view(reinterpret_cast<char*>(digest), n));
    }
  }
  QXFree(digest);
  if (!made) return Failed(kOpHash, kWrapHash, kWrapNoMemory, static_cast<int>(kWrapNoMemory));
  *out = result.Release();
  return 0;
}

// Answers with reply text rather than a number: "OK$" on success, otherwise FormatReply's text for
// the cause. Algorithm 10 gets 16 random bytes; every other algorithm number gets 8.
const char* CMX_QXGenSymKey(int algorithm, char** out, int* outLength) {
  char* reply = g_sym_key_reply;
  std::memset(reply, 0, sizeof g_sym_key_reply);
  if (!out || !outLength) return FormatReply(kCauseBadMode, reply, sizeof g_sym_key_reply);
  const int n = algorithm == kSeedAlgorithm ? 16 : 8;
  unsigned char* random = nullptr;
  // The key is the random bytes themselves, never their Base64 text.
  if (QXRandom(0, 0, n, &random) != 0 || !random) return FormatReply(CoreFailure(), reply, sizeof g_sym_key_reply);
  OutputBlock key;
  const bool copied = key.Assign(std::string_view(reinterpret_cast<char*>(random), static_cast<size_t>(n)));
  // The core's random buffer is wiped before freeing, so the key is left only in the block handed
  // out.
  SecureWipe(random, static_cast<size_t>(n));
  QXFree(random);
  if (!copied) return FormatReply(kCauseNoMemory, reply, sizeof g_sym_key_reply);
  *outLength = n;
  *out = key.Release();
  std::snprintf(reply, sizeof g_sym_key_reply, "OK$");
  return reply;
}

// Builds 16 bytes from the first 16 bytes of text, padded on the right with ASCII '0', masks them
// through the core and returns the result as Base64 text. For example, "abc" becomes "abc" plus
// thirteen '0' bytes; anything past byte 16 is ignored.
int CMX_QXGenSessionKey(const char* text, char** out) {
  if (!text || !out)
    return Failed(kOpSessionKey, kOpSessionKey, kWrapBadArgument, static_cast<int>(kWrapBadArgument));
  unsigned char plain[16];
  // strnlen caps the count at 16, so the copy below can never run past plain.
  const size_t given = strnlen(text, sizeof plain);
  // The padding is written first and the copy then overwrites its start.
  std::memset(plain, '0', sizeof plain);
  std::memcpy(plain, text, given);
  SecretBytes key;
  try {
    key.resize(16);
  } catch (const std::bad_alloc&) {
    SecureWipe(plain, sizeof plain);
    return Failed(kOpSessionKey, kOpSessionKey, kWrapNoMemory, static_cast<int>(kWrapNoMemory));
  }
  // The mask is a setting of the crypto core, so that whoever derives the key
  // again from the same text with the same configuration gets the same key.
  const int rc = QXMaskSessionKey(plain, 16, key.data());
  // The plain bytes are wiped right after masking and before rc is checked, so no later path
  // leaves them on the stack.
  SecureWipe(plain, sizeof plain);
  if (rc != 0) return Failed(kOpSessionKey, kOpSessionKey, CoreErrorNumber(), static_cast<int>(kWrapNoMemory));
  OutputBlock encoded;
  const ReplyCode cause = CoreBase64Encode(std::string_view(reinterpret_cast<char*>(key.data()), 16), encoded);
  if (cause == kCauseNoMemory)
    return Failed(kOpSessionKey, kOpSessionKey, kWrapNoMemory, static_cast<int>(kWrapNoMemory));
  if (cause != 0) return Failed(kOpSessionKey, kOpSessionKey, CoreErrorNumber(), static_cast<int>(kWrapNoMemory));
  *out = encoded.Release();
  return 0;
}

// The int after the key is ignored; only the Base64 key text matters.
int CMX_QXEncryptFile(int algorithm, int form, const char* key, int, const char* inPath, const char* outPath) {
  return CipherFile(QXEncryptFile, kOpEncryptFile, algorithm, form, key, inPath, outPath);
}

int CMX_QXDecryptFile(int algorithm, int form, const char* key, int, const char* inPath, const char* outPath) {
  return CipherFile(QXDecryptFile, kOpDecryptFile, algorithm, form, key, inPath, outPath);
}

// The form argument is ignored as well, because CipherData always passes form 1 to the core.
int CMX_QXEncryptData(int algorithm, int, const char* key, int, const unsigned char* data, int length, char** out,
                      int* outLength) {
  return CipherData(QXEncrypt, kOpEncryptData, algorithm, key, data, length, out, outLength);
}

int CMX_QXDecryptData(int algorithm, int, const char* key, int, const unsigned char* data, int length, char** out,
                      int* outLength) {
  return CipherData(QXDecrypt, kOpDecryptData, algorithm, key, data, length, out, outLength);
}

int CMX_QXInit(const char* configPath) {
  // The log path is set up before the core starts, and configPath, even if null, goes to the core
  // unchanged.
  initLogFilePath();
  const int rc = QXInit(configPath);
  if (rc != 0) return Failed(kOpInit, kOpInit, CoreErrorNumber(), rc);
  return 0;
}

const char* CMX_QXVersion(void) { return "2.5.0.1"; }

// The anti-copy marks are made by Markweave; these stay for old callers.
const char* CMX_mwxQXCopyProtectorDelete(void) { return "OK$$"; }
const char* CMX_mwxQXCopyProtectorMakeFile(void) { return "OK$$"; }

const char* CMX_mwxQXCopyProtectorMakeData(void) { return "OK$$"; }

}  // extern "C"
