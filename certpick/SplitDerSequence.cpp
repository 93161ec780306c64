#include "SplitDerSequence.h"

#include <cstddef>

#include "CoreWrappers.h"

namespace certpick {
namespace {

constexpr uint8_t kSequence = 0x30;

// One SEQUENCE header at `at`: its size and the content length. False for
// anything else, and for a header or content that does not fit in `left`.
bool SequenceHeader(const uint8_t* at, size_t left, size_t& header, size_t& content) {
  if (left < 2 || at[0] != kSequence) return false;
  const uint8_t first = at[1];
  if (first < 0x80) {
    header = 2;
    content = first;
  } else {
    // 0x80 alone is the indefinite form, which DER never uses.
    const size_t octets = first & 0x7F;
    if (octets == 0 || octets > 4 || left - 2 < octets) return false;
    content = 0;
    for (size_t i = 0; i < octets; ++i) content = content << 8 | at[2 + i];
    header = 2 + octets;
  }
  return content <= left - header;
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
