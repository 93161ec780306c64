// The library's context and error store.
#pragma once

#include "Ossl.h"
#include "gpkiapi.h"

#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace gpki {

struct Context {
  uint32_t magic = kMagic;
  static constexpr uint32_t kMagic = 0x47504B49;  // "GPKI"
  std::vector<pki::X509Ptr> trusted;
  int64_t verify_time = 0;
  int checks = GPKI_CHECK_PATH | GPKI_CHECK_VALIDITY;
  bool key_usage = true;
  int sym_alg = 0;  // 0: no key set
  pki::SecretBytes key;
  pki::Bytes iv;
  int error = 0;
  std::string error_text;
};

// The context behind a caller's pointer; null when it is not one of ours.
Context* FromHandle(void* handle);

// Records the failure in the context (when there is one) and in the
// thread's store; `detail` must never hold a secret. Returns the code.
int Fail(Context* ctx, int code, std::string_view detail = {});
// The text of the last failure for GPKI_API_GetErrInfo.
const std::string& LastText(Context* ctx);
const std::string& MessageOf(int code);

// Replaces the string's bytes with a copy (one zero byte after them).
int Put(Context* ctx, BINSTR* str, const uint8_t* data, size_t size);
// Releases (and wipes) the string's bytes.
void Release(BINSTR* str);

// The bytes of a string; false for a null or empty string.
bool View(const BINSTR* str, const uint8_t*& data, size_t& size);

template <typename F>
int Guard(Context* ctx, F&& body) {
  try {
    pki::ClearErrors();
    return body();
  } catch (const std::bad_alloc&) {
    return Fail(ctx, GPKI_ERR_MEMORY);
  } catch (...) {
    return Fail(ctx, GPKI_ERR_ARGUMENT);
  }
}

}  // namespace gpki
