#include "Base64Codec.h"

namespace base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each byte: 0-63 for the alphabet, one of the codes below for
// the rest. Every code has the two high bits set, so that a group of four
// alphabet characters is told by one test, and its low two bits tell the
// codes apart.
constexpr uint8_t kLineBreak = 0xFC, kPad = 0xFD, kBlank = 0xFE, kBad = 0xFF;
struct Table {
  uint8_t value[256];
  constexpr Table() : value() {
    for (int c = 0; c < 256; ++c) value[c] = kBad;
    for (int i = 0; i < 64; ++i) value[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    value[static_cast<uint8_t>('\r')] = value[static_cast<uint8_t>('\n')] = kLineBreak;
    value[static_cast<uint8_t>(' ')] = value[static_cast<uint8_t>('\t')] = kBlank;
    value[static_cast<uint8_t>('=')] = kPad;
  }
};
constexpr Table kTable;

void PutGroup(uint32_t v, uint8_t* out) {
  out[0] = static_cast<uint8_t>(v >> 16);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v);
}

}  // namespace

// Large page data comes through here (100 MB and more), so both directions
// work a group at a time into a buffer sized once.
size_t EncodeInto(const uint8_t* data, size_t size, char* out) {
  char* o = out;
  size_t i = 0;
  for (; i + 3 <= size; i += 3, o += 4) {
    const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = kAlphabet[v & 63];
  }
  if (size - i == 1) {
    const uint32_t v = uint32_t{data[i]} << 16;
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = o[3] = '=';
    o += 4;
  } else if (size - i == 2) {
    const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8;
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = '=';
    o += 4;
  }
  return static_cast<size_t>(o - out);
}

std::string Encode(const uint8_t* data, size_t size) {
  std::string out(EncodedSize(size), '\0');
  out.resize(EncodeInto(data, size, out.data()));
  return out;
}

std::optional<size_t> DecodeInto(std::string_view text, const Rules& rules, uint8_t* out) {
  // What each of the four codes does under these rules.
  enum Action : uint8_t { kSkip, kFill, kRefuse };
  Action action[4];
  action[kLineBreak & 3] = rules.skip_line_breaks ? kSkip : kRefuse;
  action[kPad & 3] = rules.padding == Padding::kSkipped ? kSkip : kFill;
  action[kBlank & 3] = rules.skip_blanks ? kSkip : kRefuse;
  action[kBad & 3] = kRefuse;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const auto* end = p + text.size();
  size_t n = 0;
  uint32_t acc = 0;
  int have = 0;
  int pads = 0;
  for (;;) {
    // Whole groups of four alphabet characters, the bulk of any text, while
    // no group is begun and no "=" has ended the text.
    while (have == 0 && pads == 0 && end - p >= 4) {
      const uint8_t a = kTable.value[p[0]], b = kTable.value[p[1]];
      const uint8_t c = kTable.value[p[2]], d = kTable.value[p[3]];
      if ((a | b | c | d) & 0xC0) break;  // anything else: one character at a time
      if (out) PutGroup(uint32_t{a} << 18 | uint32_t{b} << 12 | uint32_t{c} << 6 | d, out + n);
      n += 3;
      p += 4;
    }
    if (p == end) break;
    const uint8_t v = kTable.value[*p++];
    if (v < 64) {
      if (pads > 0) return std::nullopt;  // "=" ends the text
      acc = acc << 6 | v;
      if (++have == 4) {
        if (out) PutGroup(acc, out + n);
        n += 3;
        acc = 0;
        have = 0;
      }
      continue;
    }
    switch (action[v & 3]) {
      case kSkip:
        break;
      case kFill:
        if (++pads > 2) return std::nullopt;
        break;
      case kRefuse:
        return std::nullopt;
    }
  }
  // What is left: 0 characters (no "=" may stand alone), 1 (less than a
  // byte), 2 (one byte, "==" fills the group) or 3 (two bytes, "=").
  const int missing = have == 0 ? 0 : 4 - have;
  switch (rules.padding) {
    case Padding::kRequired:
      if (have == 1 || pads != missing) return std::nullopt;
      break;
    case Padding::kOptional:
      if (have == 1 || (pads != 0 && pads != missing)) return std::nullopt;
      break;
    case Padding::kSkipped:
      break;
  }
  if (have == 2) {
    if (out) out[n] = static_cast<uint8_t>(acc >> 4);
    n += 1;
  } else if (have == 3) {
    if (out) {
      out[n] = static_cast<uint8_t>(acc >> 10);
      out[n + 1] = static_cast<uint8_t>(acc >> 2);
    }
    n += 2;
  }
  return n;
}

bool Decode(std::string_view text, const Rules& rules, std::vector<uint8_t>& out) {
  const std::optional<size_t> length = DecodeInto(text, rules, nullptr);
  if (!length) return false;
  std::vector<uint8_t> bytes(*length);
  DecodeInto(text, rules, bytes.data());
  out.swap(bytes);
  return true;
}

}  // namespace base64
