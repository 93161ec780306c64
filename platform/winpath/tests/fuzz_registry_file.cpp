// The registry file is read from disk, where anything may have been left.
// Below 10,000 inputs a second (about 3,100 on a quiet machine): two parses
// and two formats an input, each a string and vector per key and value, and
// AddressSanitizer pays for every allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto keys = winpath::ParseRegistryFile(text)) {
    // What we write we must read back the same.
    const std::string again = winpath::FormatRegistryFile(*keys);
    const auto back = winpath::ParseRegistryFile(again);
    if (!back || winpath::FormatRegistryFile(*back) != again) __builtin_trap();
  }
  return 0;
}
