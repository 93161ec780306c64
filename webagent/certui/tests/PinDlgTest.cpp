/*
 * Drives the PIN dialog through a scripted handler that answers each modal snapshot in turn and
 * records what it saw. The tests check that AskPin keeps asking until it gets a PIN of 1 to 31
 * characters. They also check that cancelling returns -1 without touching the caller's PIN, that
 * the edit box masks what is typed, and that mode 1 shows icon 199 instead of 198.
 */
#include "CPinDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dialog.h"
#include "TestSupport.h"

using dialog::Action;
using dialog::Snapshot;

namespace {

// Answers each waiting dialog with the next action and keeps what it saw.
struct Script {
  std::vector<Action> actions;
  std::vector<Snapshot> seen;
  size_t next = 0;
  Action operator()(const Snapshot& s) {
    seen.push_back(s);
    // Running out of actions cancels, so a dialog the script did not expect ends instead of
    // waiting.
    if (next >= actions.size()) return Action::Cancel();
    return actions[next++];
  }
};

}  // namespace

TEST(CPinDlg, AsksAgainForAnEmptyOrOverlongPin) {
  const std::string pin32(32, '1'), pin31(31, '1');
  Script script;
  // Each action answers one snapshot. seen[0] is the prompt, seen[1] the empty-PIN notice, and
  // seen[2] and seen[3] the prompt again. seen[4] is the length notice, and seen[5] is the prompt
  // with its box emptied.
  script.actions.push_back(Action::Press(dialog::kIdOk));               // empty
  script.actions.push_back(Action::Press(dialog::kIdOk));               // the notice
  script.actions.push_back(Action::Type(CPinDlg::kPinEdit, pin32));
  script.actions.push_back(Action::Press(dialog::kIdOk));               // too long
  script.actions.push_back(Action::Press(dialog::kIdOk));               // the notice
  script.actions.push_back(Action::Type(CPinDlg::kPinEdit, pin31));
  script.actions.push_back(Action::Press(dialog::kIdOk));
  dialog::ScopedDialogHandler handler([&](const Snapshot& s) { return script(s); });

  SecretText pin;
  ASSERT_EQ(AskPin(testing_support::Cp949("보안토큰 PIN을 입력하십시오."), &pin), 0);
  EXPECT_EQ(pin.view(), pin31);

  ASSERT_GE(script.seen.size(), 7u);
  const Snapshot& first = script.seen[0];
  EXPECT_EQ(first.template_id, 198);
  ASSERT_NE(first.Find(CPinDlg::kMessage), nullptr);
  EXPECT_EQ(first.Find(CPinDlg::kMessage)->text, testing_support::Cp949("보안토큰 PIN을 입력하십시오."));
  EXPECT_EQ(first.Find(CPinDlg::kIcon)->text, "icon 198");
  // The empty PIN's notice, over the prompt.
  EXPECT_EQ(script.seen[1].template_id, 0);
  EXPECT_EQ(script.seen[1].caption, testing_support::Cp949("알림"));
  EXPECT_NE(dialog::Describe(script.seen[1]).find(testing_support::Cp949("PIN을 입력하십시오.")), std::string::npos);
  EXPECT_EQ(script.seen[2].template_id, 198);
  EXPECT_EQ(script.seen[2].focus, CPinDlg::kPinEdit);
  // The overlong PIN's notice; the box is emptied, never cut.
  EXPECT_EQ(script.seen[4].template_id, 0);
  EXPECT_EQ(script.seen[5].Find(CPinDlg::kPinEdit)->text, "");
}

TEST(CPinDlg, CancelGivesNoPin) {
  Script script;
  script.actions.push_back(Action::Type(CPinDlg::kPinEdit, "1234"));
  script.actions.push_back(Action::Cancel());
  dialog::ScopedDialogHandler handler([&](const Snapshot& s) { return script(s); });
  // Starting from a known value shows that cancelling leaves the output untouched rather than
  // clearing it.
  SecretText pin("before");
  EXPECT_EQ(AskPin("", &pin), -1);
  EXPECT_EQ(pin.view(), "before");
  ASSERT_FALSE(script.seen.empty());
  // A password box shows stars only.
  ASSERT_GE(script.seen.size(), 2u);
  // Four typed characters show as four stars.
  EXPECT_EQ(script.seen[1].Find(CPinDlg::kPinEdit)->text, "****");
}

TEST(CPinDlg, ModeOneShowsTheOtherIcon) {
  Script script;
  dialog::ScopedDialogHandler handler([&](const Snapshot& s) { return script(s); });
  CPinDlg dlg;
  dlg.mode = 1;
  // With no actions, the script cancels the first dialog, so DoModal returns kIdCancel.
  EXPECT_EQ(dlg.DoModal(), dialog::kIdCancel);
  ASSERT_FALSE(script.seen.empty());
  EXPECT_EQ(script.seen[0].Find(CPinDlg::kIcon)->text, "icon 199");
}
