/*
 * Builds the PIN prompt from a control list, sets its icon from the mode when it opens, and on OK
 * accepts only a PIN that is not empty and no longer than kMaxPinLength. AskPin runs the dialog
 * modally and copies the accepted PIN out.
 */
#include "CPinDlg.h"

#include "CKeyStorage.h"
#include "Dialog.h"
#include "internal/Messages.h"

using dialog::ControlKind;

CPinDlg::CPinDlg() : ModalDialog(kTemplate, "PIN") {
  AddControls({
      {kIcon, ControlKind::kImage, "", {7, 7, 27, 27}, 0},
      {kMessage, ControlKind::kText, "", {35, 7, 200, 27}, 0},
      {dialog::kIdStatic, ControlKind::kText, "PIN", {7, 36, 35, 46}, 0},
      {kPinEdit, ControlKind::kPassword, "", {40, 34, 200, 46}, 0},
      {dialog::kIdOk, ControlKind::kButton, certui::Text(certui::Message::kOk), {90, 56, 140, 70}, dialog::style::kDefault},
      {dialog::kIdCancel, ControlKind::kButton, certui::Text(certui::Message::kCancel), {150, 56, 200, 70}, 0},
  });
}

bool CPinDlg::OnInitDialog() {
  // Mode 1 gets "icon 199"; every other mode, including the default 2, gets "icon 198".
  icon_ = mode == 1 ? "icon 199" : "icon 198";
  SetText(kIcon, icon_);
  if (!message.empty()) SetText(kMessage, message);
  return true;
}

void CPinDlg::OnOK() {
  SecretText typed;
  ReadSecret(kPinEdit, &typed);
  if (typed.empty()) {
    MessageBox(certui::Text(certui::Message::kEnterPin), certui::Text(certui::Message::kNotice),
               dialog::kMbOk | dialog::kMbIconInformation);
    SetFocus(kPinEdit);
    return;
  }
  // A cut PIN would fail the login and count against the token's tries:
  // a longer one is refused and asked for again.
  if (typed.size() > kMaxPinLength) {
    MessageBox(certui::Text(certui::Message::kPinTooLong), certui::Text(certui::Message::kNotice),
               dialog::kMbOk | dialog::kMbIconInformation);
    SetText(kPinEdit, "");
    SetFocus(kPinEdit);
    return;
  }
  // The PIN is kept only after it passes both checks, so pin() after IDOK never holds an empty or
  // overlong entry.
  pin_ = std::move(typed);
  EndDialog(dialog::kIdOk);
}

int AskPin(const std::string& message, SecretText* pin, int mode) {
  CPinDlg dlg;
  dlg.mode = mode;
  dlg.message = message;
  // A null `pin` is reported as -1, like a cancel, even when OK was pressed.
  if (dlg.DoModal() != dialog::kIdOk || !pin) return -1;
  *pin = dlg.pin();
  return 0;
}
