// SignerInfo ::= SEQUENCE {
//   version            CMSVersion,
//   sid                SignerIdentifier,
//   digestAlgorithm    DigestAlgorithmIdentifier,
//   signedAttrs        [0] IMPLICIT SignedAttributes OPTIONAL,
//   signatureAlgorithm SignatureAlgorithmIdentifier,
//   signature          SignatureValue,
//   unsignedAttrs      [1] IMPLICIT UnsignedAttributes OPTIONAL }
// The attribute sets are tagged again at every encoding, so a decoded
// SignerInfo given a counter-signature is written with A0 and A1 again.
// The version setter takes 0 to 4, the decoder any value.
#pragma once

#include "ASN1Integer.h"
#include "ASN1OctetString.h"
#include "RAlgorithmIdentifier.h"
#include "RAttributes.h"
#include "RObject.h"
#include "RSignerIdentifier.h"

class RSignerInfo : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char { kSignedAttrs = 0x01, kUnsignedAttrs = 0x02 };

  RSignerInfo();
  R_RECORD_INTERFACE(RSignerInfo);

  // 0 to 4; otherwise 1 "version", 2 "m_version" when the integer refuses it.
  int setVersion(int version);
  // Through DER: 1 "data", 2 under the member's label.
  int setSid(RSignerIdentifier& sid);
  int setDigestAlgorithm(RAlgorithmIdentifier& algorithm);
  int setSignatureAlgorithm(RAlgorithmIdentifier& algorithm);
  // Through DER, then tagged [0] / [1] IMPLICIT and marked present.
  int setSignedAttres(RAttributes& attributes);
  int setUnsignedAttrs(RAttributes& attributes);
  // The signature octets; 0.
  int setSignature(const ByteString& signature);

  int getVersion();
  RSignerIdentifier& getSid() { return m_sid; }
  RAlgorithmIdentifier& getDigestAlgorithm() { return m_digestAlgorithm; }
  RAttributes& getSignedAttrs() { return m_signedAttrs; }
  RAlgorithmIdentifier& getSignatureAlgorithm() { return m_signatureAlgorithm; }
  // The signature octets; error code 0.
  ByteString& getSignature();
  RAttributes& getUnsignedAttrs() { return m_unsignedAttrs; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  RSignerIdentifier m_sid;
  RAlgorithmIdentifier m_digestAlgorithm;
  RAttributes m_signedAttrs;
  RAlgorithmIdentifier m_signatureAlgorithm;
  ASN1OctetString m_signature;
  RAttributes m_unsignedAttrs;
};
