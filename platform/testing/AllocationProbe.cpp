/*
 * Replaces global new and delete with a malloc-based allocator that stores the requested size in a
 * header in front of each block. Take refuses requests at or above the armed size and counts them.
 * Give searches the whole released block for the armed pattern before freeing it. FailFrom and
 * WatchReleases arm and disarm these through file globals, so a second live object of the same
 * kind overwrites the first one's settings.
 */
#include "AllocationProbe.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Each block carries its size in front of it, so that a release can look
// into the whole block.
constexpr size_t kHeader = alignof(std::max_align_t);

// One test thread arms the probe at a time; plain globals are enough.
size_t g_failFrom = 0;  // 0: nothing fails
// Reset by each FailFrom constructor.
size_t g_refused = 0;
const char* g_pattern = nullptr;
size_t g_patternSize = 0;
size_t g_released = 0;

void* Take(size_t size) {
  // Refused blocks are counted but never reach malloc.
  if (g_failFrom != 0 && size >= g_failFrom) {
    ++g_refused;
    return nullptr;
  }
  // Keeps size + kHeader from wrapping around.
  if (size > SIZE_MAX - kHeader) return nullptr;
  // kHeader is alignof(max_align_t), so the returned pointer keeps malloc's alignment.
  unsigned char* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  // Give reads this size back to know how many bytes to search.
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

void Give(void* p) {
  if (p == nullptr) return;
  // Only pointers from Take may arrive here; the header sits kHeader bytes before them.
  unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
  if (g_pattern != nullptr) {
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    // Blocks shorter than the pattern cannot hold it; the search runs before free, while the bytes
    // are still there.
    if (size >= g_patternSize && memmem(p, size, g_pattern, g_patternSize) != nullptr) ++g_released;
  }
  std::free(block);
}

// The throwing forms turn Take's null into std::bad_alloc.
void* TakeOrThrow(size_t size) {
  void* p = Take(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace allocation_probe {

FailFrom::FailFrom(size_t size) {
  g_refused = 0;
  g_failFrom = size;
}
FailFrom::~FailFrom() { g_failFrom = 0; }
size_t FailFrom::refused() const { return g_refused; }

WatchReleases::WatchReleases(std::string_view pattern) {
  // Kept outside the heap the probe watches.
  char* copy = static_cast<char*>(std::malloc(pattern.size() + 1));
  std::memcpy(copy, pattern.data(), pattern.size());
  copy[pattern.size()] = 0;
  // The counter and size are set before g_pattern, which is what turns the search on.
  g_released = 0;
  g_patternSize = pattern.size();
  g_pattern = copy;
}
WatchReleases::~WatchReleases() {
  const char* p = g_pattern;
  // Cleared first, so later releases are no longer searched.
  g_pattern = nullptr;
  std::free(const_cast<char*>(p));
}
size_t WatchReleases::releasedWithPattern() const { return g_released; }

}  // namespace allocation_probe

// All forms route through Take; the nothrow forms return its null directly.
void* operator new(size_t size) { return TakeOrThrow(size); }
void* operator new[](size_t size) { return TakeOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
// The sized forms ignore the size argument; Give reads the size from the header.
void operator delete(void* p, size_t) noexcept { Give(p); }
void operator delete[](void* p, size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
