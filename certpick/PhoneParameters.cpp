#include "PhoneParameters.h"

#include <vector>

#include "AsciiText.h"

namespace certpick {
namespace {

// The side after `key` in the size field: the text after it, trimmed, cut
// before a "," that follows its first character, read as a whole number
// from its start ("300px" is 300). Out of range or no number: false.
bool ReadSide(std::string_view field, std::string_view key, int* side) {
  const size_t at = field.find(key);
  if (at == std::string_view::npos) return false;
  std::string_view value = ascii::Trim(field.substr(at + key.size()), ascii::kBlanks);
  const size_t comma = value.find(',');
  if (comma != std::string_view::npos && comma > 0) value = value.substr(0, comma);
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  long n = 0;
  bool digits = false;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    digits = true;
    n = n * 10 + (value[i] - '0');
    if (n > kMaxPhoneWindowSide) return false;
  }
  if (!digits || negative || n < 1) return false;
  *side = static_cast<int>(n);
  return true;
}

}  // namespace

bool ReadPhoneParameters(std::string_view text, PhoneParameters* out) {
  if (!out) return false;
  std::vector<std::string_view> fields;
  while (!text.empty()) {
    const size_t amp = text.find('&');
    const std::string_view field = text.substr(0, amp);
    if (!field.empty()) {
      if (fields.size() == 5) return false;
      fields.push_back(field);
    }
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp + 1);
  }
  if (fields.size() != 5) return false;
  PhoneParameters p;
  if (!ReadSide(fields[1], "Width=", &p.width) || !ReadSide(fields[1], "Height=", &p.height)) return false;
  p.page.assign(fields[0]);
  p.required_version.assign(fields[2]);
  p.store_parameter.assign(fields[3]);
  p.store_parameter += '&';
  p.store_parameter.append(fields[4]);
  *out = std::move(p);
  return true;
}

}  // namespace certpick
