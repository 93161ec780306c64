/*
 * Builds the viewer's pages and sheets. A details page turns a CertFullInfo record into nineteen
 * list rows through the kFieldRows table, and a click puts one row's full text into the box below.
 * The General page creates the crypto core's provider, checks every certificate its subclass names
 * (through the core or the government library), then shows the status, the holder's and issuer's
 * names and the validity dates of one record. The sheet fills its records through the provider in
 * its own OnInitDialog before the base sheet runs, and afterwards leaves OK alone in Cancel's
 * place.
 */
#include "CViewCertSheet.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "CCertItem.h"
#include "CStorageManager.h"
#include "Cp949.h"
#include "FileUtil.h"
#include "GpkiUse.h"
#include "internal/Messages.h"

using dialog::ControlKind;

namespace {

// Matches CVXTCoreProvider::GetType, so Create(kVxtCoreProvider) asks for that provider.
constexpr int kVxtCoreProvider = 1;
constexpr int kCertAsText = 2;   // the core's form code: the certificate is Base64 text

const std::string& ProviderLoadFailed() { return KS("암호화 모듈 로딩에 실패하였습니다."); }
const std::string& StatusValid() { return KS("인증서 상태가 올바릅니다."); }
const std::string& GeneralTitle() { return KS("일반"); }
const std::string& SignTitle() { return KS("서명용"); }
const std::string& KmTitle() { return KS("키관리용"); }

// A field of the record as text: up to its terminator, never past the
// field, so that a record without one shows its bytes and nothing beyond.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  // strnlen stops at N, so a char[8] field holding eight non-zero bytes gives exactly those eight
  // bytes and never reads the next field.
  return std::string(field, strnlen(field, N));
}

// The nineteen rows of a details page: caption, image and the field shown.
struct FieldRow {
  const char* caption;   // UTF-8
  int image;
  std::string (*text)(const CertFullInfo&);
};

// A lambda without captures turns into the plain function pointer that FieldRow::text needs.
#define FIELD(name) [](const CertFullInfo& i) { return FieldText(i.name); }
// A row's place here is its list index and its key for RowText and FullText; moving a row also
// moves the row FullText treats as the public key.
const FieldRow kFieldRows[CertDetailsPage::kFieldCount] = {
    {"버전", CertDetailsPage::kImageField, FIELD(version)},
    {"일련번호", CertDetailsPage::kImageField, FIELD(serialNumber)},
    {"서명 알고리즘", CertDetailsPage::kImageField, FIELD(signatureAlgorithm)},
    {"발급자", CertDetailsPage::kImageField, FIELD(issuerDN)},
    {"유효기간(시작)", CertDetailsPage::kImageField, FIELD(validFrom)},
    {"유효기간(끝)", CertDetailsPage::kImageField, FIELD(validTo)},
    {"주체", CertDetailsPage::kImageField, FIELD(subjectDN)},
    {"공개키", CertDetailsPage::kImageField, FIELD(publicKey)},
    {"기관 키 식별자", CertDetailsPage::kImageExtension, FIELD(authorityKeyId)},
    {"주체 키 식별자", CertDetailsPage::kImageExtension, FIELD(subjectKeyId)},
    {"키 용도", CertDetailsPage::kImageExtension, FIELD(keyUsage)},
    {"확장 키 용도", CertDetailsPage::kImageExtension, FIELD(extKeyUsage)},
    {"인증서 정책", CertDetailsPage::kImageExtension, FIELD(certificatePolicies)},
    {"정책 매핑", CertDetailsPage::kImageExtension, FIELD(policyMappings)},
    {"기본 제한", CertDetailsPage::kImageExtension, FIELD(basicConstraints)},
    {"정책 제한", CertDetailsPage::kImageExtension, FIELD(policyConstraints)},
    {"CRL 배포 지점", CertDetailsPage::kImageExtension, FIELD(crlDistributionPoints)},
    {"주체 대체 이름", CertDetailsPage::kImageExtension, FIELD(subjectAltName)},
    {"발급자 정보 접근", CertDetailsPage::kImageExtension, FIELD(authorityInfoAccess)},
};
#undef FIELD
// Index of the public key row in kFieldRows (rows 0 to 6 come before it); FullText gives that row
// publicKeyValue instead of publicKey.
constexpr int kPublicKeyRow = 7;

// The status line of a failed check: "%s. 오류코드 [%04X]".
std::string FailureStatus(const std::string& errorText, int code) {
  const std::string& format = KS("%s. 오류코드 [%04X]");
  // %X needs an unsigned value; code -1 prints as FFFFFFFF, and 0x1A is padded to 001A.
  const unsigned value = static_cast<unsigned>(code);
  // A null buffer makes snprintf return only the length; a result of 0 or less gives an empty
  // status line.
  const int n = std::snprintf(nullptr, 0, format.c_str(), errorText.c_str(), value);
  if (n <= 0) return {};
  // One more byte for snprintf's terminator, cut off again by the resize.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(&out[0], out.size(), format.c_str(), errorText.c_str(), value);
  out.resize(static_cast<size_t>(n));
  return out;
}

// The DN goes through FieldText first, so a field without a terminator is still read only within
// its 512 bytes.
std::string NameFromDN(const char (&dn)[512]) {
  std::string name;
  // A DN without any of the keys shows an empty box.
  if (GetNameFromDN(FieldText(dn).c_str(), name) != 0) name.clear();
  return name;
}

// The image control takes its icon as text, such as "icon 201" for kIconValid.
std::string IconText(int icon) { return "icon " + std::to_string(icon); }

}  // namespace

// --- details page -------------------------------------------------------------

CertDetailsPage::CertDetailsPage(int templateId) : ModalDialog(templateId, KS("자세히")) {
  AddControls({
      {kFieldList, ControlKind::kList, "", {7, 7, 204, 150}, 0},
      {kFieldText, ControlKind::kEdit, "", {7, 155, 204, 204}, dialog::style::kReadOnly},
  });
}

std::string CertDetailsPage::RowText(const CertFullInfo* info, int row) {
  // A null record or a row outside 0 to 18 gives an empty text rather than an index past the
  // table.
  if (!info || row < 0 || row >= kFieldCount) return {};
  return kFieldRows[row].text(*info);
}

std::string CertDetailsPage::FullText(const CertFullInfo* info, int row) {
  if (info && row == kPublicKeyRow) return FieldText(info->publicKeyValue);
  return RowText(info, row);
}

bool CertDetailsPage::OnInitDialog() {
  // Icons 204 and 203 are the list's images 0 and 1 (kImageField,
  // kImageExtension); the rows carry their index.
  dialog::ListView* list = List(kFieldList);
  list->SetColumns({{KS("필드"), 120}, {KS("내용"), 200}});
  for (int row = 0; row < kFieldCount; ++row)
    list->InsertRow(row, kFieldRows[row].image, cp949::FromUtf8(kFieldRows[row].caption));
  // Column 1 of each row holds its field's text; a null certInfo leaves every cell empty.
  for (int row = 0; row < kFieldCount; ++row) list->SetCell(row, 1, RowText(certInfo, row));
  // The selection mark goes to row 0 without selecting it; the box shows
  // the version.
  fieldText = RowText(certInfo, 0);
  UpdateData();
  return true;
}

void CertDetailsPage::OnNotify(const dialog::Notification& notification) {
  // Only clicks on the field list reach the handler; every other notification is ignored.
  if (notification.control == kFieldList && notification.code == dialog::Notification::Code::kClick)
    OnClickFieldList(notification.index);
}

int CertDetailsPage::OnClickFieldList(int row) {
  // A click beside the rows leaves fieldText unchanged, and UpdateData writes the same text back
  // into the box.
  if (row >= 0 && row < kFieldCount) fieldText = FullText(certInfo, row);
  UpdateData();
  return 0;
}

void CertDetailsPage::UpdateData() { SetText(kFieldText, fieldText); }

// --- General page -------------------------------------------------------------

CertGeneralPage::CertGeneralPage(int templateId, CertViewerSheet* sheet)
    : ModalDialog(templateId, KS("일반")), sheet_(sheet) {
  AddControls({
      {dialog::kIdStatic, ControlKind::kGroup, KS("인증서 정보"), {7, 7, 204, 64}, 0},
      {kIcon, ControlKind::kImage, "", {14, 20, 34, 40}, 0},
      {kStatus, ControlKind::kText, StatusValid(), {40, 22, 200, 58}, 0},
      {dialog::kIdStatic, ControlKind::kText, KS("발급 대상 :"), {7, 76, 55, 84}, 0},
      {kIssuedTo, ControlKind::kEdit, "", {60, 74, 204, 86}, dialog::style::kReadOnly},
      {dialog::kIdStatic, ControlKind::kText, KS("발급자 :"), {7, 96, 55, 104}, 0},
      {kIssuer, ControlKind::kEdit, "", {60, 94, 204, 106}, dialog::style::kReadOnly},
      {dialog::kIdStatic, ControlKind::kText, KS("유효기간 :"), {7, 116, 55, 124}, 0},
      {kValidFrom, ControlKind::kEdit, "", {60, 114, 174, 126}, dialog::style::kReadOnly},
      {dialog::kIdStatic, ControlKind::kText, KS("부터"), {178, 116, 204, 124}, 0},
      {kValidTo, ControlKind::kEdit, "", {60, 132, 174, 144}, dialog::style::kReadOnly},
      {dialog::kIdStatic, ControlKind::kText, KS("까지"), {178, 134, 204, 142}, 0},
  });
}

bool CertGeneralPage::OnInitDialog() {
  CProviderManager providers;
  // Without the provider the page shows a message and returns false; nothing is checked and no box
  // is filled.
  if (providers.Create(kVxtCoreProvider) != 0) {
    certui::AppMessageBox(ProviderLoadFailed());
    return false;
  }
  std::string errorText;
  // The provider is created even when gpkiMode picks the government library and is not used then.
  const int code = sheet_->gpkiMode ? VerifyWithGovernment(&errorText) : VerifyWithCore(providers, &errorText);
  if (code == 0) {
    statusIcon = kIconValid;
    SetText(kStatus, StatusValid());
  } else {
    statusIcon = kIconInvalid;
    SetText(kStatus, FailureStatus(errorText, code));
  }
  SetText(kIcon, IconText(statusIcon));

  // The record filled earlier by the sheet's FillCertInfo; a record the core could not describe is
  // all zero, so the names and dates show empty.
  const CertFullInfo& shown = Shown();
  issuedTo = NameFromDN(shown.subjectDN);
  issuer = NameFromDN(shown.issuerDN);
  validFrom = FieldText(shown.validFrom);
  validTo = FieldText(shown.validTo);
  UpdateData();
  providers.Release();
  return true;
}

int CertGeneralPage::VerifyWithCore(CProviderManager& providers, std::string* errorText) const {
  // Stops at the first certificate that fails and returns the provider's last error code with its
  // text; an empty list gives 0.
  for (const Subject& s : Subjects()) {
    // The buffer covers only the text's bytes, with no terminator.
    const DataBuffer cert(s.text->data(), s.text->size());
    if (providers.VerifyCert(kCertAsText, &cert, sheet_->verifyFlags, sheet_->caFolderText.c_str()) != 0) {
      const int code = providers.GetErrorCode();
      *errorText = providers.GetErrorText(code);
      return code;
    }
  }
  return 0;
}

int CertGeneralPage::VerifyWithGovernment(std::string* errorText) const {
  GpkiUse gpki;
  // If Start fails the loop is skipped and its error text and code are returned.
  int rc = gpki.Start(2);
  if (rc == 0) {
    // The roots are read anew for every check; a root that cannot be read
    // is simply not trusted, and the others still are.
    gpki.AddGovernmentRoots(false);
    const std::string config = GovernmentConfigPath();
    size_t slot = 0;
    for (const Subject& s : Subjects()) {
      // Each subject takes the next slot of gpki's strings, 0 for the first and 1 for the second.
      BINSTR* cert = gpki.string(slot++);
      // ReadCert's result is not checked; a read that fails shows up as a failure of the verify
      // that follows.
      GPKI_STORAGE_ReadCert(gpki.context(), 1, s.gpkiPath->c_str(), s.kind, cert);
      rc = GPKI_CERT_Verify(gpki.context(), cert, s.kind, nullptr, config.c_str(), 0, nullptr, nullptr);
      // The string is deleted before the loop can break, so it goes whether or not the check
      // passed.
      GPKI_BINSTR_Delete(cert);
      if (rc != 0) break;
    }
  }
  if (rc != 0) *errorText = gpki.ErrorText();
  return rc;
}

void CertGeneralPage::UpdateData() {
  SetText(kIssuedTo, issuedTo);
  SetText(kIssuer, issuer);
  SetText(kValidFrom, validFrom);
  SetText(kValidTo, validTo);
}

CViewCertPage1::CViewCertPage1(CViewCertSheet* sheet) : CertGeneralPage(kTemplate, sheet) {}

std::vector<CertGeneralPage::Subject> CViewCertPage1::Subjects() const {
  const auto* sheet = static_cast<const CViewCertSheet*>(sheet_);
  std::vector<Subject> subjects = {{&sheet->signCertText, &sheet->gpkiSignCertPath, GPKI_CERT_SIGN}};
  // kmPageAdded is 1 only after AddPages added the key-management details page, so the page checks
  // that certificate only when its page was added.
  if (sheet->kmPageAdded == 1) subjects.push_back({&sheet->kmCertText, &sheet->gpkiKmCertPath, GPKI_CERT_KM});
  return subjects;
}

const CertFullInfo& CViewCertPage1::Shown() const { return static_cast<const CViewCertSheet*>(sheet_)->signCertInfo; }

CViewEnvCertPage1::CViewEnvCertPage1(CViewEnvCertSheet* sheet) : CertGeneralPage(kTemplate, sheet) {}

std::vector<CertGeneralPage::Subject> CViewEnvCertPage1::Subjects() const {
  return {{&sheet_->kmCertText, &sheet_->gpkiKmCertPath, GPKI_CERT_KM}};
}

const CertFullInfo& CViewEnvCertPage1::Shown() const { return sheet_->kmCertInfo; }

// --- the sheets -----------------------------------------------------------------

CertViewerSheet::CertViewerSheet(int templateId, std::string caption, dialog::ModalDialog* parent, int firstPage)
    : PropertySheet(templateId, std::move(caption)), firstPage_(firstPage), parent_(parent) {
  // No Apply and no Help button: OK and Cancel, the way the sheet is made.
  AddControls({
      {kOk, ControlKind::kButton, certui::Text(certui::Message::kOk), {107, 232, 157, 246}, dialog::style::kDefault},
      {kCancel, ControlKind::kButton, certui::Text(certui::Message::kCancel), {161, 232, 211, 246}, 0},
  });
}

void CertViewerSheet::FillCertInfo() {
  CProviderManager providers;
  if (providers.Create(kVxtCoreProvider) != 0) {
    certui::AppMessageBox(ProviderLoadFailed());
    return;
  }
  // Records is called once here, so each text and its record stay paired through the loop.
  for (const auto& [text, record] : Records()) {
    // An empty text is skipped and its record keeps what it already held, zero unless filled
    // before.
    if (text->empty()) continue;
    const DataBuffer cert(text->data(), text->size());
    // A certificate the core cannot describe keeps an empty record.
    if (providers.GetCertInfo(kCertAsText, &cert, record) != 0) *record = CertFullInfo{};
  }
  providers.Release();
}

bool CertViewerSheet::OnInitDialog() {
  FillCertInfo();
  // FillCertInfo runs before the base sheet's OnInitDialog.
  PropertySheet::OnInitDialog();
  LayOutButtons();
  return true;
}

void CertViewerSheet::LayOutButtons() {
  // One button closes the sheet: OK, in the place where Cancel was.
  const dialog::Rect cancel = ControlRect(kCancel);
  Show(kCancel, false);
  MoveControl(kOk, cancel);
}

CViewCertSheet::CViewCertSheet(std::string caption, dialog::ModalDialog* parent, int firstPage)
    : CertViewerSheet(kTemplate, std::move(caption), parent, firstPage), generalPage(this) {}

int CViewCertSheet::AddPages() {
  AddPage(&generalPage, GeneralTitle());
  int result = -1;
  if (!signCertText.empty()) {
    signDetailsPage.certInfo = &signCertInfo;
    // kmPageAdded is still 0 on a freshly built sheet, so the first call titles the page for
    // signing; it is set again below.
    AddPage(&signDetailsPage, kmPageAdded == 1 ? KmTitle() : SignTitle());
    // kmPageAdded is reset here and set to 1 only if the key-management page follows in this call.
    kmPageAdded = 0;
    result = 0;
  }
  if (!kmCertText.empty()) {
    kmDetailsPage.certInfo = &kmCertInfo;
    AddPage(&kmDetailsPage, KmTitle());
    kmPageAdded = 1;
  }
  // Reached whether or not the signing page was added, so a sheet with only a key-management text
  // still picks its first page.
  SetActivePage(firstPage_);
  return result;
}

std::vector<std::pair<const std::string*, CertFullInfo*>> CViewCertSheet::Records() {
  // Signing first, then key management.
  return {{&signCertText, &signCertInfo}, {&kmCertText, &kmCertInfo}};
}

CViewEnvCertSheet::CViewEnvCertSheet(std::string caption, dialog::ModalDialog* parent, int firstPage)
    : CertViewerSheet(kTemplate, std::move(caption), parent, firstPage), generalPage(this) {}

int CViewEnvCertSheet::AddPages() {
  AddPage(&generalPage, GeneralTitle());
  // Without a key-management text this returns before SetActivePage, and only the General page has
  // been added.
  if (kmCertText.empty()) return -1;
  detailsPage.certInfo = &kmCertInfo;
  AddPage(&detailsPage, KmTitle());
  SetActivePage(firstPage_);
  return 0;
}

std::vector<std::pair<const std::string*, CertFullInfo*>> CViewEnvCertSheet::Records() {
  return {{&kmCertText, &kmCertInfo}};
}
