// What the public-key families share for their key blobs and work values:
// work areas that are wiped on every return path, one INTEGER writer over a
// single work buffer, and the reader of a non-negative INTEGER of a
// SEQUENCE into a BigInt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BigInt.h"
#include "DerCodec.h"
#include "internal/Words.h"

namespace key_blob_support {

// A value or buffer that held key-dependent data is cleared when it goes
// out of scope, on every return path.
template <typename T>
struct Wiped {
  T v{};
  Wiped() = default;
  Wiped(const Wiped&) = delete;
  Wiped& operator=(const Wiped&) = delete;
  ~Wiped() { primitives_internal::Wipe(&v, sizeof v); }
  T* operator&() { return &v; }
  const T* operator&() const { return &v; }
};
using WipedInt = Wiped<BigInt>;
template <size_t N>
using WipedBytes = Wiped<uint8_t[N]>;

// One work buffer for every INTEGER: the longest value a record holds.
struct IntegerWriter {
  WipedBytes<BIGINT_WORDS * 4 + 4> buffer;

  // Element size of |a| as a minimal INTEGER; written at *cursor (which
  // moves past it) when the cursor is given.
  int Write(const BigInt* a, uint8_t** cursor) {
    DerString s{};
    s.type = DER_INTEGER;
    s.data = buffer.v;
    s.length = int(BigInt_ToBytes(buffer.v, a));
    return der_write_integer(&s, cursor);
  }
  int Size(const BigInt* a) { return Write(a, nullptr); }
};

// Frees the codec's string on every return path.
struct StringOwner {
  DerString* s = nullptr;
  StringOwner() = default;
  StringOwner(const StringOwner&) = delete;
  StringOwner& operator=(const StringOwner&) = delete;
  ~StringOwner() { der_string_free(s); }
};

// Reads the next INTEGER of the sequence into a: non-negative (a negative
// one is refused, never taken as its magnitude), within the record's
// capacity.
inline bool ReadValue(DerSeqContext* seq, DerString** holder, BigInt* a) {
  if (der_read_integer(holder, &seq->cursor, der_seq_remaining(seq)) != 1) return false;
  return der_integer_to_bigint(*holder, a) == DER_INTEGER;
}

// SEQUENCE { INTEGER ... } of the listed non-negative values: its length,
// written at out when out is given; 0 for a missing value.
inline int WriteIntegerSequence(const BigInt* const* values, int count, uint8_t* out) {
  if (values == nullptr || count <= 0) return 0;
  IntegerWriter w;
  int content = 0;
  for (int i = 0; i < count; ++i) {
    if (values[i] == nullptr) return 0;
    content += w.Size(values[i]);
  }
  const int size = der_object_size(1, content, DER_SEQUENCE);
  if (out == nullptr) return size;
  uint8_t* cursor = out;
  der_put_header(&cursor, 1, content, DER_SEQUENCE, 0);
  for (int i = 0; i < count; ++i) w.Write(values[i], &cursor);
  return size;
}

// The SEQUENCE at the start of a blob, opened within the blob's length,
// and the one string its elements are read into. After Finish, End() is
// the first byte past the sequence.
class SequenceReader {
 public:
  SequenceReader(const uint8_t* blob, long length) : cursor_(blob), avail_(length) {}
  bool Open() {
    if (cursor_ == nullptr || avail_ <= 0) return false;
    der_seq_init(&seq_, &cursor_, avail_);
    return der_get_sequence(&seq_, &avail_) == 1;
  }
  bool Read(BigInt* a) { return ReadValue(&seq_, &holder_.s, a); }
  bool Finish() { return der_finish(&seq_) == 1; }
  const uint8_t* End() const { return cursor_; }
  DerSeqContext* Sequence() { return &seq_; }
  DerString** Holder() { return &holder_.s; }

 private:
  const uint8_t* cursor_;
  long avail_;
  DerSeqContext seq_{};
  StringOwner holder_;
};

// True when `write` puts out exactly the `length` bytes at blob: write(null)
// gives the size, write(buffer) the bytes. A signature value is taken only in
// the one form the engine writes for its numbers, so that no other bytes of
// the same r and s pass as a second signature of the message.
template <typename Write>
bool WritesBackTo(const uint8_t* blob, long length, Write write) {
  const int size = write(nullptr);
  if (blob == nullptr || size <= 0 || long(size) != length) return false;
  std::vector<uint8_t> again(static_cast<size_t>(size));
  return write(again.data()) == size && std::memcmp(again.data(), blob, size_t(size)) == 0;
}

}  // namespace key_blob_support
