// Trustline's one way to walk bytes that came from outside. A ByteCursor
// knows how many bytes remain and refuses every read that would reach past
// them, so a count, a length or a tag number taken from the input is never
// trusted before it has been compared with what is there.
//
// Rules every take follows:
//   - it returns true (or BerRead::kOk) and moves the cursor past what it
//     read, or it fails, consumes nothing and leaves its out-parameter as it
//     was (takeBytes alone clears its string when memory runs out);
//   - it never reads a byte outside the range the cursor was given.
//
// The wire layer reads its big-endian fields through it, the ASN.1 codec its
// identifier and length octets, and the key-blob codec its DER headers. The
// cursor does not own the bytes: they must outlive it and stay unchanged.
//
// `base/ByteCursor.h` is the one bounds-checked cursor through
// which the library walks outside bytes: the validation client's big-endian
// fields and the ASN.1 codec's identifier and length octets. It is the
// library's face on the platform's big-endian reader (`byteio::Reader`),
// which does the bounds checks and the fixed-width reads; what it adds is
// ByteString and the BER header octets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ByteIO.h"
#include "ByteString.h"

namespace trustline_base {

// The bytes and length of a byte string as the parsers see them (an empty
// text and 0 for a null string).
const uint8_t* BytesOf(const ByteString& bytes);
size_t LengthOf(const ByteString& bytes);

// What a BER read found.
enum class BerRead {
  kOk,
  kMissing,  // not one byte where the field must start
  kCut,      // the field starts but runs past the end
  kTooLong,  // more octets than the reader takes, or a value it cannot hold
};

// One identifier: its first octet as it stands and the tag number it names.
struct BerIdentifier {
  uint8_t first = 0;    // class bits (0xC0), constructed bit (0x20), low five bits
  uint32_t number = 0;  // the low five bits, or the base-128 number that follows 0x1F
  size_t octets = 0;    // identifier octets read: 1, or more in the high-tag form

  uint8_t tagClass() const { return first & 0xC0; }
  bool constructed() const { return (first & 0x20) != 0; }
  bool highForm() const { return (first & 0x1F) == 0x1F; }
};

// One set of length octets.
struct BerLength {
  bool indefinite = false;  // the single octet 0x80: the content ends at 00 00
  bool longForm = false;    // 0x81 .. 0x84 followed by that many octets
  size_t length = 0;        // the declared content length; 0 when indefinite
};

// Length octets take at most this many bytes (0x84 and four octets).
constexpr size_t kMaxBerLengthOctets = 5;

class ByteCursor {
 public:
  ByteCursor() = default;
  ByteCursor(const uint8_t* data, size_t size);
  // Over the bytes of a string; takeBytes refuses to copy into that same
  // string, which would free what the cursor reads.
  explicit ByteCursor(const ByteString& source);

  size_t remaining() const { return in_.Remaining(); }
  size_t position() const { return in_.Position(); }
  bool empty() const { return in_.Empty(); }
  // The first byte not yet taken (valid for remaining() bytes).
  const uint8_t* current() const { return in_.Data(); }

  bool peekByte(uint8_t* out) const;
  bool takeByte(uint8_t* out);
  bool takeU16(uint16_t* out);  // big-endian
  bool takeU32(uint32_t* out);  // big-endian
  // Copies the next n bytes into out; fails without consuming when they are
  // not all there or the copy runs out of memory (out is then cleared).
  bool takeBytes(size_t n, ByteString* out);
  // Hands the next n bytes over as a cursor of their own.
  bool takeCursor(size_t n, ByteCursor* out);
  bool skip(size_t n);

  // A base-128 number: seven bits per octet, most significant first, bit
  // 0x80 on every octet but the last. kCut when the end comes first,
  // kTooLong after maxOctets octets that all continue or when the value
  // passes 32 bits.
  BerRead takeBase128(size_t maxOctets, uint32_t* out);
  // Identifier octets, at most maxOctets in all (the first octet counted);
  // the number of a high-tag identifier follows the rules of takeBase128.
  BerRead takeBerIdentifier(size_t maxOctets, BerIdentifier* out);
  // Length octets: the short form, 0x80 (indefinite) or the long form with
  // at most four octets. kTooLong for more octets or a length of 2^31 or
  // more. The length is not compared with what remains: that is the
  // caller's check, because an indefinite content and a cut element are
  // reported differently by each format.
  BerRead takeBerLength(BerLength* out);
  // True, and the two octets consumed, when an end-of-contents pair (00 00)
  // comes next.
  bool takeEndOfContents();

 private:
  byteio::Reader in_;
  const ByteString* source_ = nullptr;
};

// Writers of the same fields. A failed allocation shows in the string's last
// error, as for every append.
void AppendByte(ByteString& out, uint8_t value);
void AppendU16(ByteString& out, uint16_t value);
void AppendU32(ByteString& out, uint32_t value);
// A 4-byte big-endian length followed by the bytes.
void AppendCounted(ByteString& out, const ByteString& bytes);

// Identifier octets take at most this many bytes: the first octet and five
// base-128 octets of a 32-bit tag number.
constexpr size_t kMaxBerIdentifierOctets = 6;

// Writes the identifier octets of tag `number`, with the class and
// constructed bits of `first` (its low five bits are not used), to out,
// which has room for kMaxBerIdentifierOctets: one octet for numbers below
// 31, else 0x1F and the number in base 128. Returns how many were written.
size_t PutBerIdentifier(uint8_t first, uint32_t number, uint8_t* out);

// Writes the DER length octets of `length` (the minimal form) to out, which
// has room for kMaxBerLengthOctets; returns how many were written. Lengths
// of 2^32 or more are not DER this library writes (0 is returned).
size_t PutBerLength(size_t length, uint8_t* out);

}  // namespace trustline_base
