// Feeds arbitrary bytes to both item-list readers and checks that they agree
// on what a well-formed list holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CLItemBuffer.h"
#include "CLItemList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const ByteString wire(data, static_cast<int>(size));
  CLItemBuffer buffer;
  CLItemList list;
  const int parsed = list.Parse(wire);
  const int declared = buffer.GetCount(wire);
  if (parsed == 0 && declared > 0) {
    if (list.GetCount() != declared) abort();
    for (int i = 0; i < list.GetCount() && i < 64; ++i) {
      ByteString out;
      if (buffer.GetItem(wire, i, out) != 0) abort();
      if (out.getLength() != list.GetItem(i).getLength()) abort();
      if (out.getLength() > 0 && memcmp(out.getData(), list.GetItem(i).getData(), static_cast<size_t>(out.getLength())) != 0)
        abort();
    }
  }
  // Whatever the declared count, a few indexes around it must stay inside.
  for (long long i : {-1LL, 0LL, 1LL, declared - 1LL, 0LL + declared, declared + 1LL}) {
    if (i < INT32_MIN || i > INT32_MAX) continue;
    ByteString out;
    buffer.GetItem(wire, static_cast<int>(i), out);
  }
  return 0;
}
