// KeyTransRecipientInfo ::= SEQUENCE { version                CMSVersion,
//                                      rid                    RecipientIdentifier,
//                                      keyEncryptionAlgorithm KeyEncryptionAlgorithmIdentifier,
//                                      encryptedKey           EncryptedKey }
#pragma once

#include "ASN1Integer.h"
#include "ASN1OctetString.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"
#include "RRecipientIdentifier.h"

class RKeyTransRecipientInfo : public RObject {
 public:
  RKeyTransRecipientInfo();
  R_RECORD_INTERFACE(RKeyTransRecipientInfo);

  // 0 to 4; otherwise 1 "version", 2 "m_version" when the integer refuses it.
  int setVersion(int version);
  // Through DER: 1 "data", 2 under the member's label.
  int setRid(RRecipientIdentifier& rid);
  int setKeyEncryptionAlgorithm(RAlgorithmIdentifier& algorithm);
  // 1 "m_encryptedKey" when refused.
  int setEncryptedKey(const ByteString& key);

  int getVersion();
  RRecipientIdentifier& getRid() { return m_rid; }
  RAlgorithmIdentifier& getKeyEncryptionAlgorithm() { return m_keyEncryptionAlgorithm; }
  // The encrypted key octets; 1 "m_encryptedKey" when the octet string holds an error.
  ByteString& getEncryptedKey();

 private:
  static const veld::record::Layout& layout();

  ASN1Integer m_version;
  RRecipientIdentifier m_rid;
  RAlgorithmIdentifier m_keyEncryptionAlgorithm;
  ASN1OctetString m_encryptedKey;
};
