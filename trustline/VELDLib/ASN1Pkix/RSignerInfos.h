// SignerInfos ::= SET OF SignerInfo
// Elements are held as their encodings in the order added (never sorted)
// and read with RSignerInfo.
#pragma once

#include "RSignerInfo.h"
#include "internal/RecordList.h"

class RSignerInfos : public veld::record::RSetOf<RSignerInfo> {
 public:
  RSignerInfos();
  explicit RSignerInfos(const ByteString& der);

  // Appends the element's encoding; 1 "data" when it does not encode.
  int addSignerInfo(RSignerInfo& info);
  // The encoding of element `index` (from 0); 1 "m_SET" outside the list.
  ByteString& getSignerInfo(int index);
};
