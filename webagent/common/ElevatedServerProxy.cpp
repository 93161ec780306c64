// The caller's side of the elevated server: every method is one request on
// the object's channel.
#include <atomic>
#include <new>
#include <memory>
#include <string>

#include "ElevatedServer.h"
#include "LocalServer.h"

// The identities the header declares: the proxy factory below is keyed by the interface identity,
// and QueryInterface accepts it along with IUnknown and IDispatch.
const CLSID CLSID_ElevatedServer = {0xE8850F08, 0xCCFE, 0x4B77, {0xA5, 0x40, 0x4A, 0x5B, 0xE6, 0x8A, 0xEE, 0x6C}};
const IID IID_IElevatedServer = {0xC46DA6DC, 0x3748, 0x4C49, {0x95, 0xAF, 0x9A, 0x74, 0xB9, 0xFF, 0xBB, 0x37}};

namespace {

using local_call::Kind;
using local_call::Value;

// Copies the BSTR by its stored length, so embedded NULs are kept; a null BSTR goes out as empty
// text.
Value Text(BSTR text) {
  Value v;
  v.kind = Kind::kText;
  if (text) v.text.assign(text, SysStringLen(text));
  return v;
}

// The kind separates an in-argument (kLong) from an out-argument (kLongOut); an out-argument still
// carries the caller's current value to the server.
Value Number(Kind kind, int32_t n) {
  Value v;
  v.kind = kind;
  v.number = n;
  return v;
}

// Sends each server method as one request that names the interface and the vtable slot. It shares
// the channel and keeps it alive for as long as the proxy lives.
class Proxy final : public IElevatedServer {
 public:
  explicit Proxy(std::shared_ptr<LocalChannel> channel) : channel_(std::move(channel)) {}

  // Returns the same pointer for all three accepted interfaces and adds a reference; for any other
  // interface the out-pointer stays null.
  HRESULT QueryInterface(const IID& riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != IID_IElevatedServer) return E_NOINTERFACE;
    *object = static_cast<IElevatedServer*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  // The destructor is private, so the last Release is the only way a proxy is deleted.
  ULONG Release() override {
    const ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }

  // The server is called by slot, not by name.
  HRESULT GetTypeInfoCount(uint32_t* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetIDsOfNames(const IID&, OLECHAR**, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, const IID&, LCID, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, uint32_t*) override {
    return E_NOTIMPL;
  }

  HRESULT ChangePrinterSettings(BSTR printer_name, BSTR driver_name, int32_t* result) override {
    return CallWithResult(7, Text(printer_name), Text(driver_name), result);
  }
  HRESULT RestorePrinterSettings(BSTR printer_name, BSTR driver_name, int32_t* result) override {
    return CallWithResult(8, Text(printer_name), Text(driver_name), result);
  }
  HRESULT DownloadLists(BSTR base_url, BSTR version, int32_t* result) override {
    return CallWithResult(9, Text(base_url), Text(version), result);
  }
  // There is no out-argument, so the reply is never read and the HRESULT comes from the channel
  // alone.
  HRESULT SetLookupResult(int32_t found) override {
    local_call::Request request;
    request.iid = IID_IElevatedServer;
    request.slot = 10;
    request.args = {Number(Kind::kLong, found)};
    local_call::Reply reply;
    return channel_->Call(request, &reply);
  }

 private:
  ~Proxy() = default;

  // The out-argument is written only when the server answered with it.
  HRESULT CallWithResult(uint32_t slot, Value first, Value second, int32_t* result) {
    if (!result) return E_POINTER;
    local_call::Request request;
    request.iid = IID_IElevatedServer;
    request.slot = slot;
    // For ChangePrinterSettings, for example, the request is slot 7 with the printer name, the
    // driver name and the out slot that holds *result.
    request.args = {std::move(first), std::move(second), Number(Kind::kLongOut, *result)};
    local_call::Reply reply;
    const HRESULT hr = channel_->Call(request, &reply);
    // If the reply has no out-value, or more than one, *result keeps what the caller put there,
    // even when hr succeeded.
    if (SUCCEEDED(hr) && reply.outs.size() == 1) *result = reply.outs[0];
    return hr;
  }

  std::shared_ptr<LocalChannel> channel_;
  // Starts at 0; MakeProxy's AddRef brings it to 1.
  std::atomic<ULONG> refs_{0};
};

// The count goes to 1 after AddRef, to 2 after QueryInterface and back to 1 after Release, so the
// caller holds the only reference. If QueryInterface failed on a null out-pointer, Release would
// bring the count to 0 and delete the proxy.
HRESULT MakeProxy(std::shared_ptr<LocalChannel> channel, void** object) {
  Proxy* proxy = new (std::nothrow) Proxy(std::move(channel));
  if (!proxy) return E_OUTOFMEMORY;
  proxy->AddRef();
  const HRESULT hr = proxy->QueryInterface(IID_IElevatedServer, object);
  proxy->Release();
  return hr;
}

}  // namespace

// Registers MakeProxy as the factory for the server interface's identity.
void RegisterElevatedServerProxy() { RegisterProxyFactory(IID_IElevatedServer, MakeProxy); }
