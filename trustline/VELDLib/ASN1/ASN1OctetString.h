// OCTET STRING; a constructed BER value is joined into one primitive value.
#pragma once

#include "ASN1Object.h"

class ASN1OctetString : public ASN1Object {
 public:
  ASN1OctetString();
  explicit ASN1OctetString(const ByteString& der);

  // The typed decoder; the segments of a constructed value are joined (3).
  int fromASN1Object(const ByteString& der) override;
};
