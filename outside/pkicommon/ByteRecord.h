// The byte strings the stand-ins hand to their callers as records of a data
// pointer and a length ({pData, nLen}, whatever the length's type): the
// bytes are a malloc block with one zero byte after them, wiped when
// released, so that callers may read texts in them as C texts.
#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace pki {

template <typename Record>
void ReleaseRecord(Record* r) {
  if (!r) return;
  if (r->pData) {
    if (r->nLen > 0) OPENSSL_cleanse(r->pData, static_cast<size_t>(r->nLen));
    std::free(r->pData);
  }
  r->pData = nullptr;
  r->nLen = 0;
}

// Replaces the record's bytes with a copy; false (and the record unchanged)
// when the length does not fit its type or memory runs out.
template <typename Record>
bool FillRecord(Record* r, const uint8_t* data, size_t size) {
  using Length = decltype(r->nLen);
  if (size >= static_cast<size_t>(std::numeric_limits<Length>::max())) return false;
  auto* block = static_cast<unsigned char*>(std::malloc(size + 1));
  if (!block) return false;
  if (size) std::memcpy(block, data, size);
  block[size] = 0;
  ReleaseRecord(r);
  r->pData = block;
  r->nLen = static_cast<Length>(size);
  return true;
}

// The record's bytes; false for a null record, no bytes or a length below 1.
template <typename Record>
bool ViewRecord(const Record* r, const uint8_t*& data, size_t& size) {
  if (!r || !r->pData || r->nLen <= 0) return false;
  data = r->pData;
  size = static_cast<size_t>(r->nLen);
  return true;
}

}  // namespace pki
