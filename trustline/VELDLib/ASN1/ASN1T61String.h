// T61String: any bytes.
#pragma once

#include "ASN1Object.h"

class ASN1T61String : public ASN1Object {
 public:
  ASN1T61String();
  explicit ASN1T61String(const ByteString& der);

  // Checks the tag only; decoded text is taken as it is.
  int fromASN1Object(const ByteString& der) override;
};
