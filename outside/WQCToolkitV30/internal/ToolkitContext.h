// The toolkit's handles, its per-thread error store, its byte strings and
// its call trace.
#pragma once

#include "Ossl.h"
#include "WQCToolkit.h"

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

struct WQTK_CONTEXT {
  std::vector<pki::X509Ptr> trusted;
  pki::X509Ptr loaded;
  long url_timeout = 30;  // seconds
};

namespace wqtk {

using Context = WQTK_CONTEXT;

// A new handle, known to FromHandle until Forget.
Context* Register();
void Forget(Context* ctx);
// The context behind a caller's handle; null when it is not a live one of ours.
Context* FromHandle(WQTK_HANDLE handle);

// Records the failure as the thread's last one; `detail` names what failed
// and never holds a secret. Returns the code.
int Fail(int code, std::string_view detail = {});
// The text for WQTK_API_GetErrInfo.
std::string ErrorText(int code);

// Replaces the string's bytes with a copy (one zero byte after them).
int Put(BINSTR* str, const uint8_t* data, size_t size);
inline int Put(BINSTR* str, std::string_view text) {
  return Put(str, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
// Releases (and wipes) the string's bytes.
void Release(BINSTR* str);
// The bytes of a string; false for a null or empty string or a negative length.
bool View(const BINSTR* str, const uint8_t*& data, size_t& size);

// A local time "YYYY-MM-DD hh:mm:ss" to seconds since 1970; false for any
// other text or a date that does not exist.
bool ParseLocalTime(std::string_view text, int64_t& seconds);

// One argument of a traced call.
struct TraceArg {
  TraceArg(int v) : text(std::to_string(v)) {}
  TraceArg(unsigned v) : text(std::to_string(v)) {}
  TraceArg(const void* p);
  std::string text;
};
// Appends "name|arg|..." to the file WQTK_TRACE names, when it names one.
void Trace(const char* name, std::initializer_list<TraceArg> args);

// Runs an export's body: OpenSSL's error queue starts empty, and running out
// of memory becomes WQTK_ERR_MEMORY.
template <typename F>
int Guard(F&& body) {
  try {
    pki::ClearErrors();
    return body();
  } catch (const std::bad_alloc&) {
    return Fail(WQTK_ERR_MEMORY);
  }
}

}  // namespace wqtk
