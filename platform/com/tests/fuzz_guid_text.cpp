// GUID texts as the registry hands them back: whatever parses must print
// back as the same text in upper case.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "AsciiText.h"
#include "ComTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto guid = GuidFromString(text);
  if (!guid) return 0;
  if (GuidToString(*guid) != ascii::UpperText(text)) std::abort();
  return 0;
}
