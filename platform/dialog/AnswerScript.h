// The answer script: actions for dialogs written down in advance, one a line,
// taken in order by the dialogs that wait while no handler answers them.
//
//   # comment (also after an action)
//   1001 select 203 "홍길동"     in dialog 1001, select the row with that cell
//   1001 type 208 "password"
//   1001 press 1
//   0 press "확인"               message boxes are dialog 0
//   * key esc                    "*": whichever dialog waits
//
// A line is the dialog's template id (or "*"), a verb and its arguments:
//   press <control>              a button, radio button or check box
//   select <control> <row>       a list row or combo item
//   activate <control> <row>     double-click a list row
//   type <control> <text>
//   menu <item>                  in the open pop-up menu; "menu 0" dismisses it
//   page <page>                  a property-sheet page
//   key <key>                    a virtual-key code or a name: esc, enter, tab,
//                                space, back, shift, ctrl, alt, left, right,
//                                up, down, f1 ... f24
//   context <control>            right-click
//   header <control> <column>    click a list heading
//   cancel                       the close box
// <control> is an id, or for press a button's text in quotes; <row>, <item>
// and <page> are an index (an item id for menu), or a text in quotes: the row
// with a cell of that text, the item or page of that title. Numbers are
// decimal, 0 to 2147483647. Texts are in double quotes, UTF-8, with \" \\ \n
// and \t; they are handed to the dialogs in code page 949.
//
// A line meant for another dialog than the one waiting is left for later
// (the waiting dialog is answered as if there were no script). A script with
// a line that cannot be read is not used at all: the error names the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Snapshot.h"

namespace dialog {

struct ScriptLine {
  int template_id = -1;   // -1: any dialog
  Action action;
  int line = 0;           // 1-based, for messages
};

// Reads a whole script: true with its actions, or false with `error` naming
// the first bad line.
BUNDLE_EXPORT bool ParseAnswerScript(std::string_view text, std::vector<ScriptLine>* out, std::string* error);

// Reads one action without the dialog field ("press 1", "select 203 0"), as
// a person types it at a terminal.
BUNDLE_EXPORT bool ParseAction(std::string_view text, Action* out, std::string* error);

}  // namespace dialog
