// Test code only. Linking this library replaces the program's global
// operator new and delete with versions that a test can steer:
//   - make every allocation of at least a given size fail (the throwing
//     forms throw std::bad_alloc, the nothrow forms return null), to reach
//     the out-of-memory paths of the code under test;
//   - watch for a byte pattern in every block handed back, to show that
//     secrets are wiped before their memory is released.
// With nothing armed the operators behave as the standard ones.
#pragma once

#include <cstddef>
#include <string_view>

namespace allocation_probe {

// Allocations of `size` bytes or more fail until the object goes away.
class FailFrom {
 public:
  explicit FailFrom(size_t size);
  ~FailFrom();
  FailFrom(const FailFrom&) = delete;
  FailFrom& operator=(const FailFrom&) = delete;
  // How many allocations were refused so far.
  size_t refused() const;
};

// Counts the blocks released while holding `pattern`, until the object goes
// away.
class WatchReleases {
 public:
  explicit WatchReleases(std::string_view pattern);
  ~WatchReleases();
  WatchReleases(const WatchReleases&) = delete;
  WatchReleases& operator=(const WatchReleases&) = delete;
  size_t releasedWithPattern() const;
};

}  // namespace allocation_probe
