#include "ErrorTrace.h"

#include <cstdio>
#include <cstring>

namespace veld {
namespace {

const char* baseName(const char* path, TraceBaseName rule) {
  if (path == nullptr) return "";
  size_t len = std::strlen(path);
  size_t lowest = rule == TraceBaseName::FromSecondCharacter ? 1 : 0;
  for (size_t i = len; i > lowest; --i) {
    char c = path[i - 1];
    if (c == '/' || c == '\\') return path + i;
  }
  return path;
}

const char* orEmpty(const char* s) { return s != nullptr ? s : ""; }

}  // namespace

void buildErrorTrace(ByteString& out, TraceBaseName rule, const char* file, int line,
                     const char* className, const char* method, const char* member,
                     int code, const char* detail) {
  // Built in byte strings, which report running out of memory instead of
  // throwing: a failure being reported must not become an exception.
  const char* name = baseName(file, rule);
  char header[512];
  int need = std::snprintf(header, sizeof header, "[%s:%d]%s::%s-%s(%d)", name, line, orEmpty(className),
                           orEmpty(method), orEmpty(member), code);
  ByteString text;
  // The names are the library's own and far shorter than the work area; a
  // longer header would be cut to it.
  const int kept = need < static_cast<int>(sizeof header) ? need : static_cast<int>(sizeof header) - 1;
  if (kept > 0) text.append(header, kept);
  // `detail` may point into `out`, which is not touched before the end.
  if (detail != nullptr && detail[0] != '\0') {
    text += ',';
    text += detail;
  }
  out = std::move(text);
}

}  // namespace veld
