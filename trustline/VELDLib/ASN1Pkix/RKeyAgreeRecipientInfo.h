// KeyAgreeRecipientInfo ::= SEQUENCE {
//   version                CMSVersion,
//   originator             [0] EXPLICIT OriginatorIdentifierOrKey,
//   ukm                    [1] EXPLICIT UserKeyingMaterial OPTIONAL,
//   keyEncryptionAlgorithm KeyEncryptionAlgorithmIdentifier,
//   recipientEncryptedKeys RecipientEncryptedKeys }
// The originator is always written under [0] EXPLICIT, set or decoded, so a
// decoded record writes the same bytes again. The user keying material is
// taken only when five components are there.
#pragma once

#include "ASN1Integer.h"
#include "ASN1OctetString.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"
#include "ROriginatorIdentifierOrKey.h"
#include "RRecipientEncryptedKeys.h"

class RKeyAgreeRecipientInfo : public RObject {
 public:
  // Bit of getBitMask: the user keying material is present.
  enum : unsigned char { kUkm = 0x01 };

  RKeyAgreeRecipientInfo();
  R_RECORD_INTERFACE(RKeyAgreeRecipientInfo);

  // 0 to 4; otherwise 1 "version", 2 "m_version" when the integer refuses it.
  int setVersion(int version);
  // Through DER: 1 "data", 2 under the member's label.
  int setOriginator(ROriginatorIdentifierOrKey& originator);
  int setKeyEncryptionAlgorithm(RAlgorithmIdentifier& algorithm);
  int setRecipientEncryptedKeys(RRecipientEncryptedKeys& keys);
  // The octets under [1] EXPLICIT, marked present; 1 "m_ukm" when refused.
  int setUserKeyingMaterial(const ByteString& ukm);

  int getVersion();
  ROriginatorIdentifierOrKey& getOriginator() { return m_originator; }
  // The octets, present or not; error code 0.
  ByteString& getUserKeyingMaterial();
  RAlgorithmIdentifier& getKeyEncryptionAlgorithm() { return m_keyEncryptionAlgorithm; }
  RRecipientEncryptedKeys& getRecipientEncryptedKeys() { return m_recipientEncryptedKeys; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  ROriginatorIdentifierOrKey m_originator;
  ASN1OctetString m_ukm;
  RAlgorithmIdentifier m_keyEncryptionAlgorithm;
  RRecipientEncryptedKeys m_recipientEncryptedKeys;
};
