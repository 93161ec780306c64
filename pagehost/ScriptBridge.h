// The page script's world: the engine, ActiveXObject, the pagehost object
// and the conversions between script values and VARIANTs.
#pragma once

#include <string>

#include "Dialog.h"

struct duk_hthread;

namespace pagehost {

class ScriptBridge {
 public:
  // `out_dir` is where pagehost.writeFile writes ("" : nowhere).
  explicit ScriptBridge(std::string out_dir);
  ~ScriptBridge();
  ScriptBridge(const ScriptBridge&) = delete;
  ScriptBridge& operator=(const ScriptBridge&) = delete;

  // Runs the page; false when it threw (the error is printed).
  bool Run(const std::string& name, const std::string& source);

  // The page's answer through pagehost.onDialog, when it set one and it
  // answered (Action::None() otherwise). The page sees the snapshot as an
  // object (texts in UTF-8) and answers a button id, a button's label, or an
  // action as an answer script writes it without the dialog ("select 203 0",
  // 'type 208 "pw"'); null or undefined passes the dialog on.
  dialog::Action AnswerDialog(const dialog::Snapshot& snapshot);

  const std::string& out_dir() const { return out_dir_; }
  // Prints the line and adds it to the page log; false when the log could
  // not keep it.
  bool Log(const std::string& line);

 private:
  duk_hthread* ctx_ = nullptr;
  std::string out_dir_;
};

}  // namespace pagehost
