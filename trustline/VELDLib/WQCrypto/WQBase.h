// Base64 for the crypto layer's callers, over the library's codec.
#pragma once

#include "ByteString.h"

class WQBase {
 public:
  virtual ~WQBase() = default;
  WQBase() = delete;

  // 0 with standard Base64 without line breaks, or the encoder's code.
  static int base64Encode(const ByteString& in, ByteString& out);
  // 0 with the bytes; 1 for a text whose length is not a multiple of 4 or
  // that does not decode. The output is untouched on failure.
  static int base64Decode(const ByteString& in, ByteString& out);
  // The same encoding, without a result: the output stays as it was when
  // encoding fails.
  static void base64EncodeLegacy(const ByteString& in, ByteString& out);
};
