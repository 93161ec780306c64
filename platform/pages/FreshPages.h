// Fresh memory for buffers of page data, which run to hundreds of MB.
//
// Each 4 KB page of fresh memory costs a fault when it is first written, and
// on a virtual machine that fault, not the conversion that fills the buffer,
// sets the pace: 100 MB took 1.3 to 4 s to touch on the build machine, where
// the same bytes convert in a tenth of a second. Large buffers are therefore
// asked for in huge pages (2 MB, 512 times fewer faults) where the system
// hands them out on request (transparent huge pages in "madvise" mode, the
// usual setting); 100 MB is then touched in about 40 ms. Where the system
// gives none, nothing changes.
#pragma once

#include <cstddef>

namespace freshpages {

// Below this size a buffer keeps ordinary pages: a huge page would cost more
// memory than the faults it saves.
constexpr size_t kLargeBuffer = size_t{8} << 20;

// Asks for huge pages over the whole pages inside [data, data + size) when
// `size` is kLargeBuffer or more. Only the advice changes: the bytes and the
// memory's use stay as they were, and a refusal is ignored. Meant for memory
// not yet written (a fresh malloc, calloc or reserve of this size).
void AdviseHuge(void* data, size_t size);

// Gives the whole pages inside [begin, end) back to the system at once, for
// a large buffer that is read once, front to back, into another and then
// released: the copy and its source then never take their whole size
// together. The bytes given back read as zeros from then on, so the caller
// reads no byte of them again. Returns where the pages given back end (`end`
// rounded down to a page, never before `begin`), where the next call for the
// same buffer starts. Only the buffer's own pages are touched.
char* Release(char* begin, char* end);

// Makes room for `n` elements in an empty (or smaller) vector or string and
// advises it before anything is written, so that filling it takes huge pages.
template <class Buffer>
void Reserve(Buffer& buffer, size_t n) {
  if (n <= buffer.capacity()) return;
  buffer.reserve(n);
  AdviseHuge(buffer.data(), buffer.capacity() * sizeof(*buffer.data()));
}

// The same, then the buffer resized to `n` (new elements value-initialised).
template <class Buffer>
void Resize(Buffer& buffer, size_t n) {
  Reserve(buffer, n);
  buffer.resize(n);
}

}  // namespace freshpages
