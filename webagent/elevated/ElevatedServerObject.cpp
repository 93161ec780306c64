/*
 * Checks and carries out the calls an elevated-server connection makes, one slot at a time. Call
 * refuses bad arguments before acting. Slot 10 stores a lookup result in lookup_, and a later slot
 * 7 reads it. Slot 7 changes a printer's settings, slot 8 restores them, and slot 9 updates the
 * lists in folder_. Text turns each UTF-16 argument into code page 949 and keeps it only if it
 * converts back to the same units. The factory makes a fresh object, with the control's folder,
 * for each connection that asks for one of three interfaces.
 */
#include "ElevatedServerObject.h"

#include <optional>

#include "ElevatedServer.h"
#include "ListUpdate.h"
#include "PrinterList.h"

namespace {

using local_call::Kind;
using local_call::Reply;
using local_call::Value;

// A checked text argument as code page 949.
std::optional<std::string> Text(const Value& v, size_t max_units) {
  // Non-text, empty and overlong arguments are refused, so the limits hold in UTF-16 units before
  // any conversion.
  if (v.kind != Kind::kText || v.text.empty() || v.text.size() > max_units) return std::nullopt;
  if (v.text.find(u'\0') != std::u16string::npos) return std::nullopt;
  BSTR b = SysAllocStringLen(v.text.data(), static_cast<uint32_t>(v.text.size()));
  if (!b) return std::nullopt;
  std::string out = AnsiFromBstr(b);
  SysFreeString(b);
  // A character the code page does not hold would name something else.
  BSTR back = BstrFromAnsi(out);
  const bool same = back && std::u16string(back, SysStringLen(back)) == v.text;
  SysFreeString(back);
  if (!same) return std::nullopt;
  return out;
}

Reply Refused() {
  Reply r;
  r.hr = E_INVALIDARG;
  return r;
}

Reply Answer(int32_t result) {
  Reply r;
  r.hr = S_OK;
  r.outs = {result};
  return r;
}

}  // namespace

// Slot 10 answers S_OK with no outputs. Slots 7 to 9 need exactly three arguments, the third an
// out-long whose incoming value is never read.
Reply ElevatedServerObject::Call(uint32_t slot, const std::vector<Value>& args) {
  if (slot == 10) {
    if (args.size() != 1 || args[0].kind != Kind::kLong) return Refused();
    lookup_ = args[0].number;
    Reply r;
    r.hr = S_OK;
    return r;
  }
  if (slot < 7 || slot > 9) {
    Reply r;
    r.hr = E_NOTIMPL;
    return r;
  }
  if (args.size() != 3 || args[2].kind != Kind::kLongOut) return Refused();
  if (slot == 9) {
    const auto url = Text(args[0], kMaxUrl);
    const auto version = Text(args[1], kMaxVersion);
    if (!url || !version) return Refused();
    const auto status = webagent::UpdateLists(
        *url, *version, folder_, [](const std::string& path) { return CheckPrinterListFile(path) == 0; },
        webagent::ListDownloadOptions());
    // Any status but kOk becomes 1. The callback lets a downloaded list count only if
    // CheckPrinterListFile returns 0 for it.
    return Answer(status == webagent::ListUpdateStatus::kOk ? 0 : 1);
  }
  const auto printer = Text(args[0], kMaxPrinterName);
  const auto driver = Text(args[1], kMaxDriverName);
  if (!printer || !driver) return Refused();
  // Exchange's result goes back unchanged; the test sees 1200 after slot 10 stored 1.
  if (slot == 7) return Answer(settings_.Exchange(*printer, lookup_ == 1, mode1200_));
  return Answer(settings_.Restore(*printer) ? 0 : 1);
}

std::unique_ptr<LocalObject> CreateElevatedServerObject(const IID& iid) {
  if (iid != IID_IElevatedServer && iid != IID_IUnknown && iid != IID_IDispatch) return nullptr;
  return std::make_unique<ElevatedServerObject>(ControlFolder());
}
