/*
 * Decides who answers a waiting dialog, and builds and runs message boxes. The handlers sit in
 * process-wide globals under g_mutex and are swapped in by ScopedDialogHandler. The answer
 * script's state sits under g_script_mutex: it is loaded on first need from the path in the
 * environment setting, and each answer moves it on one line. internal::AskHost asks the handler
 * first and the script second; when both give None the modal loop calls Unanswered. MessageBox
 * turns its type bits into a DialogRequest and runs MessageBoxDialog, whose Apply and Unanswered
 * end the box on each call.
 */
#include "Dialog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "AnswerScript.h"
#include "Cp949.h"
#include "HostFile.h"
#include "SecureWipe.h"
#include "internal/Host.h"

namespace dialog {
namespace {

// An answer script larger than this is refused; a script is a few lines.
constexpr size_t kScriptLimit = size_t{1} << 20;

// Guards g_action and g_buttons. Each ScopedDialogHandler constructor sets one of them and clears
// the other.
std::mutex g_mutex;
ActionHandler g_action;
DialogHandler g_buttons;

// `loaded` and `path` let FromScript notice a changed setting; `next` indexes the line that will
// answer next.
struct ScriptState {
  bool loaded = false;
  std::string path;
  std::vector<ScriptLine> lines;
  size_t next = 0;
};
std::mutex g_script_mutex;
ScriptState g_script;

// The caller holds g_script_mutex. The state is reset before reading, so a failed read or a bad
// script leaves a loaded script with no lines. It is not read again until the path changes or
// RestartAnswerScript runs, so the error is printed once per load.
void LoadScript(const std::string& path) {
  g_script = ScriptState{};
  g_script.loaded = true;
  g_script.path = path;
  std::string text;
  const hostfile::ReadStatus status = hostfile::ReadRegularFile(path, text, kScriptLimit);
  std::string error;
  if (status != hostfile::ReadStatus::kOk)
    error = hostfile::Describe(status);
  else if (!ParseAnswerScript(text, &g_script.lines, &error))
    g_script.lines.clear();
  // The script may hold passwords.
  SecureWipe(text.data(), text.size());
  // The error only goes to stderr; dialogs then go on as if no script were set.
  if (!error.empty()) std::fprintf(stderr, "dialog: answer script %s: %s\n", path.c_str(), error.c_str());
}

Action FromScript(const Snapshot& snapshot) {
  // The setting is read on every call, so a new path between dialogs loads that script from its
  // first line.
  const char* path = std::getenv(kAnswerScriptSetting);
  if (!path || !*path) return Action::None();
  std::lock_guard<std::mutex> lock(g_script_mutex);
  if (!g_script.loaded || g_script.path != path) LoadScript(path);
  if (g_script.next >= g_script.lines.size()) return Action::None();
  const ScriptLine& line = g_script.lines[g_script.next];
  // A line meant for another dialog is not used up. For example, with "1001 press 1" next, a
  // waiting dialog 0 gets None and the line stays for dialog 1001.
  if (line.template_id != -1 && line.template_id != snapshot.template_id) return Action::None();
  ++g_script.next;
  // Returned by value, because the line lives in g_script, which can be reset once the lock is
  // released.
  return line.action;
}

bool HasButton(const DialogRequest& request, int id) {
  for (const Button& b : request.buttons)
    if (b.id == id) return true;
  return false;
}

Action FromHandler(const Snapshot& snapshot) {
  ActionHandler action;
  DialogHandler buttons;
  {
    // The handlers are copied under the lock and called after it is released, so a handler may
    // install a ScopedDialogHandler or run a nested dialog without g_mutex already held.
    std::lock_guard<std::mutex> lock(g_mutex);
    action = g_action;
    buttons = g_buttons;
  }
  if (action) return action(snapshot);
  if (!buttons) return Action::None();
  const DialogRequest request = RequestFor(snapshot);
  const int id = buttons(request);
  // For a buttons-only handler, an open menu turns its answer into a menu item id; otherwise an id
  // outside request.buttons becomes the default button.
  if (snapshot.menu_open) return Action::Menu(id);
  return Action::Press(HasButton(request, id) ? id : request.default_button);
}

const char* IconName(unsigned icon) {
  // Only the icon bits are looked at; values outside the four icons give "", which means no image.
  switch (icon & 0xF0) {
    case kMbIconError: return "error";
    case kMbIconQuestion: return "question";
    case kMbIconExclamation: return "exclamation";
    case kMbIconInformation: return "information";
  }
  return "";
}

// A message box: every answer closes it, with the button it names or else
// the default button.
class MessageBoxDialog : public ModalDialog {
 public:
  explicit MessageBoxDialog(const DialogRequest& request)
      : ModalDialog(request.template_id, request.caption), request_(request) {
    // Static parts use kIdStatic, which Find never matches, so the icon and the text lines cannot
    // be targeted by an action.
    if (*IconName(request.icon)) AddControl({kIdStatic, ControlKind::kImage, IconName(request.icon), {}, 0});
    for (const std::string& line : request.lines) AddControl({kIdStatic, ControlKind::kText, line, {}, 0});
    for (const Button& b : request.buttons)
      AddControl({b.id, ControlKind::kButton, b.label, {}, b.id == request.default_button ? style::kDefault : 0u});
  }

 protected:
  // Every action closes the box. A press matches by id, or by label when it has one, and the last
  // matching button wins. Esc picks Cancel only when the box has it. Anything else, or no match,
  // gives the default button.
  void Apply(const Action& action) override {
    int id = request_.default_button;
    if (action.kind == ActionKind::kPress) {
      for (const Button& b : request_.buttons)
        if (action.label.empty() ? b.id == action.control : b.label == action.label) id = b.id;
    } else if (action.kind == ActionKind::kKey && action.index == vk::kEscape && HasButton(request_, kIdCancel)) {
      id = kIdCancel;
    }
    EndDialog(id);
  }

  void Unanswered() override {
    int id = request_.default_button;
    // The value must be a whole decimal number from 1 to 999 and one of this box's buttons; "2x",
    // "0" or an id the box lacks fall back to the default button.
    if (const char* v = std::getenv("BUNDLE_DIALOG_ANSWER"); v && *v) {
      char* end = nullptr;
      const long answer = std::strtol(v, &end, 10);
      if (*end == '\0' && answer > 0 && answer < 1000 && HasButton(request_, static_cast<int>(answer)))
        id = static_cast<int>(answer);
    }
    EndDialog(id);
  }

 private:
  DialogRequest request_;
};

}  // namespace

// The script is asked only when the handler passes with None, so an installed handler overrides
// the script.
Action internal::AskHost(const Snapshot& snapshot) {
  Action action = FromHandler(snapshot);
  if (action.kind != ActionKind::kNone) return action;
  return FromScript(snapshot);
}

// Hidden controls are skipped, and so are disabled buttons. The first visible, enabled button
// marked default becomes the default; with none, the default stays kIdOk even if no such button is
// in the list.
DialogRequest RequestFor(const Snapshot& snapshot) {
  DialogRequest r;
  r.template_id = snapshot.template_id;
  r.caption = snapshot.caption;
  r.default_button = kIdOk;
  bool has_default = false;
  for (const ControlState& c : snapshot.controls) {
    if (!c.visible) continue;
    if (c.kind == ControlKind::kText) r.lines.push_back(c.text);
    if (c.kind == ControlKind::kButton && c.enabled) {
      r.buttons.push_back({c.id, c.text});
      if (c.is_default && !has_default) {
        r.default_button = c.id;
        has_default = true;
      }
    }
  }
  return r;
}

int RunModal(const DialogRequest& request) {
  MessageBoxDialog box(request);
  return box.DoModal();
}

// The low four bits choose the buttons, the next four the icon and the next four the default's
// index. For example kMbYesNoCancel | kMbDefButton2 = 0x103 gives Yes, No, Cancel with No as the
// default. An index past the set, as with kMbDefButton3 on OK/Cancel, falls back to the first
// button.
int MessageBox(std::string_view text, std::string_view caption, unsigned type) {
  struct Set {
    unsigned code;
    std::vector<int> ids;
  };
  static const Set kSets[] = {
      {kMbOk, {kIdOk}},
      {kMbOkCancel, {kIdOk, kIdCancel}},
      {kMbAbortRetryIgnore, {kIdAbort, kIdRetry, kIdIgnore}},
      {kMbYesNoCancel, {kIdYes, kIdNo, kIdCancel}},
      {kMbYesNo, {kIdYes, kIdNo}},
      {kMbRetryCancel, {kIdRetry, kIdCancel}},
  };
  auto label = [](int id) -> std::string {
    switch (id) {
      case kIdOk: return KS("확인");
      case kIdCancel: return KS("취소");
      case kIdAbort: return KS("중단");
      case kIdRetry: return KS("다시 시도");
      case kIdIgnore: return KS("무시");
      case kIdYes: return KS("예");
      case kIdNo: return KS("아니요");
    }
    return {};
  };
  DialogRequest request;
  request.caption.assign(caption.data(), caption.size());
  request.lines.emplace_back(text.data(), text.size());
  request.icon = type & 0xF0;
  // A low nibble that matches no set leaves a single OK button.
  std::vector<int> ids = {kIdOk};
  for (const Set& set : kSets)
    if (set.code == (type & 0xF)) ids = set.ids;
  for (int id : ids) request.buttons.push_back({id, label(id)});
  const size_t default_index = (type & 0xF00) >> 8;
  request.default_button = ids[default_index < ids.size() ? default_index : 0];
  return RunModal(request);
}

// The ActionHandler replaces both globals and clears the buttons-only handler, so only one kind
// answers; the destructor puts back both earlier values.
ScopedDialogHandler::ScopedDialogHandler(ActionHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  previous_action_ = std::move(g_action);
  previous_buttons_ = std::move(g_buttons);
  g_action = std::move(handler);
  g_buttons = nullptr;
}

ScopedDialogHandler::ScopedDialogHandler(DialogHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  previous_action_ = std::move(g_action);
  previous_buttons_ = std::move(g_buttons);
  g_buttons = std::move(handler);
  g_action = nullptr;
}

ScopedDialogHandler::~ScopedDialogHandler() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_action = std::move(previous_action_);
  g_buttons = std::move(previous_buttons_);
}

// Clearing `loaded` makes the next FromScript read the file again and start at its first line.
void RestartAnswerScript() {
  std::lock_guard<std::mutex> lock(g_script_mutex);
  g_script = ScriptState{};
}

}  // namespace dialog
