// A fixed work area for keys, key contexts, IVs, digests and MACs that
// clears itself when it goes out of scope.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SecureWipe.h"

namespace wqcrypto_internal {

template <size_t N>
struct WipedArray {
  uint8_t bytes[N] = {};

  WipedArray() = default;
  WipedArray(const WipedArray&) = delete;
  WipedArray& operator=(const WipedArray&) = delete;
  ~WipedArray() { SecureWipe(bytes, N); }

  static constexpr int size() { return static_cast<int>(N); }
};

}  // namespace wqcrypto_internal
