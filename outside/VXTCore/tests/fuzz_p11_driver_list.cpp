// The token driver list as a file from outside: split, signature text,
// INI sections and driver entries.
#include "internal/DriverList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxtcore::DriverList list;
  if (vxtcore::ParseDriverList(std::string_view(reinterpret_cast<const char*>(data), size), list) == 0) {
    // What a parsed list promises its readers.
    if (list.signature.empty() || list.signed_part.size() > size) __builtin_trap();
    for (const vxtcore::DriverEntry& d : list.drivers)
      if (d.library.empty() || d.library.size() > 259 || d.extras.size() > 16) __builtin_trap();
  }
  return 0;
}
