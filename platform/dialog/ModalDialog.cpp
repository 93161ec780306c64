/*
 * Runs modal dialogs without a desktop. A ModalDialog owns its Control records: visible state, a
 * secret value for edit and password boxes, and an optional list view or combo box. DoModal puts
 * the dialog on a per-thread stack and calls OnInitDialog. It then loops until EndDialog clears
 * running_ or the action limit is reached: take a snapshot, ask the host, apply the answer or call
 * Unanswered, then deliver posted commands. Each action is checked against its target control,
 * raised through the thread's input hooks, and then passed to the owning dialog's OnCommand,
 * Notify or OnContextMenu. A refused action is kept with Refuse and reported once in the next
 * snapshot. PropertySheet pages point at their sheet, so EndDialog, PostCommand, Refuse and
 * running() act on the sheet.
 */
#include "ModalDialog.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "Cp949.h"
#include "Dialog.h"
#include "internal/Host.h"

namespace dialog {

struct ModalDialog::Control {
  ControlState state;            // kind, id, caption, place and flags
  // Used only by edit and password boxes; every other kind keeps its caption in state.text.
  SecretText value;              // an edit or password box's text
  std::unique_ptr<ListView> list;
  std::unique_ptr<ComboBox> combo;

  bool IsBox() const { return state.kind == ControlKind::kEdit || state.kind == ControlKind::kPassword; }
  bool Clickable() const {
    return state.kind == ControlKind::kButton || state.kind == ControlKind::kRadio ||
           state.kind == ControlKind::kCheck;
  }
};

namespace {

// A dialog that keeps answering without closing is cancelled after this
// many actions.
constexpr int kMaxActions = 1000;

// Fixed pixel metrics of the headless list view.
constexpr int kHeaderHeight = 20;
// CellRect uses both heights: row 2 starts 20 + 2 * 17 = 54 pixels below the list's top.
constexpr int kRowHeight = 17;

// The handle lets RemoveInputHook and Raise find an entry again after the vector has changed.
struct HookEntry {
  int handle;
  InputHook hook;
};

// Per thread, as the modal loops, hooks and windows of the desktop are.
struct ThreadState {
  // DoModal pushes and pops; TakeSnapshot uses a dialog's position here for its depth and its
  // owner.
  std::vector<ModalDialog*> stack;   // running dialogs, innermost last
  // AddEvent appends here, and TakeSnapshot takes them all, so each event is reported once.
  std::vector<Event> events;         // not yet reported
  std::vector<HookEntry> hooks;
  // Each AddInputHook takes the next value, starting at 1.
  int next_hook = 1;
};

// thread_local, so dialogs, events and hooks on one thread never see another thread's.
ThreadState& State() {
  thread_local ThreadState state;
  return state;
}

// Runs the hooks, newest first; true when one swallowed the event. A hook
// may remove hooks (its own included) while it runs.
bool Raise(const InputEvent& event) {
  ThreadState& t = State();
  // Hooks run from a copy, so adding or removing hooks inside a hook cannot break the loop. The
  // still-there check skips a hook that an earlier one removed; hooks added during the run wait
  // for the next event.
  const std::vector<HookEntry> hooks = t.hooks;
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
    const bool still_there = std::any_of(t.hooks.begin(), t.hooks.end(),
                                         [&](const HookEntry& e) { return e.handle == it->handle; });
    if (still_there && it->hook(event)) return true;
  }
  return false;
}

// The result of Raise is ignored, so a hook cannot stop a click. RightClick passes 1, all other
// clicks pass 0.
void RaiseMouse(const ModalDialog* dialog, int button) {
  InputEvent e;
  e.kind = InputEvent::Kind::kMouseDown;
  e.button = button;
  e.dialog = dialog;
  Raise(e);
}

// True when a hook swallowed the key; TypeInto and PressKey then drop the action.
bool RaiseKey(const ModalDialog* dialog, int key) {
  InputEvent e;
  e.kind = InputEvent::Kind::kKeyDown;
  e.key = key;
  e.dialog = dialog;
  return Raise(e);
}

void RaiseWindow(const ModalDialog* dialog, InputEvent::Kind kind, bool active = false) {
  InputEvent e;
  e.kind = kind;
  e.active = active;
  e.dialog = dialog;
  Raise(e);
}

// Dialog units to pixels by fixed ratios: 100 units is 150 pixels across and 162 pixels down (1300
// / 8, rounded down).
int ToPixelsX(int du) { return du * 6 / 4; }
int ToPixelsY(int du) { return du * 13 / 8; }

std::string Masked(std::string_view text) {
  // One mark per character, as the box shows it.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A lead byte and the byte after it make one mark, so two Hangul syllables (four bytes) show
    // as "**". A lead byte at the very end counts as one mark alone.
    if (cp949::IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) ++i;
    out += '*';
  }
  return out;
}

// Returned by reference for missing cells and items, so callers always get a valid string.
const std::string kEmpty;

}  // namespace

int AddInputHook(InputHook hook) {
  ThreadState& t = State();
  const int handle = t.next_hook++;
  t.hooks.push_back({handle, std::move(hook)});
  return handle;
}

// An unknown handle does nothing. Removing from inside a hook is allowed, because Raise works on a
// copy.
void RemoveInputHook(int handle) {
  auto& hooks = State().hooks;
  hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [&](const HookEntry& e) { return e.handle == handle; }),
              hooks.end());
}

// --- ListView ---------------------------------------------------------------

void ListView::SetColumns(std::vector<Column> columns) {
  // Existing rows are resized to the new column count; shrinking drops their later cells.
  columns_ = std::move(columns);
  for (Row& r : rows_) r.cells.resize(columns_.size());
}

int ListView::InsertRow(int at, int image, std::string first_cell) {
  Row row;
  row.image = image;
  // Each row has at least one cell, so the first cell's text is kept even before SetColumns.
  row.cells.resize(std::max<size_t>(columns_.size(), 1));
  row.cells[0] = std::move(first_cell);
  // An `at` that is negative or past the end appends: with 3 rows, at = -1 gives index 3.
  const int index = (at < 0 || at > RowCount()) ? RowCount() : at;
  rows_.insert(rows_.begin() + index, std::move(row));
  // A row inserted at or above the selection moves the selection down one place, so it stays on
  // the same row; -1 (no selection) is never changed.
  if (selected_ >= index) ++selected_;
  return index;
}

void ListView::SetCell(int row, int column, std::string text) {
  if (!Valid(row) || column < 0) return;
  auto& cells = rows_[static_cast<size_t>(row)].cells;
  // Columns past the column count are ignored; with no columns only column 0 can be set.
  if (static_cast<size_t>(column) >= std::max<size_t>(columns_.size(), 1)) return;
  if (static_cast<size_t>(column) >= cells.size()) cells.resize(static_cast<size_t>(column) + 1);
  cells[static_cast<size_t>(column)] = std::move(text);
}

const std::string& ListView::Cell(int row, int column) const {
  if (!Valid(row) || column < 0) return kEmpty;
  const auto& cells = rows_[static_cast<size_t>(row)].cells;
  return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : kEmpty;
}

int ListView::Image(int row) const { return Valid(row) ? rows_[static_cast<size_t>(row)].image : -1; }

void ListView::SetData(int row, std::shared_ptr<void> data) {
  if (Valid(row)) rows_[static_cast<size_t>(row)].data = std::move(data);
}

void* ListView::RawData(int row) const { return Valid(row) ? rows_[static_cast<size_t>(row)].data.get() : nullptr; }

void ListView::DeleteAll() {
  rows_.clear();
  selected_ = -1;
}

// -1 clears the selection, and any other invalid row is ignored. The old row's deselect
// notification goes out first, with selected_ already -1. The row is then checked again before the
// new row is selected and notified.
void ListView::Select(int row) {
  if (row != -1 && !Valid(row)) return;
  const int old = selected_;
  if (old == row) return;
  selected_ = -1;
  if (old != -1 && owner_) owner_->Notify({id_, Notification::Code::kItemChanged, old, false});
  if (row == -1 || !Valid(row)) return;   // a handler may have emptied the list
  selected_ = row;
  if (owner_) owner_->Notify({id_, Notification::Code::kItemChanged, row, true});
}

// `less` compares indices into the unsorted rows_, which stay in place during the sort, so it can
// read cells by index. The stable sort keeps equal rows in order, and the selection follows its
// row.
void ListView::Sort(const std::function<bool(int a, int b)>& less) {
  std::vector<int> order(rows_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), less);
  std::vector<Row> sorted;
  sorted.reserve(rows_.size());
  int selected = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == selected_) selected = static_cast<int>(i);
    sorted.push_back(std::move(rows_[static_cast<size_t>(order[i])]));
  }
  rows_ = std::move(sorted);
  selected_ = selected;
}

void ListView::SetSortMark(int column, bool ascending) {
  sort_column_ = column;
  sort_ascending_ = ascending;
}

// Gives pixels. Left is the list's left edge plus the widths of the earlier columns: with widths
// 100 and 80 and the list at 10, column 1 spans 110 to 190. A column out of range gets width 0.
// Without an owner the list's rect is all zeros.
Rect ListView::CellRect(int row, int column) const {
  const Rect list = owner_ ? owner_->ScreenRect(id_) : Rect{};
  int left = list.left;
  for (int c = 0; c < column && static_cast<size_t>(c) < columns_.size(); ++c) left += columns_[static_cast<size_t>(c)].width;
  const int width =
      column >= 0 && static_cast<size_t>(column) < columns_.size() ? columns_[static_cast<size_t>(column)].width : 0;
  const int top = list.top + kHeaderHeight + row * kRowHeight;
  return {left, top, left + width, top + kRowHeight};
}

void ListView::FillState(ControlState* state) const {
  state->columns = columns_;
  state->rows.clear();
  for (const Row& r : rows_) state->rows.push_back({r.image, r.cells});
  state->selected = selected_;
  state->sort_column = sort_column_;
  state->sort_ascending = sort_ascending_;
}

// --- ComboBox ---------------------------------------------------------------

int ComboBox::AddString(std::string text) {
  items_.push_back(std::move(text));
  return Count() - 1;
}

const std::string& ComboBox::Text(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : kEmpty;
}

// An index out of range clears the selection instead of being ignored.
void ComboBox::SetCurSel(int index) { selected_ = index >= 0 && index < Count() ? index : -1; }

void ComboBox::FillState(ControlState* state) const {
  state->rows.clear();
  for (const std::string& item : items_) state->rows.push_back({0, {item}});
  state->selected = selected_;
}

// --- ModalDialog ------------------------------------------------------------

ModalDialog::ModalDialog(int template_id, std::string caption)
    : template_id_(template_id), caption_(std::move(caption)) {}

ModalDialog::~ModalDialog() = default;

void ModalDialog::AddControls(const std::vector<ControlTemplate>& controls) {
  for (const ControlTemplate& c : controls) AddControl(c);
}

// Style bits become the state flags. Box text goes into the secret value and never into
// state.text. Insertion order matters: Find returns the first control with an id, and radio groups
// follow this order.
void ModalDialog::AddControl(const ControlTemplate& t) {
  auto c = std::make_unique<Control>();
  c->state.id = t.id;
  c->state.kind = t.kind;
  c->state.rect = t.rect;
  c->state.is_default = (t.style & style::kDefault) != 0;
  c->state.group_start = (t.style & style::kGroupStart) != 0;
  c->state.read_only = (t.style & style::kReadOnly) != 0;
  c->state.enabled = (t.style & style::kDisabled) == 0;
  c->state.visible = (t.style & style::kHidden) == 0;
  if (c->IsBox())
    c->value.Assign(t.text);
  else
    c->state.text = t.text;
  if (t.kind == ControlKind::kList) c->list = std::make_unique<ListView>(this, t.id);
  if (t.kind == ControlKind::kCombo) c->combo = std::make_unique<ComboBox>(t.id);
  controls_.push_back(std::move(c));
}

ModalDialog::Control* ModalDialog::Find(int id) {
  // kIdStatic is never found, so any number of static controls can share it and none can be
  // targeted.
  if (id == kIdStatic) return nullptr;
  for (auto& c : controls_)
    if (c->state.id == id) return c.get();
  return nullptr;
}

// Forwards to the non-const Find, which only reads.
const ModalDialog::Control* ModalDialog::Find(int id) const { return const_cast<ModalDialog*>(this)->Find(id); }

bool ModalDialog::Has(int id) const { return Find(id) != nullptr; }

void ModalDialog::SetText(int id, std::string_view text) {
  Control* c = Find(id);
  if (!c) return;
  if (c->IsBox())
    c->value.Assign(text);
  else
    c->state.text.assign(text.data(), text.size());
}

std::string ModalDialog::Text(int id) const {
  const Control* c = Find(id);
  if (!c) return {};
  // Returns a plain copy of a box's value; ReadSecret keeps it in a SecretText instead.
  return c->IsBox() ? std::string(c->value.view()) : c->state.text;
}

// A missing control or one that is not a box sets `out` to empty rather than leaving it as it was.
void ModalDialog::ReadSecret(int id, SecretText* out) const {
  const Control* c = Find(id);
  if (out) out->Assign(c && c->IsBox() ? c->value.view() : std::string_view());
}

void ModalDialog::Enable(int id, bool enabled) {
  if (Control* c = Find(id)) c->state.enabled = enabled;
}

void ModalDialog::Show(int id, bool visible) {
  if (Control* c = Find(id)) c->state.visible = visible;
}

bool ModalDialog::IsChecked(int id) const {
  const Control* c = Find(id);
  return c && c->state.checked;
}

// The group starts at `first_id` and runs over the radio buttons that follow, up to the next group
// start; other kinds are skipped. With radios 10 (start), 11, 12 and 20 (start) and 12 checked,
// GetRadio(10) is 2. It is -1 when none is checked or `first_id` is not a radio.
int ModalDialog::GetRadio(int first_id) const {
  bool in_group = false;
  int index = 0;
  for (const auto& c : controls_) {
    if (c->state.kind != ControlKind::kRadio) continue;
    if (c->state.id == first_id) in_group = true;
    else if (in_group && c->state.group_start) break;
    if (!in_group) continue;
    if (c->state.checked) return index;
    ++index;
  }
  return -1;
}

// Same group walk as GetRadio; an index outside the group unchecks all of it.
void ModalDialog::SetRadio(int first_id, int index) {
  bool in_group = false;
  int i = 0;
  for (auto& c : controls_) {
    if (c->state.kind != ControlKind::kRadio) continue;
    if (c->state.id == first_id) in_group = true;
    else if (in_group && c->state.group_start) break;
    if (!in_group) continue;
    c->state.checked = (i++ == index);
  }
}

ListView* ModalDialog::List(int id) {
  Control* c = Find(id);
  return c ? c->list.get() : nullptr;
}

ComboBox* ModalDialog::Combo(int id) {
  Control* c = Find(id);
  return c ? c->combo.get() : nullptr;
}

// Ids the dialog lacks, kIdStatic among them, leave the focus as it was.
void ModalDialog::SetFocus(int id) {
  if (Has(id)) focus_ = id;
}

Rect ModalDialog::ScreenRect(int id) const {
  const Control* c = Find(id);
  if (!c) return {};
  const Rect& r = c->state.rect;
  return {ToPixelsX(r.left), ToPixelsY(r.top), ToPixelsX(r.right), ToPixelsY(r.bottom)};
}

Rect ModalDialog::ControlRect(int id) const {
  const Control* c = Find(id);
  return c ? c->state.rect : Rect{};
}

void ModalDialog::MoveControl(int id, const Rect& rect) {
  if (Control* c = Find(id)) c->state.rect = rect;
}

// A page hands over to its sheet, so calls made from a page act on the dialog that is running.
ModalDialog* ModalDialog::Top() { return sheet_ ? sheet_ : this; }

bool ModalDialog::running() const { return const_cast<ModalDialog*>(this)->Top()->running_; }

// Takes effect when the current step returns: DoModal's loop and DeliverPosted both check
// running_.
void ModalDialog::EndDialog(int result) {
  ModalDialog* top = Top();
  top->result_ = result;
  top->running_ = false;
}

// Queued on the running dialog and delivered by DeliverPosted after OnInitDialog or after the
// current action, oldest first.
void ModalDialog::PostCommand(int id) { Top()->posted_.push_back(id); }

void ModalDialog::AddEvent(Event event) { State().events.push_back(std::move(event)); }

int ModalDialog::MessageBox(std::string_view text, std::string_view caption, unsigned type) {
  return dialog::MessageBox(text, caption, type);
}

// Only the last reason before a snapshot is reported; TakeSnapshot then clears it.
void ModalDialog::Refuse(std::string why) { Top()->refused_ = std::move(why); }

void ModalDialog::Notify(const Notification& notification) { OnNotify(notification); }

// Only OK and Cancel have default handling; other ids do nothing unless a subclass overrides this.
void ModalDialog::OnCommand(int id) {
  if (id == kIdOk) OnOK();
  else if (id == kIdCancel) OnCancel();
}

void ModalDialog::DeliverPosted() {
  // A posted command reaches the dialog's window (where a balloon's
  // subclass sees it) and then the dialog.
  while (running_ && !posted_.empty()) {
    const int id = posted_.front();
    posted_.erase(posted_.begin());
    RaiseWindow(this, InputEvent::Kind::kCommand);
    OnCommand(id);
  }
}

// OnCancel gets the first chance to close the dialog; if it stays open, it is ended with Cancel
// anyway.
void ModalDialog::Unanswered() {
  OnCommand(kIdCancel);
  if (running_) EndDialog(kIdCancel);
}

int ModalDialog::DoModal() {
  // A dialog that is already running, or a page belonging to a sheet, cannot run on its own; -1
  // says so.
  if (running_ || sheet_) return -1;
  ThreadState& t = State();
  // The dialog that was innermost gets an inactive activate event before this one goes on top.
  if (!t.stack.empty()) RaiseWindow(t.stack.back(), InputEvent::Kind::kActivate, false);
  t.stack.push_back(this);
  // Runs on every exit, exceptions included: it takes this dialog off the stack and reactivates
  // the one now on top.
  struct Pop {
    ThreadState& t;
    ModalDialog* self;
    ~Pop() {
      t.stack.erase(std::find(t.stack.begin(), t.stack.end(), self));
      if (!t.stack.empty()) RaiseWindow(t.stack.back(), InputEvent::Kind::kActivate, true);
    }
  } pop{t, this};

  running_ = true;
  // Cancel is the result unless something calls EndDialog.
  result_ = kIdCancel;
  refused_.clear();
  posted_.clear();
  initialised_ = true;
  OnInitDialog();
  DeliverPosted();
  // Counts the host's answers. After kMaxActions (1000) answers the dialog is passed to Unanswered
  // and the loop ends even if it is still open.
  for (int taken = 0; running_; ++taken) {
    if (taken >= kMaxActions) {
      Unanswered();
      break;
    }
    const Action action = internal::AskHost(TakeSnapshot());
    if (action.kind == ActionKind::kNone)
      Unanswered();
    else
      Apply(action);
    DeliverPosted();
  }
  // Set here as well because the loop can end by the limit. OnDestroy and the destroy event
  // follow, both while the dialog is still on the stack.
  running_ = false;
  posted_.clear();
  OnDestroy();
  RaiseWindow(this, InputEvent::Kind::kDestroy);
  return result_;
}

// Asks the host once, outside DoModal's loop, with the menu in the snapshot. None dismisses
// quietly; any other answer that is not a menu choice dismisses it and is refused. Items with id 0
// and disabled items cannot be chosen, and "menu 0" dismisses without a refusal.
int ModalDialog::TrackPopupMenu(const std::vector<MenuItem>& items) {
  ModalDialog* top = Top();
  RaiseWindow(top, InputEvent::Kind::kEnterMenuLoop);
  Snapshot s = top->TakeSnapshot();
  s.menu_open = true;
  for (const MenuItem& m : items) s.menu.push_back({m.id, m.text, m.checked, m.enabled});
  const Action action = internal::AskHost(s);
  if (action.kind != ActionKind::kMenu) {
    if (action.kind != ActionKind::kNone) top->refused_ = "the menu was dismissed";
    return 0;
  }
  for (const MenuItem& m : items) {
    if (m.id == 0 || !m.enabled) continue;
    if (action.label.empty() ? m.id == action.index : m.text == action.label) {
      RaiseMouse(top, 0);
      return m.id;
    }
  }
  if (!(action.label.empty() && action.index == 0)) top->refused_ = "no such menu item; the menu was dismissed";
  return 0;
}

void ModalDialog::FillControls(Snapshot* snapshot) const {
  for (const auto& c : controls_) {
    ControlState state = c->state;
    // Password boxes show only mask marks; edit boxes show their text.
    if (c->state.kind == ControlKind::kPassword) state.text = Masked(c->value.view());
    else if (c->IsBox()) state.text.assign(c->value.view());
    if (c->list) c->list->FillState(&state);
    if (c->combo) c->combo->FillState(&state);
    snapshot->controls.push_back(std::move(state));
  }
}

// Always describes the running dialog (the sheet, for a page). The depth is its place on the
// thread's stack, and the owner is the dialog just below it. Events and the refusal reason are
// moved out, so each is reported once.
Snapshot ModalDialog::TakeSnapshot() {
  ModalDialog* top = Top();
  ThreadState& t = State();
  Snapshot s;
  s.template_id = top->template_id_;
  s.caption = top->caption_;
  const auto at = std::find(t.stack.begin(), t.stack.end(), top);
  s.depth = static_cast<int>(at - t.stack.begin());
  if (at != t.stack.begin() && at != t.stack.end()) s.owner_template = (*(at - 1))->template_id_;
  s.focus = top->focus_;
  // The active page's controls come before the sheet's own, and the page's focus wins when it has
  // one.
  if (auto* sheet = dynamic_cast<PropertySheet*>(top)) {
    if (ModalDialog* page = sheet->Page(sheet->ActivePage())) {
      page->FillControls(&s);
      if (page->focus_ != kIdStatic) s.focus = page->focus_;
    }
    for (const auto& e : sheet->pages_) s.pages.push_back(e.title);
    s.page = sheet->ActivePage();
  }
  top->FillControls(&s);
  s.events = std::move(t.events);
  t.events.clear();
  s.refused = std::move(top->refused_);
  top->refused_.clear();
  return s;
}

// The active page is searched before the sheet's own controls, so a page control shadows a sheet
// control with the same id.
ModalDialog::Control* ModalDialog::Locate(int id, ModalDialog** owner) {
  if (auto* sheet = dynamic_cast<PropertySheet*>(this))
    if (ModalDialog* page = sheet->Page(sheet->ActivePage()))
      if (Control* c = page->Find(id)) {
        *owner = page;
        return c;
      }
  *owner = this;
  return Find(id);
}

// A labelled press looks for the first clickable control with that caption, on the active page
// first and then on the dialog. Every other action finds its control by id through Locate. Hidden
// or disabled targets are refused, and `owner` is set to the dialog holding the control.
ModalDialog::Control* ModalDialog::Target(const Action& action, ModalDialog** owner) {
  Control* found = nullptr;
  if (action.kind == ActionKind::kPress && !action.label.empty()) {
    std::vector<ModalDialog*> order;
    if (auto* sheet = dynamic_cast<PropertySheet*>(this))
      if (ModalDialog* page = sheet->Page(sheet->ActivePage())) order.push_back(page);
    order.push_back(this);
    for (ModalDialog* d : order)
      for (auto& c : d->controls_)
        if (!found && c->Clickable() && c->state.text == action.label) {
          found = c.get();
          *owner = d;
        }
    if (!found) Refuse("no button labelled \"" + action.label + "\"");
  } else {
    found = Locate(action.control, owner);
    if (!found) Refuse("no control " + std::to_string(action.control));
  }
  if (!found) return nullptr;
  if (!found->state.visible) {
    Refuse("control " + std::to_string(found->state.id) + " is hidden");
    return nullptr;
  }
  if (!found->state.enabled) {
    Refuse("control " + std::to_string(found->state.id) + " is disabled");
    return nullptr;
  }
  return found;
}

// `first` becomes the last radio that starts a group before `chosen`, or `chosen` itself when it
// starts one. From there up to the next group start, only `chosen` stays checked.
void ModalDialog::CheckRadio(Control* chosen) {
  // The group around the chosen button: from the nearest group start before
  // it to the next one after it.
  size_t first = 0;
  for (size_t i = 0; i < controls_.size() && controls_[i].get() != chosen; ++i)
    if (controls_[i]->state.kind == ControlKind::kRadio && controls_[i]->state.group_start) first = i;
  if (chosen->state.group_start) first = static_cast<size_t>(std::find_if(controls_.begin(), controls_.end(),
      [&](const auto& c) { return c.get() == chosen; }) - controls_.begin());
  for (size_t i = first; i < controls_.size(); ++i) {
    ControlState& st = controls_[i]->state;
    if (st.kind != ControlKind::kRadio) continue;
    if (i > first && st.group_start) break;
    st.checked = controls_[i].get() == chosen;
  }
}

// Menu and page answers are refused here: menus are answered inside TrackPopupMenu, and
// PropertySheet overrides Apply for pages.
void ModalDialog::Apply(const Action& action) {
  switch (action.kind) {
    case ActionKind::kNone:
      return;
    case ActionKind::kPress:
      return Press(action);
    case ActionKind::kSelect:
    case ActionKind::kActivate:
      return ChooseRow(action);
    case ActionKind::kType:
      return TypeInto(action);
    case ActionKind::kMenu:
      return Refuse("no menu is open");
    case ActionKind::kPage:
      return Refuse("the dialog has no pages");
    case ActionKind::kKey:
      return PressKey(action);
    case ActionKind::kContext:
      return RightClick(action);
    case ActionKind::kHeader:
      return ClickHeader(action);
  }
}

// Pressing Cancel by id on a dialog without a Cancel control acts as the close box: a
// system-command event, then OnCommand(kIdCancel), with no target checks.
void ModalDialog::Press(const Action& action) {
  ModalDialog* owner = this;
  const bool close_box = action.label.empty() && action.control == kIdCancel;
  if (close_box && !Find(kIdCancel)) {
    RaiseWindow(this, InputEvent::Kind::kSysCommand);
    OnCommand(kIdCancel);
    return;
  }
  Control* c = Target(action, &owner);
  if (!c) return;
  if (!c->Clickable()) return Refuse("control " + std::to_string(c->state.id) + " is not a button");
  // The click is raised on this dialog even when the control sits on a page.
  RaiseMouse(this, 0);
  // The radio or check state changes before OnCommand, so the handler sees the new state.
  if (c->state.kind == ControlKind::kRadio) owner->CheckRadio(c);
  if (c->state.kind == ControlKind::kCheck) c->state.checked = !c->state.checked;
  owner->focus_ = c->state.id;
  owner->OnCommand(c->state.id);
}

// Select works on a list or a combo box; activate needs a list. A text looks for the first row
// whose combo item, or any of whose list cells, equals it. Column 0 is searched even when the list
// has no columns.
void ModalDialog::ChooseRow(const Action& action) {
  ModalDialog* owner = this;
  Control* c = Target(action, &owner);
  if (!c) return;
  const bool activate = action.kind == ActionKind::kActivate;
  if (!c->list && (activate || !c->combo)) return Refuse("control " + std::to_string(c->state.id) + " has no rows");
  int row = action.index;
  const int count = c->list ? c->list->RowCount() : c->combo->Count();
  if (!action.label.empty()) {
    row = -1;
    for (int r = 0; r < count && row < 0; ++r) {
      if (c->combo) {
        if (c->combo->Text(r) == action.label) row = r;
        continue;
      }
      for (size_t col = 0; col < c->list->columns().size() || col == 0; ++col)
        if (c->list->Cell(r, static_cast<int>(col)) == action.label) row = r;
    }
  }
  if (row < 0 || row >= count)
    return Refuse("control " + std::to_string(c->state.id) + " has no row " +
                  (action.label.empty() ? std::to_string(action.index) : "\"" + action.label + "\""));
  RaiseMouse(this, 0);
  owner->focus_ = c->state.id;
  const int id = c->state.id;
  // A combo box gets only a selection-change notification, never a click or a double-click.
  if (c->combo) {
    c->combo->SetCurSel(row);
    owner->Notify({id, Notification::Code::kSelChange, row, true});
    return;
  }
  c->list->Select(row);
  owner->Notify({id, Notification::Code::kClick, row, true});
  // The double-click follows only if the click did not end the dialog.
  if (activate && running()) owner->Notify({id, Notification::Code::kDoubleClick, row, true});
}

// Read-only boxes and controls that are not boxes are refused. A hook that swallows the character
// key drops the text without a refusal. The text replaces the value rather than adding to it.
void ModalDialog::TypeInto(const Action& action) {
  ModalDialog* owner = this;
  Control* c = Target(action, &owner);
  if (!c) return;
  if (!c->IsBox() || c->state.read_only)
    return Refuse("control " + std::to_string(c->state.id) + " cannot be typed into");
  if (RaiseKey(this, vk::kCharacter)) return;
  c->value.Assign(action.text.view());
  owner->focus_ = c->state.id;
  owner->Notify({c->state.id, Notification::Code::kEditChange, -1, false});
}

// Needs no target. Esc sends Cancel. Enter sends the id of the last control marked default, or
// kIdOk when none is, unless that control is disabled or hidden. Other keys only reach the hooks.
void ModalDialog::PressKey(const Action& action) {
  if (RaiseKey(this, action.index)) return;
  if (action.index == vk::kEscape) {
    OnCommand(kIdCancel);
  } else if (action.index == vk::kReturn) {
    // The default push button, or IDOK when the dialog has none.
    int id = kIdOk;
    for (const auto& c : controls_)
      if (c->state.is_default) id = c->state.id;
    const Control* c = Find(id);
    if (!c || (c->state.enabled && c->state.visible)) OnCommand(id);
  }
}

// Does not use Target, so a disabled control still gets the right-click, while a hidden one is
// refused.
void ModalDialog::RightClick(const Action& action) {
  // A right click reaches a disabled control's dialog all the same.
  ModalDialog* owner = this;
  const Control* c = Locate(action.control, &owner);
  if (!c || !c->state.visible) return Refuse("no control " + std::to_string(action.control));
  RaiseMouse(this, 1);
  owner->OnContextMenu(action.control);
}

// The column must lie within the list's columns; a list with no columns refuses every heading.
void ModalDialog::ClickHeader(const Action& action) {
  ModalDialog* owner = this;
  Control* c = Target(action, &owner);
  if (!c) return;
  if (!c->list || action.index < 0 || static_cast<size_t>(action.index) >= c->list->columns().size())
    return Refuse("control " + std::to_string(c->state.id) + " has no heading " + std::to_string(action.index));
  RaiseMouse(this, 0);
  owner->Notify({c->state.id, Notification::Code::kHeaderClick, action.index, false});
}

// --- PropertySheet ----------------------------------------------------------

void PropertySheet::AddPage(ModalDialog* page, std::string title) {
  // A null page is ignored. The page points back at this sheet, and the first page added becomes
  // the active one.
  if (!page) return;
  page->sheet_ = this;
  pages_.push_back({page, std::move(title)});
  if (active_ < 0) active_ = 0;
}

ModalDialog* PropertySheet::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)].page : nullptr;
}

// Before the sheet runs, only the index is recorded. Once it runs, a page's OnInitDialog is called
// the first time it is shown, and OnSetActive every time.
void PropertySheet::SetActivePage(int index) {
  ModalDialog* page = Page(index);
  if (!page) return;
  active_ = index;
  if (!running()) return;
  if (!page->initialised_) {
    page->initialised_ = true;
    page->OnInitDialog();
  }
  page->OnSetActive();
}

bool PropertySheet::OnInitDialog() {
  SetActivePage(active_);
  return true;
}

// A page is chosen by index, or by the first page with the given title; any other action goes to
// ModalDialog::Apply.
void PropertySheet::Apply(const Action& action) {
  if (action.kind != ActionKind::kPage) return ModalDialog::Apply(action);
  int index = action.index;
  if (!action.label.empty()) {
    index = -1;
    for (int i = 0; i < PageCount() && index < 0; ++i)
      if (pages_[static_cast<size_t>(i)].title == action.label) index = i;
  }
  if (!Page(index))
    return Refuse("no page " + (action.label.empty() ? std::to_string(action.index) : "\"" + action.label + "\""));
  RaiseMouse(this, 0);
  SetActivePage(index);
}

}  // namespace dialog
