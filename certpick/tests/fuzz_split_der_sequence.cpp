// CA path files ("Certpath.pub") from outside: the split must never read
// past the bytes, and every element it hands out must lie inside them and
// be a SEQUENCE.
#include "SplitDerSequence.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > INT_MAX) return 0;
  // The bytes in a buffer of their own size, so that any read past the end
  // is caught.
  std::vector<uint8_t> bytes(data, data + size);
  const int capacity = size > 0 ? data[0] % 4 : 0;
  std::vector<const uint8_t*> elements(static_cast<size_t>(capacity) + 1);
  std::vector<int> lengths(static_cast<size_t>(capacity) + 1);
  int count = capacity;
  if (certpick::SplitDerSequence(bytes.data(), static_cast<int>(size), &count, elements.data(), lengths.data()) == 0) {
    if (count > capacity) __builtin_trap();
    for (int i = 0; i < count; ++i) {
      const uint8_t* e = elements[static_cast<size_t>(i)];
      const int n = lengths[static_cast<size_t>(i)];
      if (e < bytes.data() || n < 2 || e + n > bytes.data() + size || e[0] != 0x30) __builtin_trap();
    }
  }
  return 0;
}
