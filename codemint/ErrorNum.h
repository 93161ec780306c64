// The crypto wrappers' error triple: which wrapped operation failed, why, and
// the crypto core's number (or Codemint's own cause value). One per process,
// all 0 at load; the error-number exports read it.
#pragma once

#include <cstdint>

namespace codemint {

struct mwxErrorNum {
  int32_t operation;  // top byte: the operation (the error texts name it)
  int32_t cause;
  int32_t library;
};

void SetErrorTriple(uint32_t operation, uint32_t cause, uint32_t library);

// The operation values the wrappers record. Callers have long read these
// numbers back, so each wrapper keeps the value it always reported.
constexpr uint32_t kOpInit = 0x01000000;
constexpr uint32_t kOpEncryptData = 0x06000000;
constexpr uint32_t kOpDecryptData = 0x07000000;
constexpr uint32_t kOpDecryptFile = 0x09000000;
constexpr uint32_t kOpEncryptFile = 0x0A000000;
constexpr uint32_t kOpSessionKey = 0x0C000000;
constexpr uint32_t kOpHash = 0x0D000000;

// Causes of the wrappers (bits 16-23), also returned by them.
constexpr uint32_t kWrapBadArgument = 0x020000;
constexpr uint32_t kWrapEmptyFile = 0x070000;
constexpr uint32_t kWrapNoMemory = 0x0C0000;
constexpr uint32_t kWrapBadKey = 0x0D0000;
constexpr uint32_t kWrapHash = 0x5D0000;
constexpr uint32_t kWrapEncode = 0x650000;
constexpr uint32_t kWrapDecode = 0x660000;
constexpr uint32_t kWrapEncodeFile = 0x5C000000;

}  // namespace codemint
