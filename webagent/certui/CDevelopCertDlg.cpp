/*
 * The dialog lists only the certificates whose issuer and serial form the recipient text. OK
 * accepts the typed password only when the government PKI library can read the key-management
 * private key at keyPath with it.
 */
#include "CDevelopCertDlg.h"

#include "FileUtil.h"
#include "GpkiUse.h"
#include "gpkiapi.h"

namespace {

constexpr int kDiskMedium = 1;
constexpr int kKeyManagementKey = 1;

}  // namespace

CDevelopCertDlg::CDevelopCertDlg() : CKmCertListDlg(kTemplate, true) {}

bool CDevelopCertDlg::Shows(const char* issuerDn, const char* serial) const {
  // The whole built text, such as "issuer$serial|", must equal recipientText.
  return std::string(issuerDn) + "$" + serial + "|" == recipientText;
}

void CDevelopCertDlg::RowSelected(bool invalid) {
  Enable(kPassword, !invalid);
  Enable(dialog::kIdOk, !invalid);
}

void CDevelopCertDlg::SelectionTouched() {
  SetText(kPassword, "");
  SetFocus(kPassword);
}

void CDevelopCertDlg::ListFilled() { SetFocus(kPassword); }

void CDevelopCertDlg::OnOK() {
  ReadSecret(kPassword, &password_);
  // An empty password leaves the dialog open with no message.
  if (password_.empty()) return;
  // The certificate file is checked before the library is started.
  if (!FileExists(certPath.c_str())) {
    AppMessage(certui::Message::kCertMissing);
    return;
  }
  GpkiUse gpki;
  if (gpki.Start(1) != 0) {
    AppMessage(certui::Message::kGpkiInitFailed);
    return;
  }
  // Only whether the key opens matters; the key read is let go at once.
  if (GPKI_STORAGE_ReadPriKey(gpki.context(), kDiskMedium, keyPath.c_str(), password_.c_str(), kKeyManagementKey,
                              gpki.string(0)) != 0) {
    AppMessage(certui::Message::kWrongPassword);
    return;
  }
  EndDialog(dialog::kIdOk);
}
