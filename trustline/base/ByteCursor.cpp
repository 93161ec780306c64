#include "ByteCursor.h"

namespace trustline_base {

const uint8_t* BytesOf(const ByteString& bytes) { return bytes.getBytes(); }

size_t LengthOf(const ByteString& bytes) {
  const int n = bytes.getLength();
  return n > 0 ? static_cast<size_t>(n) : 0;
}

ByteCursor::ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(data != nullptr ? size : 0) {}

ByteCursor::ByteCursor(const ByteString& source)
    : data_(BytesOf(source)), size_(LengthOf(source)), source_(&source) {}

bool ByteCursor::peekByte(uint8_t* out) const {
  if (remaining() < 1) return false;
  *out = data_[pos_];
  return true;
}

bool ByteCursor::takeByte(uint8_t* out) {
  if (!peekByte(out)) return false;
  ++pos_;
  return true;
}

bool ByteCursor::takeU16(uint16_t* out) {
  if (remaining() < 2) return false;
  *out = static_cast<uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
  pos_ += 2;
  return true;
}

bool ByteCursor::takeU32(uint32_t* out) {
  if (remaining() < 4) return false;
  *out = static_cast<uint32_t>(data_[pos_]) << 24 | static_cast<uint32_t>(data_[pos_ + 1]) << 16 |
         static_cast<uint32_t>(data_[pos_ + 2]) << 8 | static_cast<uint32_t>(data_[pos_ + 3]);
  pos_ += 4;
  return true;
}

bool ByteCursor::takeBytes(size_t n, ByteString* out) {
  if (n > remaining() || n > static_cast<size_t>(INT32_MAX) || out == source_) return false;
  if (out->setData(data_ + pos_, static_cast<int>(n)) != ByteString::kOk) return false;
  pos_ += n;
  return true;
}

bool ByteCursor::takeCursor(size_t n, ByteCursor* out) {
  if (n > remaining()) return false;
  *out = ByteCursor(data_ + pos_, n);
  pos_ += n;
  return true;
}

bool ByteCursor::skip(size_t n) {
  if (n > remaining()) return false;
  pos_ += n;
  return true;
}

BerRead ByteCursor::takeBase128(size_t maxOctets, uint32_t* out) {
  uint32_t value = 0;
  for (size_t i = 0; i < maxOctets; ++i) {
    if (pos_ + i >= size_) return i == 0 ? BerRead::kMissing : BerRead::kCut;
    if (value > (UINT32_MAX >> 7)) return BerRead::kTooLong;
    const uint8_t octet = data_[pos_ + i];
    value = value << 7 | (octet & 0x7F);
    if ((octet & 0x80) == 0) {
      *out = value;
      pos_ += i + 1;
      return BerRead::kOk;
    }
  }
  return BerRead::kTooLong;
}

BerRead ByteCursor::takeBerIdentifier(size_t maxOctets, BerIdentifier* out) {
  BerIdentifier id;
  if (!peekByte(&id.first)) return BerRead::kMissing;
  if (!id.highForm()) {
    id.number = id.first & 0x1Fu;
    id.octets = 1;
    *out = id;
    ++pos_;
    return BerRead::kOk;
  }
  ByteCursor rest(data_ + pos_ + 1, remaining() - 1);
  const size_t maxDigits = maxOctets > 0 ? maxOctets - 1 : 0;
  BerRead r = rest.takeBase128(maxDigits, &id.number);
  if (r == BerRead::kMissing) r = maxDigits == 0 ? BerRead::kTooLong : BerRead::kCut;
  if (r != BerRead::kOk) return r;
  id.octets = 1 + rest.position();
  *out = id;
  pos_ += id.octets;
  return BerRead::kOk;
}

BerRead ByteCursor::takeBerLength(BerLength* out) {
  uint8_t first = 0;
  if (!peekByte(&first)) return BerRead::kMissing;
  BerLength read;
  if (first < 0x80) {
    read.length = first;
    *out = read;
    pos_ += 1;
    return BerRead::kOk;
  }
  if (first == 0x80) {
    read.indefinite = true;
    *out = read;
    pos_ += 1;
    return BerRead::kOk;
  }
  const size_t count = first & 0x7Fu;
  if (count > kMaxBerLengthOctets - 1) return BerRead::kTooLong;
  if (count > remaining() - 1) return BerRead::kCut;
  uint64_t value = 0;
  for (size_t i = 1; i <= count; ++i) value = value << 8 | data_[pos_ + i];
  if (value > 0x7FFFFFFFu) return BerRead::kTooLong;
  read.longForm = true;
  read.length = static_cast<size_t>(value);
  *out = read;
  pos_ += 1 + count;
  return BerRead::kOk;
}

bool ByteCursor::takeEndOfContents() {
  if (remaining() < 2 || data_[pos_] != 0 || data_[pos_ + 1] != 0) return false;
  pos_ += 2;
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

size_t PutBerIdentifier(uint8_t first, uint32_t number, uint8_t* out) {
  const uint8_t bits = static_cast<uint8_t>(first & 0xE0);
  if (number < 0x1F) {
    out[0] = static_cast<uint8_t>(bits | number);
    return 1;
  }
  out[0] = static_cast<uint8_t>(bits | 0x1F);
  size_t digits = 1;
  while (digits < kMaxBerIdentifierOctets - 1 && (number >> (7 * digits)) != 0) ++digits;
  for (size_t i = 0; i < digits; ++i) {
    const size_t shift = 7 * (digits - 1 - i);
    out[1 + i] = static_cast<uint8_t>(((number >> shift) & 0x7F) | (i + 1 < digits ? 0x80 : 0));
  }
  return 1 + digits;
}

size_t PutBerLength(size_t length, uint8_t* out) {
  if (length < 0x80) {
    out[0] = static_cast<uint8_t>(length);
    return 1;
  }
  if (length > UINT32_MAX) return 0;
  size_t n = 0;
  for (size_t v = length; v != 0; v >>= 8) ++n;
  out[0] = static_cast<uint8_t>(0x80 | n);
  for (size_t i = 0; i < n; ++i) out[n - i] = static_cast<uint8_t>(length >> (8 * i));
  return n + 1;
}

}  // namespace trustline_base
