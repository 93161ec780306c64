// IA5String: the printable ASCII bytes 0x20 .. 0x7E.
#pragma once

#include "ASN1Object.h"

class ASN1IA5String : public ASN1Object {
 public:
  ASN1IA5String();
  explicit ASN1IA5String(const ByteString& der);

  // Checks the tag only; decoded text is taken as it is.
  int fromASN1Object(const ByteString& der) override;

  using ASN1Object::setValue;
  // Refuses the first byte outside the type's characters (1, value unchanged).
  int setValue(const void* data, int length) override;
};
