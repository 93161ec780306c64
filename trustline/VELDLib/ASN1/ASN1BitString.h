// BIT STRING: an octet with the number of unused bits at the end, then the bits.
#pragma once

#include "ASN1Object.h"

class ASN1BitString : public ASN1Object {
 public:
  ASN1BitString();
  explicit ASN1BitString(const ByteString& der);

  // The typed decoder; the segments of a constructed value are joined, and
  // a count of unused bits above 7 is refused (3).
  int fromASN1Object(const ByteString& der) override;

  // With trim 1 the named-bit-list rule applies: trailing zero octets go and
  // the unused bits are the trailing zero bits of the last octet left.
  int setBitString(const ByteString& bits, int trim);
  int setBitString(const unsigned char* bits, int length, int trim);
  // The bits without the count octet (in the result buffer).
  ByteString& getBitString(int& unusedBits);

 private:
  // Joins the primitive segments of a constructed value: their bits in
  // order, behind the unused-bit count of the last one. 1 for a segment that
  // is not a primitive BIT STRING, 2 for a bad segment length, 3 when memory
  // runs out, 4 for unused bits before the last segment.
  int joinBitSegments();
};
