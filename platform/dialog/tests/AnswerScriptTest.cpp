// The answer script: how its lines read, and how dialogs take them when no
// handler answers.
#include "AnswerScript.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "Dialog.h"
#include "TestSupport.h"

namespace {

using dialog::ActionKind;
using namespace std::string_view_literals;

// Each case is parsed as a script of its own and must give exactly one line. A "*" dialog reads as
// template id -1, and a bare number after key is the key code itself, so "key 16" gives 16 while
// "key esc" gives 0x1B.
TEST(AnswerScript, ReadsEachVerb) {
  struct Case {
    const char* line;
    int template_id;
    ActionKind kind;
    int control;
    int index;
    const char* label;   // code page 949
    const char* text;
  };
  const Case cases[] = {
      {"1001 press 1", 1001, ActionKind::kPress, 1, -1, "", ""},
      {"0 press \"확인\"", 0, ActionKind::kPress, 0, -1, "\xC8\xAE\xC0\xCE", ""},
      {"* select 203 2", -1, ActionKind::kSelect, 203, 2, "", ""},
      {"1001 select 203 \"홍길동\"  # by name", 1001, ActionKind::kSelect, 203, -1, "\xC8\xAB\xB1\xE6\xB5\xBF", ""},
      {"\t1001  activate\t203 0", 1001, ActionKind::kActivate, 203, 0, "", ""},
      {"1001 type 208 \"a \\\"q\\\" \\\\ b\"", 1001, ActionKind::kType, 208, -1, "", "a \"q\" \\ b"},
      {"1001 type 208 \"\"", 1001, ActionKind::kType, 208, -1, "", ""},
      {"1001 menu 32771", 1001, ActionKind::kMenu, 0, 32771, "", ""},
      {"1001 menu \"E:\"", 1001, ActionKind::kMenu, 0, -1, "E:", ""},
      {"9 page 1", 9, ActionKind::kPage, 0, 1, "", ""},
      {"9 page \"general\"", 9, ActionKind::kPage, 0, -1, "general", ""},
      {"* key esc", -1, ActionKind::kKey, 0, 0x1B, "", ""},
      {"* key f24", -1, ActionKind::kKey, 0, 0x87, "", ""},
      {"* key 16", -1, ActionKind::kKey, 0, 16, "", ""},
      {"1001 context 204", 1001, ActionKind::kContext, 204, -1, "", ""},
      {"1001 header 203 3", 1001, ActionKind::kHeader, 203, 3, "", ""},
      {"1001 cancel", 1001, ActionKind::kPress, 2, -1, "", ""},
      {"2147483647 press 2147483647\r", 2147483647, ActionKind::kPress, 2147483647, -1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<dialog::ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(dialog::ParseAnswerScript(c.line, &lines, &error)) << error;
    ASSERT_EQ(lines.size(), 1u);
    const dialog::Action& a = lines[0].action;
    EXPECT_EQ(lines[0].template_id, c.template_id);
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.control, c.control);
    EXPECT_EQ(a.index, c.index);
    EXPECT_EQ(a.label, c.label);
    // In these cases only type fills text; the quoted arguments of press, select, menu and page
    // land in label instead.
    EXPECT_EQ(a.text.view(), c.text);
  }
}

// A bad line spoils the whole script, and the error names it.
TEST(AnswerScript, RefusesBadLinesByNumber) {
  struct Case {
    std::string_view script;
    const char* error;
  };
  const Case cases[] = {
      {"1001 press 1\n\n# fine\n1001 pres 1\n", "line 4: unknown verb \"pres\""},
      {"press 1", "line 1: a number was expected"},
      {"1001press 1", "line 1: a number was expected"},
      {"*press 1", "line 1: a dialog id or \"*\" was expected"},
      {"1001", "line 1: a blank must follow the dialog"},
      {"1001 press", "line 1: an argument is missing"},
      {"1001 press # 1", "line 1: an argument is missing"},
      {"1001 select 203", "line 1: an argument is missing"},
      {"1001 select \"list\" 0", "line 1: a number was expected"},
      {"1001 type 208 secret", "line 1: a quoted text was expected"},
      {"1001 type 208 \"open", "line 1: a quoted text is not closed"},
      {"1001 type 208 \"bad \\q\"", "line 1: unknown escape in a quoted text"},
      {"1001 type 208 \"tail\\", "line 1: a quoted text is not closed"},
      {"1001 press 2147483648", "line 1: number out of range"},
      {"1001 press -1", "line 1: a number was expected"},
      {"1001 press 1x", "line 1: a number was expected"},
      {"1001 press 1 2", "line 1: unexpected text after the action"},
      {"* key f25", "line 1: unknown key"},
      {"* key escape", "line 1: unknown key"},
      {"1001 cancel now", "line 1: unexpected text after the action"},
      {"1001 press 1\n1001 type 208 \"a\0b\""sv, "line 2: a NUL byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script));
    std::vector<dialog::ScriptLine> lines;
    std::string error;
    EXPECT_FALSE(dialog::ParseAnswerScript(c.script, &lines, &error));
    EXPECT_EQ(error, c.error);
  }
  std::vector<dialog::ScriptLine> lines;
  std::string error;
  // The explicit length 19 keeps the embedded NUL in the std::string; built from the char pointer
  // alone, the text would end at the NUL and parse cleanly.
  EXPECT_FALSE(dialog::ParseAnswerScript(std::string("1001 type 208 \"a\0b\"", 19), &lines, &error));
  EXPECT_EQ(error, "line 1: a NUL byte");
}

// 700 is the dialog id the script lines below name, and 10 is the edit box they type into.
constexpr int kTemplate = 700;
constexpr int kBox = 10;

// A dialog whose OK asks a question first; it logs the texts it was given.
class Asking : public dialog::ModalDialog {
 public:
  Asking() : ModalDialog(kTemplate, "Asking") {
    AddControls({{kBox, dialog::ControlKind::kEdit, "", {}, 0},
                 {dialog::kIdOk, dialog::ControlKind::kButton, "OK", {}, dialog::style::kDefault},
                 {dialog::kIdCancel, dialog::ControlKind::kButton, "Cancel", {}, 0}});
  }
  std::vector<std::string> log;

 protected:
  // OK opens a Yes/No message box, which is template 0 in the scripts, and logs the box text with
  // the answer. Only Yes ends the dialog, so after No it stays open for the script's next line.
  void OnOK() override {
    const int answer = MessageBox("Sure?", "Question", dialog::kMbYesNo);
    log.push_back(Text(kBox) + " " + std::to_string(answer));
    if (answer == dialog::kIdYes) EndDialog(dialog::kIdOk);
  }
};

// Writes the script to a scratch file, names it in the setting and restarts the script. The
// destructor clears the setting and restarts again, so the following case starts with no script.
struct ScriptFile {
  explicit ScriptFile(const std::string& text) {
    const std::string path = testing_support::ScratchDir("answer_script") + "/answers.txt";
    testing_support::WriteFile(path, text);
    setenv(dialog::kAnswerScriptSetting, path.c_str(), 1);
    dialog::RestartAnswerScript();
  }
  ~ScriptFile() {
    unsetenv(dialog::kAnswerScriptSetting);
    dialog::RestartAnswerScript();
  }
};

// Without a handler the script answers, line by line, each line only the
// dialog it names; a line for another dialog waits, and the dialog that was
// not answered is cancelled (a message box takes its default button).
TEST(AnswerScript, DialogsTakeTheirLinesInOrder) {
  struct Case {
    const char* name;
    const char* script;
    int result;
    const char* log;
  };
  // In the second case, the box gets No (7) and logs " 7" because the edit box is empty. "*" then
  // matches dialog 700, OK reopens the box, and Yes (6) ends the dialog with OK. In the fourth
  // case the 701 line blocks the 700 line behind it, so OnOK never runs.
  const Case cases[] = {
      {"typed, asked, confirmed", "700 type 10 \"한\"\n700 press 1\n0 press 6\n", dialog::kIdOk, "\xC7\xD1 6|"},
      {"first No, then Yes", "700 press 1\n0 press \"아니요\"\n* press 1\n* press \"예\"\n", dialog::kIdOk, " 7| 6|"},
      {"a line for another dialog waits: the box takes its default button (Yes)",
       "700 press 1\n701 press 1\n", dialog::kIdOk, " 6|"},
      {"a line for another dialog waits, and so do the lines after it",
       "701 press 1\n700 press 1\n", dialog::kIdCancel, ""},
      {"script ends: cancelled", "700 type 10 \"x\"\n", dialog::kIdCancel, ""},
      {"a bad script is not used at all", "700 type 10 \"x\"\n700 press 1\n700 pres 1\n", dialog::kIdCancel, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptFile file(c.script);
    Asking dlg;
    EXPECT_EQ(dlg.DoModal(), c.result);
    std::string log;
    for (const auto& l : dlg.log) log += l + "|";
    EXPECT_EQ(log, c.log);
  }
}

// A handler comes first; when it passes (Action::None), the script answers.
TEST(AnswerScript, HandlerFirstThenScript) {
  ScriptFile file("700 type 10 \"from script\"\n700 press 1\n0 press 6\n");
  int asked = 0;
  // The handler answers only the message box, with No; for dialog 700 it returns None, which hands
  // the snapshot to the script.
  dialog::ScopedDialogHandler handler([&](const dialog::Snapshot& s) {
    ++asked;
    return s.template_id == 0 ? dialog::Action::Press(dialog::kIdNo) : dialog::Action::None();
  });
  Asking dlg;
  EXPECT_EQ(dlg.DoModal(), dialog::kIdCancel);
  // The box got No from the handler; the script's "0 press 6" was never
  // reached, so the dialog waited on it and was cancelled.
  ASSERT_EQ(dlg.log.size(), 1u);
  EXPECT_EQ(dlg.log[0], "from script 7");
  // Four snapshots are asked for. The script types, then presses OK, and the handler answers the
  // box. Dialog 700 then asks again, the handler passes, and the script's next line is for dialog
  // 0, so the dialog is cancelled.
  EXPECT_EQ(asked, 4);
}

// A script the setting names but that cannot be read is not used.
TEST(AnswerScript, UnreadableScriptIsNotUsed) {
  const std::string dir = testing_support::ScratchDir("answer_script_dir");
  // ScratchDir gives a folder, so the setting names something that exists but cannot be read as a
  // script.
  setenv(dialog::kAnswerScriptSetting, dir.c_str(), 1);   // a folder
  dialog::RestartAnswerScript();
  Asking dlg;
  EXPECT_EQ(dlg.DoModal(), dialog::kIdCancel);
  EXPECT_TRUE(dlg.log.empty());
  unsetenv(dialog::kAnswerScriptSetting);
  dialog::RestartAnswerScript();
}

}  // namespace
