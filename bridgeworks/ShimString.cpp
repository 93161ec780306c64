/*
 * Keeps bytes in a block owned by data_, with capacity_ usable bytes plus one for the terminating
 * zero, and length_ of them in use. Every copy goes through Assign, which clears first and reuses
 * the block when it is large enough. Clear zero-fills only the used bytes and resets the status.
 */
#include "ShimString.h"

#include <cstring>
#include <new>

namespace bridgeworks {

ShimString::ShimString(const char* text) { *this = text; }

ShimString::ShimString(const void* data, int length) { Assign(data, length); }

ShimString::ShimString(const ShimString& other) { *this = other; }

ShimString& ShimString::operator=(const ShimString& other) {
  // The status is reset even for self-assignment.
  status_ = kOk;
  if (&other == this) return *this;
  Assign(other.data_.get(), other.length_);
  return *this;
}

ShimString& ShimString::operator=(const char* text) {
  if (text && *text) {
    Assign(text, static_cast<int>(std::strlen(text)));
  } else {
    Clear();
  }
  return *this;
}

int ShimString::Assign(const void* data, int length) {
  // Bytes of this very string would be wiped by Clear before they are copied.
  const char* from = static_cast<const char*>(data);
  std::unique_ptr<char[]> own;
  // Data pointing into this string's own block is copied aside first, as with s.Assign(s.CStr() +
  // 2, 3).
  if (from && data_ && from >= data_.get() && from <= data_.get() + capacity_ && length > 0) {
    own.reset(new (std::nothrow) char[static_cast<size_t>(length)]);
    if (!own) {
      Clear();
      status_ = kNoMemory;
      return status_;
    }
    std::memcpy(own.get(), from, static_cast<size_t>(length));
    from = own.get();
  }
  Clear();
  if (!from || length <= 0) return kOk;
  if (capacity_ < length) {
    data_.reset();
    capacity_ = 0;
    // The old block is released before allocating, so a failed allocation leaves no block; the new
    // one is zero-initialised.
    data_.reset(new (std::nothrow) char[static_cast<size_t>(length) + 1]());
    if (!data_) {
      status_ = kNoMemory;
      return status_;
    }
    capacity_ = length;
  }
  std::memcpy(data_.get(), from, static_cast<size_t>(length));
  data_[static_cast<size_t>(length)] = '\0';
  length_ = length;
  return kOk;
}

void ShimString::Substring(ShimString& out, int position, int n) {
  // long long keeps position + n from overflowing int. With length 10, a field at 11 of 2 is
  // refused because position >= length, and out stays empty, which atoi reads as 0.
  const long long end = static_cast<long long>(position) + n;
  if (position < 0 || position >= length_ || end > length_) {
    status_ = kRange;
    out.Clear();
    return;
  }
  out.Assign(data_.get() + position, n);
}

const char* ShimString::CStr() const { return data_ && length_ != 0 ? data_.get() : ""; }

void ShimString::Clear() {
  if (data_ && length_ > 0) std::memset(data_.get(), 0, static_cast<size_t>(length_));
  length_ = 0;
  status_ = kOk;
}

}  // namespace bridgeworks
