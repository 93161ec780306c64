/*
 * Wraps the engine's digest functions. DigestData hashes once, then rehashes its own output for
 * each extra iteration, using one engine record for every round. The staged Init, Update and Final
 * keep their record in m_pECSPCtx between calls. Each digest passes through wiped fixed-size
 * buffers before it is copied to the caller's output.
 */
#include "WQHash.h"

#include <cstring>

#include "internal/WipedArray.h"

namespace {

constexpr const char* kClass = "WQHash";
// Room offered to the engine for one digest; the engine reports how many bytes it wrote.
constexpr int kDigestBufferSize = 256;

// Digests may be key material (PKCS#12 key derivation): work buffers are
// wiped when they go.
using DigestBuffer = wqcrypto_internal::WipedArray<kDigestBufferSize>;

}  // namespace

WQHash::WQHash() = default;

WQHash::~WQHash() = default;

int WQHash::DigestData(int algId, const ByteString& input, ByteString& output, int iterations) {
  const int id = WQ_MAP_ALGID(kClass, "DigestData", algId, 1);
  if (id == -1) return 1;
  // One record serves every round of a key derivation.
  const StagedRecord record(ECSP_NewContext());
  DigestBuffer digest;
  int length = kDigestBufferSize;
  int result = ECSP_DigestDataIn(record.get(), id, digest.bytes, &length, input.getBytes(), input.getLength());
  if (result != ECSP_OK) {
    return SET_ERROR(kClass, "DigestData", "ECSP_DigestData", 4, ECSP_GetErrorMessage(result));
  }
  DigestBuffer again;
  // Example: iterations = 3 gives H(H(H(input))); a count of 1, 0 or less leaves only the first
  // digest.
  for (int i = 1; i < iterations; ++i) {
    int next = kDigestBufferSize;
    result = ECSP_DigestDataIn(record.get(), id, again.bytes, &next, digest.bytes, length);
    if (result != ECSP_OK) {
      return SET_ERROR(kClass, "DigestData", "ECSP_DigestData", 3, ECSP_GetErrorMessage(result));
    }
    // Each round's result becomes the next round's input, and length follows it.
    std::memcpy(digest.bytes, again.bytes, size_t(next));
    length = next;
  }
  output.setData(digest.bytes, length);
  return 0;
}

int WQHash::DigestData_Init(int algId) {
  return WQ_OPEN_STAGED(kClass, "DigestData_Init", m_pECSPCtx, algId, "ECSP_DigestDataInit", ECSP_DigestDataInit,
                        nullptr);
}

int WQHash::DigestData_Update(const ByteString& input) {
  return DigestData_Update(input.getBytes(), input.getLength());
}

int WQHash::DigestData_Update(const unsigned char* data, int length) {
  return WQ_FEED_STAGED(kClass, "DigestData_Update", "DigestData_Init", m_pECSPCtx, ECSP_DigestDataUpdate,
                        "ECSP_DigestDataUpdate", data, length);
}

int WQHash::DigestData_Final(ByteString& output) {
  // Returns 1 without calling the engine when no Init has left a record.
  if (!WQ_HAS_STAGED(kClass, "DigestData_Final", "DigestData_Init", m_pECSPCtx)) return 1;
  DigestBuffer digest;
  int length = kDigestBufferSize;
  const int result = ECSP_DigestDataFinal(m_pECSPCtx.get(), digest.bytes, &length);
  if (result != ECSP_OK) {
    return SET_ERROR(kClass, "DigestData_Final", "ECSP_DigestDataFinal", 2, ECSP_GetErrorMessage(result));
  }
  output.setData(digest.bytes, length);
  return 0;
}
