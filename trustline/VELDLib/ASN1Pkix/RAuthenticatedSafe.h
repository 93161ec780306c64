// AuthenticatedSafe ::= SEQUENCE OF ContentInfo, in the order added;
// elements are read with RContentInfo.
#pragma once

#include "RContentInfo.h"
#include "internal/RecordList.h"

class RAuthenticatedSafe : public veld::record::RSequenceOf<RContentInfo> {
 public:
  RAuthenticatedSafe();
  explicit RAuthenticatedSafe(const ByteString& der);
};
