#include "Cp949.h"

#include <algorithm>

#include "AsciiText.h"
#include "FreshPages.h"

namespace cp949 {
namespace {

#include "Cp949Table.inc"

constexpr uint8_t kTrailFirst = 0x41;
constexpr uint8_t kTrailLast = 0xFE;

// Decodes one UTF-8 sequence at s[i]; advances i past what it consumed.
char16_t NextUtf8(std::string_view s, size_t& i) {
  const uint8_t b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  size_t need;
  uint32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
  } else {
    ++i;
    return kReplacement;
  }
  size_t j = i + 1;
  for (size_t k = 0; k < need; ++k, ++j) {
    if (j >= s.size() || (static_cast<uint8_t>(s[j]) & 0xC0) != 0x80) {
      i = j;  // resynchronise at the byte that broke the sequence
      return kReplacement;
    }
    cp = (cp << 6) | (static_cast<uint8_t>(s[j]) & 0x3F);
  }
  i = j;
  const bool overlong = (need == 2 && cp < 0x800) || (need == 3 && cp < 0x10000);
  if (overlong || need == 3 || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return static_cast<char16_t>(cp);
}

void AppendUtf8(std::string& out, char16_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch >= 0xD800 && ch <= 0xDFFF) {
    out.push_back(static_cast<char>(kReplacement));
  } else {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

void AppendCp949(std::string& out, char16_t ch) {
  uint8_t b[2];
  const size_t n = EncodeChar(ch, b);
  if (n == 0) {
    out.push_back(static_cast<char>(kReplacement));
  } else {
    out.append(reinterpret_cast<const char*>(b), n);
  }
}

// Decodes one code page 949 character at s[i]; advances i.
char16_t NextCp949(std::string_view s, size_t& i) {
  const uint8_t b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  if (!IsLeadByte(b0) || i + 1 >= s.size()) {
    ++i;
    return kReplacement;
  }
  const char16_t ch = DecodePair(b0, static_cast<uint8_t>(s[i + 1]));
  if (ch == 0) {
    ++i;  // an unassigned pair: only the lead byte is lost, the trail is read again
    return kReplacement;
  }
  i += 2;
  return ch;
}

}  // namespace

char16_t DecodePair(uint8_t lead, uint8_t trail) {
  if (!IsLeadByte(lead) || trail < kTrailFirst || trail > kTrailLast) return 0;
  return kCp949ToUcs[(lead - 0x81) * 190 + (trail - kTrailFirst)];
}

size_t EncodeChar(char16_t ch, uint8_t out[2]) {
  if (ch < 0x80) {
    out[0] = static_cast<uint8_t>(ch);
    return 1;
  }
  const Cp949Pair* end = kUcsToCp949 + sizeof(kUcsToCp949) / sizeof(kUcsToCp949[0]);
  const Cp949Pair* it =
      std::lower_bound(kUcsToCp949, end, ch, [](const Cp949Pair& p, char16_t c) { return p.ucs < c; });
  if (it == end || it->ucs != ch) return 0;
  out[0] = static_cast<uint8_t>(it->code >> 8);
  out[1] = static_cast<uint8_t>(it->code & 0xFF);
  return 2;
}

namespace {

// Copies the ASCII run at the start of `in` into `out` (room for all of
// `in`), unit for unit, and returns its length. Blocks of 32 units are
// tested and copied without an early exit, so that the compiler can use
// vector instructions; the unit loop takes over at the block that holds the
// first other character.
template <typename In, typename Out>
size_t CopyAsciiRun(const In* in, size_t n, Out* out) {
  constexpr size_t kBlock = 32;
  size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    unsigned high = 0;
    for (size_t k = 0; k < kBlock; ++k) high |= static_cast<unsigned>(in[i + k]) & ~0x7Fu;
    if (high) break;
    for (size_t k = 0; k < kBlock; ++k) out[i + k] = static_cast<Out>(in[i + k]);
  }
  for (; i < n && static_cast<unsigned>(in[i]) < 0x80; ++i) out[i] = static_cast<Out>(in[i]);
  return i;
}

}  // namespace

// Large page data (Base64 and hex text of 100 MB and more) is ASCII: both
// directions copy the ASCII run at the start into a buffer sized once, and
// look the table up only from the first other character on.
std::u16string ToUtf16(std::string_view s) {
  std::u16string out;
  freshpages::Resize(out, s.size());
  size_t i = CopyAsciiRun(reinterpret_cast<const uint8_t*>(s.data()), s.size(), out.data());
  if (i == s.size()) return out;
  out.resize(i);
  for (; i < s.size();) out.push_back(NextCp949(s, i));
  return out;
}

std::string FromUtf16(std::u16string_view s) {
  std::string out;
  freshpages::Resize(out, s.size());
  size_t i = CopyAsciiRun(s.data(), s.size(), out.data());
  if (i == s.size()) return out;
  out.resize(i);
  out.reserve(i + (s.size() - i) * 2);
  for (; i < s.size(); ++i) AppendCp949(out, s[i]);
  return out;
}

std::string FromUtf8(std::string_view s, Replacement mode) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    const char16_t ch = NextUtf8(s, i);
    uint8_t b[2];
    const size_t n = (ch == kReplacement && s[start] != '?') ? 0 : EncodeChar(ch, b);
    if (n > 0) out.append(reinterpret_cast<const char*>(b), n);
    else out.append(mode == Replacement::kPerByte ? i - start : 1, static_cast<char>(kReplacement));
  }
  return out;
}

std::string ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 3 / 2);
  for (size_t i = 0; i < s.size();) AppendUtf8(out, NextCp949(s, i));
  return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out.push_back(NextUtf8(s, i));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size() * 3);
  for (char16_t ch : s) AppendUtf8(out, ch);
  return out;
}

size_t CutOnCharBoundary(std::string_view text, size_t max) {
  if (text.size() <= max) return text.size();
  size_t i = 0;
  while (i < max) {
    const size_t step =
        (IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    if (i + step > max) break;
    i += step;
  }
  return i;
}

namespace {

// Each single-byte character through `change`; double-byte ones as they are.
std::string ChangeCase(std::string_view text, char (*change)(char)) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    if (IsLeadByte(static_cast<uint8_t>(out[i])) && i + 1 < out.size()) {
      ++i;
    } else {
      out[i] = change(out[i]);
    }
  }
  return out;
}

}  // namespace

std::string MakeLower(std::string_view text) { return ChangeCase(text, ascii::Lower<char>); }
std::string MakeUpper(std::string_view text) { return ChangeCase(text, ascii::Upper<char>); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && MakeLower(text.substr(0, prefix.size())) == MakeLower(prefix);
}

int32_t AtoL(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Far enough past either end that the digits still to come cannot bring
  // the value back.
  constexpr int64_t kBeyond = int64_t{1} << 40;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (value < kBeyond) value = value * 10 + (text[i] - '0');
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool Contains(std::string_view text, std::string_view part) {
  for (size_t i = 0; i + part.size() <= text.size();) {
    if (text.compare(i, part.size(), part) == 0) return true;
    i += IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }
  return false;
}

}  // namespace cp949
