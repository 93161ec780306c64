// NULL: no content octets.
#pragma once

#include "ASN1Object.h"

class ASN1Null : public ASN1Object {
 public:
  ASN1Null();
  explicit ASN1Null(const ByteString& der);
  ~ASN1Null() override;

  int fromASN1Object(const ByteString& der) override;
};
