// The library's one error-line builder. Every failing method of the ASN.1
// objects, the records and the processing classes writes one line
//   [file:line]Class::method-member(code)
// and, when a callee failed first, a comma and the callee's whole line, so
// the lines chain from the outermost caller inwards.
#pragma once

#include "ByteString.h"

namespace veld {

// How the file name is cut down to its base name. Records and ASN.1 objects
// keep what follows the last separator; processing objects scan backwards
// only down to the second character, so a path whose sole separator is its
// first character stays whole.
enum class TraceBaseName { AfterLastSeparator, FromSecondCharacter };

// Replaces `out` with the header for the given site, followed by "," and
// `detail` when that is neither null nor empty. `detail` may point into
// `out` itself: it is copied before `out` is rewritten.
void buildErrorTrace(ByteString& out, TraceBaseName rule, const char* file, int line,
                     const char* className, const char* method, const char* member,
                     int code, const char* detail);

}  // namespace veld

// Every object with a setError(file, line, class, method, member, code, detail)
// member reports through this macro, so file and line are those of the site.
// Every setError gives `code` back: a step that fails with the code it traces
// reads `return SET_ERROR(...);`.
#define SET_ERROR(className, method, member, code, detail) \
  setError(__FILE__, __LINE__, (className), (method), (member), (code), (detail))
