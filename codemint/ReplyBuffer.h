// A reply buffer that grows to hold the whole reply: page replies list one
// length per page, and a document of several hundred pages needs more than
// any fixed buffer the exports once had. A reply stays valid until the next
// Put on the same buffer.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "ReplyCode.h"

namespace codemint {

class ReplyBuffer {
 public:
  // Never smaller than `least` bytes, terminator included.
  explicit ReplyBuffer(size_t least);

  // Empties the buffer and holds `text`; when the memory for a longer text
  // cannot be had, it holds the out-of-memory reply instead. Never throws.
  const char* Put(std::string_view text) noexcept;
  // The failure reply for `code`.
  const char* Fail(ReplyCode code) noexcept;
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<char> bytes_;
};

}  // namespace codemint
