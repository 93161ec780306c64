// NULL: no content octets.
#pragma once

#include "ASN1Object.h"

// Adds no setter; encoding writes whatever value the base class holds.
class ASN1Null : public ASN1Object {
 public:
  ASN1Null();
  explicit ASN1Null(const ByteString& der);

  int fromASN1Object(const ByteString& der) override;
};
