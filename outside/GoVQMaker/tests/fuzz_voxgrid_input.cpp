// The engine's input reader over arbitrary bytes: the first byte is the
// label text's length, the XML runs from there to the first NUL, and the
// document is the rest.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GoVQMaker.h"
#include "internal/VoxgridInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* end = data + size;
  const uint8_t* label = data + 1;
  const size_t label_length = data[0] < size - 1 ? data[0] : size - 1;
  const uint8_t* xml = label + label_length;
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(xml, 0, static_cast<size_t>(end - xml)));
  const size_t xml_length = static_cast<size_t>((nul ? nul : end) - xml);
  const uint8_t* doc = nul ? nul + 1 : end;
  const size_t doc_length = static_cast<size_t>(end - doc);
  govq::Input input;
  if (govq::ReadInput(doc, doc_length, xml, xml_length, label, label_length, &input) == VOXGRID_OK) {
    for (const auto& page : input.pages) {
      if (page.second == 0 || page.first + page.second > doc_length) __builtin_trap();
    }
    if (input.label.size() > govq::kMaxLabelBytes) __builtin_trap();
  }
  return 0;
}
