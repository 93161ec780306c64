// What a waiting dialog shows its host (a Snapshot) and what the host does
// next (an Action). See Dialog.h for how the two meet.
//
// Texts are code page 949, as the dialogs hold them. A password box never
// shows its text: its snapshot text is one '*' per character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "SecretText.h"

namespace dialog {

// Button ids, as Windows numbers them.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// The id of static texts that nobody addresses (IDC_STATIC).
constexpr int kIdStatic = -1;

// Virtual-key codes of the keys a host may press (Action::Key).
namespace vk {
constexpr int kBack = 0x08;
constexpr int kTab = 0x09;
constexpr int kReturn = 0x0D;
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kMenu = 0x12;   // Alt
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
constexpr int kF1 = 0x70;
constexpr int kF24 = 0x87;
// What typing a text into a box presses: a character key.
constexpr int kCharacter = 0;
}  // namespace vk

enum class ControlKind {
  kText,      // static text (also the label of another control)
  kGroup,     // group box
  kImage,     // bitmap or icon; its text names what it shows
  kButton,    // push button
  kRadio,     // radio button; a group runs from a button marked group_start to the next such mark
  kCheck,     // check box
  kEdit,      // edit box
  kPassword,  // edit box with password characters
  kList,      // list view in report view: headings, rows of cells with an image
  kCombo,     // drop-down list
};

// A rectangle: dialog units for a control's place in its template, pixels
// for anchors on the screen.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

struct Column {
  std::string heading;
  int width = 0;   // pixels; 0 is a hidden column
};

struct RowState {
  int image = 0;                    // index into the list's images
  std::vector<std::string> cells;   // one per column
};

struct ControlState {
  int id = kIdStatic;
  ControlKind kind = ControlKind::kText;
  std::string text;          // caption, or a box's text (masked for a password)
  Rect rect;                 // dialog units
  bool enabled = true;
  bool visible = true;
  bool checked = false;      // radio buttons and check boxes
  bool is_default = false;   // the default push button
  bool group_start = false;  // the first radio button of a group
  bool read_only = false;    // edit boxes
  // List views: headings, rows in their shown order, the sorted column
  // (-1 none) and its direction. Combo boxes: their items as rows of one cell.
  std::vector<Column> columns;
  std::vector<RowState> rows;
  int selected = -1;         // selected row or item, -1 none
  int sort_column = -1;
  bool sort_ascending = true;
};

struct MenuItemState {
  int id = 0;
  std::string text;
  bool checked = false;
  bool enabled = true;
};

// Something the dialog showed in passing, reported once in the next
// snapshot.
struct Event {
  enum class Kind {
    kBalloonShown,   // a tooltip balloon: title, text, anchor
    kBalloonClosed,
    kBanner,         // a banner picture put in place: text names it
  };
  Kind kind = Kind::kBanner;
  int control = kIdStatic;   // the control it belongs to
  std::string title;
  std::string text;
  int x = 0, y = 0;          // balloon: where it points, screen pixels
  bool balloon_style = true; // balloon: false for a plain rectangular tip
};

struct Snapshot {
  int template_id = 0;       // the dialog's resource id; 0 for a message box
  std::string caption;
  int owner_template = -1;   // the dialog it opened over, -1 for none
  int depth = 0;             // how many modal dialogs lie under this one
  int focus = kIdStatic;     // the control with the keyboard focus
  // The controls in tab order; for a property sheet the shown page's
  // controls come first, then the sheet's buttons.
  std::vector<ControlState> controls;
  // Property sheets: the page titles and the shown page.
  std::vector<std::string> pages;
  int page = -1;
  // A pop-up menu the dialog is tracking: only a menu action (or a dismissal)
  // answers it.
  bool menu_open = false;
  std::vector<MenuItemState> menu;
  std::vector<Event> events;   // since the last snapshot of any dialog
  std::string refused;         // why the last action was not taken; empty when it was

  // The control with `id`, or null.
  BUNDLE_EXPORT const ControlState* Find(int id) const;
};

enum class ActionKind {
  kNone,      // no answer: the next source is asked (see Dialog.h)
  kPress,     // click a button, radio button or check box (control or label)
  kSelect,    // select a list row or combo item (index or a cell's text)
  kActivate,  // double-click a list row
  kType,      // replace an edit box's text
  kMenu,      // choose an item of the open pop-up menu (id or text); 0 dismisses it
  kPage,      // show a property-sheet page (index or title)
  kKey,       // press a key (a virtual-key code)
  kContext,   // right-click a control
  kHeader,    // click a list heading (column index)
};

struct Action {
  ActionKind kind = ActionKind::kNone;
  int control = 0;       // the control addressed
  int index = -1;        // row, item, column, page, menu item id or key code
  std::string label;     // press: the button's text; select/activate/menu/page: the text to find
  SecretText text;       // type: the new text (it may be a password)

  static Action None() { return {}; }
  static Action Press(int control) { return Make(ActionKind::kPress, control, -1); }
  static Action PressLabel(std::string label) { return Make(ActionKind::kPress, 0, -1, std::move(label)); }
  static Action Cancel() { return Press(kIdCancel); }   // Esc or the close box
  static Action Select(int control, int row) { return Make(ActionKind::kSelect, control, row); }
  static Action SelectText(int control, std::string cell) {
    return Make(ActionKind::kSelect, control, -1, std::move(cell));
  }
  static Action Activate(int control, int row) { return Make(ActionKind::kActivate, control, row); }
  static Action Type(int control, std::string_view text) {
    Action a = Make(ActionKind::kType, control, -1);
    a.text.Assign(text);
    return a;
  }
  static Action Menu(int item) { return Make(ActionKind::kMenu, 0, item); }
  static Action MenuText(std::string text) { return Make(ActionKind::kMenu, 0, -1, std::move(text)); }
  static Action Page(int index) { return Make(ActionKind::kPage, 0, index); }
  static Action PageTitle(std::string title) { return Make(ActionKind::kPage, 0, -1, std::move(title)); }
  static Action Key(int code) { return Make(ActionKind::kKey, 0, code); }
  static Action Context(int control) { return Make(ActionKind::kContext, control, -1); }
  static Action Header(int control, int column) { return Make(ActionKind::kHeader, control, column); }

 private:
  static Action Make(ActionKind kind, int control, int index, std::string label = {}) {
    Action a;
    a.kind = kind;
    a.control = control;
    a.index = index;
    a.label = std::move(label);
    return a;
  }
};

// The name of a control kind as hosts show it: "text", "group", "image",
// "button", "radio", "check", "edit", "password", "list", "combo".
BUNDLE_EXPORT const char* KindName(ControlKind kind);

// A readable account of a snapshot (code page 949 text, several lines), for
// a person at a terminal and for test failures.
BUNDLE_EXPORT std::string Describe(const Snapshot& snapshot);

}  // namespace dialog
