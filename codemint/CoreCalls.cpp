/*
 * Wraps the crypto core's error query and its Base64 coder. Each call sizes its buffer before
 * calling the core and rejects any result length the core reports outside that buffer.
 */
#include "CoreCalls.h"

#include <climits>
#include <new>

#include "VXTCore.h"

namespace codemint {

uint32_t CoreErrorNumber() {
  int number = 0;
  QXGetErrorNum(&number);
  // Only 16 bits are kept, so adding them to kCauseCryptoCore never reaches its bit.
  return static_cast<uint32_t>(number) & 0xFFFF;
}

ReplyCode CoreFailure() { return kCauseCryptoCore | CoreErrorNumber(); }

ReplyCode CoreBase64Encode(std::string_view bytes, OutputBlock& text) {
  // Sizes above INT_MAX cannot travel in the core's int length. They are reported as
  // kCauseNoMemory.
  const int encoded = bytes.size() <= INT_MAX ? QXBase64GetEncodeLength(static_cast<int>(bytes.size())) : -1;
  if (encoded < 0) return kCauseNoMemory;
  // The coder writes its terminator only where it is told there is room.
  if (!text.Allocate(static_cast<size_t>(encoded) + 2)) return kCauseNoMemory;
  int length = encoded + 2;
  if (QXBase64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                     text.data(), &length) != 0 ||
      length < 0 || length > encoded) {
    text.Reset();
    return CoreFailure();
  }
  text.Shrink(static_cast<size_t>(length));
  return 0;
}

ReplyCode CoreBase64Decode(std::string_view text, SecretBytes& bytes) {
  if (text.size() > INT_MAX) return kCauseNoMemory;
  // Every 4 characters make at most 3 bytes; blanks and line breaks only make fewer.
  try {
    // For example, 8 characters reserve 9 bytes, so the +3 covers a tail shorter than 4.
    bytes.resize(text.size() / 4 * 3 + 3);
  } catch (const std::bad_alloc&) {
    return kCauseNoMemory;
  }
  int length = static_cast<int>(bytes.size());
  if (QXBase64Decode(text.empty() ? "" : text.data(), static_cast<int>(text.size()), bytes.data(), &length) != 0 || length < 0 ||
      static_cast<size_t>(length) > bytes.size())
    return CoreFailure();
  bytes.resize(static_cast<size_t>(length));
  return 0;
}

}  // namespace codemint
