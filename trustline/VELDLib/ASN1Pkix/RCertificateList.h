// CertificateList ::= SEQUENCE { tbsCertList TBSCertList,
//                                signatureAlgorithm AlgorithmIdentifier,
//                                signatureValue BIT STRING }
// Like RCertificate, the record keeps the CRL's bytes as they came, so that
// the signature over the body can be checked over the exact bytes signed
// even when the CRL is valid BER but not DER.
#pragma once

#include "ASN1BitString.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"
#include "RTBSCertList.h"

class RCertificateList : public RObject {
 public:
  RCertificateList();
  explicit RCertificateList(const ByteString& der);

  ByteString& toASN1Object() override;
  // Also keeps the CRL's bytes; a failed decode keeps the previous ones.
  int fromASN1Object(const ByteString& der) override;

  // Through DER: 1 "data" when the argument does not encode, 2 under the
  // member's label.
  int setTBSCertList(RTBSCertList& tbs);
  int setSignatureAlgorithm(RAlgorithmIdentifier& algorithm);
  // The signature octets as a bit string of whole octets; 1 "m_signature".
  int setSignature(const ByteString& signature);

  RTBSCertList& getTBSCertList() { return m_tbsCertList; }
  RAlgorithmIdentifier& getSignatureAlgorithm() { return m_signatureAlgorithm; }
  // The signature octets after the unused-bit octet; 1 "m_signature" when empty.
  ByteString& getSignature();
  // The CRL as last decoded: plain DER holding the components exactly as
  // they came.
  ByteString& getEncodedCertificateList() { return m_bsEncodedCertList; }
  // The to-be-signed body exactly as it came: the bytes the signature is
  // checked over. Error code 1 (label "m_bsEncodedCertList") before a
  // successful decode.
  ByteString& getEncodedTBSCertList();

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::Layout& layout();

  RTBSCertList m_tbsCertList;
  RAlgorithmIdentifier m_signatureAlgorithm;
  ASN1BitString m_signature;
  ByteString m_bsEncodedCertList;
};
