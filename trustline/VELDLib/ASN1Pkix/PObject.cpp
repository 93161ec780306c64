#include "PObject.h"

PObject::PObject() : m_nErrorCode(0) {}

PObject::~PObject() = default;

void PObject::setError(const char* file, int line, const char* className, const char* method,
                       const char* member, int code, const char* detail) {
  veld::buildErrorTrace(m_bsErrorMsg, veld::TraceBaseName::FromSecondCharacter, file, line,
                        className, method, member, code, detail);
}
