// Extensions ::= SEQUENCE OF Extension, held as the extensions' encodings;
// an element is decoded with RExtension when a caller takes it out. An
// empty list is accepted and written.
#pragma once

#include "RExtension.h"
#include "internal/RecordList.h"

class RExtensions : public veld::record::RSequenceOf<RExtension> {
 public:
  RExtensions();
  explicit RExtensions(const ByteString& der);
};
