// Attributes ::= SET OF Attribute
// The signed, unsigned and unprotected attributes of signed and enveloped
// messages and the attributes of an extended certificate. Elements are held
// as their encodings in the order added (never sorted) and read with
// RAttribute; an empty set is accepted.
#pragma once

#include "RAttribute.h"
#include "internal/RecordList.h"

class RAttributes : public veld::record::RSetOf<RAttribute> {
 public:
  RAttributes();
  // Runs only the set's own decoder: the error code is its result, no trace
  // is written and the input's tagging is not taken (callers of this
  // constructor test the code alone).
  explicit RAttributes(const ByteString& der);
};
