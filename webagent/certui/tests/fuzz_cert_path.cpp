// Certification-path files of the CaCert folder as the hard disk splits
// them: whatever the bytes, the split stays within the file and its
// buffers, and what it hands out are the file's own bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CHardDiskStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static unsigned char buffers[2][kCertPathBufferSize];
  int lengths[2] = {-1, -1};
  const int count = CHardDiskStorage::SplitCertPath(data, static_cast<int>(size), buffers, lengths);
  if (count == -1) return 0;
  if (count != 1 && count != 2) std::abort();
  size_t at = 4;
  for (int k = 0; k < count; ++k) {
    if (lengths[k] < 4 || lengths[k] > kCertPathBufferSize) std::abort();
    if (at + static_cast<size_t>(lengths[k]) > size) std::abort();
    if (std::memcmp(buffers[k], data + at, static_cast<size_t>(lengths[k])) != 0) std::abort();
    at += static_cast<size_t>(lengths[k]);
  }
  return 0;
}
