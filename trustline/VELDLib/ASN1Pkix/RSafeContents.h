// SafeContents ::= SEQUENCE OF SafeBag, in the order added; elements are
// read with RSafeBag.
#pragma once

#include "RSafeBag.h"
#include "internal/RecordList.h"

class RSafeContents : public veld::record::RSequenceOf<RSafeBag> {
 public:
  RSafeContents();
  explicit RSafeContents(const ByteString& der);
};
