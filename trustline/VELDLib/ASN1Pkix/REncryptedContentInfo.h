// EncryptedContentInfo ::= SEQUENCE {
//   contentType                ContentType,
//   contentEncryptionAlgorithm ContentEncryptionAlgorithmIdentifier,
//   encryptedContent           [0] IMPLICIT EncryptedContent OPTIONAL }
// Encrypted content that comes segmented (a constructed [0] of OCTET
// STRINGs, as streaming encoders write it) is joined into one value and
// written back as one primitive [0].
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "ASN1OctetString.h"
#include "ASN1Sequence.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"

class REncryptedContentInfo : public RObject {
 public:
  // Bit of getBitMask: the encrypted content is present.
  enum : unsigned char { kEncryptedContent = 0x01 };

  REncryptedContentInfo();
  R_RECORD_INTERFACE(REncryptedContentInfo);

  // The identifier from its text; 1 "m_contentType" when it is none.
  int setContentType(const ByteString& oid);
  // Through DER: 1 "data", 2 "m_contentEncryptionAlgorithm".
  int setContentEncryptionAlgorithm(RAlgorithmIdentifier& algorithm);
  // The octets under [0] IMPLICIT, marked present; 1 "m_encryptedContent" when refused.
  int setEncryptedContent(const ByteString& content);

  ByteString& getContentType();
  RAlgorithmIdentifier& getContentEncryptionAlgorithm() { return m_contentEncryptionAlgorithm; }
  // The encrypted octets; 1 "m_encryptedContent" when the octet string holds an error.
  ByteString& getEncryptedContent();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1ObjectIdentifier m_contentType;
  RAlgorithmIdentifier m_contentEncryptionAlgorithm;
  ASN1OctetString m_encryptedContent;
  ASN1Sequence m_encryptedContent2;  // the segments while they are joined; never encoded
};
