// Dialog models driven by a scripted handler: actions reach the controls as
// the controls would take them, the host sees what a person would see (but
// never a password), and every dialog ends.
#include "ModalDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Dialog.h"
#include "ScriptedDialogs.h"

namespace {

using dialog::Action;
using dialog::ControlKind;
using dialog::Snapshot;

constexpr int kTemplate = 500;
constexpr int kRadioA = 101, kRadioB = 102, kRadioC = 103;
constexpr int kList = 110, kPassword = 111, kName = 112, kCombo = 113, kLocked = 114, kHidden = 115;

// A small dialog with one control of each kind. It logs what reaches it;
// OK needs a password and complains in a message box without one.
class SampleDialog : public dialog::ModalDialog {
 public:
  SampleDialog() : ModalDialog(kTemplate, "Sample") {
    using dialog::style::kDefault;
    using dialog::style::kGroupStart;
    AddControls({
        {kRadioA, ControlKind::kRadio, "A", {0, 0, 20, 10}, kGroupStart},
        {kRadioB, ControlKind::kRadio, "B", {20, 0, 40, 10}, 0},
        {kRadioC, ControlKind::kRadio, "C", {40, 0, 60, 10}, 0},
        {kList, ControlKind::kList, "", {10, 20, 110, 80}, 0},
        {dialog::kIdStatic, ControlKind::kText, "Password:", {}, 0},
        {kPassword, ControlKind::kPassword, "", {}, 0},
        {kName, ControlKind::kEdit, "", {}, 0},
        {kCombo, ControlKind::kCombo, "", {}, 0},
        {kLocked, ControlKind::kButton, "Locked", {}, dialog::style::kDisabled},
        {kHidden, ControlKind::kButton, "Hidden", {}, dialog::style::kHidden},
        {dialog::kIdOk, ControlKind::kButton, "OK", {}, kDefault},
        {dialog::kIdCancel, ControlKind::kButton, "Cancel", {}, 0},
    });
  }

  std::vector<std::string> log;
  std::function<void(SampleDialog&)> on_context;

 protected:
  bool OnInitDialog() override {
    SetRadio(kRadioA, 0);
    dialog::ListView* list = List(kList);
    list->SetColumns({{"Name", 60}, {"Date", 40}});
    const char* rows[][2] = {{"kim", "2012-01-19"}, {"lee", "2011-05-02"}, {"park", "2013-03-03"}};
    for (auto& r : rows) {
      const int i = list->InsertRow(list->RowCount(), 0, r[0]);
      list->SetCell(i, 1, r[1]);
      list->SetData(i, std::make_shared<std::string>(std::string("data:") + r[0]));
    }
    Combo(kCombo)->AddString("D:");
    Combo(kCombo)->AddString("E:");
    log.push_back("init");
    return true;
  }
  void OnCommand(int id) override {
    log.push_back("command " + std::to_string(id));
    ModalDialog::OnCommand(id);
  }
  void OnOK() override {
    SecretText password;
    ReadSecret(kPassword, &password);
    if (password.empty()) {
      log.push_back("box " + std::to_string(MessageBox("No password", "Warning", dialog::kMbOk | dialog::kMbIconExclamation)));
      return;
    }
    EndDialog(dialog::kIdOk);
  }
  void OnCancel() override {
    log.push_back("cancel");
    ModalDialog::OnCancel();
  }
  void OnNotify(const dialog::Notification& n) override {
    using Code = dialog::Notification::Code;
    const char* what = n.code == Code::kItemChanged ? (n.selected ? "selected" : "deselected")
                       : n.code == Code::kClick        ? "click"
                       : n.code == Code::kDoubleClick  ? "double"
                       : n.code == Code::kHeaderClick  ? "header"
                       : n.code == Code::kSelChange    ? "combo"
                                                       : "edit";
    log.push_back(std::string(what) + " " + std::to_string(n.control) + ":" + std::to_string(n.index));
  }
  void OnContextMenu(int id) override {
    log.push_back("context " + std::to_string(id));
    if (on_context) on_context(*this);
  }
};

using Scripted = testing_support::ScriptedDialogs;

std::string Joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// What each action does to the controls and which handlers it reaches, as
// the real controls notify their dialog.
TEST(ModalDialog, ActionsReachTheControlsAsTheControlsWould) {
  struct Case {
    const char* name;
    std::vector<Action> actions;
    const char* log;        // after "init"; the dialog is cancelled at the end
    const char* refused;    // what the snapshot after the last action says
  };
  const Case cases[] = {
      {"a radio button checks itself and sends its command", {Action::Press(kRadioC)}, "command 103", ""},
      {"selecting a row: the old row's change, the new row's, then the click",
       {Action::Select(kList, 1), Action::Select(kList, 2)},
       "selected 110:1, click 110:1, deselected 110:1, selected 110:2, click 110:2", ""},
      {"a row found by any of its cells", {Action::SelectText(kList, "2013-03-03")}, "selected 110:2, click 110:2", ""},
      {"double click selects, then activates", {Action::Activate(kList, 0)}, "selected 110:0, click 110:0, double 110:0", ""},
      {"a heading click", {Action::Header(kList, 1)}, "header 110:1", ""},
      {"typing into a box", {Action::Type(kName, "hong")}, "edit 112:-1", ""},
      {"a combo item by text", {Action::SelectText(kCombo, "E:")}, "combo 113:1", ""},
      {"a button by its label", {Action::PressLabel("Cancel")}, "command 2, cancel", ""},
      {"a right click", {Action::Context(kLocked)}, "context 114", ""},
      {"Esc cancels", {Action::Key(dialog::vk::kEscape)}, "command 2, cancel", ""},
      {"Enter presses the default button", {Action::Type(kPassword, "pw"), Action::Key(dialog::vk::kReturn)},
       "edit 111:-1, command 1", ""},
      {"a disabled button is refused", {Action::Press(kLocked)}, "", "control 114 is disabled"},
      {"a hidden button is refused", {Action::Press(kHidden)}, "", "control 115 is hidden"},
      {"a missing control is refused", {Action::Press(999)}, "", "no control 999"},
      {"a row past the end is refused", {Action::Select(kList, 3)}, "", "control 110 has no row 3"},
      {"a text no row has is refused", {Action::SelectText(kList, "choi")}, "", "control 110 has no row \"choi\""},
      {"a list cannot be typed into", {Action::Type(kList, "x")}, "", "control 110 cannot be typed into"},
      {"a menu choice without a menu", {Action::Menu(5)}, "", "no menu is open"},
      {"a page without pages", {Action::Page(1)}, "", "the dialog has no pages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scripted script{c.actions};
    dialog::ScopedDialogHandler handler(std::ref(script));
    SampleDialog dlg;
    const int result = dlg.DoModal();
    std::vector<std::string> log(dlg.log.begin() + 1, dlg.log.end());
    // Whatever did not close the dialog, nobody answering cancels it.
    std::string expected = c.log;
    if (result == dialog::kIdCancel && expected.find("cancel") == std::string::npos)
      expected += std::string(expected.empty() ? "" : ", ") + "command 2, cancel";
    EXPECT_EQ(Joined(log), expected);
    // The snapshot after the last action, when the dialog was still open.
    if (script.seen.size() > c.actions.size())
      EXPECT_EQ(script.seen[c.actions.size()].refused, c.refused);
    else
      EXPECT_STREQ(c.refused, "");
  }
}

// The state after the actions: the radio group, the selection, the boxes.
TEST(ModalDialog, ControlsKeepWhatTheActionsLeft) {
  Scripted script{{Action::Press(kRadioB), Action::Select(kList, 2), Action::Type(kName, "hong"),
                   Action::Type(kPassword, "first"), Action::Type(kPassword, "s3cret"), Action::Press(dialog::kIdOk)}};
  dialog::ScopedDialogHandler handler(std::ref(script));
  SampleDialog dlg;
  ASSERT_EQ(dlg.DoModal(), dialog::kIdOk);
  EXPECT_EQ(dlg.GetRadio(kRadioA), 1);
  EXPECT_FALSE(dlg.IsChecked(kRadioA));
  EXPECT_EQ(dlg.List(kList)->Selected(), 2);
  EXPECT_EQ(*dlg.List(kList)->Data<std::string>(2), "data:park");
  EXPECT_EQ(dlg.Text(kName), "hong");
  SecretText password;
  dlg.ReadSecret(kPassword, &password);
  EXPECT_EQ(password.view(), "s3cret");
  const Snapshot& last = script.seen.back();
  EXPECT_EQ(last.Find(kRadioB)->checked, true);
  EXPECT_EQ(last.Find(kList)->selected, 2);
  EXPECT_EQ(last.Find(kList)->rows[2].cells, (std::vector<std::string>{"park", "2013-03-03"}));
  EXPECT_EQ(last.focus, kPassword);
}

// A password never reaches the host: its box shows one mark per character
// (a double-byte character is one), in the snapshot and in its account.
TEST(ModalDialog, PasswordsAreMaskedInSnapshots) {
  const std::string secret = "pa\xB0\xA1ss";   // "pa가ss" in code page 949
  Scripted script{{Action::Type(kPassword, secret), Action::Press(dialog::kIdCancel)}};
  dialog::ScopedDialogHandler handler(std::ref(script));
  SampleDialog dlg;
  dlg.DoModal();
  const Snapshot& after = script.seen.back();
  EXPECT_EQ(after.Find(kPassword)->text, "*****");
  EXPECT_EQ(dialog::Describe(after).find("pa\xB0\xA1"), std::string::npos) << dialog::Describe(after);
  EXPECT_EQ(dialog::RequestFor(after).lines, (std::vector<std::string>{"Password:"}));
}

// A message box opened by a handler is a dialog of its own, over the first;
// the first goes on once it closes.
TEST(ModalDialog, MessageBoxesOpenOverTheDialog) {
  Scripted script{{Action::Press(dialog::kIdOk), Action::PressLabel("\xC8\xAE\xC0\xCE"),   // "확인"
                   Action::Type(kPassword, "pw"), Action::Press(dialog::kIdOk)}};
  dialog::ScopedDialogHandler handler(std::ref(script));
  SampleDialog dlg;
  EXPECT_EQ(dlg.DoModal(), dialog::kIdOk);
  EXPECT_EQ(Joined(dlg.log), "init, command 1, box 1, edit 111:-1, command 1");
  ASSERT_EQ(script.seen.size(), 4u);
  const Snapshot& box = script.seen[1];
  EXPECT_EQ(box.template_id, 0);
  EXPECT_EQ(box.caption, "Warning");
  EXPECT_EQ(box.depth, 1);
  EXPECT_EQ(box.owner_template, kTemplate);
  ASSERT_NE(box.Find(dialog::kIdOk), nullptr);
  EXPECT_EQ(box.controls[0].text, "exclamation");
  EXPECT_EQ(box.controls[1].text, "No password");
  EXPECT_EQ(script.seen[2].depth, 0);
}

// Every dialog ends: nobody answering cancels it; so does a handler that
// keeps answering without closing it.
TEST(ModalDialog, EveryDialogEnds) {
  {
    SampleDialog dlg;
    EXPECT_EQ(dlg.DoModal(), dialog::kIdCancel);
    EXPECT_EQ(Joined(dlg.log), "init, command 2, cancel");
  }
  {
    int asked = 0;
    dialog::ScopedDialogHandler handler([&](const Snapshot&) {
      ++asked;
      return Action::Press(kRadioB);
    });
    SampleDialog dlg;
    EXPECT_EQ(dlg.DoModal(), dialog::kIdCancel);
    EXPECT_EQ(asked, 1000);
    EXPECT_EQ(dlg.log.back(), "cancel");
  }
  {
    // A dialog whose Cancel does not close it is closed all the same.
    struct Stubborn : SampleDialog {
      void OnCancel() override { log.push_back("stays"); }
    } dlg;
    EXPECT_EQ(dlg.DoModal(), dialog::kIdCancel);
    EXPECT_EQ(dlg.log.back(), "stays");
  }
}

// A handler of the older kind sees the caption, texts and buttons, and its
// button id presses that button.
TEST(ModalDialog, ButtonsOnlyHandlersStillAnswer) {
  std::vector<dialog::DialogRequest> seen;
  dialog::ScopedDialogHandler handler([&](const dialog::DialogRequest& r) {
    seen.push_back(r);
    return dialog::kIdCancel;
  });
  SampleDialog dlg;
  EXPECT_EQ(dlg.DoModal(), dialog::kIdCancel);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].template_id, kTemplate);
  EXPECT_EQ(seen[0].caption, "Sample");
  EXPECT_EQ(seen[0].lines, (std::vector<std::string>{"Password:"}));
  ASSERT_EQ(seen[0].buttons.size(), 2u);   // the disabled and the hidden one are not offered
  EXPECT_EQ(seen[0].buttons[0].label, "OK");
  EXPECT_EQ(seen[0].default_button, dialog::kIdOk);
}

// A tracked pop-up menu waits for a menu choice; anything else dismisses it.
// A posted command arrives after the handler that posted it has returned.
TEST(ModalDialog, PopupMenusAndPostedCommands) {
  struct Case {
    const char* name;
    Action answer;
    const char* log;
  };
  const Case cases[] = {
      {"by id", Action::Menu(32772), "context 113, menu 32772, command 32772"},
      {"by text", Action::MenuText("E:"), "context 113, menu 32772, command 32772"},
      {"a disabled item", Action::Menu(32773), "context 113, menu 0"},
      {"dismissed", Action::Menu(0), "context 113, menu 0"},
      {"another action dismisses it", Action::Press(kRadioB), "context 113, menu 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scripted script{{Action::Context(kCombo), c.answer}};
    dialog::ScopedDialogHandler handler(std::ref(script));
    SampleDialog dlg;
    dlg.on_context = [](SampleDialog& d) {
      const int id = d.TrackPopupMenu({{32771, "D:", true, true}, {0, "", false, true}, {32772, "E:", false, true},
                                       {32773, "F:", false, false}});
      d.log.push_back("menu " + std::to_string(id));
      if (id) d.PostCommand(id);
    };
    dlg.DoModal();
    std::vector<std::string> log(dlg.log.begin() + 1, dlg.log.end() - 2);   // drop init and the cancel
    EXPECT_EQ(Joined(log), c.log);
    const Snapshot& menu = script.seen[1];
    EXPECT_TRUE(menu.menu_open);
    ASSERT_EQ(menu.menu.size(), 4u);
    EXPECT_TRUE(menu.menu[0].checked);
    EXPECT_FALSE(menu.menu[3].enabled);
    EXPECT_FALSE(script.seen[2].menu_open);
  }
}

// Hooks see the mouse and keys of every action and the window messages of
// the dialog; a swallowed key is not applied.
TEST(ModalDialog, InputHooksSeeActionsAndWindowMessages) {
  using Kind = dialog::InputEvent::Kind;
  std::vector<std::string> seen;
  const int hook = dialog::AddInputHook([&](const dialog::InputEvent& e) {
    switch (e.kind) {
      case Kind::kKeyDown: seen.push_back("key " + std::to_string(e.key)); return e.key == dialog::vk::kEscape;
      case Kind::kMouseDown: seen.push_back("mouse " + std::to_string(e.button)); break;
      case Kind::kActivate: seen.push_back(std::string(e.active ? "active " : "inactive ") + std::to_string(e.dialog->template_id())); break;
      case Kind::kEnterMenuLoop: seen.push_back("menu loop"); break;
      case Kind::kCommand: seen.push_back("posted"); break;
      case Kind::kSysCommand: seen.push_back("close box"); break;
      case Kind::kDestroy: seen.push_back("destroyed " + std::to_string(e.dialog->template_id())); break;
    }
    return false;
  });
  Scripted script{{Action::Key(dialog::vk::kEscape), Action::Type(kName, "x"), Action::Context(kList),
                   Action::Menu(7), Action::Press(dialog::kIdOk), Action::Press(dialog::kIdOk)}};
  dialog::ScopedDialogHandler handler(std::ref(script));
  SampleDialog dlg;
  dlg.on_context = [](SampleDialog& d) { d.PostCommand(d.TrackPopupMenu({{7, "seven"}})); };
  dlg.DoModal();
  dialog::RemoveInputHook(hook);
  EXPECT_EQ(Joined(seen),
            "key 27, key 0, mouse 1, menu loop, mouse 0, posted, mouse 0, inactive 500, destroyed 0, active 500, "
            "destroyed 500");
  EXPECT_EQ(dlg.log[1], "edit 112:-1");   // Esc was swallowed: nothing cancelled
}

// Events are reported once, in the next snapshot.
TEST(ModalDialog, EventsAppearOnceInTheNextSnapshot) {
  struct WithBalloon : SampleDialog {
    bool OnInitDialog() override {
      SampleDialog::OnInitDialog();
      dialog::Event e;
      e.kind = dialog::Event::Kind::kBalloonShown;
      e.control = kList;
      e.title = "expires";
      AddEvent(e);
      return true;
    }
  } dlg;
  Scripted script{{Action::Press(kRadioB)}};
  dialog::ScopedDialogHandler handler(std::ref(script));
  dlg.DoModal();
  ASSERT_EQ(script.seen.size(), 2u);
  ASSERT_EQ(script.seen[0].events.size(), 1u);
  EXPECT_EQ(script.seen[0].events[0].title, "expires");
  EXPECT_TRUE(script.seen[1].events.empty());
}

// Sorting moves data and selection with their rows; cells have fixed pixel
// places below the heading.
TEST(ModalDialog, ListRowsSortWithTheirDataAndSelection) {
  SampleDialog dlg;
  Scripted script{{Action::Select(kList, 0)}};
  dialog::ScopedDialogHandler handler(std::ref(script));
  dlg.DoModal();
  dialog::ListView* list = dlg.List(kList);
  ASSERT_EQ(list->Selected(), 0);
  list->Sort([&](int a, int b) { return list->Cell(a, 1) < list->Cell(b, 1); });
  EXPECT_EQ(list->Cell(0, 0), "lee");
  EXPECT_EQ(list->Cell(1, 0), "kim");
  EXPECT_EQ(list->Selected(), 1);
  EXPECT_EQ(*list->Data<std::string>(1), "data:kim");
  // The list sits at (10,20) dialog units: (15,32) pixels; column 1 starts
  // after column 0's 60 pixels, row 1 below the 20-pixel heading and row 0.
  const dialog::Rect cell = list->CellRect(1, 1);
  EXPECT_EQ(cell.left, 15 + 60);
  EXPECT_EQ(cell.top, 32 + 20 + 17);
  EXPECT_EQ(cell.width(), 40);
}

constexpr int kSheet = 600, kPage1 = 601, kPage2 = 602;
constexpr int kFieldList = 273, kFieldBox = 274;

class DetailsPage : public dialog::ModalDialog {
 public:
  explicit DetailsPage(std::vector<std::string>* log) : ModalDialog(kPage2, ""), log_(log) {
    AddControls({{kFieldList, ControlKind::kList, "", {}, 0}, {kFieldBox, ControlKind::kEdit, "", {}, dialog::style::kReadOnly}});
  }

 protected:
  bool OnInitDialog() override {
    log_->push_back("details init");
    List(kFieldList)->SetColumns({{"Field", 120}, {"Value", 200}});
    List(kFieldList)->InsertRow(0, 0, "version");
    List(kFieldList)->SetCell(0, 1, "V3");
    return true;
  }
  void OnSetActive() override { log_->push_back("details shown"); }
  void OnNotify(const dialog::Notification& n) override {
    if (n.code == dialog::Notification::Code::kClick) SetText(kFieldBox, List(kFieldList)->Cell(n.index, 1));
  }

 private:
  std::vector<std::string>* log_;
};

// A property sheet shows one page at a time; a page is set up when it is
// first shown and answers actions on its controls while shown.
TEST(ModalDialog, PropertySheetPages) {
  std::vector<std::string> log;
  dialog::ModalDialog general(kPage1, "");
  general.AddControl({228, ControlKind::kImage, "valid", {}, 0});
  DetailsPage details(&log);
  dialog::PropertySheet sheet(kSheet, "Certificate");
  sheet.AddControl({dialog::kIdOk, ControlKind::kButton, "OK", {}, dialog::style::kDefault});
  sheet.AddPage(&general, "General");
  sheet.AddPage(&details, "Details");
  Scripted script{{Action::Select(kFieldList, 0), Action::PageTitle("Details"), Action::Select(kFieldList, 0),
                   Action::Type(kFieldBox, "x"), Action::Page(7), Action::Press(dialog::kIdOk)}};
  dialog::ScopedDialogHandler handler(std::ref(script));
  EXPECT_EQ(sheet.DoModal(), dialog::kIdOk);
  EXPECT_EQ(Joined(log), "details init, details shown");
  ASSERT_EQ(script.seen.size(), 6u);
  EXPECT_EQ(script.seen[0].pages, (std::vector<std::string>{"General", "Details"}));
  EXPECT_EQ(script.seen[0].page, 0);
  EXPECT_EQ(script.seen[0].controls[0].id, 228);
  EXPECT_EQ(script.seen[1].refused, "no control 273");   // not on the shown page
  EXPECT_EQ(script.seen[2].page, 1);
  EXPECT_EQ(script.seen[3].Find(kFieldBox)->text, "V3");
  EXPECT_EQ(script.seen[4].refused, "control 274 cannot be typed into");
  EXPECT_EQ(script.seen[5].refused, "no page 7");
  EXPECT_EQ(script.seen[5].controls.back().id, dialog::kIdOk);
}

}  // namespace
