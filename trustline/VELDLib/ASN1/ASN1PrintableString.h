// PrintableString: letters, digits, the blank and ' ( ) + , - . / : = ?
#pragma once

#include "ASN1Object.h"

class ASN1PrintableString : public ASN1Object {
 public:
  ASN1PrintableString();
  explicit ASN1PrintableString(const ByteString& der);

  // Checks the tag only; decoded text is taken as it is.
  int fromASN1Object(const ByteString& der) override;

  using ASN1Object::setValue;
  // Refuses the first byte outside the type's characters (1, value unchanged).
  int setValue(const void* data, int length) override;
};
