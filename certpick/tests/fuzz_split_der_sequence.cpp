// CA path files ("Certpath.pub") from outside: the split must never read
// past the bytes, and every element it hands out must lie inside them and
// be a SEQUENCE. The first input byte chooses the capacity (0 to 3), the
// rest are the file.
#include "SplitDerSequence.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size - 1 > INT_MAX) return 0;
  const int capacity = data[0] % 4;
  // The bytes in a buffer of their own size, so that any read past the end
  // is caught.
  std::vector<uint8_t> bytes(data + 1, data + size);
  const size_t n = bytes.size();
  std::vector<const uint8_t*> elements(static_cast<size_t>(capacity) + 1);
  std::vector<int> lengths(static_cast<size_t>(capacity) + 1);
  int count = capacity;
  if (certpick::SplitDerSequence(bytes.data(), static_cast<int>(n), &count, elements.data(), lengths.data()) == 0) {
    if (count > capacity) __builtin_trap();
    const uint8_t* end = bytes.data() + n;
    const uint8_t* next = nullptr;
    for (int i = 0; i < count; ++i) {
      const uint8_t* e = elements[static_cast<size_t>(i)];
      const int len = lengths[static_cast<size_t>(i)];
      // Inside the bytes, a SEQUENCE, and each right after the one before.
      if (e <= bytes.data() || len < 2 || len > end - e || e[0] != 0x30 || (next && e != next)) __builtin_trap();
      next = e + len;
    }
    if (count > 0 && next != end) __builtin_trap();
  }
  return 0;
}
