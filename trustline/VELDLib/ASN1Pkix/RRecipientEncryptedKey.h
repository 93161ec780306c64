// RecipientEncryptedKey ::= SEQUENCE { rid          KeyAgreeRecipientIdentifier,
//                                      encryptedKey EncryptedKey }
#pragma once

#include "ASN1OctetString.h"
#include "RKeyAgreeRecipientIdentifier.h"
#include "RObject.h"

class RRecipientEncryptedKey : public RObject {
 public:
  RRecipientEncryptedKey();
  R_RECORD_INTERFACE(RRecipientEncryptedKey);

  // Through DER: 1 "data", 2 "m_rid".
  int setRid(RKeyAgreeRecipientIdentifier& rid);
  // The octet string's own result, without a trace.
  int setEncryptedKey(const ByteString& key);

  RKeyAgreeRecipientIdentifier& getRid() { return m_rid; }
  // The wrapped key octets; error code 0.
  ByteString& getEncryptedKey();

 private:
  static const veld::record::Layout& layout();

  RKeyAgreeRecipientIdentifier m_rid;
  ASN1OctetString m_encryptedKey;
};
