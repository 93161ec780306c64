// UTF-8 <-> UCS-2 (little-endian, two bytes per unit), and through UCS-2
// UTF-8 <-> code page 949. Every operation returns 0 on success and leaves
// the output as it was on failure.
#pragma once

#include "ByteString.h"

class UUTF8 {
 public:
  virtual ~UUTF8() = default;

  // 1 for an odd length, 3 no memory. A lone surrogate unit becomes "?".
  static int Unicode2UTF8(const ByteString& ucs2, ByteString& utf8);
  // Every valid sequence up to U+FFFF becomes its unit; anything else
  // (invalid, overlong, surrogate, beyond U+FFFF) becomes "?". 3 no memory.
  static int UTF82Unicode(const ByteString& utf8, ByteString& ucs2);
  // 1 the first step failed, 2 the second.
  static int KSC2UTF8(const ByteString& ksc, ByteString& utf8);
  static int UTF82KSC(const ByteString& utf8, ByteString& ksc);
};
