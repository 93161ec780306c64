// INTEGER: two's complement content, most significant octet first.
#pragma once

#include "ASN1Object.h"

class ASN1Integer : public ASN1Object {
 public:
  ASN1Integer();
  explicit ASN1Integer(const ByteString& der);

  int fromASN1Object(const ByteString& der) override;

  // The minimal two's-complement octets of the int.
  int setInteger(int value);
  // The value as an int; 0 when empty or five octets or longer.
  int getInteger();
  // Octets as given; a 0x00 (sign 0) or 0xFF (sign -1) octet goes in front
  // when the first octet's top bit would give the wrong sign.
  int setBigInteger(const unsigned char* data, int length, int sign);
  int setBigInteger(const ByteString& data, int sign);
  // The octets, without a leading 0x00/0xFF sign octet unless asked to keep
  // it; -1 when the value is negative, 0 otherwise.
  int getBigInteger(ByteString& out, bool keepSignOctet);
};
