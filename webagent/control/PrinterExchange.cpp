// Changing the chosen printer's print quality for the anti-copy marks and
// putting it back: through the elevated server where the module uses
// elevation, else directly through the spooler.
#include <string>

#include "ControlErrors.h"
#include "ElevatedServer.h"
#include "GlobalInterfaceTable.h"
#include "LocalServer.h"
#include "CWebAgentCtrl.h"
#include "CWebAgentApp.h"
#include "internal/ArgText.h"

namespace {

// A server answer of 1 is a failure. A call that never reached the server
// leaves this value in place, so it counts as failed too.
constexpr int32_t kServerFailed = 1;
constexpr size_t kMonikerCapacity = 300;

// The two texts as the server takes them, released after the call.
struct ServerTexts {
  BSTR first;
  BSTR second;
  ServerTexts(const std::string& a, const std::string& b) : first(BstrFromAnsi(a)), second(BstrFromAnsi(b)) {}
  ~ServerTexts() {
    SysFreeString(first);
    SysFreeString(second);
  }
  ServerTexts(const ServerTexts&) = delete;
  ServerTexts& operator=(const ServerTexts&) = delete;
};

}  // namespace

HRESULT CWebAgentCtrl::CreateElevatedInstance(void* hwnd, const CLSID& clsid, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  OLECHAR guid[40];
  if (!StringFromGUID2(clsid, guid, 40)) return E_INVALIDARG;
  std::u16string moniker = u"Elevation:Administrator!new:";
  moniker += guid;
  if (moniker.size() >= kMonikerCapacity) return static_cast<HRESULT>(0x8007007A);  // buffer too small
  BIND_OPTS3 options{};
  options.cbStruct = sizeof options;
  options.dwClassContext = CLSCTX_LOCAL_SERVER;
  options.hwnd = hwnd;
  RegisterElevatedServerProxy();
  return CoGetObject(moniker.c_str(), &options, iid, object);
}

int32_t CWebAgentCtrl::AcquireElevatedServer() {
  CoInitialize(nullptr);
  IElevatedServer* server = nullptr;
  if (!TheApp().ElevatedServerForThread(&server)) return 0;
  if (elevated_server_) elevated_server_->Release();
  elevated_server_ = server;
  return 1;
}

int32_t CWebAgentCtrl::ExchangePrinterInfo(BSTR printer_name, BSTR driver_name) {
  const std::string printer = CText(printer_name).value_or("");
  const std::string driver = CText(driver_name).value_or("");
  // A list that cannot be read leaves its error but does not stop the
  // exchange: the printer then gets 600 dpi.
  const int32_t listed = Find1200Printer(driver);

  if (TheApp().use_elevation()) {
    if (!elevated_server_ && !AcquireElevatedServer()) return Fail(ctl_err::kElevation);
    ServerTexts texts(printer, driver);
    int32_t result = kServerFailed;
    elevated_server_->SetLookupResult(listed);
    elevated_server_->ChangePrinterSettings(texts.first, texts.second, &result);
    if (result == kServerFailed) return Fail(ctl_err::kPrinterChange);
    if (result == webagent::PrinterSettings::kSet1200) EnterMode1200();
    return 0;
  }

  bool mode = mode1200_ != 0;
  if (printer_settings_.Exchange(printer, listed == 1, mode) == webagent::PrinterSettings::kFailed)
    return Fail(ctl_err::kPrinterChange);
  if (mode) EnterMode1200();
  return 0;
}

int32_t CWebAgentCtrl::RestorePrinterInfo(BSTR printer_name, BSTR driver_name) {
  const std::string printer = CText(printer_name).value_or("");
  const std::string driver = CText(driver_name).value_or("");

  if (TheApp().use_elevation()) {
    if (!elevated_server_ && !AcquireElevatedServer()) return Fail(ctl_err::kElevation);
    ServerTexts texts(printer, driver);
    int32_t result = kServerFailed;
    elevated_server_->RestorePrinterSettings(texts.first, texts.second, &result);
    if (result == kServerFailed) return Fail(ctl_err::kPrinterRestore);
    return 0;
  }

  if (!printer_settings_.Restore(printer)) return Fail(ctl_err::kPrinterRestore);
  return 0;
}
