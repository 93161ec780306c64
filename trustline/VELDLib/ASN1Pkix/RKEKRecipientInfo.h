// KEKRecipientInfo ::= SEQUENCE { version                CMSVersion,
//                                 kekid                  KEKIdentifier,
//                                 keyEncryptionAlgorithm KeyEncryptionAlgorithmIdentifier,
//                                 encryptedKey           EncryptedKey }
// The version setter takes 0 to 4; the caller that processes the recipient
// checks that it is 4.
#pragma once

#include "ASN1Integer.h"
#include "ASN1OctetString.h"
#include "RAlgorithmIdentifier.h"
#include "RKEKIdentifier.h"
#include "RObject.h"

class RKEKRecipientInfo : public RObject {
 public:
  RKEKRecipientInfo();
  R_RECORD_INTERFACE(RKEKRecipientInfo);

  // 0 to 4; otherwise 1 "version", 2 "m_version" when the integer refuses it.
  int setVersion(int version);
  // Through DER: 1 "data", 2 under the member's label.
  int setKekid(RKEKIdentifier& kekid);
  int setKeyEncryptionAlgorithm(RAlgorithmIdentifier& algorithm);
  // The octet string's own result, without a trace.
  int setEncryptedKey(const ByteString& key);

  int getVersion();
  RKEKIdentifier& getKekid() { return m_kekid; }
  RAlgorithmIdentifier& getKeyEncryptionAlgorithm() { return m_keyEncryptionAlgorithm; }
  // The wrapped key octets; 1 "m_encryptedKey" when the octet string holds an error.
  ByteString& getencryptedKey();

 private:
  static const veld::record::Layout& layout();

  ASN1Integer m_version;
  RKEKIdentifier m_kekid;
  RAlgorithmIdentifier m_keyEncryptionAlgorithm;
  ASN1OctetString m_encryptedKey;
};
