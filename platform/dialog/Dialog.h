// Dialogs without a desktop. Every dialog of the bundle, from a message box
// to a certificate picker with lists, password boxes, pop-up menus and
// property-sheet pages, is a model of its controls (ModalDialog.h) that a
// host answers, one action at a time, until it closes. Nothing here ever
// waits for a person; a host that has one at a terminal installs a handler
// that asks.
//
// Who answers a dialog that waits, in this order:
//   1. The handler installed here (one per process, so a host and the
//      controls it loads share it; that is why this is a shared library).
//      An ActionHandler sees a Snapshot (controls, rows, menus, pages, and
//      balloons and banners as events; never a password's text) and answers
//      an Action: press a button, select or double-click a row, type a text,
//      choose a menu item, show a page, press a key, right-click, click a
//      heading. It answers Action::None() to pass the dialog on. A
//      DialogHandler (the older, buttons-only form) sees a DialogRequest made
//      from the snapshot and answers a button id; an id the dialog lacks
//      counts as its default button.
//   2. The answer script named by the setting BUNDLE_DIALOG_SCRIPT (a file
//      of this host; AnswerScript.h gives its form): its next line, when that
//      line is meant for the waiting dialog.
//   3. Nobody: a dialog is cancelled (IDCANCEL); a message box closes with
//      the button named by BUNDLE_DIALOG_ANSWER (a button id, for every
//      message box) when it has one, else with its default button; a pop-up
//      menu is dismissed.
//
// Texts are code page 949 everywhere here.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ModalDialog.h"
#include "Snapshot.h"

namespace dialog {

// --- message boxes ------------------------------------------------------------

struct Button {
  int id = kIdOk;
  std::string label;
};

// A message box with buttons of its own choosing.
struct DialogRequest {
  int template_id = 0;             // the dialog's resource id; 0 for a message box
  std::string caption;
  std::vector<std::string> lines;  // the static texts, in order
  std::vector<Button> buttons;
  int default_button = kIdOk;
  unsigned icon = 0;               // one of the kMbIcon values, 0 for none
};

// Runs a message box: the id of the button that closed it. An answer that is
// not one of its buttons counts as the default button.
BUNDLE_EXPORT int RunModal(const DialogRequest& request);

// The system message box: buttons by `type` (labelled as on a Korean
// system), its icon and default button. Returns the button's id.
constexpr unsigned kMbOk = 0x0;
constexpr unsigned kMbOkCancel = 0x1;
constexpr unsigned kMbAbortRetryIgnore = 0x2;
constexpr unsigned kMbYesNoCancel = 0x3;
constexpr unsigned kMbYesNo = 0x4;
constexpr unsigned kMbRetryCancel = 0x5;
constexpr unsigned kMbIconError = 0x10;
constexpr unsigned kMbIconQuestion = 0x20;
constexpr unsigned kMbIconExclamation = 0x30;
constexpr unsigned kMbIconInformation = 0x40;
constexpr unsigned kMbDefButton2 = 0x100;
constexpr unsigned kMbDefButton3 = 0x200;
BUNDLE_EXPORT int MessageBox(std::string_view text, std::string_view caption, unsigned type);

// --- who answers ------------------------------------------------------------------

using ActionHandler = std::function<Action(const Snapshot&)>;
using DialogHandler = std::function<int(const DialogRequest&)>;

// Installs a handler for the lifetime of the object, then restores the one
// before.
class BUNDLE_EXPORT ScopedDialogHandler {
 public:
  explicit ScopedDialogHandler(ActionHandler handler);
  explicit ScopedDialogHandler(DialogHandler handler);
  ~ScopedDialogHandler();
  ScopedDialogHandler(const ScopedDialogHandler&) = delete;
  ScopedDialogHandler& operator=(const ScopedDialogHandler&) = delete;

 private:
  ActionHandler previous_action_;
  DialogHandler previous_buttons_;
};

// The request a buttons-only handler is shown for a snapshot: the caption,
// the static texts, the enabled push buttons and the default button.
BUNDLE_EXPORT DialogRequest RequestFor(const Snapshot& snapshot);

// The setting that names the answer script (a path of this host).
constexpr const char* kAnswerScriptSetting = "BUNDLE_DIALOG_SCRIPT";
// The script is read when it is first needed and followed line by line from
// then on; this makes the next dialog read it again from its first line
// (tests that write a new script).
BUNDLE_EXPORT void RestartAnswerScript();

}  // namespace dialog
