// UTF8String: UTF-8 bytes stored as given, with conversions from and to
// little-endian UCS-2.
#pragma once

#include "ASN1Object.h"

class ASN1UTF8String : public ASN1Object {
 public:
  ASN1UTF8String();
  explicit ASN1UTF8String(const ByteString& der);

  int fromASN1Object(const ByteString& der) override;

  // Empties the value, then takes the UTF-8 form of the units; 1 for an odd length.
  int setUnicode(const ByteString& ucs2LittleEndian);
  // The value as little-endian UCS-2 (in the result buffer).
  ByteString& getUnicode();
};
