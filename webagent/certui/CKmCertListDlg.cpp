/*
 * Fills a list dialog with key-management certificates from two sources. One is the entries a
 * storage manager loads from the chosen disk medium; the other is the "*_env.cer" files in the
 * government certificate folders. Each row carries its paths, issuer DN, serial number and
 * validity mark in hidden columns. Subclasses filter rows through Shows and react through
 * RowSelected, SelectionTouched and ListFilled. The crypto provider is created only for the step
 * that needs it and released after it. Every medium change refills the list and clears the
 * outputs, and a new selection copies the hidden columns into certPath, keyPath, issuerDN and
 * serialNumber.
 */
#include "CKmCertListDlg.h"

#include <cstdlib>
#include <memory>

#include "Cp949.h"
#include "Dialog.h"
#include "FileUtil.h"
#include "CSelectDiskDlg.h"
#include "CViewCertSheet.h"
#include "GovernmentCert.h"
#include "VXTCore.h"
#include "WinPath.h"

using dialog::ControlKind;
using dialog::kIdStatic;

namespace {

// The provider type passed to every Create of providers_.
constexpr int kCoreProvider = 1;
constexpr int kHardDiskCode = kStorageHardDisk;
constexpr int kRemovableDiskCode = kStorageRemovableDisk;
// What the viewer checks (its verifyFlags): the validity period and the
// path to a trusted root.
constexpr int kVerifyTime = 1, kVerifyPath = 2;
// Images of the first column.
constexpr int kValidImage = 0, kInvalidImage = 1;

// The fixed folders searched for every medium except the removable disk; each is split at its last
// backslash into folder and file mask.
const char* const kHardDiskPatterns[2] = {"c:\\GPKI\\Certificate\\class1\\*_env.cer",
                                          "c:\\GPKI\\Certificate\\class2\\*_env.cer"};

// Rectangles are left, top, right, bottom: each button's right and bottom are its left and top
// plus its width of 50 and height of 14.
std::vector<dialog::ControlTemplate> Template(bool withPassword) {
  namespace style = dialog::style;
  // The buttons sit lower when the password line is there.
  const int buttonTop = withPassword ? 208 : 176;
  std::vector<dialog::ControlTemplate> t = {
      {kIdStatic, ControlKind::kText, KS("인증서를 선택하십시요."), {7, 7, 81, 15}, 0},
      {CKmCertListDlg::kList, ControlKind::kList, "", {7, 20, 212, 100}, 0},
      {kIdStatic, ControlKind::kGroup, KS("인증서 저장위치"), {7, 104, 212, 169}, 0},
      {kIdStatic, ControlKind::kImage, "icon 206", {22, 117, 40, 138}, 0},
      {kIdStatic, ControlKind::kImage, "icon 205", {74, 117, 92, 138}, 0},
      {kIdStatic, ControlKind::kImage, "icon 207", {125, 117, 143, 138}, 0},
      {kIdStatic, ControlKind::kImage, "icon 208", {174, 117, 192, 138}, 0},
      {CKmCertListDlg::kHardDisk, ControlKind::kRadio, "", {27, 142, 43, 150}, style::kGroupStart},
      {CKmCertListDlg::kRemovableDisk, ControlKind::kRadio, "", {80, 142, 96, 150}, 0},
      {CKmCertListDlg::kSmartCard, ControlKind::kRadio, "", {131, 142, 147, 150}, style::kDisabled},
      {CKmCertListDlg::kUsbToken, ControlKind::kRadio, "", {181, 142, 197, 150}, style::kDisabled},
      {kIdStatic, ControlKind::kText, KS("하드디스크"), {15, 156, 50, 164}, 0},
      {kIdStatic, ControlKind::kText, KS("이동식디스크"), {62, 156, 104, 164}, 0},
      {kIdStatic, ControlKind::kText, KS("스마트카드"), {118, 156, 153, 164}, 0},
      {kIdStatic, ControlKind::kText, KS("USB 토큰"), {170, 156, 201, 164}, 0},
  };
  // The password line adds a label and an edit box between the group and the buttons.
  if (withPassword) {
    t.push_back({kIdStatic, ControlKind::kText, KS("인증서 비밀번호 : "), {13, 181, 70, 189}, 0});
    t.push_back({CKmCertListDlg::kPassword, ControlKind::kPassword, "", {72, 178, 203, 192}, 0});
  }
  // With the password line the buttons sit at top 208, with OK from 47 to 97 and Cancel from 104
  // to 154. Without it they sit at top 176, with OK from 46 to 96 and Cancel from 103 to 153. The
  // view button keeps its left of 161 either way.
  const int okLeft = withPassword ? 47 : 46;
  const int cancelLeft = withPassword ? 104 : 103;
  t.push_back({dialog::kIdOk, ControlKind::kButton, KS("확인"), {okLeft, buttonTop, okLeft + 50, buttonTop + 14},
               style::kDefault});
  t.push_back({dialog::kIdCancel, ControlKind::kButton, KS("취소"),
               {cancelLeft, buttonTop, cancelLeft + 50, buttonTop + 14}, 0});
  t.push_back({CKmCertListDlg::kView, ControlKind::kButton, KS("인증서보기"), {161, buttonTop, 212, buttonTop + 14}, 0});
  return t;
}

// Releases a block of the crypto core.
struct CoreBlock {
  unsigned char* bytes = nullptr;
  int length = 0;
  // Released with the core's QXFree when the block leaves scope.
  ~CoreBlock() { QXFree(bytes); }
};

// A block of the whole-file reader.
struct FileBlock {
  unsigned char* bytes = nullptr;
  int length = 0;
  // The whole-file reader's buffer is released with std::free.
  ~FileBlock() { std::free(bytes); }
};

}  // namespace

CKmCertListDlg::CKmCertListDlg(int templateId, bool withPassword)
    : ModalDialog(templateId, KS("인증서 선택")) {
  AddControls(Template(withPassword));
}

CKmCertListDlg::~CKmCertListDlg() = default;

void CKmCertListDlg::AppMessage(certui::Message message) {
  MessageBox(certui::Text(message), certui::Text(certui::Message::kAppTitle), dialog::kMbOk);
}

std::string CKmCertListDlg::SelectedCell(int column) {
  dialog::ListView* list = List(kList);
  const int row = list->Selected();
  return row >= 0 ? list->Cell(row, column) : std::string();
}

bool CKmCertListDlg::OnInitDialog() {
  // The provider is created here only to check that it loads; it is released again before the
  // first fill creates its own.
  if (providers_.Create(kCoreProvider) != 0) {
    AppMessage(certui::Message::kProviderLoadFailed);
    providers_.Release();
    return false;
  }
  List(kList)->SetColumns({{KS("인증서"), 160},
                           {KS("발급자"), 90},
                           {KS("만료일"), 100},
                           {KS("인증서경로"), 0},
                           {KS("키경로"), 0},
                           {KS("발급자"), 0},
                           {KS("일련번호"), 0},
                           {KS("유효"), 0}});
  providers_.Release();
  // storageCode_ starts at 0, so this first ChooseMedium always fills the list.
  SetRadio(kHardDisk, 0);
  ChooseMedium(kHardDiskCode);
  return true;
}

void CKmCertListDlg::OnCommand(int id) {
  switch (id) {
    case kHardDisk: ChooseMedium(kHardDiskCode); return;
    case kRemovableDisk: ChooseMedium(kRemovableDiskCode); return;
    case kView: View(); return;
    default: ModalDialog::OnCommand(id);
  }
}

void CKmCertListDlg::ChooseMedium(int code) {
  // Clicking the medium already shown does nothing, so the removable disk's drive is not asked for
  // again.
  if (code == storageCode_) return;
  storageCode_ = code;
  FillList();
}

void CKmCertListDlg::FillList() {
  dialog::ListView* list = List(kList);
  list->DeleteAll();
  // The outputs are emptied first, so OK cannot confirm a row of the previous list.
  certPath.clear();
  keyPath.clear();
  issuerDN.clear();
  serialNumber.clear();

  if (providers_.Create(kCoreProvider) != 0) {
    AppMessage(certui::Message::kProviderLoadFailed);
    providers_.Release();
    return;
  }
  // The storage is created before the patterns are taken, because a chosen removable drive sets
  // its base folder.
  storage_.Create(providers_.GetProvider(), storageCode_, kCaMask, nullptr);
  std::string patterns[2];
  GovernmentPatterns(patterns);

  storage_.LoadCertList("", "", "");
  const int count = storage_.GetCount();
  for (int i = 0; i < count; ++i) {
    if (const CCertItem* entry = storage_.GetItem(i)) AddEntryRow(*entry);
  }
  // The storage is released once its entries are in the list; the file rows that follow do not use
  // it.
  storage_.Release();

  for (const std::string& pattern : patterns) {
    // For c:\GPKI\Certificate\class1\*_env.cer the folder is c:\GPKI\Certificate\class1 and the
    // mask is *_env.cer. Empty patterns, left when no drive was chosen, are skipped.
    const size_t slash = pattern.rfind('\\');
    if (pattern.empty() || slash == std::string::npos) continue;
    const std::string folder = pattern.substr(0, slash);
    for (const winpath::DirEntry& file : winpath::ListDirectory(folder, pattern.substr(slash + 1))) {
      if (!file.directory) AddFileRow(folder + "\\" + file.name);
    }
  }

  if (list->RowCount() > 0) list->Select(0);
  ListFilled();
  providers_.Release();
}

void CKmCertListDlg::GovernmentPatterns(std::string (&patterns)[2]) {
  if (storageCode_ != kRemovableDiskCode) {
    patterns[0] = kHardDiskPatterns[0];
    patterns[1] = kHardDiskPatterns[1];
    return;
  }
  CSelectDiskDlg disks;
  GetDriveList(disks.driveEntries, 1);
  if (disks.DoModal() == dialog::kIdOk && !disks.chosenDrive.empty()) {
    storage_.SetBaseFolder(disks.chosenDrive.c_str());
    // The drive's letter and colon directly before GPKI: the folder on that
    // drive's current folder, as the drive text names it.
    patterns[0] = disks.chosenDrive + "GPKI\\Certificate\\class1\\*_env.cer";
    patterns[1] = disks.chosenDrive + "GPKI\\Certificate\\class2\\*_env.cer";
    return;
  }
  // No drive chosen: the medium lists nothing (never drive A or the current
  // drive's root) and no government folder is searched.
  storage_.SetBaseFolder("");
}

void CKmCertListDlg::AddEntryRow(const CCertItem& entry) {
  // A row must pass the subclass filter, and the file at the second certificate location must
  // exist.
  if (!Shows(entry.issuerDN, entry.serialNumber)) return;
  if (!FileExists(entry.certLocation[1].c_str())) return;
  AddRow(entry.subjectDN, entry.issuerDN, entry.serialNumber, entry.validTo, entry.certLocation[1],
         entry.keyLocation[1], entry.IsCurrentlyValid() != 0);
}

void CKmCertListDlg::AddFileRow(const std::string& path) {
  FileBlock file;
  // A file that cannot be read, or that the core cannot parse, adds no row.
  if (ReadWholeFile(path.c_str(), &file.bytes, &file.length, kFileModeRead | kFileTypeBinary) != 0) return;
  auto info = std::make_unique<CertFullInfo>();
  if (QXGetCertFullInfoFromCert(1, file.bytes, file.length, info.get()) != 0) return;
  if (!Shows(info->issuerDN, info->serialNumber)) return;
  // The validity test of the media's entries, on the file's bounds.
  CCertItem bounds;
  CopyField(bounds.validFrom, info->validFrom);
  CopyField(bounds.validTo, info->validTo);
  // The key path comes from the file name, so x_env.cer gives x_env.key beside it.
  AddRow(info->subjectDN, info->issuerDN, info->serialNumber, info->validTo, path, KeyPathOfCert(path),
         bounds.IsCurrentlyValid() != 0);
}

void CKmCertListDlg::AddRow(const char* subjectDn, const char* issuerDn, const char* serial, const char* validTo,
                            const std::string& cert, const std::string& key, bool valid) {
  dialog::ListView* list = List(kList);
  std::string name;
  GetNameFromDN(subjectDn, name);
  // Appended after the last row, with image 0 for a valid certificate and 1 otherwise.
  const int row = list->InsertRow(list->RowCount(), valid ? kValidImage : kInvalidImage, name);
  list->SetCell(row, kIssuerColumn, IssuerCaption(issuerDn));
  list->SetCell(row, kExpiryColumn, ExpiryText(validTo));
  list->SetCell(row, kCertPathColumn, cert);
  list->SetCell(row, kKeyPathColumn, key);
  list->SetCell(row, kIssuerDnColumn, issuerDn);
  list->SetCell(row, kSerialColumn, serial);
  // The mark is "0" for valid and "1" for invalid; OnNotify turns "1" into RowSelected(true).
  list->SetCell(row, kValidityColumn, valid ? "0" : "1");
}

void CKmCertListDlg::OnNotify(const dialog::Notification& n) {
  if (n.control != kList || n.code != dialog::Notification::Code::kItemChanged) return;
  dialog::ListView* list = List(kList);
  // A deselection leaves the outputs as they were but still reaches SelectionTouched.
  if (n.index >= 0 && n.selected) {
    certPath = list->Cell(n.index, kCertPathColumn);
    keyPath = list->Cell(n.index, kKeyPathColumn);
    issuerDN = list->Cell(n.index, kIssuerDnColumn);
    serialNumber = list->Cell(n.index, kSerialColumn);
    RowSelected(list->Cell(n.index, kValidityColumn) == "1");
  }
  SelectionTouched();
}

void CKmCertListDlg::View() {
  CViewEnvCertSheet sheet(KS("인증서 보기"), nullptr, 0);
  if (providers_.Create(kCoreProvider) != 0) {
    AppMessage(certui::Message::kProviderLoadFailed);
    providers_.Release();
    return;
  }
  if (List(kList)->Selected() < 0) {
    MessageBox(certui::Text(certui::Message::kNoCertSelected), certui::Text(certui::Message::kNotice),
               dialog::kMbOk | dialog::kMbIconInformation);
    providers_.Release();
    return;
  }
  const std::string path = SelectedCell(kCertPathColumn);
  {
    CoreBlock text;
    // The text is read straight from the path in the hidden column; an empty result leaves
    // kmCertText untouched.
    QXGetCertificateFromDisk(path.c_str(), 1, &text.bytes, &text.length);
    if (text.length > 0 && text.bytes) sheet.kmCertText.assign(reinterpret_cast<const char*>(text.bytes), text.length);
  }
  // Government mode follows the same path that the sheet is given.
  sheet.gpkiMode = IsGovernmentCert(path.c_str()) ? 1 : 0;
  sheet.gpkiKmCertPath = path;
  sheet.caFolderText.clear();
  // The status line must not call a certificate sound that was never
  // checked: the path to a trusted root and the validity period are.
  sheet.verifyFlags = kVerifyTime | kVerifyPath;
  // A sheet that cannot add its pages is reported as a certificate problem and is not shown.
  if (sheet.AddPages() != 0) {
    MessageBox(certui::Text(certui::Message::kCertProblem), certui::Text(certui::Message::kError),
               dialog::kMbOk | dialog::kMbIconError);
  } else {
    sheet.DoModal();
  }
  providers_.Release();
}

std::string IssuerCaption(std::string_view issuerDn) {
  static const struct {
    const char* attribute;
    const char* caption;
  } kCaptions[] = {
      {"o=yessign", "금융결제원"},        {"o=signkorea", "코스콤"},
      {"o=kica", "한국정보인증"},         {"o=signgate", "한국정보인증"},
      {"o=crosscert", "한국전자인증"},    {"o=ncasign", "한국정보사회진흥원"},
      {"o=tradesign", "한국무역정보통신"}, {"o=nvl", "nvl"},
      {"o=government of korea", "행정안전부"},
  };
  // Table order decides, so the first attribute found wins. The caption is converted from UTF-8 to
  // code page 949 on each call.
  for (const auto& c : kCaptions) {
    if (HasDnAttribute(issuerDn, c.attribute)) return cp949::FromUtf8(c.caption);
  }
  return cp949::MakeLower(issuerDn);
}

std::string KeyPathOfCert(std::string_view certPath) {
  constexpr std::string_view kCer = ".cer";
  // A path shorter than four characters has no suffix to replace.
  if (certPath.size() < kCer.size()) return {};
  const std::string_view tail = certPath.substr(certPath.size() - kCer.size());
  // The compare ignores case: "a.CER" gives "a.key", and the new suffix is always lower-case.
  if (cp949::MakeLower(tail) != kCer) return {};
  return std::string(certPath.substr(0, certPath.size() - kCer.size())) + ".key";
}

std::string ExpiryText(std::string_view validTo) {
  const size_t blank = validTo.find(' ');
  // A text without a blank gives an empty column.
  return blank == std::string_view::npos ? std::string() : std::string(validTo.substr(0, blank));
}
