// What several exports do with the crypto core: read its last error number
// and encode or decode Base64 with its coder.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "BarcodePipeline.h"
#include "ReplyCode.h"

namespace codemint {

// Bytes that may hold a key: wiped before their memory is released.
class SecretBytes {
 public:
  SecretBytes() = default;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes();
  // `size` zero bytes; false when out of memory.
  bool Resize(size_t size);
  // Keeps the first `size` bytes (no more than there are).
  void Shrink(size_t size);
  unsigned char* data() { return bytes_.data(); }
  const unsigned char* data() const { return bytes_.data(); }
  size_t size() const { return size_; }

 private:
  std::vector<unsigned char> bytes_;  // never shrunk, so that all of it is wiped
  size_t size_ = 0;
};

// The low 16 bits of the core's last error number.
uint32_t CoreErrorNumber();
// The core's last error as a cause: 0x200000 plus its number.
ReplyCode CoreFailure();

// The Base64 text of the bytes (no line breaks) as a block for the caller:
// 0, kCauseNoMemory, or CoreFailure() when the coder refuses.
ReplyCode CoreBase64Encode(std::string_view bytes, OutputBlock& text);

// The bytes of a Base64 text: 0, kCauseNoMemory, or CoreFailure() when the
// text is not Base64.
ReplyCode CoreBase64Decode(std::string_view text, SecretBytes& bytes);

}  // namespace codemint
