// The phone parameter text the page passes, and version texts, over
// arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PhoneParameters.h"
#include "PhoneWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  certpick::PhoneParameters p;
  // When the text parses, width and height must each lie in 1 to kMaxPhoneWindowSide; the version
  // comparison only exercises the reader on the version the text names.
  if (certpick::ReadPhoneParameters(text, &p)) {
    if (p.width < 1 || p.width > certpick::kMaxPhoneWindowSide || p.height < 1 ||
        p.height > certpick::kMaxPhoneWindowSide)
      std::abort();
    int order = 0;
    certpick::CompareVersionTexts(p.required_version, "10.0.0.1", &order);
  }
  // The input is cut in half. If comparing the halves succeeds, the reverse comparison must
  // succeed too, with the opposite order: 1 one way gives -1 the other, and 0 stays 0.
  const size_t half = size / 2;
  int order = 0;
  if (certpick::CompareVersionTexts(text.substr(0, half), text.substr(half), &order)) {
    int reverse = 0;
    if (!certpick::CompareVersionTexts(text.substr(half), text.substr(0, half), &reverse) || reverse != -order)
      std::abort();
  }
  return 0;
}
