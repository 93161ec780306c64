// RecipientEncryptedKeys ::= SEQUENCE OF RecipientEncryptedKey
// Elements are held as their encodings in the order added (never sorted)
// and read with RRecipientEncryptedKey.
#pragma once

#include "RRecipientEncryptedKey.h"
#include "internal/RecordList.h"

class RRecipientEncryptedKeys : public veld::record::RSequenceOf<RRecipientEncryptedKey> {
 public:
  RRecipientEncryptedKeys();
  explicit RRecipientEncryptedKeys(const ByteString& der);

  // Appends the element's encoding; 1 "data" when it does not encode.
  int addRecipientEncryptedKey(RRecipientEncryptedKey& element);
  // The encoding of element `index` (from 0); 1 "m_SEQ" outside the list.
  ByteString& getRecipientEncryptedKey(int index);
};
