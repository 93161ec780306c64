/*
 * Runs the certificate picker. Each medium's radio button lists that medium's certificates into a
 * four-column list, and every row holds its own shared copy of a context. ListHardDisk and
 * ListRemovableDisk go through StartListing, ListStore, AddRows, AddRow and FinishListing, and
 * StartListing stops when the checked radio is not the one being listed. The drive menu is rebuilt
 * through a private command, and its chosen item comes back as a posted command. OK checks the
 * row's password or token PIN before copying the context, its default paths, the password, the
 * issuer and the serial into members.
 */
#include "CSelectCertDlg.h"

#include <cstdio>
#include <set>

#include "CVXTCryptSvc.h"
#include "CertpickPaths.h"
#include "CoreWrappers.h"
#include "Cp949.h"
#include "Dialog.h"
#include "DisplayNames.h"
#include "DnReaders.h"
#include "ExpiryBalloon.h"
#include "FileBlob.h"
#include "HostFile.h"
#include "Prompts.h"
#include "SelectionRules.h"
#include "VIZOV.h"
#include "WinPath.h"
#include "certpick/Messages.h"

namespace certpick {
namespace {

using dialog::ControlKind;
using dialog::kIdCancel;
using dialog::kIdOk;
using dialog::kIdStatic;
namespace style = dialog::style;

constexpr int kBannerHeight = 80;
constexpr int kDefaultBanner = 1013;
// The button that owns the drive menu asks the dialog to rebuild it first.
constexpr int kRebuildDriveMenu = 0x400 + 1;

// Core error numbers that get their own message in OnOK; any other number is shown as the core's
// error text.
constexpr int kErrWrongPassword = 0x5011;
constexpr int kErrTokenLocked = 0x900C;

// Which medium each radio button lists.
constexpr int kRadioHardDisk = 0, kRadioRemovable = 1;

std::vector<dialog::ControlTemplate> Template() {
  return {
      {idc::kBanner, ControlKind::kImage, "", {0, 0, 13, 12}, 0},
      {kIdStatic, ControlKind::kGroup, KS("인증서 위치"), {7, 53, 240, 107}, 0},
      {idc::kHardDisk, ControlKind::kRadio, KS("하드디스크"), {199, 64, 229, 88}, style::kGroupStart},
      {idc::kRemovable, ControlKind::kRadio, KS("이동식 디스크"), {13, 64, 43, 88}, 0},
      {idc::kSmartCard, ControlKind::kRadio, KS("스마트카드"), {61, 64, 91, 88}, 0},
      {idc::kToken, ControlKind::kRadio, KS("보안토큰"), {107, 64, 137, 88}, 0},
      {idc::kPhone, ControlKind::kRadio, KS("휴대폰"), {153, 64, 183, 88}, 0},
      {216, ControlKind::kText, KS("하드 디스크"), {199, 92, 243, 100}, 0},
      {217, ControlKind::kText, KS("이동식 디스크"), {13, 92, 61, 100}, 0},
      {218, ControlKind::kText, KS("스마트카드"), {61, 92, 107, 100}, 0},
      {219, ControlKind::kText, KS("보안토큰"), {107, 92, 153, 100}, 0},
      {idc::kPhoneLabel, ControlKind::kText, KS("휴대폰"), {153, 92, 188, 100}, 0},
      {idc::kDriveMenu, ControlKind::kButton, KS("▼"), {45, 64, 55, 88}, 0},
      {idc::kCaption, ControlKind::kText, KS("인증서 선택"), {7, 114, 240, 122}, 0},
      {idc::kList, ControlKind::kList, "", {7, 126, 240, 202}, 0},
      {kIdStatic, ControlKind::kText, KS("인증서 비밀번호는 대소문자를 구분합니다."), {7, 209, 240, 219}, 0},
      {idc::kPasswordLabel, ControlKind::kText, KS("인증서 비밀번호:"), {7, 226, 61, 234}, 0},
      {idc::kPassword, ControlKind::kPassword, "", {66, 223, 240, 237}, 0},
      {kIdOk, ControlKind::kButton, KS("확인"), {7, 244, 80, 258}, style::kDefault},
      {kIdCancel, ControlKind::kButton, KS("취소"), {87, 244, 160, 258}, 0},
      {idc::kView, ControlKind::kButton, KS("인증서 보기 / 검증"), {167, 244, 240, 258}, 0},
  };
}

// The dialog's client width in pixels (247 dialog units).
constexpr int kClientWidth = 247 * 6 / 4;

// A file counts as present only when it reads in full as a regular file within a 64 MiB limit (64u
// << 20 = 67108864 bytes).
bool HostFileExists(const std::string& host_path) {
  std::string ignored;
  return hostfile::ReadRegularFile(host_path, ignored, 64u << 20) == hostfile::ReadStatus::kOk;
}

}  // namespace

CSelectCertDlg::CSelectCertDlg(CVXTCryptSvc* service)
    : ModalDialog(kSelectCertTemplate, KS("인증서")), service_(service) {
  AddControls(Template());
}

CSelectCertDlg::~CSelectCertDlg() = default;

bool CSelectCertDlg::OnInitDialog() {
  dialog::ListView* list = List(idc::kList);
  list->SetColumns({{KS("인증서"), 130}, {KS("발급자"), 100}, {KS("구분"), 80}, {KS("만료일"), 77}});

  // The banner: the caller's bitmap, else the one beside the library, else
  // the built-in one, unscaled.
  std::string banner;
  if (!banner_path.empty()) {
    const winpath::Attributes a = winpath::GetAttributes(banner_path);
    // A caller's path is taken only when it names an existing non-directory.
    if (a.exists && !a.directory) banner = banner_path;
  }
  if (banner.empty()) {
    const std::string beside = GetModuleFolder() + "/rux_banner.bmp";
    if (HostFileExists(beside)) banner = beside;
  }
  if (!banner.empty()) {
    // The banner text is the path and the size to show it at: with kClientWidth 1482 / 4 = 370 and
    // height 80, it reads "<path> 370x80"; without a file it names the built-in bitmap, "bitmap
    // 1013".
    SetText(idc::kBanner, banner + " " + std::to_string(kClientWidth) + "x" + std::to_string(kBannerHeight));
  } else {
    SetText(idc::kBanner, "bitmap " + std::to_string(kDefaultBanner));
  }
  dialog::Event shown;
  shown.kind = dialog::Event::Kind::kBanner;
  shown.control = idc::kBanner;
  shown.text = Text(idc::kBanner);
  AddEvent(std::move(shown));

  if (phone_parameters.empty()) {
    Enable(idc::kPhone, false);
    Enable(idc::kPhoneLabel, false);
  }
  // The hard-disk radio must be checked first, because ListHardDisk lists only when RadioIndex()
  // returns kRadioHardDisk.
  SetRadio(idc::kHardDisk, kRadioHardDisk);
  sort_column_ = kExpiryColumn;
  sort_ascending_ = false;
  list->SetSortMark(sort_column_, sort_ascending_);
  ListHardDisk();
  return true;
}

void CSelectCertDlg::Warn(const std::string& text) {
  MessageBox(text, ApplicationTitle(), dialog::kMbOk | dialog::kMbIconExclamation);
}

// --- the list -------------------------------------------------------------------

CCertContext* CSelectCertDlg::RowContext(int row) { return List(idc::kList)->Data<CCertContext>(row); }

void CSelectCertDlg::EmptyList() { List(idc::kList)->DeleteAll(); }

void CSelectCertDlg::SortList() {
  dialog::ListView* list = List(idc::kList);
  // Column and order are copied before sorting so the comparator sees fixed values; it is a strict
  // order in both directions, and equal texts compare false.
  const int column = sort_column_;
  const bool ascending = sort_ascending_;
  list->Sort([&](int a, int b) {
    const int c = CompareListTexts(list->Cell(a, column), list->Cell(b, column));
    return ascending ? c < 0 : c > 0;
  });
  list->SetSortMark(column, ascending);
}

void CSelectCertDlg::AddRow(const CCertContext& context) {
  if (!context.hasCertBytes()) return;
  // The row keeps its own shared copy, so it outlives the store that ListStore closes right after
  // listing.
  auto copy = std::make_shared<CCertContext>(context);
  std::string subject;
  GetDNDisplayName(copy->subjectDN(), &subject);
  int image = kImageValid;
  // The first test that matches decides the icon: invalid now; then, only with verify_option 1,
  // invalid by network time; then fewer than kWarningDays days left, which marks it expiring.
  if (copy->IsValidNow() == 0) {
    image = kImageInvalid;
  } else if (verify_option == 1 && copy->CheckValidityByNetworkTime(GetUserFolder().c_str()) != 0) {
    image = kImageInvalid;
  } else if (copy->GetDaysLeft() < kWarningDays) {
    image = kImageExpiring;
  }
  dialog::ListView* list = List(idc::kList);
  const int row = list->InsertRow(list->RowCount(), image, subject);
  std::string key, fallback;
  // The issuer column passes the common or organization name as the key and the full display name
  // as the fallback to GetIssuerDisplayName.
  GetDNCommonOrOrg(copy->issuerDN(), &key);
  GetDNDisplayName(copy->issuerDN(), &fallback);
  list->SetCell(row, 1, GetIssuerDisplayName(key, fallback));
  list->SetCell(row, 2, GetPolicyDisplayName(copy->policyOid()));
  list->SetCell(row, 3, ListDateText(copy->notAfter()));
  list->SetData(row, std::move(copy));
}

bool CSelectCertDlg::StartListing(int radio) {
  // A command for a medium whose radio is not checked lists nothing and leaves the list as it was.
  if (RadioIndex() != radio) return false;
  EmptyList();
  // Each new listing re-enables the password field, which SelectionChanged may have disabled.
  Enable(idc::kPasswordLabel, true);
  Enable(idc::kPassword, true);
  return true;
}

void CSelectCertDlg::ListStore(int media_code, const void* parameter) {
  CCertStore store;
  store.Open(media_code, service_, ca_mask, parameter);
  if (CCertStoreObject* s = store.store()) {
    s->Enumerate(-1);
    AddRows(*s, false);
  }
  store.Close();
  FinishListing();
}

void CSelectCertDlg::AddRows(CCertStoreObject& store, bool once) {
  store.SetDNFilter(dn_filter.c_str());
  store.SetPolicyFilter(policy_filter.c_str());
  std::set<std::string> added;
  for (auto position = store.GetHeadPosition(); position;) {
    const CCertContext* context = store.GetNext(position);
    if (!context || !context->hasCertBytes()) continue;
    // With once set, a second context with the same subject and issuer (joined with "_") is
    // skipped; ListStore passes false and keeps every context.
    if (once && !added.insert(std::string(context->subjectDN()) + "_" + std::string(context->issuerDN())).second)
      continue;
    AddRow(*context);
  }
}

void CSelectCertDlg::FinishListing() {
  dialog::ListView* list = List(idc::kList);
  // The first row is selected after sorting, so it is the top of the sorted order.
  if (list->RowCount() > 0) {
    SortList();
    list->Select(0);
  }
}

void CSelectCertDlg::ListHardDisk() {
  if (!StartListing(kRadioHardDisk)) return;
  ListStore(media::kHardDisk, nullptr);
}

void CSelectCertDlg::ListRemovableDisk() {
  if (!StartListing(kRadioRemovable)) return;
  // With no drive chosen yet, the menu is shown instead; the picked item comes back as a posted
  // command, and ChooseDrive lists that drive.
  if (chosen_drive_.empty()) {
    ShowDriveMenu();
    return;
  }
  ListStore(media::kRemovableDisk, chosen_drive_.c_str());
}

// --- the drive menu ---------------------------------------------------------------

void CSelectCertDlg::RebuildDriveMenu() {
  const std::vector<std::string> roots = ListDriveRoots();
  drive_menu_.clear();
  int chosen = -1;
  for (size_t i = 0; i < roots.size(); ++i) {
    // Item ids run from kFirstDriveItem in root order, so ChooseDrive finds an item's entry by
    // subtracting that base.
    drive_menu_.push_back({kFirstDriveItem + static_cast<int>(i), GetDriveDisplayName(roots[i]), false, true});
    if (roots[i] == chosen_drive_) chosen = static_cast<int>(i);
  }
  // A lone drive is checked, and so is the chosen drive when it is still listed: with roots A and
  // B and B chosen, item kFirstDriveItem + 1 is checked.
  if (drive_menu_.size() == 1) drive_menu_[0].checked = true;
  if (chosen >= 0) drive_menu_[static_cast<size_t>(chosen)].checked = true;
}

void CSelectCertDlg::ShowDriveMenu() {
  OnCommand(kRebuildDriveMenu);
  const int item = TrackPopupMenu(drive_menu_);
  // 0 means the menu closed without a choice; a choice is posted, so ChooseDrive runs after this
  // call returns.
  if (item) PostCommand(item);
}

void CSelectCertDlg::ChooseDrive(int item) {
  // An item below kFirstDriveItem wraps to a huge unsigned index and is refused by the size check.
  const size_t index = static_cast<size_t>(item - kFirstDriveItem);
  if (index >= drive_menu_.size()) return;
  chosen_drive_ = DriveRootFromMenuText(drive_menu_[index].text);
  // The removable radio is checked before listing so that StartListing accepts it.
  SetRadio(idc::kHardDisk, kRadioRemovable);
  ListRemovableDisk();
}

void CSelectCertDlg::OnContextMenu(int id) {
  if (id == idc::kRemovable) ShowDriveMenu();
}

// --- commands -------------------------------------------------------------------------

void CSelectCertDlg::OnCommand(int id) {
  if (id >= kFirstDriveItem && id <= kLastDriveItem) {
    ChooseDrive(id);
    return;
  }
  switch (id) {
    case kRebuildDriveMenu: RebuildDriveMenu(); return;
    case idc::kHardDisk: ListHardDisk(); return;
    case idc::kRemovable: ListRemovableDisk(); return;
    case idc::kSmartCard: ListSmartCard(); return;
    case idc::kToken: ListToken(); return;
    case idc::kPhone: ListPhone(); return;
    case idc::kView: ViewCertificate(); return;
    case idc::kDriveMenu: ShowDriveMenu(); return;
  }
  ModalDialog::OnCommand(id);
}

void CSelectCertDlg::OnNotify(const dialog::Notification& n) {
  if (n.control != idc::kList) return;
  using Code = dialog::Notification::Code;
  if (n.code == Code::kDoubleClick) {
    ViewCertificate();
  } else if (n.code == Code::kItemChanged && n.selected) {
    SelectionChanged(n.index);
  } else if (n.code == Code::kHeaderClick) {
    // Clicking the sorted column flips the order, and any other column starts ascending: from the
    // opening expiry-descending order, clicking expiry gives ascending, and clicking column 1
    // gives column 1 ascending.
    sort_ascending_ = n.index == sort_column_ ? !sort_ascending_ : true;
    sort_column_ = n.index;
    SortList();
  }
}

void CSelectCertDlg::SelectionChanged(int row) {
  // The password field is enabled for every new selection and disabled again below only for an
  // invalid row under verification.
  Enable(idc::kPassword, true);
  CCertContext* context = RowContext(row);
  if (!context) return;
  // The balloon appears only for a certificate that is still valid with fewer than kWarningDays
  // days left.
  if (context->IsValidNow() && context->GetDaysLeft() < kWarningDays) {
    std::string title = KS("선택하신 인증서는 %s에 만료 예정입니다.");
    title.replace(title.find("%s"), 2, ListDateText(context->notAfter()));
    // The tip points at the centre of the row's expiry cell.
    dialog::Rect cell = List(idc::kList)->CellRect(row, kExpiryColumn);
    const int x = cell.left + cell.width() / 2, y = cell.top + cell.height() / 2;
    // The balloon rectangle starts at the cell's centre and keeps the cell's width and height.
    ShowExpiryBalloon(this, idc::kList, title, {x, y, x + cell.width(), y + cell.height()});
  }
  if (verify_option != 0 && List(idc::kList)->Image(row) == kImageInvalid) Enable(idc::kPassword, false);
}

void CSelectCertDlg::OnOK() {
  SecretText password;
  ReadSecret(idc::kPassword, &password);
  const int row = List(idc::kList)->Selected();
  CCertContext* context = RowContext(row);
  if (row < 0 || !context) {
    ShowStringMessage(kIdsNoSelection, this, kIdsWarning, dialog::kMbOk | dialog::kMbIconExclamation);
    return;
  }
  // Token certificates are unlocked with a PIN prompted here, not with the password field; any
  // prompt result other than 1 returns with the dialog left open.
  if (context->mediaCode == media::kSecurityToken) {
    SecretText pin;
    if (PromptPin(this, media::kSecurityToken, &pin) != 1) return;
    if (context->LoginToken(pin.c_str()) != 0) {
      int number = 0;
      // The core's last error number picks the message; it stays 0 when the core offers no error
      // call.
      if (const auto last = CORE_ENTRY(service_, QXGetErrorNum)) last(&number);
      Warn(number == kErrTokenLocked ? KS("반복된 보안토큰 비밀번호 오류로 보안토큰이 잠겼습니다.\n\n"
                                          "더 이상 보안토큰을 사용하실 수 없습니다.")
                                     : GetCoreErrorText(number, service_));
      return;
    }
  } else {
    if (password.empty()) {
      Warn(KS("인증서 비밀번호가 입력되지 않았습니다.\n\n인증서 비밀번호를 입력하십시오."));
      SetFocus(idc::kPassword);
      return;
    }
    if (context->CheckPassword(password.c_str()) != 0) {
      int number = 0;
      if (const auto last = CORE_ENTRY(service_, QXGetErrorNum)) last(&number);
      Warn(number == kErrWrongPassword ? KS("인증서 비밀번호가 올바르지 않습니다.\n\n다시 입력하여 주십시오.")
                                       : GetCoreErrorText(number, service_));
      SetText(idc::kPassword, "");
      SetFocus(idc::kPassword);
      return;
    }
  }
  // The dialog's results are filled only after the check passes; null default paths become empty
  // texts.
  chosen_.CopyFrom(context);
  const char* cert_path = chosen_.GetDefaultCertPath();
  const char* key_path = chosen_.GetDefaultKeyPath();
  cert_path_ = cert_path ? cert_path : "";
  key_path_ = key_path ? key_path : "";
  password_ = std::move(password);
  issuer_dn_ = std::string(chosen_.issuerDN());
  serial_number_ = std::string(chosen_.serialNumber());
  EndDialog(kIdOk);
}

void CSelectCertDlg::ViewCertificate() {
  CCertContext* context = RowContext(List(idc::kList)->Selected());
  if (!context || !context->hasCertBytes()) {
    Warn(LoadString(kIdsNoSelection));
    return;
  }
  const std::string folder = GetUserFolder();
  // The certificate bytes are copied into vectors that live until the viewer call returns, since
  // info holds only their addresses.
  const std::vector<uint8_t> cert(context->cert->data, context->cert->data + context->cert->length);
  RUX_VIEW_CERT_INFO info{};
  info.size = sizeof info;
  info.flags = RUX_VIEW_DEFAULT;
  info.owner = this;
  info.kind = 7;
  info.user_folder = folder.c_str();
  info.cert = cert.data();
  info.cert_size = static_cast<uint32_t>(cert.size());
  CCertContext pair(service_);
  std::vector<uint8_t> km;
  // The paired key-management certificate is added, with its flag, only when it loads and has
  // bytes.
  if (context->LoadPairCert(&pair) && pair.hasCertBytes()) {
    km.assign(pair.cert->data, pair.cert->data + pair.cert->length);
    info.flags |= RUX_VIEW_KM_CERT;
    info.km_cert = km.data();
    info.km_cert_size = static_cast<uint32_t>(km.size());
  }
  RUX_UI_ViewCertificate(&info);
}

void CSelectCertDlg::OnDestroy() {
  // Emptying the list drops each row's context copy before the token store closes.
  EmptyList();
  token_store_.Close();
}

}  // namespace certpick
