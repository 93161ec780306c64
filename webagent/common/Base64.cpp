#include "Base64.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Base64Codec.h"

namespace {

// CR, LF and "=" skipped wherever they stand; the bits short of a byte at
// the end dropped; a blank, a tab or any other byte refused.
constexpr base64::Rules kRules{true, false, base64::Padding::kSkipped};

int64_t EncodedLength64(int n) { return n <= 0 ? 0 : static_cast<int64_t>(base64::EncodedSize(static_cast<size_t>(n))); }

}  // namespace

int Base64EncodedLength(int n) {
  const int64_t len = EncodedLength64(n);
  return len > INT_MAX - 1 ? 0 : static_cast<int>(len);
}

int Base64Encode(const unsigned char* data, int length, char* text, int* text_length) {
  if (!data || length <= 0 || !text || Base64EncodedLength(length) == 0) return -1;
  const size_t out = base64::EncodeInto(data, static_cast<size_t>(length), text);
  text[out] = '\0';
  if (text_length) *text_length = static_cast<int>(out);
  return 0;
}

int Base64Decode(const char* text, int length, unsigned char* bytes, int* byte_count) {
  if (!text || length <= 0 || !bytes) return -1;
  const auto count = base64::DecodeInto(std::string_view(text, static_cast<size_t>(length)), kRules, bytes);
  if (!count) return -1;
  if (byte_count) *byte_count = static_cast<int>(*count);
  return 0;
}
