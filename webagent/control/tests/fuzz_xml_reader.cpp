// Printer lists come from the network; the reader must survive any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CXmlReader.h"

namespace {

// Visits every element, reading what callers read, with a bound on the work.
void Walk(CXmlReader& r, int depth, int& budget) {
  while (budget-- > 0 && r.FindElement("")) {
    r.GetAttribute("name");
    r.GetAttribute("v");
    r.GetText();
    r.GetTagName();
    if (depth < 64 && r.Enter()) {
      Walk(r, depth + 1, budget);
      r.Leave();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CXmlReader r;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (r.Parse(text)) {
    int budget = 10000;
    Walk(r, 0, budget);
    // Parsing again starts over at the document level: nothing current yet.
    if (!r.Parse(text) || r.Enter() || r.Leave()) __builtin_trap();
  } else if (r.FindElement("")) {
    __builtin_trap();   // a failed parse leaves an empty table
  }
  return 0;
}
