// BMPString: big-endian UCS-2 units, stored as given.
#pragma once

#include "ASN1Object.h"

class ASN1BMPString : public ASN1Object {
 public:
  ASN1BMPString();
  explicit ASN1BMPString(const ByteString& der);

  // Checks the tag only; decoded text is taken as it is.
  int fromASN1Object(const ByteString& der) override;
};
