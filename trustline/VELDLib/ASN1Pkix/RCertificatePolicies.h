// certificatePolicies ::= SEQUENCE OF PolicyInformation
// Held as the policies' encodings; a caller decodes one it takes out. The
// list may be empty.
#pragma once

#include "RPolicyInformation.h"
#include "internal/RecordList.h"

class RCertificatePolicies : public veld::record::RSequenceOf<RPolicyInformation> {
 public:
  RCertificatePolicies();
  explicit RCertificatePolicies(const ByteString& der);

  // 1 "data" when the policy does not encode.
  int addPolicyInformation(RPolicyInformation& policy);
  // The encoding of policy `index`; 1 "m_SEQ" outside the list.
  ByteString& getPolicyInformation(int index);
};
