// The expiry balloon's key and mouse rules and its life over a dialog, and
// the caption line's geometry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Dialog.h"
#include "ScriptedDialogs.h"
#include "ExpiryBalloon.h"
#include "CGroupLine.h"
#include "ModalDialog.h"
#include "Registry.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

using dialog::Action;
using dialog::Event;
using dialog::Snapshot;
namespace vk = dialog::vk;

TEST(ExpiryBalloon, KeyRules) {
  struct Case {
    const char* name;
    int key;
    bool closes, swallowed;
  };
  const Case cases[] = {
      {"Tab", vk::kTab, true, true},       {"Enter", vk::kReturn, true, true},  {"Esc", vk::kEscape, true, true},
      {"Left", vk::kLeft, true, true},     {"Down", vk::kDown, true, true},     {"F1", vk::kF1, true, true},
      {"F24", vk::kF24, true, true},       {"Shift", vk::kShift, false, false}, {"Ctrl", vk::kControl, false, false},
      {"Alt", vk::kMenu, false, false},    {"A", 'A', true, false},             {"Space", vk::kSpace, true, false},
      {"typing", vk::kCharacter, true, false}, {"F25", vk::kF24 + 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const certpick::BalloonKeyRule rule = certpick::BalloonRuleForKey(c.key);
    EXPECT_EQ(rule.closes, c.closes);
    EXPECT_EQ(rule.swallowed, c.swallowed);
  }
}

constexpr int kList = 10, kShow = 11, kBox = 12;

// A dialog whose button 11 shows a balloon over its list.
class BalloonDialog : public dialog::ModalDialog {
 public:
  std::string title = "expires soon";
  BalloonDialog() : ModalDialog(900, "Balloons") {
    AddControls({{kList, dialog::ControlKind::kList, "", {10, 10, 100, 100}, 0},
                 {kShow, dialog::ControlKind::kButton, "Show", {}, 0},
                 {kBox, dialog::ControlKind::kEdit, "", {}, 0},
                 {dialog::kIdCancel, dialog::ControlKind::kButton, "Cancel", {}, 0}});
  }

 protected:
  void OnCommand(int id) override {
    if (id == kShow) certpick::ShowExpiryBalloon(this, kList, title, {40, 50, 60, 70});
    else ModalDialog::OnCommand(id);
  }
};

using Scripted = testing_support::ScriptedDialogs;

std::string Events(const Snapshot& s) {
  std::string out;
  for (const Event& e : s.events) out += e.kind == Event::Kind::kBalloonShown ? "shown " : "closed ";
  return out;
}

// What each input does to a shown balloon, and to the dialog under it.
TEST(ExpiryBalloon, ClosesOnInputAndSwallowsItsKeys) {
  struct Case {
    const char* name;
    Action input;
    const char* events;   // in the snapshot after the input
    bool dialog_open;
  };
  const Case cases[] = {
      {"Shift leaves it open", Action::Key(vk::kShift), "", true},
      {"Esc closes it, not the dialog", Action::Key(vk::kEscape), "closed ", true},
      {"typing closes it and is typed", Action::Type(kBox, "x"), "closed ", true},
      {"a click closes it", Action::Select(kList, 0), "closed ", true},
      {"a right click closes it", Action::Context(kList), "closed ", true},
      {"showing another closes the first", Action::Press(kShow), "closed shown ", true},
      {"the close box closes it and the dialog", Action::Cancel(), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scripted script({Action::Press(kShow), c.input, Action::Cancel()});
    dialog::ScopedDialogHandler handler(std::ref(script));
    BalloonDialog dlg;
    dlg.List(kList)->SetColumns({{"a", 50}});
    dlg.List(kList)->InsertRow(0, 0, "row");
    dlg.DoModal();
    ASSERT_GE(script.seen.size(), 2u);
    EXPECT_EQ(Events(script.seen[1]), "shown ");
    if (c.dialog_open) {
      ASSERT_EQ(script.seen.size(), 3u);
      EXPECT_EQ(Events(script.seen[2]), c.events);
      if (c.input.kind == dialog::ActionKind::kType) {
        EXPECT_EQ(script.seen[2].Find(kBox)->text, "x");
      }
    } else {
      EXPECT_EQ(script.seen.size(), 2u);
    }
    EXPECT_FALSE(certpick::ExpiryBalloonShown());
  }
}

// The balloon shows title, body and anchor; with balloon tips off for the
// user it is a plain rectangular tip. Its texts keep their bounds.
TEST(ExpiryBalloon, ShowsItsTextsAtTheAnchor) {
  for (const bool tips_on : {true, false}) {
    SCOPED_TRACE(tips_on ? "balloon tips on" : "balloon tips off");
    winpath::Machine m;
    m.root = testing_support::ScratchDir("balloon_tips");
    winpath::ScopedMachine scoped(m);
    if (!tips_on) {
      const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
      ASSERT_TRUE(winpath::registry::CreateKey(winpath::Hive::kCurrentUser, key));
      ASSERT_TRUE(winpath::registry::SetDword(winpath::Hive::kCurrentUser, key, "EnableBalloonTips", 0));
    }
    Scripted script({Action::Press(kShow), Action::Cancel()});
    dialog::ScopedDialogHandler handler(std::ref(script));
    BalloonDialog dlg;
    // 497 bytes, then a double-byte character that would end past the bound.
    dlg.title = std::string(497, 'x') + "\xB0\xA1" + "tail";
    dlg.DoModal();
    ASSERT_EQ(script.seen[1].events.size(), 1u);
    const Event& e = script.seen[1].events[0];
    EXPECT_EQ(e.kind, Event::Kind::kBalloonShown);
    EXPECT_EQ(e.control, kList);
    EXPECT_EQ(e.title, std::string(497, 'x'));
    EXPECT_EQ(e.text, testing_support::Cp949("인증서 만료일 이전에 인증서를 갱신하시기 바랍니다."));
    EXPECT_EQ(e.x, 40);
    EXPECT_EQ(e.y, 50);
    EXPECT_EQ(e.balloon_style, tips_on);
  }
}

// A balloon whose dialog goes away goes with it, however the dialog ends;
// without a dialog nothing shows.
TEST(ExpiryBalloon, NeverOutlivesItsDialog) {
  bool shown_while_open = false;
  Scripted script({Action::Press(kShow)});   // then nobody answers: cancelled
  dialog::ScopedDialogHandler handler([&](const Snapshot& s) {
    shown_while_open = shown_while_open || certpick::ExpiryBalloonShown();
    return script(s);
  });
  BalloonDialog dlg;
  dlg.DoModal();
  EXPECT_TRUE(shown_while_open);
  EXPECT_FALSE(certpick::ExpiryBalloonShown());
  certpick::ShowExpiryBalloon(nullptr, kList, "t", {});
  EXPECT_FALSE(certpick::ExpiryBalloonShown());
  certpick::CloseExpiryBalloon();   // harmless without one
}

// Where the caption line puts its text and its lines.
TEST(GroupLine, Geometry) {
  using certpick::TextAlign;
  struct Case {
    const char* name;
    TextAlign align;
    bool centre_vertically, themed;
    dialog::Rect text;
    std::vector<std::vector<int>> lines;   // left, right, y
  };
  // A 200 x 20 control, a 60 x 12 text: half a text height is 6.
  const Case cases[] = {
      {"left", TextAlign::kLeft, false, false, {0, 0, 60, 12}, {{66, 200, 5}, {66, 200, 6}}},
      {"left, themed", TextAlign::kLeft, false, true, {0, 0, 60, 12}, {{66, 200, 6}}},
      {"right", TextAlign::kRight, false, true, {140, 0, 200, 12}, {{0, 134, 6}}},
      {"centred", TextAlign::kCenter, false, true, {70, 0, 130, 12}, {{0, 64, 6}, {136, 200, 6}}},
      {"centred vertically", TextAlign::kLeft, true, true, {0, 4, 60, 16}, {{66, 200, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const certpick::GroupLinePaint p =
        certpick::LayOutGroupLine(200, 20, 60, 12, c.align, c.centre_vertically, c.themed, true, false);
    EXPECT_EQ(p.text.left, c.text.left);
    EXPECT_EQ(p.text.top, c.text.top);
    EXPECT_EQ(p.text.right, c.text.right);
    EXPECT_EQ(p.text.bottom, c.text.bottom);
    std::vector<std::vector<int>> lines;
    for (const auto& l : p.lines) lines.push_back({l.left, l.right, l.y});
    EXPECT_EQ(lines, c.lines);
    for (const auto& l : p.lines) {
      if (c.themed) {
        EXPECT_EQ(l.colour, certpick::kThemedLine);
      }
    }
    if (!c.themed) {
      EXPECT_EQ(p.lines[0].colour, certpick::kButtonShadow);
      EXPECT_EQ(p.lines[1].colour, certpick::kButtonHighlight);
    }
  }
  // A text too wide for the control leaves no line.
  EXPECT_TRUE(certpick::LayOutGroupLine(50, 20, 60, 12, TextAlign::kLeft, false, true, true, false).lines.empty());
}

// Which text state is drawn: the theme's unless disabled (and the flag does
// not ask for it); the system's visual style decides when the mode follows it.
TEST(GroupLine, ThemeAndState) {
  struct Case {
    const char* name;
    int mode;
    const char* theme_active;   // null: no value
    bool enabled, themed_when_disabled;
    bool themed_text, disabled_text;
  };
  const Case cases[] = {
      {"follows the system: styles on", 0, nullptr, true, false, true, false},
      {"follows the system: styles off", 0, "0", true, false, false, false},
      {"never themed", 1, nullptr, true, false, false, false},
      {"always themed", 2, "0", true, false, true, false},
      {"disabled", 2, nullptr, false, false, false, true},
      {"disabled, themed all the same", 2, nullptr, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winpath::Machine m;
    m.root = testing_support::ScratchDir("group_line");
    winpath::ScopedMachine scoped(m);
    if (c.theme_active) {
      const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager";
      ASSERT_TRUE(winpath::registry::CreateKey(winpath::Hive::kCurrentUser, key));
      ASSERT_TRUE(winpath::registry::SetString(winpath::Hive::kCurrentUser, key, "ThemeActive", c.theme_active));
    }
    certpick::CGroupLine line;
    line.theme_mode = c.mode;
    line.themed_when_disabled = c.themed_when_disabled;
    const certpick::GroupLinePaint p = line.Paint(300, 13, "caption", c.enabled);
    EXPECT_EQ(p.themed_text, c.themed_text);
    EXPECT_EQ(p.disabled_text, c.disabled_text);
    EXPECT_EQ(p.lines.size(), line.IsThemed() ? 1u : 2u);
  }
}

}  // namespace
