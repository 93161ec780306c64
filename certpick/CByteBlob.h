// An owned byte buffer: certificate and key bytes everywhere in the picker.
// The bytes come either from the picker's heap or from the crypto core (then
// the core's QXFree releases them). Every release wipes the bytes first,
// since blobs carry private keys.
#pragma once

#include <cstdint>

struct CByteBlob {
  int32_t length = 0;      // valid bytes
  uint8_t* data = nullptr; // the bytes, or null
  int32_t capacity = 0;    // bytes asked for at the last Alloc (0 for an attached block)
  int32_t coreOwned = 0;   // 1: the crypto core allocated `data`

  CByteBlob() = default;
  ~CByteBlob() { Free(); }
  CByteBlob(const CByteBlob&) = delete;
  CByteBlob& operator=(const CByteBlob&) = delete;
  CByteBlob(CByteBlob&& other) noexcept;
  CByteBlob& operator=(CByteBlob&& other) noexcept;

  // Releases the current bytes, then n + 1 zeroed bytes from the picker's
  // heap with length 0 and capacity n: 1; 0 (and no buffer) when n is
  // negative or the heap is exhausted.
  int Alloc(int32_t n);
  // Alloc(n) and a copy of n bytes of `source`, length n: 1, or 0.
  int Assign(int32_t n, const void* source);
  // Releases the current bytes and takes a block the crypto core handed out.
  void Attach(void* block, int32_t n);
  // Wipes and releases the bytes; nothing happens without bytes.
  void Free();

  bool empty() const { return data == nullptr || length <= 0; }

  // Assigns the source's bytes to the destination when the source has any:
  // what Assign returned, else 0.
  static int CopyTo(const CByteBlob* source, CByteBlob* destination);
};
