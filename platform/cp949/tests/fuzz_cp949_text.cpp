// Page texts in both directions. The input is read as code page 949 bytes
// and, from the same bytes, as UTF-16 units. Long ASCII runs at the start
// take a block path, so each conversion must equal one that cannot take it:
// UTF-16 to 949 a character at a time, 949 to UTF-16 behind a byte that is
// no character (0x80, one replacement). A text that came out of the table
// must come back through it unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Cp949.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs of a few blocks show every edge; longer inputs only cost time.
  if (size > 1024) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::u16string wide = cp949::ToUtf16(bytes);
  if (cp949::ToUtf16("\x80" + std::string(bytes)) != u"?" + wide) std::abort();
  std::string narrow_by_char;
  for (char16_t ch : wide) narrow_by_char += cp949::FromUtf16(std::u16string_view(&ch, 1));
  const std::string narrow = cp949::FromUtf16(wide);
  if (narrow != narrow_by_char) std::abort();
  if (cp949::FromUtf16(cp949::ToUtf16(narrow)) != narrow) std::abort();

  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  std::string units_by_char;
  for (char16_t ch : units) units_by_char += cp949::FromUtf16(std::u16string_view(&ch, 1));
  if (cp949::FromUtf16(units) != units_by_char) std::abort();
  return 0;
}
