// The prompt through which the token and card media ask for a PIN they were
// not given: a modal dialog without parent, with a message line the caller
// sets, a password box and OK / Cancel.
#pragma once

#include <string>

#include "ModalDialog.h"
#include "SecretText.h"

class CPinDlg : public dialog::ModalDialog {
 public:
  enum { kTemplate = 198, kIconMode1 = 199, kIconMode2 = 198 };
  enum { kPinEdit = 1000, kIcon = 1001, kMessage = 1002 };

  CPinDlg();

  int mode = 2;
  std::string message;   // code page 949; empty keeps the template's line

  // After IDOK: the PIN typed, at most kMaxPinLength characters.
  const SecretText& pin() const { return pin_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::string icon_;
  SecretText pin_;
};

// Asks for a PIN with `message` in the dialog's mode (its icon): 0 with the
// PIN, -1 when the prompt was cancelled (pin untouched).
int AskPin(const std::string& message, SecretText* pin, int mode = 2);
