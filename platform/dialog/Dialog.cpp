#include "Dialog.h"

#include <cstdlib>
#include <mutex>

namespace dialog {
namespace {

std::mutex g_mutex;
DialogHandler g_handler;

DialogHandler Current() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_handler;
}

bool HasButton(const DialogRequest& request, int id) {
  for (const Button& b : request.buttons)
    if (b.id == id) return true;
  return false;
}

int FromEnvironment(int fallback) {
  const char* v = std::getenv("BUNDLE_DIALOG_ANSWER");
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const long id = std::strtol(v, &end, 10);
  return *end == '\0' && id > 0 && id < 1000 ? static_cast<int>(id) : fallback;
}

}  // namespace

void SetDialogHandler(DialogHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_handler = std::move(handler);
}

int RunModal(const DialogRequest& request) {
  const DialogHandler handler = Current();
  const int answer = handler ? handler(request) : FromEnvironment(request.default_button);
  return HasButton(request, answer) ? answer : request.default_button;
}

ScopedDialogHandler::ScopedDialogHandler(DialogHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  previous_ = std::move(g_handler);
  g_handler = std::move(handler);
}

ScopedDialogHandler::~ScopedDialogHandler() { SetDialogHandler(std::move(previous_)); }

}  // namespace dialog
