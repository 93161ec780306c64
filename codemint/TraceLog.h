// The trace facility's hooks: a configuration read once per process, a log
// file that the trace opens (and writes nothing to), and the hex text the hash
// wrapper uses.
#pragma once

#include <string>
#include <string_view>

namespace codemint {

struct TraceConfig {
  std::string logcreate;  // at most 3 characters
  std::string server;     // at most 35
  std::string log_path;   // at most 127
  bool loaded = false;
};

// The values of a configuration file's text (loaded set).
TraceConfig ParseTraceConfig(std::string_view text);

// The configuration as read so far.
const TraceConfig& CurrentTraceConfig();
// Forgets the configuration so that the next read looks at the files again (tests).
void ResetTraceConfig();

// The two places the configuration file is looked for, in order, and the log file.
extern const char* const kTraceConfigPaths[2];
extern const char* const kTraceLogPath;

}  // namespace codemint

extern "C" {
// 0 once the configuration has been read (now or before); -1 when neither
// configuration file could be opened (the next call tries again).
BUNDLE_EXPORT int initLogFilePath(void);
// Opens the log file for appending, creating it when absent, and writes nothing.
BUNDLE_EXPORT int mwxTrace(const char* text);
// Lower-case hex of `length` bytes into `out` (2 * length + 1 bytes), when
// length > 0 and both pointers are set; otherwise writes nothing.
BUNDLE_EXPORT void bin2hex(const unsigned char* data, int length, char* out);
}
