/*
 * Wraps vsnprintf in the strsafe contract: it checks the arguments, formats, and maps a runtime
 * failure or a cut text to the HRESULT-style codes. StringCchPrintfA only gathers its arguments
 * for StringCchVPrintfA.
 */
#include "StrSafe.h"

#include <cstdio>

int32_t StringCchVPrintfA(char* buffer, size_t size, const char* format, va_list args) {
  if (!buffer || size == 0 || size > kStrSafeMaxChars) return kStrSafeInvalidParameter;
  if (!format) {
    buffer[0] = '\0';
    return kStrSafeInvalidParameter;
  }
  const int needed = std::vsnprintf(buffer, size, format, args);
  if (needed < 0) {
    buffer[0] = '\0';
    return kStrSafeInvalidParameter;
  }
  // needed excludes the terminator, so 20 characters in a 20-byte buffer give 20 >= 20: cut.
  return static_cast<size_t>(needed) >= size ? kStrSafeInsufficientBuffer : kStrSafeOk;
}

int32_t StringCchPrintfA(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int32_t result = StringCchVPrintfA(buffer, size, format, args);
  va_end(args);
  return result;
}
