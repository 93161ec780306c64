/*
 * Keeps SigningCertificate's two lists as plain ASN1Sequence members holding element encodings,
 * with two local helpers: one appends an element, one takes a whole list's DER. The static layout
 * drives decoding and encoding of the two members. Only addPolicy sets a bit, because certs is
 * required and has none.
 */
#include "RSigningCertificate.h"

#include "internal/RecordLayout.h"
#include "internal/RecordList.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RSigningCertificate";
const ListInfo kInfo = R_LIST_INFO(RSigningCertificate);

// Appends `element`'s encoding to `list`: 1 "data", 2 under `label`.
int append(RObject& self, const char* method, const char* label, ASN1Sequence& list, RObject& element) {
  // The element's error is known only after toASN1Object returns, so the encoding is taken first
  // and used only once the test passes.
  const ByteString& der = element.toASN1Object();
  if (element.getError() != 0) {
    // Errors here carry the list info's file and line rather than the calling method's site.
    return self.setError(kInfo.file, kInfo.line, kClass, method, "data", 1, element.getErrorMessage().getString());
  }
  if (list.addComponent(der, -1) != 0) {
    return self.setError(kInfo.file, kInfo.line, kClass, method, label, 2, list.getErrorMessage().getString());
  }
  return 0;
}

// The whole list's DER in the record's result buffer.
ByteString& wholeList(RObject& self, ByteString& result, int& error, const char* method, const char* label,
                      ASN1Sequence& list) {
  // Cleared first so a success after an earlier failure reads 0.
  error = 0;
  result = list.toASN1Object();
  if (list.getError() != 0) {
    error = 1;
    // A failed encoding leaves no partial octets: the result is emptied before the error is
    // recorded.
    result.clear();
    self.setError(kInfo.file, kInfo.line, kClass, method, label, 1, list.getErrorMessage().getString());
  }
  return result;
}
}  // namespace

const Layout& RSigningCertificate::layout() {
  using R = RSigningCertificate;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_essCertID, "certs", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_policyInfo, "policies", Universal(ASN1_TAG_SEQUENCE), Presence::kOptional),
  };
  // One component is enough, since policies may be absent; an empty sequence is refused with the
  // plural at-least-one text.
  static const Layout kLayout =
      R_LAYOUT(RSigningCertificate, AtLeast(1, "asnSeq", veld::rtext::kAtLeast1Plural), kFields);
  return kLayout;
}

RSigningCertificate::RSigningCertificate() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RSigningCertificate);

int RSigningCertificate::addCerts(RESSCertID& certId) {
  return append(*this, "addCerts", "m_essCertID", m_essCertID, certId);
}

int RSigningCertificate::addPolicy(RPolicyInformation& policy) {
  const int code = append(*this, "addPolicy", "m_policyInfo", m_policyInfo, policy);
  // The bit is set only on a successful append, so a refused first policy leaves the policies
  // absent.
  if (code == 0) m_ucBitMask |= kPolicies;
  return code;
}

ByteString& RSigningCertificate::getESSCertID(int index) {
  return listGet(*this, kInfo, "getESSCertID", "m_essCertID", m_essCertID, index);
}

ByteString& RSigningCertificate::getPolicyInformation(int index) {
  return listGet(*this, kInfo, "getPolicyInformation", "m_policyInfo", m_policyInfo, index);
}

// The result lives in m_bsResult, so the next call that fills it changes the octets a caller still
// holds.
ByteString& RSigningCertificate::getCerts() {
  return wholeList(*this, m_bsResult, m_nErrorCode, "getCerts", "m_essCertID", m_essCertID);
}

ByteString& RSigningCertificate::getPolicies() {
  return wholeList(*this, m_bsResult, m_nErrorCode, "getPolicies", "m_policyInfo", m_policyInfo);
}
