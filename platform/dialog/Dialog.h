// Modal dialogs and message boxes. There is no desktop to show them on, so a
// program or a test answers them: a handler installed here, else the
// environment variable BUNDLE_DIALOG_ANSWER (a button id, for every dialog),
// else the dialog's default button. Nothing here ever waits for a person; a
// host that has one at a terminal installs a handler that asks.
//
// One shared library, so that a host and the controls it loads share the
// handler.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dialog {

// Button ids, as Windows numbers them.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

struct Button {
  int id = kIdOk;
  std::string label;   // code page 949
};

struct DialogRequest {
  int template_id = 0;             // the dialog's resource id; 0 for a message box
  std::string caption;             // code page 949
  std::vector<std::string> lines;  // the static texts, in order
  std::vector<Button> buttons;
  int default_button = kIdOk;
};

// Answers with the id of the button pressed.
using DialogHandler = std::function<int(const DialogRequest&)>;

BUNDLE_EXPORT void SetDialogHandler(DialogHandler handler);

// Runs a modal dialog: the id of the button that closed it. An answer that is
// not one of the request's buttons counts as the default button.
BUNDLE_EXPORT int RunModal(const DialogRequest& request);

class BUNDLE_EXPORT ScopedDialogHandler {
 public:
  explicit ScopedDialogHandler(DialogHandler handler);
  ~ScopedDialogHandler();
  ScopedDialogHandler(const ScopedDialogHandler&) = delete;
  ScopedDialogHandler& operator=(const ScopedDialogHandler&) = delete;

 private:
  DialogHandler previous_;
};

}  // namespace dialog
