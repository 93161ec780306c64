// The store medium's filter over a DN: any bytes as filter and name, the
// first byte choosing where the input splits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CMsCapiStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t cut = data[0] % size;
  const std::string filter(reinterpret_cast<const char*>(data + 1), cut > 0 ? cut - 1 : 0);
  const std::string dn(reinterpret_cast<const char*>(data + 1 + filter.size()), size - 1 - filter.size());
  const bool any = DnMatchesFilter(dn.c_str(), filter.c_str());
  // An empty filter lists everything; a filter of "$" alone lists nothing.
  if (filter.empty() && !any) __builtin_trap();
  if (filter.find_first_not_of('$') == std::string::npos && !filter.empty() && any) __builtin_trap();
  return 0;
}
