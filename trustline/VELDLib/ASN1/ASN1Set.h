// SET and SET OF: a sequence under the SET tag. Components stay in the order
// added; nothing is sorted.
#pragma once

#include "ASN1Sequence.h"

class ASN1Set : public ASN1Sequence {
 public:
  ASN1Set();
  explicit ASN1Set(const ByteString& der);

  int fromASN1Object(const ByteString& der) override;
};
