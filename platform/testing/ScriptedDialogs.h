// Test code only: a dialog handler that answers with the given actions in
// turn and keeps every snapshot it was shown; past the last action it passes
// (Action::None), so the dialog is cancelled. Install it by reference:
//   ScriptedDialogs script({Action::Press(1)});
//   dialog::ScopedDialogHandler handler(std::ref(script));
// Needs the dialog layer (platform_dialog).
#pragma once

#include <utility>
#include <vector>

#include "Snapshot.h"

namespace testing_support {

struct ScriptedDialogs {
  explicit ScriptedDialogs(std::vector<dialog::Action> a) : actions(std::move(a)) {}
  std::vector<dialog::Action> actions;
  std::vector<dialog::Snapshot> seen;
  size_t next = 0;
  dialog::Action operator()(const dialog::Snapshot& s) {
    seen.push_back(s);
    return next < actions.size() ? actions[next++] : dialog::Action::None();
  }
};

}  // namespace testing_support
