// ENUMERATED: an INTEGER under its own universal tag.
#pragma once

#include "ASN1Integer.h"

class ASN1Enumerated : public ASN1Integer {
 public:
  ASN1Enumerated();
  explicit ASN1Enumerated(const ByteString& der);

  int fromASN1Object(const ByteString& der) override;
};
