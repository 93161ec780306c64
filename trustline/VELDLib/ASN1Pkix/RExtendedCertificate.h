// ExtendedCertificate ::= SEQUENCE {
//   extendedCertificateInfo ExtendedCertificateInfo,
//   signatureAlgorithm      SignatureAlgorithmIdentifier,
//   signature               Signature }
#pragma once

#include "ASN1BitString.h"
#include "RAlgorithmIdentifier.h"
#include "RExtendedCertificateInfo.h"
#include "RObject.h"

class RExtendedCertificate : public RObject {
 public:
  RExtendedCertificate();
  R_RECORD_INTERFACE(RExtendedCertificate);

  // Through DER: 1 "data", 2 under the member's label.
  int setExtendedCertificateInfo(RExtendedCertificateInfo& info);
  int setSignatureAlgorithm(RAlgorithmIdentifier& algorithm);
  // Whole octets as the bit string; 1 "m_signature" when refused.
  int setSignature(const ByteString& signature);

  RExtendedCertificateInfo& getExtendedCertificateInfo() { return m_extendedCertificateInfo; }
  RAlgorithmIdentifier& getSignatureAlgorithm() { return m_signatureAlgorithm; }
  // The bits after the unused-bit octet; 1 "m_signature" when empty.
  ByteString& getSignature();

 private:
  static const veld::record::Layout& layout();

  RExtendedCertificateInfo m_extendedCertificateInfo;
  RAlgorithmIdentifier m_signatureAlgorithm;
  ASN1BitString m_signature;
};
