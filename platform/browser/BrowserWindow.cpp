/*
 * Records each accepted browser-window request in a process-wide, mutex-guarded list that keeps
 * the newest 100, then starts the browser named in the user's registry setting, if any.
 * OpenAddress wraps a bare address in a default WindowRequest and goes through OpenWindow. A
 * refused address is never recorded, but a request stays recorded even when no browser is started
 * or starting fails.
 */
#include "BrowserWindow.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "Cp949.h"
#include "Registry.h"

extern char** environ;

namespace browser {
namespace {

constexpr size_t kKept = 100;
constexpr char kSettingKey[] = "Software\\NVL\\Browser";

std::mutex g_mutex;
// Built on first use; every access holds g_mutex.
std::deque<WindowRequest>& Opened() {
  static std::deque<WindowRequest> opened;
  return opened;
}

// Runs the configured browser with the address; the child is reaped in the
// background so that a browser that stays open holds nobody up.
OpenResult Start(const std::string& program, const std::string& url) {
  std::string arg0 = program, arg1 = url;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  // posix_spawn runs the path exactly as given, with no shell and no PATH search, so the address
  // reaches the program as one argument, byte for byte.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return OpenResult::kStartFailed;
  std::thread([pid] {
    int status = 0;
    // Retries waitpid when a signal interrupts it, so the child is still reaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return OpenResult::kStarted;
}

}  // namespace

bool IsWebAddress(const std::string& url) {
  if (!cp949::StartsWithNoCase(url, "http://") && !cp949::StartsWithNoCase(url, "https://")) return false;
  for (const char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

OpenResult OpenWindow(const WindowRequest& request) {
  if (!IsWebAddress(request.url)) return OpenResult::kRefused;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    Opened().push_back(request);
    if (Opened().size() > kKept) Opened().pop_front();
  }
  const auto program = winpath::registry::GetString(winpath::Hive::kCurrentUser, kSettingKey, "Program");
  if (!program || program->empty()) return OpenResult::kRecorded;
  // A relative path is refused rather than searched for.
  if ((*program)[0] != '/') return OpenResult::kStartFailed;
  return Start(*program, request.url);
}

OpenResult OpenAddress(const std::string& url) {
  WindowRequest request;
  request.url = url;
  return OpenWindow(request);
}

std::vector<WindowRequest> OpenedWindows() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::vector<WindowRequest>(Opened().begin(), Opened().end());
}

void ForgetOpenedWindows() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Opened().clear();
}

}  // namespace browser
