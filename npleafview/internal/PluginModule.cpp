/*
 * Holds one module-wide copy of the browser's function table, filled by CopyBrowserTable and read
 * through Browser(). It also converts text between the browser's UTF-8 and code page 949 through
 * the cp949 helpers, and AnsiToNPString puts the result into memory from the table's memalloc
 * slot, so that call fails until the table has been copied. For javascript: URLs, IsScriptPath
 * splits a name at its dots and hands each part to IsScriptIdentifier. That function decodes code
 * points with NextCodePoint and looks each one up in the range tables with InRanges, while
 * ScriptStringLiteral escapes a string byte by byte.
 */
#include "PluginModule.h"

#include <algorithm>
#include <cstring>

#include "Cp949.h"
#include "HexDigits.h"

namespace npleafview {
namespace {

// Value-initialised, so every slot is null until CopyBrowserTable fills it; callers test a slot
// before calling through it.
NPNetscapeFuncs g_browser{};

using SlotFn = NPNGenericFunc;

// An inclusive range of code points; the included tables kIdentifierStart and kIdentifierPart are
// arrays of these.
struct CodeRange {
  char32_t first, last;
};
#include "IdentifierTable.inc"

// Binary search that needs the ranges sorted by `first` and not overlapping. upper_bound finds the
// first range starting above c, so only the one before it can hold c. With
// {0x41,0x5A},{0x61,0x7A}: c=0x62 lands past the end and checks 0x62 <= 0x7A, giving true; c=0x5F
// checks the first range, 0x5F > 0x5A, giving false; c below 0x41 leaves r at the start, giving
// false.
template <size_t N>
bool InRanges(const CodeRange (&ranges)[N], char32_t c) {
  const CodeRange* end = ranges + N;
  const CodeRange* r = std::upper_bound(ranges, end, c, [](char32_t v, const CodeRange& x) { return v < x.first; });
  return r != ranges && c <= (r - 1)->last;
}

// The next code point of well-formed UTF-8 at `pos`, advancing it; false for
// anything else (a stray or missing continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF).
bool NextCodePoint(std::string_view s, size_t& pos, char32_t& out) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(pos);
  size_t n;
  char32_t c, min;
  if (b < 0x80) {
    out = b;
    ++pos;
    return true;
  } else if (b >= 0xC2 && b <= 0xDF) {
    // n counts continuation bytes; min is the smallest value a sequence of this length may carry,
    // so shorter-fitting (overlong) encodings are refused below. Lead bytes 0xC0, 0xC1 and above
    // 0xF4 never start a valid sequence.
    n = 1, c = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 2, c = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 3, c = b & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // The lead byte plus n continuations need n+1 bytes from pos. For "\xE2\x82" at pos 0, size 2
  // and n 2 give 2 <= 2, so it fails. Callers keep pos below the size, so the subtraction cannot
  // wrap.
  if (s.size() - pos <= n) return false;
  for (size_t i = 1; i <= n; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return false;
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  // E0 80 80 decodes to 0, below 0x800, so it is overlong; ED A0 80 gives 0xD800, a surrogate; F4
  // 90 80 80 gives 0x110000, beyond the range.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  out = c;
  pos += n + 1;
  return true;
}

}  // namespace

const NPNetscapeFuncs& Browser() { return g_browser; }

void CopyBrowserTable(const NPNetscapeFuncs& from) {
  // The browser's size field says how many slots its table has; slots past
  // that, or past the ones this plug-in knows, stay null.
  g_browser = NPNetscapeFuncs{};
  g_browser.size = from.size;
  g_browser.version = from.version;
  // Everything before the first function slot is the size/version header, which is copied
  // separately.
  const size_t head = offsetof(NPNetscapeFuncs, geturl);
  // A size ending at the offset of createobject yields a count that stops just before that slot,
  // leaving it and all later slots null.
  const size_t slots = from.size > head ? (from.size - head) / sizeof(SlotFn) : 0;
  // Caps the count so a browser table larger than NPNetscapeFuncs never writes past g_browser.
  const size_t n = slots < kNPNetscapeFuncsSlots ? slots : kNPNetscapeFuncsSlots;
  // The slots are all function pointers of one size; copy them by index.
  auto* dst = reinterpret_cast<SlotFn*>(reinterpret_cast<char*>(&g_browser) + head);
  const auto* src = reinterpret_cast<const SlotFn*>(reinterpret_cast<const char*>(&from) + head);
  for (size_t i = 0; i < n; ++i) dst[i] = src[i];
}

std::string Utf8ToAnsi(const char* utf8, size_t length) {
  if (!utf8 || length == 0) return std::string();
  return cp949::FromUtf8(std::string_view(utf8, length));
}

std::string AnsiToUtf8(std::string_view ansi) { return cp949::ToUtf8(ansi); }

bool AnsiToNPString(std::string_view ansi, NPVariant* result) {
  const std::string utf8 = AnsiToUtf8(ansi);
  // Rejects lengths where the +1 for the terminator would not fit in uint32_t; on every false
  // return `result` is left untouched.
  if (!g_browser.memalloc || utf8.size() >= UINT32_MAX) return false;
  auto* block = static_cast<char*>(g_browser.memalloc(static_cast<uint32_t>(utf8.size() + 1)));
  if (!block) return false;
  std::memcpy(block, utf8.data(), utf8.size());
  // The terminator sits past UTF8Length; the browser sees only UTF8Length bytes, but readers
  // expecting a C string find it.
  block[utf8.size()] = '\0';
  result->type = NPVariantType_String;
  result->value.stringValue.UTF8Characters = block;
  result->value.stringValue.UTF8Length = static_cast<uint32_t>(utf8.size());
  return true;
}

// Any malformed UTF-8 fails the whole name; the first code point is tested against the start
// table, every later one against the part table.
bool IsScriptIdentifier(std::string_view utf8) {
  if (utf8.empty()) return false;
  size_t pos = 0;
  bool first = true;
  while (pos < utf8.size()) {
    char32_t c;
    if (!NextCodePoint(utf8, pos, c)) return false;
    if (!(first ? InRanges(kIdentifierStart, c) : InRanges(kIdentifierPart, c))) return false;
    first = false;
  }
  return true;
}

bool IsScriptPath(std::string_view utf8) {
  size_t start = 0;
  while (true) {
    const size_t dot = utf8.find('.', start);
    // When there is no dot, a length of npos takes the rest of the string. An empty part fails, so
    // "a..b", ".a", "a." and "" are all refused.
    if (!IsScriptIdentifier(utf8.substr(start, dot == std::string_view::npos ? dot : dot - start))) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// Bytes at or above 0x80 pass through unchanged, so multi-byte UTF-8 survives, except the two line
// separators handled first. Escaped bytes become \x followed by hexdigits::Append's upper-case
// digits.
std::string ScriptStringLiteral(std::string_view utf8) {
  std::string out = "\"";
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // U+2028 and U+2029 end a line inside a script string.
    if (c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(utf8[i + 2]) == 0xA8 || static_cast<unsigned char>(utf8[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      // Together with the loop's increment, this skips all three bytes of E2 80 A8/A9.
      i += 2;
    } else if (c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '%' || c == '#' || c == '<' ||
               c == '>') {
      out += "\\x";
      hexdigits::Append(out, c, hexdigits::Upper);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out + "\"";
}

}  // namespace npleafview
