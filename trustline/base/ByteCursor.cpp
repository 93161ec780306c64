/*
 * Implements the bounds-checked byte cursor on top of byteio::Reader, which does the range checks
 * and the big-endian fixed-width reads, and adds BER identifier, length and base-128 parsing plus
 * writers for the same fields. Each multi-step take reads from a copy of the reader or cursor and
 * stores it back only on success, so a failed take consumes nothing. takeBerIdentifier builds on
 * takeBase128 through a copied cursor.
 */
#include "ByteCursor.h"

namespace trustline_base {

const uint8_t* BytesOf(const ByteString& bytes) { return bytes.getBytes(); }

size_t LengthOf(const ByteString& bytes) {
  // A negative length is read as an empty string.
  const int n = bytes.getLength();
  return n > 0 ? static_cast<size_t>(n) : 0;
}

ByteCursor::ByteCursor(const uint8_t* data, size_t size) : in_(data, size) {}

ByteCursor::ByteCursor(const ByteString& source) : in_(BytesOf(source), LengthOf(source)), source_(&source) {}

bool ByteCursor::peekByte(uint8_t* out) const { return in_.PeekU8(out); }

bool ByteCursor::takeByte(uint8_t* out) { return in_.U8(out); }

bool ByteCursor::takeU16(uint16_t* out) { return in_.U16(out); }

bool ByteCursor::takeU32(uint32_t* out) { return in_.U32(out); }

bool ByteCursor::takeBytes(size_t n, ByteString* out) {
  byteio::Reader rest = in_;
  const uint8_t* bytes = nullptr;
  // setData takes an int length, hence the INT32_MAX limit; copying into source_ would free the
  // bytes being read.
  if (!rest.Bytes(n, &bytes) || n > static_cast<size_t>(INT32_MAX) || out == source_) return false;
  if (out->setData(bytes, static_cast<int>(n)) != ByteString::kOk) return false;
  // The cursor moves only after the copy succeeded, so a failed allocation consumes nothing.
  in_ = rest;
  return true;
}

bool ByteCursor::takeCursor(size_t n, ByteCursor* out) {
  const uint8_t* bytes = nullptr;
  if (!in_.Bytes(n, &bytes)) return false;
  *out = ByteCursor(bytes, n);
  return true;
}

bool ByteCursor::skip(size_t n) { return in_.Skip(n); }

BerRead ByteCursor::takeBase128(size_t maxOctets, uint32_t* out) {
  byteio::Reader in = in_;
  uint32_t value = 0;
  for (size_t i = 0; i < maxOctets; ++i) {
    uint8_t octet = 0;
    if (!in.U8(&octet)) return i == 0 ? BerRead::kMissing : BerRead::kCut;
    // Checked before the shift. Any value above 25 bits would lose high bits when shifted by 7;
    // for example, 0x02000000 gives kTooLong.
    if (value > (UINT32_MAX >> 7)) return BerRead::kTooLong;
    value = value << 7 | (octet & 0x7F);
    if ((octet & 0x80) == 0) {
      *out = value;
      in_ = in;
      return BerRead::kOk;
    }
  }
  // Every one of maxOctets octets had bit 0x80 set. A maxOctets of 0 also ends here.
  return BerRead::kTooLong;
}

BerRead ByteCursor::takeBerIdentifier(size_t maxOctets, BerIdentifier* out) {
  ByteCursor rest = *this;
  BerIdentifier id;
  if (!rest.takeByte(&id.first)) return BerRead::kMissing;
  if (!id.highForm()) {
    id.number = id.first & 0x1Fu;
    id.octets = 1;
    *out = id;
    *this = rest;
    return BerRead::kOk;
  }
  // The first octet counts toward maxOctets, so the base-128 digits get one fewer.
  const size_t maxDigits = maxOctets > 0 ? maxOctets - 1 : 0;
  BerRead r = rest.takeBase128(maxDigits, &id.number);
  // No digit after 0x1F: if no digit was allowed, the identifier is too long; otherwise the input
  // is cut.
  if (r == BerRead::kMissing) r = maxDigits == 0 ? BerRead::kTooLong : BerRead::kCut;
  if (r != BerRead::kOk) return r;
  // Counts the first octet and the digits. For example, 1F 81 00 gives tag 128 and three octets.
  id.octets = rest.position() - position();
  *out = id;
  *this = rest;
  return BerRead::kOk;
}

BerRead ByteCursor::takeBerLength(BerLength* out) {
  byteio::Reader in = in_;
  uint8_t first = 0;
  if (!in.U8(&first)) return BerRead::kMissing;
  BerLength read;
  if (first < 0x80) {
    read.length = first;
  } else if (first == 0x80) {
    read.indefinite = true;
  } else {
    const size_t count = first & 0x7Fu;
    // At most four length octets. A count of zero never gets here, because 0x80 is the indefinite
    // form.
    if (count > kMaxBerLengthOctets - 1) return BerRead::kTooLong;
    uint64_t value = 0;
    if (!in.Uint(count, &value)) return BerRead::kCut;
    // For example, 84 80 00 00 00 declares 2^31 and gives kTooLong.
    if (value > 0x7FFFFFFFu) return BerRead::kTooLong;
    read.longForm = true;
    read.length = static_cast<size_t>(value);
  }
  *out = read;
  in_ = in;
  return BerRead::kOk;
}

bool ByteCursor::takeEndOfContents() {
  byteio::Reader in = in_;
  uint16_t pair = 0;
  if (!in.U16(&pair) || pair != 0) return false;
  in_ = in;
  return true;
}

void AppendByte(ByteString& out, uint8_t value) { out += static_cast<char>(value); }

void AppendU16(ByteString& out, uint16_t value) {
  uint8_t b[2];
  byteio::Writer(b, sizeof b).U16(value);
  out += ByteString(b, sizeof b);
}

void AppendU32(ByteString& out, uint32_t value) {
  uint8_t b[4];
  byteio::Writer(b, sizeof b).U32(value);
  out += ByteString(b, sizeof b);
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
  // n is the number of bytes in length. For example, 300 gives n = 2 and is written as 82 01 2C.
  for (size_t v = length; v != 0; v >>= 8) ++n;
  out[0] = static_cast<uint8_t>(0x80 | n);
  byteio::Writer(out + 1, n).Uint(length, n);
  return n + 1;
}

}  // namespace trustline_base
