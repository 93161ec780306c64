/*
 * Implements the exported PIN prompt, certificate viewer and token and slot pickers, each as a
 * dialog::ModalDialog subclass run with DoModal. Every exported function checks its record or
 * arguments first and shows nothing when they are refused. Answers go back through the caller's
 * record or index pointer. The viewer turns certificate bytes into named, non-empty fields and
 * puts one FieldsPage per certificate on a property sheet. The token picker lists only records
 * that Connected accepts and keeps a table that maps list rows back to record indices.
 */
#include "VIZOV.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Certificate.h"
#include "Cp949.h"
#include "Dialog.h"
#include "ModalDialog.h"
#include "Registry.h"
#include "SecretText.h"

namespace {

using dialog::ControlKind;

// --- the PIN prompt ---------------------------------------------------------

class PinDialog : public dialog::ModalDialog {
 public:
  explicit PinDialog(const RUX_PIN_INFO& info) : ModalDialog(RUX_DLG_PIN, info.title ? info.title : "") {
    // The icon pointer goes into the image control's text as its integer value, so resource id 206
    // shows as "icon 206".
    const auto icon = reinterpret_cast<uintptr_t>(info.icon);
    AddControls({
        {RUX_PIN_ICON, ControlKind::kImage, "icon " + std::to_string(icon), {7, 7, 27, 27}, 0},
        {RUX_PIN_PROMPT, ControlKind::kText, info.prompt ? info.prompt : "", {34, 7, 200, 17}, 0},
        {RUX_PIN_BOX, ControlKind::kPassword, "", {34, 22, 200, 36}, 0},
        {dialog::kIdOk, ControlKind::kButton, KS("확인"), {64, 44, 124, 58}, dialog::style::kDefault},
        {dialog::kIdCancel, ControlKind::kButton, KS("취소"), {130, 44, 190, 58}, 0},
    });
  }

  const SecretText& pin() const { return pin_; }

 protected:
  bool OnInitDialog() override {
    SetFocus(RUX_PIN_BOX);
    return false;
  }
  // The PIN is read only on OK, so a cancelled prompt leaves pin_ empty and RUX_UI_GetPIN copies
  // nothing.
  void OnOK() override {
    ReadSecret(RUX_PIN_BOX, &pin_);
    EndDialog(dialog::kIdOk);
  }

 private:
  SecretText pin_;
};

// --- the certificate viewer ---------------------------------------------------

struct Field {
  const char* name;   // UTF-8
  std::string value;  // code page 949
};

// All fifteen fields are built in a fixed order, then only those with a value are moved out, so a
// certificate without policies shows no empty row. Names stay UTF-8 until they are shown.
std::vector<Field> FieldsOf(const pki::CertTexts& t) {
  std::vector<Field> all = {
      {"버전", t.version},
      {"일련번호", t.serial},
      {"서명 알고리즘", t.signatureAlgorithm},
      {"발급자", t.issuer},
      {"유효 기간(시작)", t.notBefore},
      {"유효 기간(끝)", t.notAfter},
      {"주체", t.subject},
      {"공개 키", t.publicKey},
      {"인증서 정책", t.policies},
      {"키 사용", t.keyUsage},
      {"주체 대체 이름", t.subjectAltName},
      {"CRL 배포 지점", t.crlDistributionPoints},
      {"기관 키 식별자", t.authorityKeyId},
      {"주체 키 식별자", t.subjectKeyId},
      {"기본 제한", t.basicConstraints},
  };
  std::vector<Field> shown;
  for (Field& f : all)
    if (!f.value.empty()) shown.push_back(std::move(f));
  return shown;
}

// One certificate's fields; selecting a field shows its whole value below.
class FieldsPage : public dialog::ModalDialog {
 public:
  explicit FieldsPage(std::vector<Field> fields)
      : ModalDialog(RUX_DLG_VIEWER_PAGE, ""), fields_(std::move(fields)) {
    AddControls({
        {RUX_VIEW_FIELDS, ControlKind::kList, "", {7, 7, 245, 160}, 0},
        {RUX_VIEW_VALUE, ControlKind::kEdit, "", {7, 166, 245, 220}, dialog::style::kReadOnly},
    });
  }

 protected:
  bool OnInitDialog() override {
    dialog::ListView* list = List(RUX_VIEW_FIELDS);
    // Names are converted from UTF-8 here, while values are already code page 949 and are set as
    // they are.
    list->SetColumns({{cp949::FromUtf8("필드"), 120}, {cp949::FromUtf8("값"), 240}});
    for (const Field& f : fields_) {
      const int row = list->InsertRow(list->RowCount(), 0, cp949::FromUtf8(f.name));
      list->SetCell(row, 1, f.value);
    }
    return true;
  }
  void OnNotify(const dialog::Notification& n) override {
    // Only a notification that selects a row copies that row's value cell into the read-only box.
    // Deselections leave the last value in place.
    if (n.control == RUX_VIEW_FIELDS && n.code == dialog::Notification::Code::kItemChanged && n.selected)
      SetText(RUX_VIEW_VALUE, List(RUX_VIEW_FIELDS)->Cell(n.index, 1));
  }

 private:
  std::vector<Field> fields_;
};

// The fields of a certificate given as bytes; false when they are no
// certificate.
bool ReadFields(const unsigned char* bytes, uint32_t size, std::vector<Field>* out) {
  // Null or empty bytes are refused before parsing. On any failure *out is left untouched.
  if (!bytes || size == 0) return false;
  pki::X509Ptr cert = pki::ParseCertificate(bytes, size);
  if (!cert) return false;
  *out = FieldsOf(pki::DescribeCertificate(cert.get()));
  return true;
}

// --- the token and slot pickers ------------------------------------------------

// The text of a fixed-size field, without reading past it.
std::string FixedText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// "USB\VID_xxxx&PID_xxxx": letters, digits, "_", "&" and backslashes only,
// so that it names one key below Enum and nothing else.
bool IsDeviceId(const std::string& text) {
  // "USB\" fails here on its length of 4, and "USB\VID_1234&PID_0001\..\x" fails in the loop below
  // on the '.'.
  if (text.size() < 5 || text.size() > 200 || text.compare(0, 4, "USB\\") != 0) return false;
  for (const char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '&' || c == '\\';
    if (!ok) return false;
  }
  // Doubled or trailing backslashes are refused, so the id cannot add an empty path component
  // below Enum.
  return text.find("\\\\") == std::string::npos && text.back() != '\\';
}

bool DevicePlugged(const P11DriverRecord& r) {
  if (r.extraCount <= 0 || !r.extra) return false;
  for (int i = 0; i < r.extraCount; ++i) {
    // Null extra texts are skipped instead of being built into a string.
    if (!r.extra[i]) continue;
    const std::string id(r.extra[i]);
    // Only a text that passes IsDeviceId is appended to the Enum path, so the lookup stays below
    // that key.
    if (IsDeviceId(id) &&
        winpath::registry::KeyExists(winpath::Hive::kLocalMachine, "SYSTEM\\CurrentControlSet\\Enum\\" + id))
      return true;
  }
  return false;
}

// A token counts only when present is exactly 1 or one of its device ids has a registry key.
bool Connected(const P11DriverRecord& r) { return r.present == 1 || DevicePlugged(r); }

// A list to choose one row from; OK with a row chosen ends with IDOK.
class PickerDialog : public dialog::ModalDialog {
 public:
  PickerDialog(int template_id, const std::string& caption, std::vector<dialog::Column> columns,
               std::vector<std::vector<std::string>> rows)
      : ModalDialog(template_id, caption), columns_(std::move(columns)), rows_(std::move(rows)) {
    AddControls({
        {RUX_SELECT_LIST, ControlKind::kList, "", {7, 7, 245, 120}, 0},
        {dialog::kIdOk, ControlKind::kButton, KS("확인"), {120, 128, 180, 142}, dialog::style::kDefault},
        {dialog::kIdCancel, ControlKind::kButton, KS("취소"), {185, 128, 245, 142}, 0},
    });
  }
  int chosen() const { return chosen_; }

 protected:
  bool OnInitDialog() override {
    dialog::ListView* list = List(RUX_SELECT_LIST);
    list->SetColumns(columns_);
    for (const auto& cells : rows_) {
      // A row with no cells still gets an empty first column.
      const int row = list->InsertRow(list->RowCount(), 0, cells.empty() ? "" : cells[0]);
      for (size_t c = 1; c < cells.size(); ++c) list->SetCell(row, static_cast<int>(c), cells[c]);
    }
    // Row 0 is selected from the start, so a plain OK chooses the first row.
    if (!rows_.empty()) list->Select(0);
    return true;
  }
  void OnNotify(const dialog::Notification& n) override {
    if (n.control == RUX_SELECT_LIST && n.code == dialog::Notification::Code::kDoubleClick && n.index >= 0)
      OnOK();
  }
  void OnOK() override {
    // With no row selected, OK does not end the dialog and the picker stays open.
    chosen_ = List(RUX_SELECT_LIST)->Selected();
    if (chosen_ >= 0) EndDialog(dialog::kIdOk);
  }

 private:
  std::vector<dialog::Column> columns_;
  std::vector<std::vector<std::string>> rows_;
  int chosen_ = -1;
};

}  // namespace

extern "C" BUNDLE_EXPORT int RUX_UI_GetConnectedSecurityTokenCount(const P11DriverRecord* records, int count,
                                                                   int* index) {
  if (!records || count <= 0) return 0;
  int connected = 0;
  for (int i = 0; i < count; ++i) {
    if (!Connected(records[i])) continue;
    // The test is true only for the first connected record, so *index is set once, or never when
    // none connect. With records absent, present and plugged, the result is 2 and the index is 1.
    if (connected++ == 0 && index) *index = i;
  }
  return connected;
}

extern "C" BUNDLE_EXPORT int RUX_UI_SelectSecurityToken(void* owner, const P11DriverRecord* records, int count,
                                                        int* index) {
  static_cast<void>(owner);
  // A count of 0 is accepted here and ends in 0 with no dialog, while the slot picker refuses it
  // with -1.
  if (!records || !index || count < 0) return -1;
  std::vector<int> shown;
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < count; ++i) {
    if (!Connected(records[i])) continue;
    shown.push_back(i);
    // Both fields are read only up to their size, so unterminated names are not read past their
    // end.
    rows.push_back({FixedText(records[i].name, sizeof records[i].name),
                    FixedText(records[i].description, sizeof records[i].description)});
  }
  if (shown.empty()) return 0;
  PickerDialog picker(RUX_DLG_SELECT_TOKEN, KS("보안토큰 선택"), {{KS("보안토큰"), 150}, {KS("설명"), 200}},
                      std::move(rows));
  if (picker.DoModal() != dialog::kIdOk) return 0;
  *index = shown[static_cast<size_t>(picker.chosen())];
  return 1;
}

extern "C" BUNDLE_EXPORT int RUX_UI_SelectSTSlot(void* owner, const RUX_ST_SLOT_INFO* slots, int count, int* index) {
  static_cast<void>(owner);
  if (!slots || !index || count <= 0) return -1;
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < count; ++i)
    rows.push_back({FixedText(slots[i].label, sizeof slots[i].label),
                    FixedText(slots[i].description, sizeof slots[i].description)});
  PickerDialog picker(RUX_DLG_SELECT_SLOT, KS("보안토큰 슬롯 선택"), {{KS("토큰"), 150}, {KS("슬롯"), 200}},
                      std::move(rows));
  if (picker.DoModal() != dialog::kIdOk) return 0;
  *index = picker.chosen();
  return 1;
}

extern "C" BUNDLE_EXPORT int RUX_UI_GetPIN(RUX_PIN_INFO* info) {
  if (!info || info->size != sizeof(RUX_PIN_INFO)) return -1;
  PinDialog prompt(*info);
  if (prompt.DoModal() != dialog::kIdOk) return 0;
  // The record's field holds at most RUX_PIN_MAX - 1 bytes and its end.
  const std::string_view pin = prompt.pin().view();
  // The PIN is cut to at most 255 bytes and moved back to a character boundary, so a two-byte
  // character is never split. The memset before the copy leaves zeros after it, which ends the
  // string: a 300-byte PIN comes back as 255 bytes.
  const size_t n = cp949::CutOnCharBoundary(pin, RUX_PIN_MAX - 1);
  std::memset(info->pin, 0, sizeof info->pin);
  std::memcpy(info->pin, pin.data(), n);
  return 1;
}

extern "C" BUNDLE_EXPORT int RUX_UI_ViewCertificate(const RUX_VIEW_CERT_INFO* info) {
  if (!info || info->size != sizeof(RUX_VIEW_CERT_INFO)) return -1;
  std::vector<Field> sign_fields, km_fields;
  // The key-management certificate counts only when the flag is set and its pointer and size are
  // non-zero. Otherwise only one page is shown.
  const bool with_km = (info->flags & RUX_VIEW_KM_CERT) != 0 && info->km_cert && info->km_cert_size != 0;
  // Both certificates are parsed before anything is shown, so a failure shows only the message
  // box.
  if (!ReadFields(info->cert, info->cert_size, &sign_fields) ||
      (with_km && !ReadFields(info->km_cert, info->km_cert_size, &km_fields))) {
    dialog::MessageBox(KS("인증서를 읽을 수 없습니다."), KS("인증서 보기"), dialog::kMbOk | dialog::kMbIconError);
    return -1;
  }
  FieldsPage sign_page(std::move(sign_fields));
  // km_page is built even when it is empty but is added only with with_km. Both pages are declared
  // before the sheet, so they outlive it.
  FieldsPage km_page(std::move(km_fields));
  dialog::PropertySheet sheet(RUX_DLG_VIEWER, KS("인증서 보기"));
  sheet.AddControl({dialog::kIdOk, ControlKind::kButton, KS("확인"), {190, 230, 250, 244}, dialog::style::kDefault});
  sheet.AddPage(&sign_page, KS("전자서명용 인증서"));
  if (with_km) sheet.AddPage(&km_page, KS("암호화용 인증서"));
  // How the sheet is closed is ignored: every close returns 0.
  sheet.DoModal();
  return 0;
}
