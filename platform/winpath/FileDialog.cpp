/*
 * Keeps one process-wide dialog handler behind a mutex. RunFileDialog copies the handler out under
 * the lock and then calls it, or falls back to the environment variable. For open dialogs it then
 * checks the answer against the mapped file system.
 */
#include "FileDialog.h"

#include <cstdlib>
#include <mutex>

#include "WinPath.h"

namespace winpath {
namespace {

std::mutex g_mutex;
FileDialogHandler g_handler;

FileDialogHandler Current() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_handler;
}

}  // namespace

void SetFileDialogHandler(FileDialogHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_handler = std::move(handler);
}

std::optional<std::string> RunFileDialog(const FileDialogRequest& request) {
  std::optional<std::string> answer;
  // The handler runs outside the lock so that it may itself use the dialogs.
  if (FileDialogHandler handler = Current()) {
    answer = handler(request);
  } else if (const char* v = std::getenv("BUNDLE_FILE_DIALOG_ANSWER"); v && *v) {
    answer = v;
  }
  // An empty string from either source counts as a cancel.
  if (!answer || answer->empty()) return std::nullopt;
  if (!request.save && request.file_must_exist) {
    const Attributes a = GetAttributes(*answer);
    if (!a.exists || a.directory) return std::nullopt;
  }
  return answer;
}

ScopedFileDialogHandler::ScopedFileDialogHandler(FileDialogHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The replaced handler is kept so that the destructor restores it; nested scopes unwind in
  // reverse order.
  previous_ = std::move(g_handler);
  g_handler = std::move(handler);
}

ScopedFileDialogHandler::~ScopedFileDialogHandler() { SetFileDialogHandler(std::move(previous_)); }

}  // namespace winpath
