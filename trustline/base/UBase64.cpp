/*
 * Converts byte strings to and from Base64 through the Base64Codec functions, with strict rules on
 * decoding. Each direction sizes a WipedBuffer, has the codec write into it, copies the result
 * into a temporary ByteString and only then assigns the output. An early return therefore leaves
 * the output untouched. The staging buffer is zeroed when it goes out of scope.
 */
#include "UBase64.h"

#include <climits>
#include <cstddef>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "Base64Codec.h"
#include "SecureWipe.h"

namespace {

// Only what the encoder writes: whole groups of four, "=" filling the last,
// nothing skipped.
constexpr base64::Rules kRules{false, false, base64::Padding::kRequired};

// A work buffer whose contents (keys travel through here) are zeroed before
// the memory goes back.
class WipedBuffer {
 public:
  // Reports failure instead of letting std::bad_alloc escape, so callers can return 1.
  bool reserve(size_t n) {
    try {
      bytes_.resize(n);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  unsigned char* data() { return bytes_.data(); }
  // Zeroes the whole resized length, whether or not the codec filled all of it.
  ~WipedBuffer() {
    SecureWipe(bytes_.data(), bytes_.size());
  }

 private:
  std::vector<unsigned char> bytes_;
};

}  // namespace

int UBase64::encode(const ByteString& in, ByteString& out) {
  const size_t n = static_cast<size_t>(in.getLength() > 0 ? in.getLength() : 0);
  if (n == 0) {
    out.clear();
    return 0;
  }
  const size_t size = base64::EncodedSize(n);
  // The encoded text must fit ByteString's int length.
  if (size >= static_cast<size_t>(INT_MAX)) return 1;
  WipedBuffer work;
  if (!work.reserve(size)) return 1;
  base64::EncodeInto(in.getBytes(), n, reinterpret_cast<char*>(work.data()));
  ByteString result(work.data(), static_cast<int>(size));
  if (result.getLastError() != 0) return 1;
  out = result;
  result.wipe();
  return out.getLastError() != 0 ? 1 : 0;
}

int UBase64::decode(const ByteString& in, ByteString& out) {
  const size_t n = static_cast<size_t>(in.getLength() > 0 ? in.getLength() : 0);
  if (n == 0) {
    out.clear();
    return 0;
  }
  // Required padding means valid text always comes in whole groups of four.
  if (n % 4 != 0) return 1;
  const std::string_view text(reinterpret_cast<const char*>(in.getBytes()), n);
  WipedBuffer work;
  if (!work.reserve(base64::DecodedBound(n))) return 1;
  // Empty on any text the rules reject; otherwise the byte count, fewer than the bound when "="
  // fills the last group.
  const std::optional<size_t> size = base64::DecodeInto(text, kRules, work.data());
  if (!size) return 1;
  ByteString result(work.data(), static_cast<int>(*size));
  if (result.getLastError() != 0) return 1;
  out = result;
  result.wipe();
  return out.getLastError() != 0 ? 1 : 0;
}
