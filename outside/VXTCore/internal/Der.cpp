/*
 * Reads one DER element at a time from a cursor that advances only on success, and writes elements
 * with the shortest definite length form.
 */
#include "internal/Der.h"

#include "ByteIO.h"

namespace vxtcore {

bool DerCursor::Next(DerElement& out) {
  byteio::Reader in(p_, left_);
  uint8_t tag = 0, first = 0;
  if (!in.U8(&tag) || !in.U8(&first)) return false;
  // High tag numbers never occur in what we edit.
  if ((tag & 0x1F) == 0x1F) return false;
  uint64_t length = first;
  if (first & 0x80) {
    const size_t octets = first & 0x7F;
    // Example: tag 0x30 then 0x82 0x01 0x00 gives two length octets, length 256, a header of 4 and
    // a whole_size of 260.
    if (octets == 0 || octets > 4 || !in.Uint(octets, &length)) return false;
  }
  const size_t header = in.Position();
  const uint8_t* content = nullptr;
  if (!in.Bytes(static_cast<size_t>(length), &content)) return false;
  out.tag = tag;
  out.whole = p_;
  out.whole_size = in.Position();
  out.content = content;
  out.content_size = out.whole_size - header;
  p_ += out.whole_size;
  left_ -= out.whole_size;
  return true;
}

bool ReadOnly(const uint8_t* data, size_t size, DerElement& out) {
  DerCursor c(data, size);
  return c.Next(out) && c.AtEnd();
}

void AppendDer(uint8_t tag, const uint8_t* content, size_t size, std::vector<uint8_t>& out) {
  out.push_back(tag);
  if (size < 0x80) {
    out.push_back(static_cast<uint8_t>(size));
  } else {
    size_t n = 0;
    // n counts the length's octets; size 300 gives n = 2 and the length bytes 0x82 0x01 0x2C.
    for (size_t v = size; v > 0; v >>= 8) ++n;
    byteio::Writer w(&out);
    w.U8(static_cast<uint8_t>(0x80 | n));
    w.Uint(size, n);
  }
  if (size) out.insert(out.end(), content, content + size);
}

}  // namespace vxtcore
