// The version resource reader over arbitrary bytes: the input is taken as a
// library file (its section table) and as a resource block (its queries).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FileVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t offset = 0, length = 0;
  if (version::FindElfSection(data, size, ".rsrc_version", &offset, &length)) {
    if (offset > size || length > size - offset) std::abort();
    std::string value;
    version::QueryValue(data + offset, length, "\\StringFileInfo\\041204B0\\FileVersion", &value);
  }
  std::string value;
  version::QueryValue(data, size, "\\StringFileInfo\\041204B0\\FileVersion", &value);
  return 0;
}
