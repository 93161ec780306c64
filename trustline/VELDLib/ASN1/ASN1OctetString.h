// OCTET STRING; a constructed BER value is joined into one primitive value.
#pragma once

#include "ASN1Object.h"

class ASN1OctetString : public ASN1Object {
 public:
  ASN1OctetString();
  explicit ASN1OctetString(const ByteString& der);
  ~ASN1OctetString() override;

  int fromASN1Object(const ByteString& der) override;

 private:
  // Joins the primitive segments of a constructed value; 0, or 1 for a
  // segment that is not a primitive OCTET STRING, 2 for a bad segment length.
  int extractValue();
};
