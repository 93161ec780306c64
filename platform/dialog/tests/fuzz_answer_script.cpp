// The answer script reader takes any bytes a setting points it at: it must
// either read the actions or name the bad line, and never read an action
// that is no action or a line that is not there. The same bytes go to the
// one-action reader a terminal uses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "AnswerScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<dialog::ScriptLine> lines;
  std::string error;
  const bool ok = dialog::ParseAnswerScript(text, &lines, &error);
  if (ok != error.empty()) std::abort();
  for (const auto& line : lines)
    if (line.line < 1 || static_cast<size_t>(line.line) > size + 1 || line.template_id < -1 || line.action.kind == dialog::ActionKind::kNone) std::abort();
  dialog::Action action;
  dialog::ParseAction(text, &action, &error);
  return 0;
}
