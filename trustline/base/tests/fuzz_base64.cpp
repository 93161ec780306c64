// Base64 decoding of arbitrary text: never a crash, and whatever decodes
// encodes back to a text that decodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "UBase64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  ByteString out;
  if (UBase64::decode(ByteString(data, static_cast<int>(size)), out) != 0) return 0;
  ByteString text, again;
  if (UBase64::encode(out, text) != 0 || UBase64::decode(text, again) != 0 || !(again == out)) abort();
  return 0;
}
