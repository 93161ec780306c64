// VisibleString as this library has always taken it: 0x20 .. 0x7E without # $ [ ] ` { }.
#pragma once

#include "ASN1Object.h"

class ASN1VisibleString : public ASN1Object {
 public:
  ASN1VisibleString();
  explicit ASN1VisibleString(const ByteString& der);

  // Checks the tag only; decoded text is taken as it is.
  int fromASN1Object(const ByteString& der) override;

  using ASN1Object::setValue;
  // Refuses the first byte outside the type's characters (1, value unchanged).
  int setValue(const void* data, int length) override;
};
