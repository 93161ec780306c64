// Walks arbitrary bytes through the big-endian reader, each take chosen by
// the input itself, and checks what the reader promises: a failed take
// consumes nothing, a good one moves by exactly what it took and never past
// the end, and writing back everything taken, in the same order and forms,
// gives back the bytes that were consumed.
#include "ByteIO.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// One fixed-width take and, when it succeeds, the same number put back
// (which must succeed: a 24-bit take gives no more than 24 bits).
template <typename T, typename V>
bool again(byteio::Reader& in, byteio::Writer& w, bool (byteio::Reader::*take)(T*), bool (byteio::Writer::*put)(V)) {
  T v = 0;
  if (!(in.*take)(&v)) return false;
  check((w.*put)(static_cast<V>(v)));
  return true;
}

// Reads `in` to its end, its first failed take or the end of `choices`,
// which picks the takes, and writes every take that succeeded back to `out`.
void walk(byteio::Reader in, byteio::Reader& choices, std::vector<uint8_t>& out, int depth) {
  byteio::Writer w(&out);
  while (!in.Empty()) {
    // Each take costs a choice, so takes of nothing cannot loop for ever.
    uint8_t choice = 0;
    if (!choices.U8(&choice)) return;
    const byteio::Reader before = in;
    bool ok = false;
    size_t took = 0;
    switch (choice % 12) {
      case 0: took = 1, ok = again(in, w, &byteio::Reader::U8, &byteio::Writer::U8); break;
      case 1: took = 2, ok = again(in, w, &byteio::Reader::U16, &byteio::Writer::U16); break;
      case 2: took = 3, ok = again(in, w, &byteio::Reader::U24, &byteio::Writer::U24); break;
      case 3: took = 4, ok = again(in, w, &byteio::Reader::U32, &byteio::Writer::U32); break;
      case 4: took = 8, ok = again(in, w, &byteio::Reader::U64, &byteio::Writer::U64); break;
      case 5: {
        uint64_t v;
        took = choice / 12 % 10;  // nine octets must be refused
        ok = in.Uint(took, &v);
        if (ok) check(took <= 8 && w.Uint(v, took));
        break;
      }
      case 6: {
        const uint8_t* p = nullptr;
        took = choice / 12;
        if ((ok = in.Bytes(took, &p))) check(p == before.Data() && w.Bytes(p, took));
        break;
      }
      case 7: {
        uint8_t copy[32];
        took = choice / 12 % 33;
        if ((ok = in.Copy(copy, took))) check(w.Bytes(copy, took));
        break;
      }
      default: {
        // A counted field with one to four bytes of count, walked in turn
        // while the nesting is shallow.
        const size_t prefix = choice % 12 - 7;
        byteio::Reader field;
        ok = prefix == 1   ? in.U8Prefixed(&field)
             : prefix == 2 ? in.U16Prefixed(&field)
             : prefix == 3 ? in.U24Prefixed(&field)
                           : in.U32Prefixed(&field);
        if (!ok) break;
        took = prefix + field.Remaining();
        check(field.Data() == before.Data() + prefix && field.Position() == 0);
        check(w.Uint(field.Remaining(), prefix));
        std::vector<uint8_t> inner;
        if (depth < 8) walk(field, choices, inner, depth + 1);
        // What the inner walk took comes back through the writer, the rest
        // of the field as it stands.
        check(inner.size() <= field.Remaining());
        check(w.Bytes(inner.data(), inner.size()));
        check(w.Bytes(field.Data() + inner.size(), field.Remaining() - inner.size()));
        break;
      }
    }
    if (!ok) {
      check(in.Position() == before.Position() && in.Data() == before.Data() &&
            in.Remaining() == before.Remaining());
      return;
    }
    check(in.Position() == before.Position() + took && took <= before.Remaining() &&
          in.Remaining() == before.Remaining() - took);
  }
}

}  // namespace

// The input's first half chooses the takes over its second half.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t half = size / 2;
  byteio::Reader choices(data, half);
  const byteio::Reader in(data + half, size - half);
  std::vector<uint8_t> out;
  walk(in, choices, out, 0);
  check(out.size() <= in.Remaining());
  for (size_t i = 0; i < out.size(); ++i) check(out[i] == in.Data()[i]);
  return 0;
}
