// What the public-key families share for their key blobs and work values:
// work areas that are wiped on every return path, one INTEGER writer over a
// single work buffer, and the reader of a non-negative INTEGER of a
// SEQUENCE into a BigInt.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace key_blob_support
