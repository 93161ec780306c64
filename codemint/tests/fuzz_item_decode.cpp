// Decodes arbitrary bytes as an item sequence and encodes what was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Items.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  codemint::mwxItemList list;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  if (list.Decode(in) == 0) {
    std::string out;
    list.Encode(out);
    if (out.size() != size) __builtin_trap();  // every byte belongs to exactly one item
  }
  return 0;
}
