#include "ErrorTrace.h"

#include <cstdio>
#include <cstring>
#include <string>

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
  std::string inner = orEmpty(detail);  // may alias `out`
  const char* name = baseName(file, rule);
  int need = std::snprintf(nullptr, 0, "[%s:%d]%s::%s-%s(%d)", name, line, orEmpty(className),
                           orEmpty(method), orEmpty(member), code);
  std::string text(need > 0 ? static_cast<size_t>(need) : 0, '\0');
  if (need > 0) {
    std::snprintf(&text[0], text.size() + 1, "[%s:%d]%s::%s-%s(%d)", name, line,
                  orEmpty(className), orEmpty(method), orEmpty(member), code);
  }
  if (!inner.empty()) {
    text += ',';
    text += inner;
  }
  out.setData(text.data(), static_cast<int>(text.size()));
}

}  // namespace veld
