// A binary-safe byte string: its bytes are always followed by a zero byte,
// and a status tells whether the last operation ran out of range or memory.
// It never throws; a failed allocation leaves it empty with kNoMemory.
#pragma once

#include <memory>

namespace bridgeworks {

class ShimString {
 public:
  enum Status { kOk = 0, kRange = 1, kNoMemory = 2 };

  ShimString() = default;
  explicit ShimString(const char* text);
  ShimString(const void* data, int length);
  ShimString(const ShimString& other);
  ShimString& operator=(const ShimString& other);
  // A non-empty text is copied; an empty or null text clears.
  ShimString& operator=(const char* text);
  ~ShimString() = default;

  // Clears, then copies length bytes (null data or length <= 0 leave it
  // empty). The block grows only when it is too small. Returns the status.
  int Assign(const void* data, int length);
  // out receives the n bytes from position; a range outside this string
  // leaves out empty and sets this string's status to kRange.
  void Substring(ShimString& out, int position, int n);
  // The bytes as a text; "" when empty.
  const char* CStr() const;
  // Zero-fills the bytes held so far; the block stays allocated.
  void Clear();

  int Length() const { return length_; }
  int Capacity() const { return capacity_; }
  int GetStatus() const { return status_; }

 private:
  int length_ = 0;
  int capacity_ = 0;
  std::unique_ptr<char[]> data_;
  int status_ = kOk;
};

}  // namespace bridgeworks
