// PolicyInformation ::= SEQUENCE {
//     policyIdentifier CertPolicyId,
//     policyQualifiers SEQUENCE OF PolicyQualifierInfo OPTIONAL }
// The qualifiers are held as their encodings and read only when taken out;
// a second component of another type is passed over.
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "ASN1Sequence.h"
#include "RPolicyQualifierInfo.h"

class RPolicyInformation : public RObject {
 public:
  enum : unsigned char { kPolicyQualifiers = 0x01 };

  RPolicyInformation();
  explicit RPolicyInformation(const ByteString& der);

  ByteString& toASN1Object() override;
  // A failed decode leaves the record as it was.
  int fromASN1Object(const ByteString& der) override;

  // 1 "m_policyIdentifier" when the text is no identifier.
  int setPolicyIdentifier(const ByteString& oid);
  ByteString& getPolicyIdentifier();
  // 1 "data" when the qualifier does not encode; the first sets the bit.
  int addPolicyQualifierInfo(RPolicyQualifierInfo& qualifier);
  // The encoding of qualifier `index`; 1 "m_policyQualifiers" outside the list.
  ByteString& getPolicyQualifierInfo(int index);
  int getPolicyQualifierCount() const { return m_policyQualifiers.getComponentCount(); }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1ObjectIdentifier m_policyIdentifier;
  ASN1Sequence m_policyQualifiers;
};
