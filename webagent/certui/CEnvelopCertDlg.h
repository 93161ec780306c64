// The recipient-certificate dialog (template 221) of the control's
// enveloping: any key-management certificate of the hard disk, a removable
// disk or the government folders; OK hands back its file path.
#pragma once

#include "CKmCertListDlg.h"

class CEnvelopCertDlg : public CKmCertListDlg {
 public:
  enum { kTemplate = 221 };

  CEnvelopCertDlg();

  // In: the caller's certificate check; 1 keeps OK disabled while a
  // certificate outside its validity period is selected.
  int checkValidity = 0;

 protected:
  void RowSelected(bool invalid) override;
  void OnOK() override;
};
