// RecipientInfos ::= SET OF RecipientInfo
// Elements are held as their encodings in the order added (never sorted)
// and read with RRecipientInfo.
#pragma once

#include "RRecipientInfo.h"
#include "internal/RecordList.h"

class RRecipientInfos : public veld::record::RSetOf<RRecipientInfo> {
 public:
  RRecipientInfos();
  explicit RRecipientInfos(const ByteString& der);

  // Appends the element's encoding; 1 "data" when it does not encode.
  int addRecipientInfo(RRecipientInfo& element);
  // The encoding of element `index` (from 0); 1 "m_SET" outside the list.
  ByteString& getRecipientInfo(int index);
};
