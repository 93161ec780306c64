// The own-certificate dialog (template 224) of the control's opening of
// enveloped data: only the key-management certificates the data was made
// for, and the certificate password, which OK checks by reading the private
// key with it through the government PKI library.
#pragma once

#include <string>

#include "CKmCertListDlg.h"
#include "SecretText.h"

class CDevelopCertDlg : public CKmCertListDlg {
 public:
  enum { kTemplate = 224 };

  CDevelopCertDlg();

  // In: the recipients of the enveloped data, "issuer$serial|" each; a
  // certificate is listed when its own such text equals it exactly.
  std::string recipientText;

  // Out, after IDOK: the password as typed. Wiped with the dialog.
  const SecretText& password() const { return password_; }

 protected:
  bool Shows(const char* issuerDn, const char* serial) const override;
  void RowSelected(bool invalid) override;
  void SelectionTouched() override;
  void ListFilled() override;
  void OnOK() override;

 private:
  SecretText password_;
};
