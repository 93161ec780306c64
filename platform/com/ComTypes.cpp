/*
 * Compares GUIDs, converts them to and from braced text, and manages BSTRs, whose pointer sits
 * just past a 32-bit byte count in one calloc'd block. SysFreeString and SysStringLen step back
 * over that count, so they need pointers that came from SysAllocStringLen. The conversion helpers
 * at the end build BSTRs from CP949 or UTF-8 text, and read them back, through the cp949
 * converters.
 */
#include "ComTypes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "Cp949.h"
#include "FreshPages.h"
#include "HexDigits.h"

bool GUID::operator==(const GUID& o) const {
  return Data1 == o.Data1 && Data2 == o.Data2 && Data3 == o.Data3 &&
         std::memcmp(Data4, o.Data4, sizeof Data4) == 0;
}

// Compares Data1, Data2 and Data3, then the Data4 bytes with memcmp. It agrees with == on
// equality, so GUIDs can serve as ordered map keys.
bool GUID::operator<(const GUID& o) const {
  if (std::tie(Data1, Data2, Data3) != std::tie(o.Data1, o.Data2, o.Data3))
    return std::tie(Data1, Data2, Data3) < std::tie(o.Data1, o.Data2, o.Data3);
  return std::memcmp(Data4, o.Data4, sizeof Data4) < 0;
}

namespace {

// Emits exactly `digits` characters, highest nibble first.
void PutHex(std::string& out, uint64_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i) out.push_back(hexdigits::Upper(static_cast<unsigned>(value >> (4 * i))));
}

// Reads `digits` hex characters at `pos`; false on anything else.
bool TakeHex(std::string_view text, size_t pos, int digits, uint64_t* value) {
  // The bounds test runs first, so substr is never asked to start past the end.
  return pos + static_cast<size_t>(digits) <= text.size() &&
         hexdigits::Number(text.substr(pos, static_cast<size_t>(digits)), value);
}

// The BSTR block: a 32-bit byte count, then the characters and a NUL.
constexpr size_t kPrefix = sizeof(uint32_t);

}  // namespace

std::string GuidToString(const GUID& g) {
  std::string out = "{";
  PutHex(out, g.Data1, 8);
  out.push_back('-');
  PutHex(out, g.Data2, 4);
  out.push_back('-');
  PutHex(out, g.Data3, 4);
  out.push_back('-');
  // A dash goes before Data4's third byte, giving the 4-12 split of the last two groups.
  for (int i = 0; i < 8; ++i) {
    if (i == 2) out.push_back('-');
    PutHex(out, g.Data4[i], 2);
  }
  out.push_back('}');
  return out;
}

std::optional<GUID> GuidFromString(std::string_view text) {
  // {8-4-4-4-12}: 38 characters with the braces.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') return std::nullopt;
  GUID g{};
  uint64_t v = 0;
  if (!TakeHex(text, 1, 8, &v)) return std::nullopt;
  g.Data1 = static_cast<uint32_t>(v);
  if (!TakeHex(text, 10, 4, &v)) return std::nullopt;
  g.Data2 = static_cast<uint16_t>(v);
  if (!TakeHex(text, 15, 4, &v)) return std::nullopt;
  g.Data3 = static_cast<uint16_t>(v);
  // The first two Data4 bytes sit at 20 and 22; the other six start at 25, after the dash at 24,
  // in steps of two.
  const size_t byte_pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!TakeHex(text, byte_pos[i], 2, &v)) return std::nullopt;
    g.Data4[i] = static_cast<uint8_t>(v);
  }
  return g;
}

BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length) {
  // Keeps the count, the prefix and the NUL within 32 bits, so neither the allocation size nor the
  // stored count can wrap.
  if (length > (UINT32_MAX - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR)) return nullptr;
  const size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
  // calloc zeroes the block, which supplies the trailing NUL and leaves every character zero when
  // text is null.
  auto* block = static_cast<uint8_t*>(std::calloc(1, kPrefix + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  // A page's text of many MB is written right after: in huge pages.
  freshpages::AdviseHuge(block, kPrefix + bytes + sizeof(OLECHAR));
  // The prefix stores bytes, not characters; SysStringLen divides by the character size to get the
  // length back.
  const auto count = static_cast<uint32_t>(bytes);
  std::memcpy(block, &count, kPrefix);
  auto* chars = reinterpret_cast<OLECHAR*>(block + kPrefix);
  if (text && length) std::memcpy(chars, text, bytes);
  return chars;
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<uint8_t*>(text) - kPrefix);
}

uint32_t SysStringLen(BSTR text) {
  if (!text) return 0;
  uint32_t count = 0;
  std::memcpy(&count, reinterpret_cast<const uint8_t*>(text) - kPrefix, kPrefix);
  return count / sizeof(OLECHAR);
}

namespace {

BSTR FromU16(const std::u16string& s) {
  if (s.size() > UINT32_MAX / 4) return nullptr;
  return SysAllocStringLen(s.data(), static_cast<uint32_t>(s.size()));
}

// A null BSTR reads as an empty view.
std::u16string_view ViewOf(BSTR text) { return std::u16string_view(text ? text : u"", SysStringLen(text)); }

}  // namespace

BSTR BstrFromAnsi(std::string_view cp949) {
  // ASCII text (Base64 results of 100 MB and more) goes straight into the
  // string, without a converted copy first.
  const bool ascii = std::all_of(cp949.begin(), cp949.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  // Non-ASCII or very long input goes through the converter; ASCII bytes map one to one onto
  // UTF-16 units.
  if (!ascii || cp949.size() > UINT32_MAX / 4) return FromU16(cp949::ToUtf16(cp949));
  BSTR out = SysAllocStringLen(nullptr, static_cast<uint32_t>(cp949.size()));
  if (!out) return nullptr;
  for (size_t i = 0; i < cp949.size(); ++i) out[i] = static_cast<OLECHAR>(cp949[i]);
  return out;
}
std::string AnsiFromBstr(BSTR text) { return cp949::FromUtf16(ViewOf(text)); }
BSTR BstrFromUtf8(std::string_view utf8) { return FromU16(cp949::Utf8ToUtf16(utf8)); }
std::string Utf8FromBstr(BSTR text) { return cp949::Utf16ToUtf8(ViewOf(text)); }
