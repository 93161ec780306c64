/*
 * Offers the caller's drive entries in a drop-down list, selects the first one and, on OK, takes
 * the drive from between the parentheses of the chosen entry. With no entries, it says so and
 * cancels at once.
 */
#include "CSelectDiskDlg.h"

#include "Cp949.h"
#include "Dialog.h"
#include "internal/Messages.h"

using dialog::ControlKind;
using dialog::kIdStatic;

CSelectDiskDlg::CSelectDiskDlg() : ModalDialog(kTemplate, cp949::FromUtf8("디스크 선택")) {
  AddControls({
      {kIdStatic, ControlKind::kText,
       cp949::FromUtf8("인증서가 저장된 이동식 디스크를 선택한 후\r\n확인을 눌러주십시오."), {7, 11, 164, 32}, 0},
      {kIdStatic, ControlKind::kGroup, "", {7, 32, 164, 61}, 0},
      {kIdStatic, ControlKind::kText, cp949::FromUtf8("이동식 디스크 "), {18, 44, 65, 52}, 0},
      {kDriveList, ControlKind::kCombo, "", {67, 41, 152, 89}, 0},
      {dialog::kIdOk, ControlKind::kButton, cp949::FromUtf8("확인"), {38, 68, 80, 82}, dialog::style::kDefault},
      {dialog::kIdCancel, ControlKind::kButton, cp949::FromUtf8("취소"), {91, 68, 133, 82}, 0},
  });
}

bool CSelectDiskDlg::OnInitDialog() {
  dialog::ComboBox* drives = Combo(kDriveList);
  for (const std::string& entry : driveEntries) drives->AddString(entry);
  if (drives->Count() > 0) {
    // The first entry is selected in advance, so OK pressed without a choice still yields a drive.
    drives->SetCurSel(0);
    return true;
  }
  // Nothing to choose from: the opener must not go on with an empty drive,
  // which would name the current drive's root.
  MessageBox(certui::Text(certui::Message::kNoRemovableDisk), "", dialog::kMbOk);
  EndDialog(dialog::kIdCancel);
  return true;
}

void CSelectDiskDlg::OnOK() {
  const dialog::ComboBox* drives = Combo(kDriveList);
  const int chosen = drives->GetCurSel();
  // With no selection, chosenDrive is left empty although the dialog still ends with IDOK.
  chosenDrive = chosen >= 0 ? DriveOfEntry(drives->Text(chosen)) : std::string();
  EndDialog(dialog::kIdOk);
}

// Example: "이동식디스크 (E:)" gives "E:". In "x)(E:)" the ")" before "(" is ignored and "E:" is
// returned, and "(E:" gives an empty string.
std::string DriveOfEntry(const std::string& entry) {
  const size_t open = entry.find('(');
  if (open == std::string::npos) return {};
  const size_t close = entry.find(')', open + 1);
  if (close == std::string::npos) return {};
  return entry.substr(open + 1, close - open - 1);
}
