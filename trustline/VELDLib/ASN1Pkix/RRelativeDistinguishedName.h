// RelativeDistinguishedName ::= SET OF AttributeTypeAndValue, held as the
// values' encodings in the order added or decoded (never sorted). An empty
// RDN is accepted and written.
#pragma once

#include "RAttributeTypeAndValue.h"
#include "internal/RecordList.h"

class RRelativeDistinguishedName : public veld::record::RSetOf<RAttributeTypeAndValue> {
 public:
  RRelativeDistinguishedName();
  explicit RRelativeDistinguishedName(const ByteString& der);

  // Removes every value and the set's tagging.
  void clear();
};
