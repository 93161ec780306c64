// Any text under each of the three kinds of rules: never a crash or a write
// past the bound; the check and the decoding agree; a text the strict rules
// take reads the same under the lenient ones; whatever decodes encodes to a
// text the strict rules read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Base64Codec.h"

namespace {

constexpr base64::Rules kRules[] = {
    {false, false, base64::Padding::kRequired},
    {true, true, base64::Padding::kOptional},
    {true, false, base64::Padding::kSkipped},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> first;
  bool strict_ok = false;
  for (const base64::Rules& rules : kRules) {
    const auto checked = base64::DecodeInto(text, rules, nullptr);
    // Exactly the bound, so that the sanitizer sees a write past it.
    std::vector<uint8_t> room(base64::DecodedBound(size));
    const auto decoded = base64::DecodeInto(text, rules, room.data());
    if (checked != decoded) __builtin_trap();
    if (!decoded) continue;
    room.resize(*decoded);
    if (&rules == &kRules[0]) {
      strict_ok = true;
      first = room;
    } else if (strict_ok && room != first) {
      __builtin_trap();
    }
    const std::string again = base64::Encode(room.data(), room.size());
    std::vector<uint8_t> back;
    if (!base64::Decode(again, kRules[0], back) || back != room) __builtin_trap();
  }
  return 0;
}
