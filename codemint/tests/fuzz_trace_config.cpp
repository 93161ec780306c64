// The trace configuration's text as a file at its place could hold it: the
// values never outgrow their fields, never hold a blank or a line end, and
// each is what follows its key on its line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "TraceLog.h"

namespace {

void CheckValue(const std::string& value, size_t width) {
  if (value.size() > width) __builtin_trap();
  if (value.find_first_of(" \t\r\n") != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const codemint::TraceConfig c = codemint::ParseTraceConfig(text);
  if (!c.loaded) __builtin_trap();
  CheckValue(c.logcreate, 3);
  CheckValue(c.server, 35);
  CheckValue(c.log_path, 127);
  // A value is read only when the text starts with its key's line.
  if (!c.logcreate.empty() && text.compare(0, 10, "logcreate=") != 0) __builtin_trap();
  if (!c.logcreate.empty() && text.substr(10, c.logcreate.size()) != c.logcreate) __builtin_trap();
  if ((!c.server.empty() || !c.log_path.empty()) && text.compare(0, 10, "logcreate=") != 0) __builtin_trap();
  return 0;
}
