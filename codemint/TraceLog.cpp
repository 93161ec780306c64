#include "TraceLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "HexDigits.h"
#include "HostFile.h"
#include "WinPath.h"

namespace codemint {

const char* const kTraceConfigPaths[2] = {
    "q:\\Program Files\\VANTO\\issuerconf\\MintworkCore.conf",
    "q:\\Program Files\\VANTO\\MintworkWin\\MintworkCore.conf",
};
const char* const kTraceLogPath = "c:\\MintworkCore.log";

namespace {

TraceConfig g_config;

// Three short lines; a file larger than this is no configuration and is passed
// over like one that cannot be opened.
constexpr size_t kTraceConfigMax = 64 * 1024;

// Reads "key=value" where the value runs to the first blank or line end; a
// value longer than its field is cut to the field.
bool ReadValue(std::istream& in, const char* key, size_t width, std::string& out) {
  std::string line;
  if (!std::getline(in, line)) return false;
  const std::string prefix = std::string(key) + "=";
  if (line.compare(0, prefix.size(), prefix) != 0) return false;
  std::string value = line.substr(prefix.size());
  const size_t end = value.find_first_of(" \t\r\n");
  if (end != std::string::npos) value.resize(end);
  if (value.size() > width) value.resize(width);
  out = value;
  return true;
}

}  // namespace

TraceConfig ParseTraceConfig(std::string_view text) {
  std::istringstream in{std::string(text)};
  TraceConfig c;
  // The three lines come in this order; whatever is missing stays empty.
  if (ReadValue(in, "logcreate", 3, c.logcreate) && ReadValue(in, "Server", 35, c.server))
    ReadValue(in, "logPath", 127, c.log_path);
  c.loaded = true;
  return c;
}

const TraceConfig& CurrentTraceConfig() { return g_config; }
void ResetTraceConfig() { g_config = TraceConfig{}; }

}  // namespace codemint

using codemint::g_config;

extern "C" int initLogFilePath(void) {
  if (g_config.loaded) return 0;
  // Through the bounded reader: a FIFO or a device under either name is
  // passed over at once instead of holding the caller up or filling memory.
  std::string text;
  bool found = false;
  for (const char* p : codemint::kTraceConfigPaths) {
    const std::string host = winpath::ToHost(p);
    if (host.empty()) continue;
    if (hostfile::ReadRegularFile(host, text, codemint::kTraceConfigMax) == hostfile::ReadStatus::kOk) {
      found = true;
      break;
    }
  }
  if (!found) return -1;
  const codemint::TraceConfig c = codemint::ParseTraceConfig(text);
  g_config = c;
  return 0;
}

extern "C" int mwxTrace(const char* text) {
  const std::string host = winpath::ToHost(codemint::kTraceLogPath);
  if (host.empty()) return 0;
  // Never follow a link planted at the log's name; the log is the user's alone.
  const int fd = open(host.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  return 0;
}

extern "C" void bin2hex(const unsigned char* data, int length, char* out) {
  if (length <= 0 || !data || !out) return;
  *hexdigits::Write(data, static_cast<size_t>(length), out, hexdigits::Lower) = '\0';
}
