// PKIFreeText ::= SEQUENCE SIZE (1..MAX) OF UTF8String
// The texts are held as UTF8String encodings in the order added; an empty
// list is accepted.
#pragma once

#include "internal/RecordList.h"

class RPKIFreeText : public veld::record::RSequenceOf<RObject> {
 public:
  RPKIFreeText();
  explicit RPKIFreeText(const ByteString& der);

  // Appends one text: with flag 1 UCS-2 little-endian octets (1 for an odd
  // length), otherwise UTF-8 taken as it is (2 when refused); 3 when the
  // UTF8String does not encode. All under "asnUTF8Str".
  int add(const ByteString& text, int flag);
  // Text `index` (from 0): UCS-2 little-endian with flag 1 (what UCS-2
  // cannot hold is "?"), otherwise its UTF-8 octets. 1 "m_SEQ" outside the
  // list, 2 "asnUTF8Str" when the element is not a UTF8String.
  ByteString& get(int index, int flag);
};
