// The certificate selection dialog (template 1001): five media as a radio
// group, the list of the chosen medium's certificates that pass the
// filters, the drive menu of the removable disk, the password box, OK with
// its password check or token login, and the certificate viewer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CCertContext.h"
#include "CCertStore.h"
#include "CGroupLine.h"
#include "ModalDialog.h"
#include "SecretText.h"

class CVXTCryptSvc;

namespace certpick {

// Control ids of template 1001.
namespace idc {
constexpr int kBanner = 201;
constexpr int kHardDisk = 202;
constexpr int kList = 203;
constexpr int kRemovable = 204;
constexpr int kSmartCard = 205;
constexpr int kToken = 206;
constexpr int kPhone = 207;
constexpr int kPassword = 208;
constexpr int kView = 209;
constexpr int kDriveMenu = 210;
constexpr int kPasswordLabel = 213;
constexpr int kCaption = 214;
constexpr int kPhoneLabel = 220;
}  // namespace idc

constexpr int kSelectCertTemplate = 1001;
// The drive menu's items: 32771 + the drive's index; only the first nine
// can be chosen.
constexpr int kFirstDriveItem = 32771;
constexpr int kLastDriveItem = 32779;

// The dialog's expiry column and its first sort.
constexpr int kExpiryColumn = 3;

class CSelectCertDlg : public dialog::ModalDialog {
 public:
  explicit CSelectCertDlg(CVXTCryptSvc* service);
  ~CSelectCertDlg() override;

  // What ExecSelectCert hands over before the dialog runs.
  uint32_t ca_mask = 0xFFF;
  std::string dn_filter;
  std::string policy_filter;
  std::string banner_path;
  int verify_option = 0;
  std::string phone_parameters;

  // The results of an accepted OK.
  const CCertContext& chosen() const { return chosen_; }
  const std::string& issuer_dn() const { return issuer_dn_; }
  const std::string& serial_number() const { return serial_number_; }
  const std::string& cert_path() const { return cert_path_; }
  const std::string& key_path() const { return key_path_; }
  const SecretText& password() const { return password_; }

 protected:
  bool OnInitDialog() override;
  void OnCommand(int id) override;
  void OnOK() override;
  void OnNotify(const dialog::Notification& n) override;
  void OnContextMenu(int id) override;
  void OnDestroy() override;

 private:
  int RadioIndex() const { return GetRadio(idc::kHardDisk); }
  // Steps 1 and 2 of every listing: false when `radio` is not the medium
  // chosen (nothing is done then).
  bool StartListing(int radio);
  void ListStore(int media_code, const void* parameter);
  // Sets the filters on an enumerated store and adds a row for each context
  // it hands out; with `once`, a subject and issuer listed already are
  // passed over.
  void AddRows(CCertStoreObject& store, bool once);
  // Re-sorts a list that has rows and selects the first.
  void FinishListing();
  void ListHardDisk();
  void ListRemovableDisk();
  // The smart card, the security token and the phone.
  void ListSmartCard();
  void ListToken();
  void ListPhone();
  void AddRow(const CCertContext& context);
  void EmptyList();
  void SortList();
  void RebuildDriveMenu();
  void ShowDriveMenu();
  void ChooseDrive(int item);
  void ViewCertificate();
  void SelectionChanged(int row);
  CCertContext* RowContext(int row);
  void Warn(const std::string& text);

  CVXTCryptSvc* service_;
  CCertStore token_store_;
  std::vector<dialog::MenuItem> drive_menu_;
  std::string chosen_drive_;
  int sort_column_ = kExpiryColumn;
  bool sort_ascending_ = false;

  CCertContext chosen_;
  std::string issuer_dn_, serial_number_, cert_path_, key_path_;
  SecretText password_;
};

}  // namespace certpick
