#include "internal/Der.h"

namespace vxtcore {

bool DerCursor::Next(DerElement& out) {
  if (left_ < 2) return false;
  const uint8_t tag = p_[0];
  // High tag numbers never occur in what we edit.
  if ((tag & 0x1F) == 0x1F) return false;
  size_t header = 2;
  size_t length = p_[1];
  if (length & 0x80) {
    const size_t octets = length & 0x7F;
    if (octets == 0 || octets > 4 || left_ - 2 < octets) return false;
    length = 0;
    for (size_t i = 0; i < octets; ++i) length = length << 8 | p_[2 + i];
    header += octets;
  }
  if (length > left_ - header) return false;
  out.tag = tag;
  out.whole = p_;
  out.whole_size = header + length;
  out.content = p_ + header;
  out.content_size = length;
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
    uint8_t octets[sizeof(size_t)];
    size_t n = 0;
    for (size_t v = size; v > 0; v >>= 8) octets[n++] = static_cast<uint8_t>(v);
    out.push_back(static_cast<uint8_t>(0x80 | n));
    while (n > 0) out.push_back(octets[--n]);
  }
  if (size) out.insert(out.end(), content, content + size);
}

}  // namespace vxtcore
