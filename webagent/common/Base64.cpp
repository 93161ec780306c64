#include "Base64.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int8_t kSkip = -2;
constexpr int8_t kBad = -1;

struct DecodeTable {
  int8_t value[128];
};

constexpr DecodeTable MakeDecodeTable() {
  DecodeTable t{};
  for (int i = 0; i < 128; ++i) t.value[i] = kBad;
  for (int i = 0; i < 64; ++i) t.value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  t.value[static_cast<unsigned char>('\r')] = kSkip;
  t.value[static_cast<unsigned char>('\n')] = kSkip;
  t.value[static_cast<unsigned char>('=')] = kSkip;
  return t;
}

constexpr DecodeTable kDecode = MakeDecodeTable();

int64_t EncodedLength64(int n) { return n <= 0 ? 0 : (int64_t{n} + 2) / 3 * 4; }

}  // namespace

int Base64EncodedLength(int n) {
  const int64_t len = EncodedLength64(n);
  return len > INT_MAX - 1 ? 0 : static_cast<int>(len);
}

int Base64Encode(const unsigned char* data, int length, char* text, int* text_length) {
  if (!data || length <= 0 || !text || Base64EncodedLength(length) == 0) return -1;
  const size_t n = static_cast<size_t>(length);
  size_t out = 0;
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    text[out++] = kAlphabet[v >> 18];
    text[out++] = kAlphabet[(v >> 12) & 63];
    text[out++] = kAlphabet[(v >> 6) & 63];
    text[out++] = kAlphabet[v & 63];
  }
  if (n - i == 1) {
    const uint32_t v = uint32_t{data[i]} << 16;
    text[out++] = kAlphabet[v >> 18];
    text[out++] = kAlphabet[(v >> 12) & 63];
    text[out++] = '=';
    text[out++] = '=';
  } else if (n - i == 2) {
    const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8;
    text[out++] = kAlphabet[v >> 18];
    text[out++] = kAlphabet[(v >> 12) & 63];
    text[out++] = kAlphabet[(v >> 6) & 63];
    text[out++] = '=';
  }
  text[out] = '\0';
  if (text_length) *text_length = static_cast<int>(out);
  return 0;
}

int Base64Decode(const char* text, int length, unsigned char* bytes, int* byte_count) {
  if (!text || length <= 0 || !bytes) return -1;
  uint32_t bits = 0;
  int held = 0;
  size_t out = 0;
  for (size_t i = 0; i < static_cast<size_t>(length); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) return -1;   // not folded to ASCII: such a byte is no Base64
    const int8_t v = kDecode.value[c];
    if (v == kSkip) continue;
    if (v == kBad) return -1;
    bits = (bits << 6 | static_cast<uint32_t>(v)) & 0xFFFFFF;
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes[out++] = static_cast<unsigned char>(bits >> held);
    }
  }
  if (byte_count) *byte_count = static_cast<int>(out);
  return 0;
}
