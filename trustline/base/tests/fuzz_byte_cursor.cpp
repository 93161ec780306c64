// Walks arbitrary bytes as nested BER elements, and as big-endian fields,
// through the byte cursor, and checks what the cursor promises: a failed
// take consumes nothing, a good one never moves past the end, and the length
// octets it writes read back as the length.
#include "ByteCursor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using trustline_base::BerIdentifier;
using trustline_base::BerLength;
using trustline_base::BerRead;
using trustline_base::ByteCursor;

void check(bool ok) {
  if (!ok) std::abort();
}

void walk(ByteCursor in, int depth) {
  while (!in.empty()) {
    const size_t before = in.position();
    if (in.takeEndOfContents()) {
      check(in.position() == before + 2);
      continue;
    }
    BerIdentifier id;
    if (in.takeBerIdentifier(5, &id) != BerRead::kOk) {
      check(in.position() == before);
      return;
    }
    check(in.position() == before + id.octets && id.octets >= 1 && id.octets <= 5);
    const size_t afterId = in.position();
    BerLength length;
    if (in.takeBerLength(&length) != BerRead::kOk) {
      check(in.position() == afterId);
      return;
    }
    if (!length.indefinite) {
      uint8_t octets[trustline_base::kMaxBerLengthOctets];
      const size_t n = trustline_base::PutBerLength(length.length, octets);
      ByteCursor again(octets, n);
      BerLength back;
      check(again.takeBerLength(&back) == BerRead::kOk && back.length == length.length && again.empty());
    }
    if (depth >= 32) return;
    ByteCursor content;
    if (length.indefinite) {
      in.takeCursor(in.remaining(), &content);
      walk(content, depth + 1);
      return;
    }
    const size_t at = in.position();
    if (!in.takeCursor(length.length, &content)) {
      check(in.position() == at);
      return;
    }
    check(content.remaining() == length.length);
    if (id.constructed()) walk(content, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  walk(ByteCursor(data, size), 0);

  // Fixed fields: the first byte picks how many bytes each copy takes.
  const ByteString source(data, static_cast<int>(size));
  ByteCursor fields(source);
  uint8_t step = 0;
  if (!fields.takeByte(&step)) return 0;
  for (;;) {
    const size_t before = fields.position();
    uint32_t u32 = 0;
    uint16_t u16 = 0;
    ByteString piece;
    if (fields.takeU32(&u32) && fields.takeU16(&u16) && fields.takeBytes(step % 17, &piece)) {
      check(piece.getLength() == step % 17);
      continue;
    }
    check(fields.position() <= size && fields.position() >= before);
    return 0;
  }
}
