/*
 * A SEQUENCE OF PolicyInformation built on the shared list code. Elements are added as encodings
 * and read back as encodings, with the index checked by listGet.
 */
#include "RCertificatePolicies.h"

#include "internal/RecordLayout.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RCertificatePolicies);
}  // namespace

RCertificatePolicies::RCertificatePolicies() : RSequenceOf(kInfo) {}

R_LIST_BASICS(RCertificatePolicies);

int RCertificatePolicies::addPolicyInformation(RPolicyInformation& policy) {
  // Goes through m_info, where the other lists pass kInfo directly.
  return veld::record::listAdd(*this, *m_info, "addPolicyInformation", m_SEQ, policy);
}

ByteString& RCertificatePolicies::getPolicyInformation(int index) {
  // Error 1 under "m_SEQ" when the index is outside the list.
  return veld::record::listGet(*this, *m_info, "getPolicyInformation", "m_SEQ", m_SEQ, index);
}
