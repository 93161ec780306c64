// Reading a large buffer once, front to back, into the value that replaces
// it (the page's byte array, Base64 text or string), giving each slice's
// memory back to the system as soon as it has been read: barcode pages run
// to hundreds of MB, and the result and its source then never take their
// whole size together.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <unistd.h>

#include "FreshPages.h"
#include "SecureWipe.h"

namespace drain {

// A slice: a multiple of 3 bytes (Base64 groups stay whole) and of 2 MB
// (huge pages are given back whole).
constexpr size_t kSlice = size_t{6} << 20;

// Calls use(offset, bytes, n) for each slice of [data, data + size) in order
// (false from `use` stops) and gives each slice's whole pages back once used;
// the bytes outside them are wiped. Afterwards the block holds nothing of
// its bytes and is only to be released. Below freshpages::kLargeBuffer the
// block is read whole and left as it is, for its owner to wipe. False when
// `use` stopped.
template <class Use>
bool ReadOnce(uint8_t* data, size_t size, Use use) {
  if (size < freshpages::kLargeBuffer) return size == 0 || use(size_t{0}, data, size);
  char* const begin = reinterpret_cast<char*>(data);
  char* given_back = begin;
  bool whole = true;
  for (size_t at = 0; at < size && whole; at += kSlice) {
    const size_t n = std::min(kSlice, size - at);
    whole = use(at, data + at, n);
    given_back = freshpages::Release(given_back, begin + at + n);
  }
  // What no whole page held: the head before the first page boundary, and
  // everything from where the pages given back end.
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const size_t head = std::min(size, static_cast<size_t>((page - reinterpret_cast<uintptr_t>(data) % page) % page));
  SecureWipe(data, given_back == begin ? size : head);
  if (given_back != begin) SecureWipe(given_back, size - static_cast<size_t>(given_back - begin));
  return whole;
}

// The same over a vector, which is left empty (its memory released without
// touching the pages already given back).
template <class Use>
bool ReadOnce(std::vector<uint8_t>& buffer, Use use) {
  const bool whole = ReadOnce(buffer.data(), buffer.size(), use);
  if (buffer.size() < freshpages::kLargeBuffer) SecureWipe(buffer.data(), buffer.size());
  std::vector<uint8_t>().swap(buffer);
  return whole;
}

}  // namespace drain
