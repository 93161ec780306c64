// Dialogs as models of their controls, run modally without a screen.
//
// A dialog class derives from ModalDialog the way it would derive from the
// class library's dialog: it lays out its template (AddControls), fills its
// controls in OnInitDialog and reacts in OnCommand, OnNotify and
// OnContextMenu. DoModal runs it: after OnInitDialog, whenever the dialog
// waits for the user, the host is shown a Snapshot and answers one Action
// (Dialog.h says who answers), which the model applies as the control would
// (a press checks a radio button and sends its command, a row selection
// raises the list's item-changed notifications, typing replaces a box's
// text) before the dialog's handlers run. This repeats until a handler calls
// EndDialog; DoModal returns its result.
//
// An action that names a control the dialog lacks, one that is hidden or
// disabled, or a row that does not exist, is refused: nothing happens and the
// next snapshot says why (Snapshot::refused). A dialog that has taken 1000
// actions without closing, or that nobody answers, is cancelled: OnCommand
// with IDCANCEL, and EndDialog(IDCANCEL) if that did not close it. So a
// dialog always ends and nothing waits for a person.
//
// Inside a handler a dialog may open further modal dialogs (message boxes,
// prompts) and track pop-up menus; the host sees those in turn. Commands
// posted with PostCommand are delivered after the handler returns.
//
// Everything runs on the thread that called DoModal. Texts are code page 949.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SecretText.h"
#include "Snapshot.h"

namespace dialog {

class ModalDialog;

// Style bits of a control in a template.
namespace style {
constexpr unsigned kDefault = 0x1;      // the default push button (Enter presses it)
constexpr unsigned kGroupStart = 0x2;   // the first radio button of a group
constexpr unsigned kReadOnly = 0x4;     // an edit box that cannot be typed into
constexpr unsigned kDisabled = 0x8;     // created disabled
constexpr unsigned kHidden = 0x10;      // created hidden
}  // namespace style

// One line of a dialog template: the control's id, kind, text (code page
// 949), place in dialog units and style bits.
struct ControlTemplate {
  int id = kIdStatic;
  ControlKind kind = ControlKind::kText;
  std::string text;
  Rect rect;
  unsigned style = 0;
};

// What a list view, combo box or edit box tells its dialog (OnNotify).
struct Notification {
  enum class Code {
    kItemChanged,   // a list row's selection changed; `selected` says which way
    kClick,         // a list row (or -1: no row) was clicked
    kDoubleClick,   // a list row was double-clicked
    kHeaderClick,   // a list heading was clicked; `index` is the column
    kSelChange,     // a combo box's selection changed
    kEditChange,    // an edit box's text was changed by the user
  };
  int control = kIdStatic;
  Code code = Code::kClick;
  int index = -1;          // row, item or column
  bool selected = false;   // kItemChanged: the row is now selected
};

// A list view in report view. Rows keep their image, cells and a piece of
// data that lives as long as the row. Pixel metrics are fixed: a 20-pixel
// heading and 17-pixel rows, no scrolling.
class BUNDLE_EXPORT ListView {
 public:
  ListView(ModalDialog* owner, int id) : owner_(owner), id_(id) {}

  void SetColumns(std::vector<Column> columns);
  const std::vector<Column>& columns() const { return columns_; }

  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Inserts a row at `at` (the end when `at` is past it): its index.
  int InsertRow(int at, int image, std::string first_cell);
  // Cells and images of rows that do not exist are ignored (setters) or
  // empty (getters).
  void SetCell(int row, int column, std::string text);
  const std::string& Cell(int row, int column) const;
  int Image(int row) const;
  void SetData(int row, std::shared_ptr<void> data);
  template <class T>
  T* Data(int row) const {
    return static_cast<T*>(RawData(row));
  }
  // Drops every row and its data, without notifications.
  void DeleteAll();

  int Selected() const { return selected_; }
  // Moves the selection (-1: none). As the list control does, each row that
  // changes state is reported to the dialog (kItemChanged): first the row
  // that loses the selection, then the one that gains it.
  void Select(int row);

  // Orders the rows by `less` over row indexes of the current order (stably);
  // data and selection move with their rows.
  void Sort(const std::function<bool(int a, int b)>& less);
  // The arrow the heading shows on a sorted column (-1: none).
  void SetSortMark(int column, bool ascending);
  int sort_column() const { return sort_column_; }
  bool sort_ascending() const { return sort_ascending_; }

  // A cell's rectangle in screen pixels (the dialog's client area starts at
  // the screen's origin).
  Rect CellRect(int row, int column) const;

  int id() const { return id_; }
  void FillState(ControlState* state) const;

 private:
  struct Row {
    int image = 0;
    std::vector<std::string> cells;
    std::shared_ptr<void> data;
  };
  void* RawData(int row) const;
  bool Valid(int row) const { return row >= 0 && row < RowCount(); }

  ModalDialog* owner_;
  int id_;
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  int selected_ = -1;
  int sort_column_ = -1;
  bool sort_ascending_ = true;
};

// A drop-down list.
class BUNDLE_EXPORT ComboBox {
 public:
  explicit ComboBox(int id) : id_(id) {}
  int id() const { return id_; }
  int AddString(std::string text);   // its index
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Text(int index) const;
  // -1 (or an index that does not exist) clears the selection.
  void SetCurSel(int index);
  int GetCurSel() const { return selected_; }
  void FillState(ControlState* state) const;

 private:
  int id_;
  std::vector<std::string> items_;
  int selected_ = -1;
};

// An item of a pop-up menu; an empty text with id 0 is a separator.
struct MenuItem {
  int id = 0;
  std::string text;
  bool checked = false;
  bool enabled = true;
};

// Input as a thread's keyboard and mouse hooks, and a dialog's subclassed
// window procedure, would see it. The model raises these while it applies
// actions: a mouse button for every click, a key for every key and for typing
// (vk::kCharacter), and window messages for the dialog that is covered by
// another modal dialog (kActivate with `active` false, then true when it is
// on top again), that tracks a menu (kEnterMenuLoop), that receives a posted
// command (kCommand), is closed from its close box (kSysCommand) or has
// closed (kDestroy, after OnDestroy: windows owned by the dialog go with it).
struct InputEvent {
  enum class Kind { kKeyDown, kMouseDown, kActivate, kEnterMenuLoop, kCommand, kSysCommand, kDestroy };
  Kind kind = Kind::kKeyDown;
  int key = 0;                         // kKeyDown: virtual-key code
  int button = 0;                      // kMouseDown: 0 left, 1 right, 2 middle
  bool active = false;                 // kActivate
  const ModalDialog* dialog = nullptr; // the dialog whose window it reaches
};
// Sees every input event of the thread; true swallows a key (it is not
// applied). Hooks run newest first.
using InputHook = std::function<bool(const InputEvent&)>;
BUNDLE_EXPORT int AddInputHook(InputHook hook);   // a handle for RemoveInputHook
BUNDLE_EXPORT void RemoveInputHook(int handle);

class BUNDLE_EXPORT ModalDialog {
 public:
  ModalDialog(int template_id, std::string caption);
  virtual ~ModalDialog();
  ModalDialog(const ModalDialog&) = delete;
  ModalDialog& operator=(const ModalDialog&) = delete;

  // --- the template ---------------------------------------------------------
  void AddControls(const std::vector<ControlTemplate>& controls);
  void AddControl(const ControlTemplate& control);

  // --- controls (an id the dialog lacks is ignored, or reads as empty) ------
  bool Has(int id) const;
  // A box's text, or a control's caption. A password box wipes what it held.
  void SetText(int id, std::string_view text);
  std::string Text(int id) const;
  // A box's text as a secret (the way to read a password box).
  void ReadSecret(int id, SecretText* out) const;
  void Enable(int id, bool enabled);
  void Show(int id, bool visible);
  bool IsChecked(int id) const;
  // The radio group that starts at `first_id`: the index of its checked
  // button (-1: none), and checking one by index (DDX_Radio both ways).
  int GetRadio(int first_id) const;
  void SetRadio(int first_id, int index);
  ListView* List(int id);
  ComboBox* Combo(int id);
  void SetFocus(int id);
  // A control's rectangle in screen pixels (dialog units times 6/4 and
  // 13/8, the client area at the screen's origin).
  Rect ScreenRect(int id) const;
  // A control's place in dialog units, and moving it to another (what
  // MoveWindow does to a control; snapshots and ScreenRect follow it).
  Rect ControlRect(int id) const;
  void MoveControl(int id, const Rect& rect);

  int template_id() const { return template_id_; }
  const std::string& caption() const { return caption_; }

  // --- running --------------------------------------------------------------
  // Runs the dialog until EndDialog: its result.
  int DoModal();
  void EndDialog(int result);
  bool running() const;
  // Shows a pop-up menu and waits for a choice: the chosen item's id, 0 when
  // the menu was dismissed (any action but a menu choice dismisses it).
  int TrackPopupMenu(const std::vector<MenuItem>& items);
  // Delivers OnCommand(id) once the current handler has returned.
  void PostCommand(int id);
  // Reports something shown in passing in the next snapshot.
  void AddEvent(Event event);
  // A message box over this dialog (see MessageBox in Dialog.h).
  int MessageBox(std::string_view text, std::string_view caption, unsigned type);

  // What the host is shown now.
  Snapshot TakeSnapshot();

 protected:
  // Runs before the first wait; the result is the class library's (whether
  // the focus was left to the dialog) and is not used here.
  virtual bool OnInitDialog() { return true; }
  // A button or menu command. The default sends IDOK to OnOK and IDCANCEL to
  // OnCancel.
  virtual void OnCommand(int id);
  virtual void OnOK() { EndDialog(kIdOk); }
  virtual void OnCancel() { EndDialog(kIdCancel); }
  virtual void OnNotify(const Notification& notification) {}
  virtual void OnContextMenu(int id) {}
  // The dialog has closed (after the last handler, before DoModal returns).
  virtual void OnDestroy() {}
  // A property-sheet page is shown (after its first OnInitDialog).
  virtual void OnSetActive() {}

  // How an action reaches this dialog; message boxes answer differently.
  virtual void Apply(const Action& action);
  // What DoModal does when nobody answers.
  virtual void Unanswered();

 private:
  friend class ListView;
  friend class PropertySheet;
  struct Control;

  Control* Find(int id);
  const Control* Find(int id) const;
  // The control an action names on this dialog (or its shown page), and the
  // dialog that owns it; null with `refused_` set when there is none to use.
  Control* Target(const Action& action, ModalDialog** owner);
  // The control with `id` on the shown page or this dialog, unchecked.
  Control* Locate(int id, ModalDialog** owner);
  // Checks a radio button and clears the others of its group.
  void CheckRadio(Control* chosen);
  // What Apply does for each kind of action.
  void Press(const Action& action);
  void ChooseRow(const Action& action);   // select or activate a row
  void TypeInto(const Action& action);
  void PressKey(const Action& action);
  void RightClick(const Action& action);
  void ClickHeader(const Action& action);
  void Refuse(std::string why);
  void Notify(const Notification& notification);
  void DeliverPosted();
  ModalDialog* Top();   // the dialog that runs the loop (a page's sheet)
  void FillControls(Snapshot* snapshot) const;

  int template_id_;
  std::string caption_;
  std::vector<std::unique_ptr<Control>> controls_;
  int focus_ = kIdStatic;
  bool running_ = false;
  int result_ = kIdCancel;
  std::vector<int> posted_;
  std::string refused_;
  ModalDialog* sheet_ = nullptr;   // a page: the sheet it belongs to
  bool initialised_ = false;       // a page: OnInitDialog has run
};

// A property sheet: pages (dialogs that are never run on their own) under
// tabs, and the sheet's own buttons. The shown page's controls answer
// actions first; its OnInitDialog runs when it is first shown.
class BUNDLE_EXPORT PropertySheet : public ModalDialog {
 public:
  PropertySheet(int template_id, std::string caption) : ModalDialog(template_id, std::move(caption)) {}

  // The page is not owned; it must outlive the sheet's DoModal.
  void AddPage(ModalDialog* page, std::string title);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  int ActivePage() const { return active_; }
  // Shows a page (the first page before DoModal).
  void SetActivePage(int index);
  ModalDialog* Page(int index) const;

 protected:
  bool OnInitDialog() override;
  void Apply(const Action& action) override;

 private:
  friend class ModalDialog;
  struct Entry {
    ModalDialog* page;
    std::string title;
  };
  std::vector<Entry> pages_;
  int active_ = -1;
};

}  // namespace dialog
