// Profile files are whatever was left on disk. The first bytes pick the
// section and key names looked up; the rest is the file's text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile/PrivateProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t section_len = data[0] % 16, key_len = data[1] % 16;
  if (size < 2 + section_len + key_len) return 0;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::string_view section = all.substr(2, section_len);
  const std::string_view key = all.substr(2 + section_len, key_len);
  const std::string_view text = all.substr(2 + section_len + key_len);
  if (const auto value = profile::FindValue(text, section, key)) {
    // A value is a piece of one line of the text.
    if (value->size() > text.size() || value->find('\n') != std::string::npos) __builtin_trap();
  }
  // Setting the key then reads it back, and a second set changes nothing more.
  if (const auto updated = profile::SetValue(text, section, key, "v1")) {
    const auto value = profile::FindValue(*updated, section, key);
    if (!value || *value != "v1") __builtin_trap();
    const auto again = profile::SetValue(*updated, section, key, "v1");
    if (!again || *again != *updated) __builtin_trap();
  }
  return 0;
}
