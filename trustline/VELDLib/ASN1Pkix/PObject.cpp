/*
 * Both setError overloads build the trace with the FromSecondCharacter base-name rule and give
 * back the code they were passed; only failed() changes m_nErrorCode.
 */
#include "PObject.h"

PObject::PObject() : m_nErrorCode(0) {}

PObject::~PObject() = default;

int PObject::setError(const char* file, int line, const char* className, const char* method,
                      const char* member, int code, const char* detail) {
  veld::buildErrorTrace(m_bsErrorMsg, veld::TraceBaseName::FromSecondCharacter, file, line,
                        className, method, member, code, detail);
  return code;
}

int PObject::setError(const char* file, int line, const char* className, const char* method,
                      const char* member, int code, const ByteString& detail) {
  // The ByteString detail is passed on as its text.
  return setError(file, line, className, method, member, code, detail.getString());
}
