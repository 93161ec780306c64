// The person's drive table is a file in the machine's root; anything may be
// in it. What it yields must be drives the layer can use.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "WinPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto drives = winpath::ParseDriveTable(text)) {
    for (const winpath::Drive& d : *drives) {
      if (d.letter < 'A' || d.letter > 'Z') __builtin_trap();
      if (d.host_root.empty() || d.host_root[0] != '/') __builtin_trap();
      if (d.host_root.find('\0') != std::string::npos || d.host_root.find('\n') != std::string::npos)
        __builtin_trap();
    }
  }
  return 0;
}
