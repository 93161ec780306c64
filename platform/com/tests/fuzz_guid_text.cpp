// GUID texts as the registry hands them back: whatever parses must print
// back as the same text in upper case.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ComTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto guid = GuidFromString(text);
  if (!guid) return 0;
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (GuidToString(*guid) != upper) std::abort();
  return 0;
}
