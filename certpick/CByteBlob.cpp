/*
 * Manages one byte buffer that comes either from the C heap through Alloc and Assign or from the
 * crypto core through Attach, with coreOwned recording which, so Free wipes it and hands it back
 * to the matching release. Moves transfer all four fields and leave the source empty, and each
 * call that takes new bytes frees the old ones first.
 */
#include "CByteBlob.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "CVXTCryptSvc.h"
#include "SecureWipe.h"
#include "internal/Debug.h"

CByteBlob::CByteBlob(CByteBlob&& other) noexcept
    : length(std::exchange(other.length, 0)),
      data(std::exchange(other.data, nullptr)),
      capacity(std::exchange(other.capacity, 0)),
      coreOwned(std::exchange(other.coreOwned, 0)) {}

CByteBlob& CByteBlob::operator=(CByteBlob&& other) noexcept {
  if (this != &other) {
    Free();
    length = std::exchange(other.length, 0);
    data = std::exchange(other.data, nullptr);
    capacity = std::exchange(other.capacity, 0);
    coreOwned = std::exchange(other.coreOwned, 0);
  }
  return *this;
}

int CByteBlob::Alloc(int32_t n) {
  Free();
  if (n < 0) return 0;
  // One byte past n is allocated and zeroed, so the bytes end in a zero; Free wipes capacity + 1
  // bytes to cover it.
  data = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(n) + 1, 1));
  if (!data) return 0;
  length = 0;
  capacity = n;
  coreOwned = 0;
  return 1;
}

int CByteBlob::Assign(int32_t n, const void* source) {
  if (n > 0 && !source) {
    Free();
    return 0;
  }
  if (!Alloc(n)) return 0;
  // With n of 0 the blob holds a one-byte zeroed buffer but length 0, so empty() is still true.
  if (n > 0) std::memcpy(data, source, static_cast<size_t>(n));
  length = n;
  return 1;
}

void CByteBlob::Attach(void* block, int32_t n) {
  Free();
  data = static_cast<uint8_t*>(block);
  length = block ? n : 0;
  capacity = 0;
  coreOwned = 1;
}

void CByteBlob::Free() {
  if (!data) return;
  if (coreOwned) {
    // Only length bytes are wiped here, since an attached block records no capacity.
    if (length > 0) SecureWipe(data, static_cast<size_t>(length));
    if (const certpick::CoreFreeFn core_free = certpick::CachedCoreFree()) {
      core_free(data);
    } else {
      // The core that handed the block out is gone; its heap is not ours to
      // release into.
      certpick::DebugText("CByteBlob::Free: no crypto core to release a block\n");
    }
  } else {
    SecureWipe(data, static_cast<size_t>(capacity) + 1);
    std::free(data);
  }
  data = nullptr;
  length = 0;
  capacity = 0;
  coreOwned = 0;
}

int CByteBlob::CopyTo(const CByteBlob* source, CByteBlob* destination) {
  if (!source || !destination || source->empty()) return 0;
  // Copying a blob onto itself reports success without touching it.
  if (source == destination) return 1;
  return destination->Assign(source->length, source->data);
}
