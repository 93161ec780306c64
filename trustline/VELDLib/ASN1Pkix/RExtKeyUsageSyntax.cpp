/*
 * Builds and reads a list of key-purpose identifiers. add turns identifier text into an
 * ASN1ObjectIdentifier, encodes it and appends the DER to the inherited m_SEQ. get takes one DER
 * entry back out, decodes it and writes it as text into m_bsResult. All list state lives in m_SEQ.
 * get returns a reference to the shared m_bsResult, so the next get overwrites what an earlier
 * call returned.
 */
#include "RExtKeyUsageSyntax.h"

#include "internal/RecordLayout.h"

namespace {
constexpr const char kClass[] = "RExtKeyUsageSyntax";
const veld::record::ListInfo kInfo = R_LIST_INFO(RExtKeyUsageSyntax);
}  // namespace

RExtKeyUsageSyntax::RExtKeyUsageSyntax() : RSequenceOf(kInfo) {}

R_LIST_BASICS(RExtKeyUsageSyntax);

int RExtKeyUsageSyntax::add(const ByteString& oid) {
  ASN1ObjectIdentifier purpose;
  if (purpose.setOID(oid) != 0) {
    return SET_ERROR(kClass, "add", "data", 1, purpose.getErrorMessage().getString());
  }
  const ByteString& der = purpose.toASN1Object();
  // The encoding error is tested first, and the || stops there, so addComponent runs only on a
  // good encoding. Both failures share code 2, and the message comes from whichever step failed.
  if (purpose.getError() != 0 || m_SEQ.addComponent(der, -1) != 0) {
    return SET_ERROR(kClass, "add", "asnKeyPurposeId", 2,
                     purpose.getError() != 0 ? purpose.getErrorMessage().getString()
                                             : m_SEQ.getErrorMessage().getString());
  }
  return 0;
}

int RExtKeyUsageSyntax::add(const char* oid) { return add(ByteString(oid)); }

ByteString& RExtKeyUsageSyntax::get(int index) {
  m_nErrorCode = 0;
  // Cleared up front so that each failure path returns an empty result, with m_nErrorCode naming
  // the step that failed (1, 2 or 3).
  m_bsResult.clear();
  const ByteString entry = m_SEQ.getComponent(index);
  if (m_SEQ.getError() != 0) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "get", "m_SEQ", 1, m_SEQ.getErrorMessage().getString());
    return m_bsResult;
  }
  ASN1ObjectIdentifier purpose;
  if (purpose.fromASN1Object(entry) != 0) {
    m_nErrorCode = 2;
    SET_ERROR(kClass, "get", "asnKeyPurposeId", 2, purpose.getErrorMessage().getString());
    return m_bsResult;
  }
  const ByteString text = purpose.getOID(' ');
  if (purpose.getError() != 0) {
    m_nErrorCode = 3;
    SET_ERROR(kClass, "get", "asnKeyPurposeId", 3, purpose.getErrorMessage().getString());
    return m_bsResult;
  }
  m_bsResult = text;
  return m_bsResult;
}
