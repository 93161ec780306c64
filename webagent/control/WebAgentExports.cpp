// The exports of libWebAgent.so: registration and the class objects.
#include <new>

#include "CWebAgentApp.h"
#include "WinPath.h"

namespace {

// Started when the library loads and stopped when it unloads, as the module
// object of a control library is.
__attribute__((constructor)) void StartModule() { TheApp().InitInstance(); }
__attribute__((destructor)) void StopModule() { TheApp().ExitInstance(); }

std::string ThisModule() { return winpath::ModuleFileName(reinterpret_cast<const void*>(&StartModule)); }

}  // namespace

extern "C" BUNDLE_EXPORT HRESULT DllRegisterServer() {
  try {
    return RegisterWebAgentServer(ThisModule());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

extern "C" BUNDLE_EXPORT HRESULT DllUnregisterServer() {
  try {
    return UnregisterWebAgentServer();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

extern "C" BUNDLE_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& riid, void** object) {
  return GetWebAgentClassObject(clsid, riid, object);
}

extern "C" BUNDLE_EXPORT HRESULT DllCanUnloadNow() { return TheApp().CanUnload() ? S_OK : S_FALSE; }
