/*
 * Keeps one zero-filled reply that grows when needed: Put clears the whole buffer and copies the
 * text in, growing to the text plus its NUL, and Fail formats a code through FormatReply, then
 * Puts it.
 */
#include "ReplyBuffer.h"

#include <cstring>
#include <new>
#include <string>

namespace codemint {

// At least 2048 bytes, so the out-of-memory reply built in a 2048-byte buffer fits even after a
// growth fails.
ReplyBuffer::ReplyBuffer(size_t least) : bytes_(least < 2048 ? 2048 : least, '\0') {}

const char* ReplyBuffer::Put(std::string_view text) noexcept {
  if (text.size() >= bytes_.size()) {
    try {
      bytes_.resize(text.size() + 1);
    } catch (const std::bad_alloc&) {
      // The buffer keeps at least its first size, which holds this reply.
      char reply[2048];
      FormatReply(kStageGeneral | kCauseNoMemory, reply, sizeof reply);
      std::memset(bytes_.data(), 0, bytes_.size());
      std::memcpy(bytes_.data(), reply, std::strlen(reply));
      return bytes_.data();
    }
  }
  // The whole buffer is cleared each time, so the text is always NUL-terminated.
  std::memset(bytes_.data(), 0, bytes_.size());
  if (!text.empty()) std::memcpy(bytes_.data(), text.data(), text.size());
  return bytes_.data();
}

const char* ReplyBuffer::Fail(ReplyCode code) noexcept {
  char reply[2048];
  return Put(FormatReply(code, reply, sizeof reply));
}

}  // namespace codemint
