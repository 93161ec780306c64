// PolicyQualifierInfo ::= SEQUENCE {
//     policyQualifierId PolicyQualifierId,   -- id-qt-cps or id-qt-unotice
//     qualifier ANY DEFINED BY policyQualifierId }
// The qualifier is held as its encoding. The identifier is set before the
// qualifier: a CPS pointer is held as given, a user notice only when it
// reads as a Qualifier. Decoding checks neither.
//
// `RCertificatePolicies`, `RPolicyInformation`, `RPolicyQualifierInfo`,
// `RQualifier`, `RUserNotice`, `RNoticeReference`, `RDisplayText`;
// `RBasicConstraints`, `RAuthorityKeyIdentifier`. A decode or setter that
// fails leaves its record as it was. BOOLEAN flags (cA, the issuing
// distribution point's flags) read TRUE for any non-zero octet and are
// written back when they were set or read, FALSE included; a path length is
// written only while cA is TRUE. A user-notice qualifier is kept only when
// it reads as one; CPS qualifiers are kept as given. Nothing checks the
// meaning of the values (reason bits, the one-scope-flag rule, lengths of
// display texts); empty lists are accepted.
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "RObject.h"

class RPolicyQualifierInfo : public RObject {
 public:
  RPolicyQualifierInfo();
  explicit RPolicyQualifierInfo(const ByteString& der);

  ByteString& toASN1Object() override;
  // Exactly two components (2); a first component that is no identifier is
  // taken as the qualifier and the identifier stays. A failed decode leaves
  // the record as it was.
  int fromASN1Object(const ByteString& der) override;

  // Only "1 3 6 1 5 5 7 2 1" or "1 3 6 1 5 5 7 2 2", byte for byte: else 1
  // "Wrong PolicyQualifierId!" and the identifier stays.
  int setPolicyQualifierId(const ByteString& oid);
  // 1 "m_policyQualifierId" without an identifier; for a user notice the
  // code of reading it as a Qualifier (the qualifier stays on failure); 2
  // "Wrong PolicyQualifierId!" for another identifier.
  int setQualifier(const ByteString& der);

  ByteString& getPolicyQualifierId();
  ByteString& getQualifier();

 private:
  static const veld::record::Layout& layout();
  int readFresh(const ByteString& der) override;

  ASN1ObjectIdentifier m_policyQualifierId;
  ByteString m_bsQualifier;
};
