/*
 * Reads and writes big-endian integers and byte runs in a ByteString. WireReader caches the
 * source's bytes and length and keeps a position. Every take or skip checks the request against
 * remaining() first, and on a short buffer it returns false without moving. The Append functions
 * write the same byte order, so AppendU32 output reads back through takeU32. The source must
 * outlive the reader and stay unchanged while the reader uses it.
 */
#include "internal/WireCursor.h"

#include "CLErrorBase.h"

namespace clwire {

const uint8_t* BytesOf(const ByteString& bytes) {
  return bytes.getBytes();
}

size_t LengthOf(const ByteString& bytes) {
  const int n = bytes.getLength();
  // A negative length counts as empty, so a reader over such a string has nothing to take.
  return n > 0 ? static_cast<size_t>(n) : 0;
}

WireReader::WireReader(const ByteString& source)
    : source_(source), data_(BytesOf(source)), size_(LengthOf(source)) {}

bool WireReader::takeByte(uint8_t* out) {
  if (remaining() < 1) return false;
  *out = data_[pos_++];
  return true;
}

bool WireReader::takeU16(uint16_t* out) {
  if (remaining() < 2) return false;
  *out = static_cast<uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
  pos_ += 2;
  return true;
}

bool WireReader::takeU32(uint32_t* out) {
  if (remaining() < 4) return false;
  *out = static_cast<uint32_t>(data_[pos_]) << 24 | static_cast<uint32_t>(data_[pos_ + 1]) << 16 |
         static_cast<uint32_t>(data_[pos_ + 2]) << 8 | static_cast<uint32_t>(data_[pos_ + 3]);
  pos_ += 4;
  return true;
}

bool WireReader::takeBytes(size_t n, ByteString* out) {
  if (n > remaining()) return false;
  // Both values fit an int: they lie inside a byte string.
  if (CLErrorBase::CopyBytes(static_cast<int>(pos_), static_cast<int>(n), source_, *out) != 0) return false;
  // The position advances only after CopyBytes returns 0, so a failed copy consumes no bytes.
  pos_ += n;
  return true;
}

bool WireReader::skip(size_t n) {
  if (n > remaining()) return false;
  pos_ += n;
  return true;
}

void AppendByte(ByteString& out, uint8_t value) { out += static_cast<char>(value); }

void AppendU16(ByteString& out, uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  out += ByteString(b, 2);
}

void AppendU32(ByteString& out, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                        static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  out += ByteString(b, 4);
}

void AppendCounted(ByteString& out, const ByteString& bytes) {
  AppendU32(out, static_cast<uint32_t>(LengthOf(bytes)));
  out += bytes;
}

}  // namespace clwire
