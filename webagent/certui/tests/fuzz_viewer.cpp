// The certificate viewer over what reaches it from outside: certificate texts
// read from disks (described and checked by the crypto core) and the records
// the core fills. Whatever the text or record, the sheet opens, pages through
// every field and closes; no field is read past its end (a record without
// terminators shows each field whole, never more), and the status line is
// one of its two forms.
// Below 10,000 inputs a second (about 1,000 on a quiet machine): each input
// opens the viewer's sheet and pages through every field.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CVXTCoreProvider.h"
#include "CViewCertSheet.h"
#include "Cp949.h"
#include "Dialog.h"
#include "FuzzSupport.h"

namespace {

struct Core {
  Core() {
    // The control readies the core before its dialogs open.
    if (provider.Load() != 0 || provider.Init(nullptr) != 0) std::abort();
  }
  CVXTCoreProvider provider;
};

// Shows the details page, clicks every row and then closes the sheet;
// message boxes are closed as they come.
struct Walk {
  int row = 0;
  dialog::Action operator()(const dialog::Snapshot& s) {
    if (s.template_id == 0) return dialog::Action::Press(dialog::kIdOk);
    if (s.page == 0 && s.pages.size() > 1) return dialog::Action::Page(1);
    if (s.page == 1 && row < CertDetailsPage::kFieldCount) return dialog::Action::Select(CertDetailsPage::kFieldList, row++);
    return dialog::Action::Press(dialog::kIdOk);
  }
};

void CheckPages(CertViewerSheet& sheet, CertGeneralPage& general, CertDetailsPage& details) {
  const std::string status = general.Text(CertGeneralPage::kStatus);
  if (status != cp949::FromUtf8("인증서 상태가 올바릅니다.") && !cp949::Contains(status, cp949::FromUtf8(". 오류코드 [")))
    std::abort();
  for (int box : {CertGeneralPage::kIssuedTo, CertGeneralPage::kIssuer})
    if (general.Text(box).size() > sizeof(CertFullInfo::subjectDN)) std::abort();
  for (int box : {CertGeneralPage::kValidFrom, CertGeneralPage::kValidTo})
    if (general.Text(box).size() > sizeof(CertFullInfo::validFrom)) std::abort();
  if (details.Text(CertDetailsPage::kFieldText).size() > sizeof(CertFullInfo::publicKeyValue)) std::abort();
  (void)sheet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Core* core = new Core();
  (void)core;
  if (size < 1 || size > 16384) return 0;
  testing_support::FuzzBytes in{data, size};
  const uint8_t mode = in.Byte();
  const std::string rest = in.Take(size);

  Walk walk;
  dialog::ScopedDialogHandler handler([&walk](const dialog::Snapshot& s) { return walk(s); });
  CViewEnvCertSheet sheet("view");
  sheet.verifyFlags = (mode >> 1) & 7;
  if (mode & 1) {
    // A record as the core might fill it: no text, so nothing overwrites it.
    std::memcpy(&sheet.kmCertInfo, rest.data(), std::min(rest.size(), sizeof sheet.kmCertInfo));
    if (sheet.AddPages() != -1) std::abort();
    sheet.detailsPage.certInfo = &sheet.kmCertInfo;
    sheet.AddPage(&sheet.detailsPage, "details");
  } else {
    sheet.kmCertText = rest;
    if (sheet.AddPages() != (rest.empty() ? -1 : 0)) std::abort();
  }
  sheet.DoModal();
  CheckPages(sheet, sheet.generalPage, sheet.detailsPage);
  for (int row = -1; row <= CertDetailsPage::kFieldCount; ++row)
    if (CertDetailsPage::FullText(&sheet.kmCertInfo, row).size() > sizeof(CertFullInfo::publicKeyValue))
      std::abort();
  return 0;
}
