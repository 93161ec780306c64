// Any text under both rule sets: never a crash; the lines follow each other
// to the end of the text, each within its place, names and values within
// their line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "IniReader.h"

namespace {

bool Within(std::string_view part, std::string_view text, size_t begin, size_t end) {
  if (part.empty()) return true;
  const char* const from = text.data() + begin;
  return part.data() >= from && part.data() + part.size() <= text.data() + end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const ini::Rules* rules : {&ini::kProfileRules, &ini::kConfigRules}) {
    ini::Reader reader(text, *rules);
    ini::Line line;
    size_t at = 0;
    while (reader.Next(&line)) {
      // Past its line end, or at the end of a text that has none.
      const bool next_ok = line.next > line.end ? line.next <= size : line.end == size && line.next == size;
      if (line.begin != at || line.end < line.begin || !next_ok || !Within(line.name, text, line.begin, line.end) ||
          !Within(line.value, text, line.begin, line.end))
        __builtin_trap();
      at = line.next;
    }
    if (at != size) __builtin_trap();
  }
  return 0;
}
