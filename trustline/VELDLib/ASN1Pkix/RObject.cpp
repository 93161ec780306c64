/*
 * Holds the state every record shares: a new record starts untagged with error code 0, keeps the
 * tagging a container asks for, and writes failure traces.
 */
#include "RObject.h"

#include "ASN1Object.h"

RObject::RObject()
    : m_nErrorCode(0), m_nOptionTagNo(0), m_ucTaggedType(ASN1_UNTAGGED), m_ucTagClass(0) {}

RObject::~RObject() = default;

// Overwrites any earlier tag, so the last call to setImplicit or setExplicit decides the tagging.
void RObject::setImplicit(int tagNo, unsigned char classBits) {
  m_ucTaggedType = ASN1_IMPLICIT;
  m_nOptionTagNo = tagNo;
  m_ucTagClass = classBits;
}

void RObject::setExplicit(int tagNo, unsigned char classBits) {
  m_ucTaggedType = ASN1_EXPLICIT;
  m_nOptionTagNo = tagNo;
  m_ucTagClass = classBits;
}

void RObject::clearTag() { m_ucTaggedType = ASN1_UNTAGGED; }

int RObject::setError(const char* file, int line, const char* className, const char* method,
                      const char* member, int code, const char* detail) {
  // File paths are cut after their last separator, so a trace carries only the base name of the
  // file.
  veld::buildErrorTrace(m_bsErrorMsg, veld::TraceBaseName::AfterLastSeparator, file, line,
                        className, method, member, code, detail);
  return code;
}
