#include "SplitDerSequence.h"

#include <cstddef>

#include "ByteIO.h"
#include "CoreWrappers.h"

namespace certpick {
namespace {

constexpr uint8_t kSequence = 0x30;

// One SEQUENCE header at `at`: its size and the content length. False for
// anything else, and for a header or content that does not fit in `left`.
bool SequenceHeader(const uint8_t* at, size_t left, size_t& header, size_t& content) {
  byteio::Reader in(at, left);
  uint8_t tag = 0, first = 0;
  if (!in.U8(&tag) || !in.U8(&first) || tag != kSequence) return false;
  uint64_t length = first;
  if (first >= 0x80) {
    // 0x80 alone is the indefinite form, which DER never uses.
    const size_t octets = first & 0x7F;
    if (octets == 0 || octets > 4 || !in.Uint(octets, &length)) return false;
  }
  header = in.Position();
  content = static_cast<size_t>(length);
  return content <= in.Remaining();
}

}  // namespace

int SplitDerSequence(const uint8_t* bytes, int length, int* count, const uint8_t** elements, int* lengths) {
  if (!bytes || length <= 0 || !count || *count < 0) return kBadArgument;
  const int capacity = *count;
  if (capacity > 0 && (!elements || !lengths)) return kBadArgument;
  const size_t size = static_cast<size_t>(length);
  size_t header = 0, content = 0;
  if (!SequenceHeader(bytes, size, header, content)) return kDerBadEncoding;
  // The elements run from the outer header to the end of the bytes.
  int n = 0;
  for (size_t at = header; at < size;) {
    size_t h = 0, c = 0;
    if (!SequenceHeader(bytes + at, size - at, h, c)) return kDerBadEncoding;
    at += h + c;
    ++n;
  }
  *count = n;
  if (n > capacity) return kDerTooManyElements;
  n = 0;
  for (size_t at = header; at < size; ++n) {
    size_t h = 0, c = 0;
    SequenceHeader(bytes + at, size - at, h, c);
    elements[n] = bytes + at;
    lengths[n] = static_cast<int>(h + c);
    at += h + c;
  }
  return 0;
}

}  // namespace certpick
