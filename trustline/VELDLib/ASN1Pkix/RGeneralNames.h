// GeneralNames ::= SEQUENCE OF GeneralName
// Held as the names' encodings; a caller decodes one it takes out with
// RGeneralName. The list may be empty.
#pragma once

#include "RGeneralName.h"
#include "internal/RecordList.h"

class RGeneralNames : public veld::record::RSequenceOf<RGeneralName> {
 public:
  RGeneralNames();
  explicit RGeneralNames(const ByteString& der);
};
