// Feeds arbitrary bytes to the profile loader as one NUL-terminated text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Codemint.h"
#include "codemint/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  LoadProfileData(text.c_str());
  FreeProfile();
  codemint::SetSigningSwitch(false);
  return 0;
}
