#include "UBase64.h"

#include <climits>
#include <cstddef>
#include <new>
#include <vector>

#include "SecureWipe.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of an alphabet character, or -1.
int Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// A work buffer whose contents (keys travel through here) are zeroed before
// the memory goes back.
class WipedBuffer {
 public:
  bool reserve(size_t n) {
    try {
      bytes_.resize(n);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  unsigned char* data() { return bytes_.data(); }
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
  const size_t size = (n + 2) / 3 * 4;
  if (size >= static_cast<size_t>(INT_MAX)) return 1;
  WipedBuffer work;
  if (!work.reserve(size)) return 1;
  const unsigned char* p = in.getBytes();
  unsigned char* w = work.data();
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    *w++ = kAlphabet[(v >> 18) & 63];
    *w++ = kAlphabet[(v >> 12) & 63];
    *w++ = kAlphabet[(v >> 6) & 63];
    *w++ = kAlphabet[v & 63];
  }
  if (i < n) {
    const bool two = i + 1 < n;
    const unsigned v = (p[i] << 16) | (two ? p[i + 1] << 8 : 0);
    *w++ = kAlphabet[(v >> 18) & 63];
    *w++ = kAlphabet[(v >> 12) & 63];
    *w++ = two ? kAlphabet[(v >> 6) & 63] : '=';
    *w++ = '=';
  }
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
  if (n % 4 != 0) return 1;
  const unsigned char* p = in.getBytes();
  size_t filler = 0;
  if (p[n - 1] == '=') filler = (p[n - 2] == '=') ? 2 : 1;
  const size_t size = n / 4 * 3 - filler;
  WipedBuffer work;
  if (!work.reserve(size + 3)) return 1;
  unsigned char* w = work.data();
  for (size_t i = 0; i < n; i += 4) {
    const bool last = i + 4 == n;
    unsigned v = 0;
    for (size_t k = 0; k < 4; ++k) {
      const size_t at = i + k;
      int digit;
      if (last && at >= n - filler) {
        digit = 0;  // filler
      } else if ((digit = Value(p[at])) < 0) {
        return 1;
      }
      v = (v << 6) | static_cast<unsigned>(digit);
    }
    *w++ = static_cast<unsigned char>(v >> 16);
    *w++ = static_cast<unsigned char>(v >> 8);
    *w++ = static_cast<unsigned char>(v);
  }
  ByteString result(work.data(), static_cast<int>(size));
  if (result.getLastError() != 0) return 1;
  out = result;
  result.wipe();
  return out.getLastError() != 0 ? 1 : 0;
}
