// Reading and writing the big-endian fields of the validation protocol.
// Every parser of a received buffer reads through WireReader, which knows how
// many bytes remain and refuses any field that would reach past the end, so a
// declared count or length is never trusted before it is compared with what
// is there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ByteString.h"

namespace clwire {

// The bytes and length of a byte string as the parsers see them.
const uint8_t* BytesOf(const ByteString& bytes);
size_t LengthOf(const ByteString& bytes);

class WireReader {
 public:
  explicit WireReader(const ByteString& source);

  size_t remaining() const { return size_ - pos_; }
  size_t position() const { return pos_; }

  bool takeByte(uint8_t* out);
  bool takeU16(uint16_t* out);
  bool takeU32(uint32_t* out);
  // Cuts the next n bytes into out. On a short buffer nothing is consumed and
  // out is left as it was.
  bool takeBytes(size_t n, ByteString* out);
  bool skip(size_t n);

 private:
  const ByteString& source_;
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

void AppendByte(ByteString& out, uint8_t value);
void AppendU16(ByteString& out, uint16_t value);
void AppendU32(ByteString& out, uint32_t value);

// 4-byte length followed by the bytes.
void AppendCounted(ByteString& out, const ByteString& bytes);

}  // namespace clwire
