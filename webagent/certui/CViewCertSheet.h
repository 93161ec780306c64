// The control's certificate viewer: a property sheet with a General page
// (holder, issuer, validity and a verification status with its icon) and a
// details page per certificate listing nineteen fields of the crypto core's
// certificate record, with a box for the full value of the field clicked.
//
// CViewEnvCertSheet shows one key-management certificate (the selection
// dialogs' View button); CViewCertSheet shows a signing certificate with its
// key-management certificate. The caller builds the sheet on its stack, sets
// the public inputs, calls AddPages and shows the sheet with DoModal only when
// AddPages answered 0. The sheet is closed with its single OK button.
//
// The status line comes from a live check: with gpkiMode 0 through the crypto
// core (QXVerifyCert with verifyFlags: bit 0 the validity-time check, bit 1
// path validation, bit 2 the CRL check; caFolderText a further trust folder),
// otherwise through the government PKI library against the government roots
// of the machine and "gpkiapi.conf" in the control's folder. It reads
// "인증서 상태가 올바릅니다." only for what was checked: callers that mean to
// vouch for a certificate set the bits they want checked.
//
// Scripts and handlers meet the sheet under the template id of its General
// page (kTemplate). Texts are code page 949; the certificate texts are the
// Base64 texts QXGetCertificateFromDisk hands out.
#pragma once

#include <string>
#include <vector>

#include "ModalDialog.h"
#include "VXTCore.h"

class CProviderManager;
class CertViewerSheet;

// The details page: list 273 of the nineteen fields, box 274 below it.
class CertDetailsPage : public dialog::ModalDialog {
 public:
  enum { kFieldList = 273, kFieldText = 274, kFieldCount = 19 };
  // Images of the rows: a field of the certificate's body (icon 204) and an
  // extension (icon 203).
  enum { kImageField = 0, kImageExtension = 1 };

  // The record shown; set by the sheet. Null shows empty fields.
  const CertFullInfo* certInfo = nullptr;
  // What box 274 shows.
  std::string fieldText;

  // A click on the list (NM_CLICK): a row from 0 to 18 puts the full text of
  // its field into the box (row 7: the public key's value); a click beside
  // the rows leaves the box as it is. The notification's result, 0.
  int OnClickFieldList(int row);

  // The text of a row's field in the list, and the full text the box shows.
  static std::string RowText(const CertFullInfo* info, int row);
  static std::string FullText(const CertFullInfo* info, int row);

 protected:
  explicit CertDetailsPage(int templateId);
  bool OnInitDialog() override;
  void OnNotify(const dialog::Notification& notification) override;
  // Moves fieldText into box 274.
  void UpdateData();
};

// The General page: status line and icon, names and dates.
class CertGeneralPage : public dialog::ModalDialog {
 public:
  enum { kIcon = 228, kStatus = 216, kIssuedTo = 1044, kIssuer = 1045, kValidFrom = 1041, kValidTo = 1042 };
  enum { kIconValid = 201, kIconInvalid = 202 };

  // Data exchanged into the boxes (output only).
  std::string issuedTo, issuer, validFrom, validTo;
  // The icon set into control 228: 0 before the check, else kIconValid or
  // kIconInvalid.
  int statusIcon = 0;

 protected:
  // One certificate the page checks: its text for the crypto core, its file
  // and kind (1 signing, 2 key management) for the government library.
  struct Subject {
    const std::string* text;
    const std::string* gpkiPath;
    int kind;
  };

  CertGeneralPage(int templateId, CertViewerSheet* sheet);
  bool OnInitDialog() override;
  // The certificates to check, in order; the first failure is reported.
  virtual std::vector<Subject> Subjects() const = 0;
  // The record whose names and dates the page shows.
  virtual const CertFullInfo& Shown() const = 0;

  CertViewerSheet* sheet_;

 private:
  // 0, or the failure's code with its text.
  int VerifyWithCore(CProviderManager& providers, std::string* errorText) const;
  int VerifyWithGovernment(std::string* errorText) const;
  void UpdateData();
};

// What both sheets share: the inputs of the key-management certificate and
// the check, FillCertInfo and the single-button layout.
class CertViewerSheet : public dialog::PropertySheet {
 public:
  enum { kOk = dialog::kIdOk, kCancel = dialog::kIdCancel };

  // Inputs, set by the caller before AddPages.
  int gpkiMode = 0;             // non-zero: checked by the government library
  std::string gpkiKmCertPath;   // the key-management certificate's file (government check)
  std::string kmCertText;       // the key-management certificate's Base64 text
  std::string caFolderText;     // a further trust folder for the crypto core ("" none)
  int verifyFlags = 0;          // the crypto core's check bits (see above)

  // Filled by FillCertInfo; zero (empty texts) until then or when the core
  // cannot describe the certificate.
  CertFullInfo kmCertInfo{};

  dialog::ModalDialog* parent() const { return parent_; }

  // 0 when the sheet can be shown, -1 when not.
  virtual int AddPages() = 0;
  // Fills the records of the non-empty certificate texts through the crypto
  // core's provider (the first step of showing the sheet).
  void FillCertInfo();

 protected:
  CertViewerSheet(int templateId, std::string caption, dialog::ModalDialog* parent, int firstPage);
  bool OnInitDialog() override;
  // The texts FillCertInfo describes and the records they fill, in order.
  virtual std::vector<std::pair<const std::string*, CertFullInfo*>> Records() = 0;

  int firstPage_;

 private:
  void LayOutButtons();
  dialog::ModalDialog* parent_;
};

class CViewCertSheet;
class CViewEnvCertSheet;

class CViewCertPage1 : public CertGeneralPage {
 public:
  enum { kTemplate = 219 };
  explicit CViewCertPage1(CViewCertSheet* sheet);

 protected:
  std::vector<Subject> Subjects() const override;
  const CertFullInfo& Shown() const override;
};

class CViewCertPage2 : public CertDetailsPage {
 public:
  enum { kTemplate = 220 };
  CViewCertPage2() : CertDetailsPage(kTemplate) {}
};

class CViewEnvCertPage1 : public CertGeneralPage {
 public:
  enum { kTemplate = 222 };
  explicit CViewEnvCertPage1(CViewEnvCertSheet* sheet);

 protected:
  std::vector<Subject> Subjects() const override;
  const CertFullInfo& Shown() const override;
};

class CViewEnvCertPage2 : public CertDetailsPage {
 public:
  enum { kTemplate = 223 };
  CViewEnvCertPage2() : CertDetailsPage(kTemplate) {}
};

// A signing certificate with its key-management certificate.
class CViewCertSheet : public CertViewerSheet {
 public:
  enum { kTemplate = CViewCertPage1::kTemplate };
  explicit CViewCertSheet(std::string caption, dialog::ModalDialog* parent = nullptr, int firstPage = 0);

  CViewCertPage1 generalPage;
  CViewCertPage2 signDetailsPage;
  CViewCertPage2 kmDetailsPage;
  int kmPageAdded = 0;           // 1 once the key-management details page was added
  std::string gpkiSignCertPath;  // the signing certificate's file (government check)
  CertFullInfo signCertInfo{};
  std::string signCertText;      // the signing certificate's Base64 text

  // General page, then "서명용" details when there is a signing text (0;
  // else -1), then "키관리용" details when there is a key-management text.
  // A key-management text alone adds its page and still answers -1.
  int AddPages() override;

 protected:
  std::vector<std::pair<const std::string*, CertFullInfo*>> Records() override;
};

// One key-management certificate.
class CViewEnvCertSheet : public CertViewerSheet {
 public:
  enum { kTemplate = CViewEnvCertPage1::kTemplate };
  explicit CViewEnvCertSheet(std::string caption, dialog::ModalDialog* parent = nullptr, int firstPage = 0);

  CViewEnvCertPage1 generalPage;
  CViewEnvCertPage2 detailsPage;
  int titleFlag = 0;

  // General page; then -1 without a key-management text, else its
  // "키관리용" details page and 0.
  int AddPages() override;

 protected:
  std::vector<std::pair<const std::string*, CertFullInfo*>> Records() override;
};
