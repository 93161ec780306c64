// The removable-disk choice (template 202) that the certificate dialogs show
// before they list a removable disk: the drives in a drop-down list, the
// chosen one handed back as its drive letter and colon.
#pragma once

#include <string>
#include <vector>

#include "ModalDialog.h"

class CSelectDiskDlg : public dialog::ModalDialog {
 public:
  enum { kTemplate = 202 };
  enum { kDriveList = 201 };

  CSelectDiskDlg();

  // In: the display texts of the drives, in the order they are offered
  // ("이동식디스크 (E:)", code page 949).
  std::vector<std::string> driveEntries;
  // Out, after IDOK: the text between the parentheses of the chosen entry.
  std::string chosenDrive;

  // DoModal: IDOK with a drive chosen; IDCANCEL when cancelled, and when
  // there is no drive to offer (after saying so), so that the opener never
  // goes on with an empty drive.

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

// The drive part of an entry: after its first "(" up to its first ")" after
// that; empty when the entry has no such pair.
std::string DriveOfEntry(const std::string& entry);
