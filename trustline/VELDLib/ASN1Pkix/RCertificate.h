// Certificate ::= SEQUENCE { tbsCertificate TBSCertificate,
//                            signatureAlgorithm AlgorithmIdentifier,
//                            signatureValue BIT STRING }
// Beside its members the record keeps the certificate's bytes as they came
// (the three components unchanged under a plain SEQUENCE header), so that a
// signature over the body stays verifiable when the input was valid BER but
// not DER, which re-encoding the members would not reproduce.
#pragma once

#include "ASN1BitString.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"
#include "RTBSCertificate.h"

class RCertificate : public RObject {
 public:
  RCertificate();
  explicit RCertificate(const ByteString& der);

  // With the record's own tag; toASN1Object(true) leaves the tag out.
  ByteString& toASN1Object() override;
  ByteString& toASN1Object(bool withoutTag);
  // Also keeps the certificate's bytes; a failed decode keeps the previous ones.
  int fromASN1Object(const ByteString& der) override;

  // Copies through DER: 1 "data" when the argument does not encode, 2 under
  // the member's label when its encoding cannot be read back.
  int setTBSCertificate(RTBSCertificate& tbs);
  int setSignatureAlgorithm(RAlgorithmIdentifier& algorithm);
  // The signature octets as a bit string of whole octets; 1 "m_signature".
  int setSignature(const ByteString& signature);

  RTBSCertificate& getTBSCertificate() { return m_tbsCertificate; }
  RAlgorithmIdentifier& getSignatureAlgorithm() { return m_signatureAlgorithm; }
  // The signature octets after the unused-bit octet; 1 "m_signature" when empty.
  ByteString& getSignature();
  // The certificate as last decoded: plain DER (0x30 first, even when it came
  // inside a context tag) holding the components exactly as they came.
  ByteString& getEncodedCertificate() { return m_bsEncodedCertificate; }
  // The to-be-signed body exactly as it came: the bytes a signature is
  // checked over. Error code 1 (label "m_bsEncodedCertificate") before a
  // successful decode.
  ByteString& getEncodedTBSCertificate();

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::Layout& layout();

  RTBSCertificate m_tbsCertificate;
  RAlgorithmIdentifier m_signatureAlgorithm;
  ASN1BitString m_signature;
  ByteString m_bsEncodedCertificate;
};
