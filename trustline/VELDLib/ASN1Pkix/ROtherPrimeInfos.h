// OtherPrimeInfos ::= SEQUENCE SIZE(1..MAX) OF OtherPrimeInfo
// Held as the elements' encodings; an empty list is accepted and written.
#pragma once

#include "ROtherPrimeInfo.h"
#include "internal/RecordList.h"

class ROtherPrimeInfos : public veld::record::RSequenceOf<ROtherPrimeInfo> {
 public:
  ROtherPrimeInfos();
  explicit ROtherPrimeInfos(const ByteString& der);
};
