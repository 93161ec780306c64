// The common part of the two key-management certificate dialogs (the
// recipient's and the user's own): the list of certificates of the medium
// chosen with the hard-disk and removable-disk buttons plus the government
// "*_env.cer" folders, the issuer captions and validity marks of its rows,
// the selection that fills the outputs, and the view button. The two
// dialogs differ in which rows they show, what a selection enables and what
// OK checks.
//
// The list has eight columns of which only the first three show; the others
// carry the row's paths, issuer DN, serial number and validity mark. Texts
// are code page 949.
#pragma once

#include <string>
#include <string_view>

#include "CStorageManager.h"
#include "ModalDialog.h"
#include "internal/Messages.h"

struct CertFullInfo;

class CKmCertListDlg : public dialog::ModalDialog {
 public:
  enum { kList = 206, kHardDisk = 207, kRemovableDisk = 208, kSmartCard = 209, kUsbToken = 211, kPassword = 213,
         kView = 3 };
  enum Column { kNameColumn, kIssuerColumn, kExpiryColumn, kCertPathColumn, kKeyPathColumn, kIssuerDnColumn,
                kSerialColumn, kValidityColumn, kColumnCount };
  // The disk media's CA mask the list is filled with: the own folder and
  // every accredited CA's folder.
  static constexpr int kCaMask = 0x7F1;

  ~CKmCertListDlg() override;

  // Out: the columns of the row selected last. Refilling the list empties
  // them, so that OK confirms only a listed, selected certificate.
  std::string certPath, keyPath, issuerDN, serialNumber;

  // The storage code of the medium shown: 0 none yet, 3 hard disk, 2
  // removable disk.
  int storageCode() const { return storageCode_; }

 protected:
  CKmCertListDlg(int templateId, bool withPassword);

  bool OnInitDialog() override;
  void OnCommand(int id) override;
  void OnNotify(const dialog::Notification& notification) override;

  // Whether a certificate of this issuer DN and serial number is listed.
  virtual bool Shows(const char* issuerDn, const char* serial) const { return true; }
  // A row was selected; `invalid` when it is outside its validity period.
  virtual void RowSelected(bool invalid) {}
  // Any change of the list's selection.
  virtual void SelectionTouched() {}
  // The list was filled anew.
  virtual void ListFilled() {}

  // The application's message box: the module's caption and OK.
  void AppMessage(certui::Message message);
  // The selected row's cell, empty without a selection.
  std::string SelectedCell(int column);

 private:
  void ChooseMedium(int code);
  void FillList();
  // The two government folder patterns of the medium; empty when none is
  // to be searched.
  void GovernmentPatterns(std::string (&patterns)[2]);
  void AddEntryRow(const CCertItem& entry);
  void AddFileRow(const std::string& path);
  void AddRow(const char* subjectDn, const char* issuerDn, const char* serial, const char* validTo,
              const std::string& certPath, const std::string& keyPath, bool valid);
  void View();

  int storageCode_ = 0;
  CProviderManager providers_;
  CStorageManager storage_;
};

// The caption of an issuer in the list: the CA's name when the DN carries
// one of the accredited CAs' organisations as an attribute, else the DN
// lower-cased.
std::string IssuerCaption(std::string_view issuerDn);

// The key file beside a government certificate file: its final ".cer"
// (any letter case) becomes ".key", never a ".cer" inside a folder name;
// empty for a path without one.
std::string KeyPathOfCert(std::string_view certPath);

// The expiry column: the end-of-validity text up to its first blank; empty
// for a text without one.
std::string ExpiryText(std::string_view validTo);
