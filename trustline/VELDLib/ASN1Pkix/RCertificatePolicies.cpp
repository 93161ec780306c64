#include "RCertificatePolicies.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RCertificatePolicies);
}  // namespace

RCertificatePolicies::RCertificatePolicies() : RSequenceOf(kInfo) {}

RCertificatePolicies::RCertificatePolicies(const ByteString& der) : RCertificatePolicies() {
  m_nErrorCode = fromASN1Object(der);
}

RCertificatePolicies::~RCertificatePolicies() = default;

int RCertificatePolicies::addPolicyInformation(RPolicyInformation& policy) {
  return veld::record::listAdd(*this, *m_info, "addPolicyInformation", m_SEQ, policy);
}

ByteString& RCertificatePolicies::getPolicyInformation(int index) {
  return veld::record::listGet(*this, *m_info, "getPolicyInformation", "m_SEQ", m_SEQ, index);
}
