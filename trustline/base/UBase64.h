// The library's Base64 (the standard alphabet, "=" filler, no line breaks),
// on the tree's codec (platform/base64) with strict rules. A wrapper of its
// own for the library's byte strings and answers: every operation returns 0
// on success, 1 on failure, and leaves the output as it was on failure.
#pragma once

#include "ByteString.h"

class UBase64 {
 public:
  virtual ~UBase64() = default;

  // 1 no memory (or a result longer than a ByteString holds).
  static int encode(const ByteString& in, ByteString& out);
  // 1 when the length is not a multiple of 4, a character is not of the
  // alphabet (blanks and line breaks included), "=" stands anywhere but in
  // the last two places, or memory fails.
  static int decode(const ByteString& in, ByteString& out);
};
