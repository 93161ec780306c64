// Keeping the printer lists beside the control current with the version the
// page names.
#include <string>

#include "ControlErrors.h"
#include "ElevatedServer.h"
#include "FileUtil.h"
#include "ListUpdate.h"
#include "PrinterList.h"
#include "CWebAgentCtrl.h"
#include "CWebAgentApp.h"
#include "internal/ArgText.h"

namespace {

constexpr char kUpdateFile[] = "Update.conf";
// A download answer other than 0 is a failure; an unanswered call too.
constexpr int32_t kServerFailed = 1;

}  // namespace

int32_t CWebAgentCtrl::ExecInit(BSTR server_url, BSTR version, BSTR key_text) {
  const auto key = CText(key_text);
  if (!key || key->empty()) return Fail(ctl_err::kBadArgument);
  // The address and version come enciphered under the page's key text
  // combined with the session key, as ExecEncrypt makes them.
  const auto base_url = DecryptString(*key, CText(server_url).value_or(""));
  const auto wanted = DecryptString(*key, CText(version).value_or(""));
  if (!base_url || !wanted) return Fail(ctl_err::kDecrypt);

  const std::string folder = ControlFolder();
  const std::string conf = folder + "\\" + kUpdateFile;
  if (FileExists(conf.c_str())) {
    const std::string installed = webagent::InstalledListVersion(folder);
    if (!installed.empty() && installed == *wanted) return 0;
  }

  if (TheApp().use_elevation()) {
    if (!elevated_server_ && !AcquireElevatedServer()) return Fail(ctl_err::kElevation);
    BSTR url_text = BstrFromAnsi(*base_url);
    BSTR version_text = BstrFromAnsi(*wanted);
    int32_t result = kServerFailed;
    elevated_server_->DownloadLists(url_text, version_text, &result);
    SysFreeString(url_text);
    SysFreeString(version_text);
    return result == 0 ? 0 : Fail(ctl_err::kDownload);
  }

  if (webagent::UpdateLists(
          *base_url, *wanted, folder, [](const std::string& path) { return CheckPrinterListFile(path) == 0; },
          webagent::ListDownloadOptions()) !=
      webagent::ListUpdateStatus::kOk)
    return Fail(ctl_err::kDownload);
  return 0;
}
