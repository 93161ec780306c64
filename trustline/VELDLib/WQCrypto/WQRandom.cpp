#include "WQRandom.h"

#include <new>

#include "ECSP.h"
#include "SecretBytes.h"

int WQRandom::GenerateRandom(int algId, int length, ByteString& output) {
  const int id = WQ_MAP_ALGID("WQRandom", "GenerateRandom", algId, 1);
  if (id == -1) return 1;
  output.clear();
  if (length <= 0) return 0;
  // The pool generators hash what the buffer holds into their output: with
  // no seed to give, they are handed zeros rather than stale heap bytes.
  // Random bytes become keys, so the buffer is wiped when it goes.
  SecretBytes buffer;
  try {
    buffer = SecretBytes(size_t(length) + 1);
  } catch (const std::bad_alloc&) {
    return SET_ERROR("WQRandom", "GenerateRandom", "ucRandom", 3, "The ucRandom's memory allocation is failed.");
  }
  const uint8_t noSeed = 0;
  const int result = ECSP_GenerateRandom(id, buffer.data(), length, &noSeed, 0);
  if (result != ECSP_OK) {
    return SET_ERROR("WQRandom", "GenerateRandom", "ECSP_GenerateRandom", 4, ECSP_GetErrorMessage(result));
  }
  if (output.setData(buffer.data(), length) != ByteString::kOk) {
    return SET_ERROR("WQRandom", "GenerateRandom", "ucRandom", 3, "The ucRandom's memory allocation is failed.");
  }
  return 0;
}
