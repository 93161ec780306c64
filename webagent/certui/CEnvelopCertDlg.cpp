#include "CEnvelopCertDlg.h"

#include "FileUtil.h"

CEnvelopCertDlg::CEnvelopCertDlg() : CKmCertListDlg(kTemplate, false) {}

void CEnvelopCertDlg::RowSelected(bool invalid) {
  if (checkValidity == 1) Enable(dialog::kIdOk, !invalid);
}

void CEnvelopCertDlg::OnOK() {
  if (!FileExists(certPath.c_str())) {
    AppMessage(certui::Message::kCertMissing);
    return;
  }
  EndDialog(dialog::kIdOk);
}
