// PEM de-armouring of arbitrary text under every type code and without a
// label: never a crash, and what decodes armours back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "UPem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  const int type = data[0] % 11;
  const ByteString text(data + 1, static_cast<int>(size - 1));
  ByteString der, stripped;
  if (UPem::PemDecode(type, text, der) == 0) {
    ByteString pem, back;
    if (UPem::PemEncode(type, der, pem) != 0 || UPem::PemDecode(type, pem, back) != 0 || !(back == der)) abort();
  }
  UPem::PemStrip(text, stripped);
  return 0;
}
