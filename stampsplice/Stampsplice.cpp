// The C face of the splice library. Buffers handed out come from malloc so
// that VXTFree (free) releases them whatever runtime the caller links; no
// exception leaves here, running out of memory becomes VXT_ERR_NO_MEMORY.
#include "Stampsplice.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "TokenSplice.h"

namespace {

// Lengths of 0 or below carry no bytes; the splice then refuses the input as
// it would any other that does not decode.
asn1rt::ByteView Input(const unsigned char* data, int length) {
  return {data, length > 0 ? static_cast<size_t>(length) : 0};
}

unsigned char* CopyOut(const std::vector<uint8_t>& bytes) {
  auto* block = static_cast<unsigned char*>(std::malloc(bytes.size()));
  if (block) std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int VXTInsertTokenToSignData(int wrapped, const unsigned char* signedData,
                                           int signedDataLen, const unsigned char* token, int tokenLen,
                                           unsigned char** out, int* outLen) {
  if (!signedData || !token || !out || !outLen) return VXT_ERR_NULL_ARGUMENT;
  try {
    std::vector<uint8_t> result;
    const int code = stampsplice::InsertToken(wrapped != 0, Input(signedData, signedDataLen),
                                              Input(token, tokenLen), result);
    if (code != VXT_OK) return code;
    unsigned char* block = CopyOut(result);
    if (!block) {
      *out = nullptr;
      return VXT_ERR_NO_MEMORY;
    }
    *out = block;
    *outLen = static_cast<int>(result.size());
    return VXT_OK;
  } catch (const std::bad_alloc&) {
    return VXT_ERR_NO_MEMORY;
  }
}

BUNDLE_EXPORT int VXTGetTokenFromSignedData(int wrapped, const unsigned char* signedData,
                                            int signedDataLen, unsigned char** outSignedData,
                                            int* outSignedDataLen, unsigned char** outToken,
                                            int* outTokenLen) {
  if (!signedData || !outSignedData || !outSignedDataLen || !outToken || !outTokenLen)
    return VXT_ERR_NULL_ARGUMENT;
  try {
    std::vector<uint8_t> result, token;
    const int code =
        stampsplice::TakeToken(wrapped != 0, Input(signedData, signedDataLen), result, token);
    if (code == VXT_ERR_ENCODE) {
      // The token had been found; its outputs are cleared as after any later failure.
      *outToken = nullptr;
      *outTokenLen = 0;
    }
    if (code != VXT_OK) return code;
    unsigned char* tokenBlock = CopyOut(token);
    if (!tokenBlock) {
      *outToken = nullptr;
      return VXT_ERR_NO_MEMORY;
    }
    unsigned char* signedDataBlock = CopyOut(result);
    if (!signedDataBlock) {
      std::free(tokenBlock);
      *outToken = nullptr;
      *outTokenLen = 0;
      *outSignedData = nullptr;
      return VXT_ERR_NO_MEMORY;
    }
    *outToken = tokenBlock;
    *outTokenLen = static_cast<int>(token.size());
    *outSignedData = signedDataBlock;
    *outSignedDataLen = static_cast<int>(result.size());
    return VXT_OK;
  } catch (const std::bad_alloc&) {
    return VXT_ERR_NO_MEMORY;
  }
}

BUNDLE_EXPORT void VXTFree(void* p) { std::free(p); }

}  // extern "C"
