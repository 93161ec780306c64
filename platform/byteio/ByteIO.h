// Big-endian integers and counted fields, the one place the platform layer,
// the stand-ins and the components read them from bytes and write them to
// bytes. Header-only, so that the exported libraries take it in without one
// more archive on their link line.
//
// A Reader walks bytes it does not own: every take checks what remains
// before it reads, and either reads what was asked for and moves past it, or
// fails, consumes nothing and leaves its out-parameter as it was. It never
// reads a byte outside the range it was given, so a count or a length that
// came from the input is never trusted before it has been compared with what
// is there.
//
// A Writer appends to a vector, which grows, or fills the caller's buffer,
// which does not: every put writes all of its bytes or none, and fails when
// they do not fit (a bounded buffer's end, a failed allocation, or a value
// wider than its field).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace byteio {

// Fixed places in a block whose size the caller's own contract guarantees
// (a cipher block, a digest's words, a header already checked to be there):
// nothing to bound, so no reader or writer. Byte-wise, so the bytes need no
// alignment; compilers turn each into one load or store and a byte swap.
inline uint32_t LoadU32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
inline void StoreU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
inline void StoreU64(uint8_t* p, uint64_t v) {
  StoreU32(p, static_cast<uint32_t>(v >> 32));
  StoreU32(p + 4, static_cast<uint32_t>(v));
}

class Reader {
 public:
  Reader() = default;
  // A null `data` reads as empty, whatever `size` says.
  Reader(const uint8_t* data, size_t size) : data_(data), size_(data != nullptr ? size : 0) {}
  explicit Reader(std::string_view bytes)
      : Reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}

  size_t Remaining() const { return size_ - pos_; }
  bool Empty() const { return pos_ == size_; }
  // Bytes taken since the reader was made.
  size_t Position() const { return pos_; }
  // The first byte not yet taken (Remaining() bytes are valid from there).
  const uint8_t* Data() const { return data_ + pos_; }

  bool U8(uint8_t* out) { return Take(1, out); }
  bool U16(uint16_t* out) { return Take(2, out); }
  bool U24(uint32_t* out) { return Take(3, out); }
  bool U32(uint32_t* out) { return Take(4, out); }
  bool U64(uint64_t* out) { return Take(8, out); }
  // `octets` bytes (0 to 8) as one number, most significant first.
  bool Uint(size_t octets, uint64_t* out) {
    if (octets > 8) return false;
    return Take(octets, out);
  }
  bool PeekU8(uint8_t* out) const {
    if (Empty()) return false;
    *out = data_[pos_];
    return true;
  }

  bool Skip(size_t n) {
    if (n > Remaining()) return false;
    pos_ += n;
    return true;
  }
  // Points `out` at the next n bytes, which stay where they are.
  bool Bytes(size_t n, const uint8_t** out) {
    if (n > Remaining()) return false;
    *out = Data();
    pos_ += n;
    return true;
  }
  // Copies the next n bytes to `out`.
  bool Copy(void* out, size_t n) {
    if (n > Remaining()) return false;
    if (n != 0) std::memcpy(out, Data(), n);
    pos_ += n;
    return true;
  }
  // Hands the next n bytes over as a reader of their own.
  bool Sub(size_t n, Reader* out) {
    if (n > Remaining()) return false;
    *out = Reader(Data(), n);
    pos_ += n;
    return true;
  }

  // A length of one to four bytes and then that many bytes, handed over as
  // a reader; nothing is consumed unless both are there.
  bool U8Prefixed(Reader* out) { return Prefixed(1, out); }
  bool U16Prefixed(Reader* out) { return Prefixed(2, out); }
  bool U24Prefixed(Reader* out) { return Prefixed(3, out); }
  bool U32Prefixed(Reader* out) { return Prefixed(4, out); }

 private:
  template <typename T>
  bool Take(size_t octets, T* out) {
    if (octets > Remaining()) return false;
    uint64_t value = 0;
    for (size_t i = 0; i < octets; ++i) value = value << 8 | data_[pos_ + i];
    *out = static_cast<T>(value);
    pos_ += octets;
    return true;
  }

  bool Prefixed(size_t octets, Reader* out) {
    Reader rest = *this;
    uint64_t length = 0;
    if (!rest.Take(octets, &length) || !rest.Sub(static_cast<size_t>(length), out)) return false;
    *this = rest;
    return true;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
};

class Writer {
 public:
  // Appends to what `out` holds already. `out` must outlive the writer.
  explicit Writer(std::vector<uint8_t>* out) : vector_(out) {}
  // Fills `buffer`, which has room for `capacity` bytes, from its start.
  Writer(uint8_t* buffer, size_t capacity) : buffer_(buffer), capacity_(buffer != nullptr ? capacity : 0) {}
  Writer(char* buffer, size_t capacity) : Writer(reinterpret_cast<uint8_t*>(buffer), capacity) {}

  // Bytes this writer has written.
  size_t Size() const { return written_; }

  bool U8(uint8_t value) { return Put(value, 1); }
  bool U16(uint16_t value) { return Put(value, 2); }
  bool U24(uint32_t value) { return Put(value, 3); }
  bool U32(uint32_t value) { return Put(value, 4); }
  bool U64(uint64_t value) { return Put(value, 8); }
  // `value` in `octets` bytes (0 to 8), most significant first.
  bool Uint(uint64_t value, size_t octets) { return octets <= 8 && Put(value, octets); }

  // The bytes as they are. They must not lie in the vector being written.
  bool Bytes(const void* data, size_t n) { return Append(static_cast<const uint8_t*>(data), n); }

  // Their length in one to four bytes, then the bytes; refused when the
  // length does not fit in its field.
  bool U8Prefixed(const void* data, size_t n) { return Prefixed(1, data, n); }
  bool U16Prefixed(const void* data, size_t n) { return Prefixed(2, data, n); }
  bool U24Prefixed(const void* data, size_t n) { return Prefixed(3, data, n); }
  bool U32Prefixed(const void* data, size_t n) { return Prefixed(4, data, n); }

 private:
  static bool Fits(uint64_t value, size_t octets) { return octets >= 8 || value >> (8 * octets) == 0; }

  bool Put(uint64_t value, size_t octets) {
    if (!Fits(value, octets)) return false;
    uint8_t bytes[8];
    for (size_t i = 0; i < octets; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * (octets - 1 - i)));
    return Append(bytes, octets);
  }

  bool Prefixed(size_t octets, const void* data, size_t n) {
    if (!Fits(n, octets) || !Room(octets + n) || !Put(n, octets)) return false;
    if (Append(static_cast<const uint8_t*>(data), n)) return true;
    Drop(octets);  // only a growing vector gets here, when the bytes found no memory
    return false;
  }

  bool Room(size_t n) const { return vector_ != nullptr || n <= capacity_ - written_; }

  bool Append(const uint8_t* bytes, size_t n) {
    if (!Room(n)) return false;
    if (n == 0) return true;
    if (vector_ != nullptr) {
      try {
        vector_->insert(vector_->end(), bytes, bytes + n);
      } catch (const std::bad_alloc&) {
        return false;
      } catch (const std::length_error&) {
        return false;
      }
    } else {
      std::memcpy(buffer_ + written_, bytes, n);
    }
    written_ += n;
    return true;
  }

  void Drop(size_t n) {
    vector_->resize(vector_->size() - n);
    written_ -= n;
  }

  std::vector<uint8_t>* vector_ = nullptr;
  uint8_t* buffer_ = nullptr;
  size_t capacity_ = 0;
  size_t written_ = 0;
};

}  // namespace byteio
