// BOOLEAN: one content octet.
#pragma once

#include "ASN1Object.h"

class ASN1Boolean : public ASN1Object {
 public:
  ASN1Boolean();
  explicit ASN1Boolean(const ByteString& der);

  int fromASN1Object(const ByteString& der) override;

  // Writes 0xFF for true, 0x00 for false.
  int setBoolean(bool value);
  // Any non-zero first octet is true, as BER allows; empty is false.
  bool getBoolean();
};
