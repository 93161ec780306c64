#include "FreshPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace freshpages {

void AdviseHuge(void* data, size_t size) {
#ifdef MADV_HUGEPAGE
  if (!data || size < kLargeBuffer) return;
  // madvise takes whole pages: the range shrinks to the pages that lie
  // inside the buffer, so that no neighbour's memory is touched.
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + page - 1) / page * page;
  const uintptr_t end = (start + size) / page * page;
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

char* Release(char* begin, char* end) {
  if (!begin || end <= begin) return begin;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(begin);
  const uintptr_t first = (start + page - 1) / page * page;
  const uintptr_t last = reinterpret_cast<uintptr_t>(end) / page * page;
  if (last <= first) return begin;
  // Private anonymous memory: the pages go back to the system and a later
  // touch gets fresh zeroed ones, which is all the caller may do (free).
  madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
  return reinterpret_cast<char*>(last);
}

}  // namespace freshpages
