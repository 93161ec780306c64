/*
 * Runs the module side of the control. The class factories create control and property-page
 * objects, and each object is counted on the single CWebAgentApp so that CanUnload knows when none
 * are left. The registration functions write the type library, the class entries and the two
 * category marks. The app object keeps the one elevated server the process shares: the server is
 * created once and registered in the global interface table, and each thread then takes its own
 * reference by cookie. ExitInstance revokes that cookie and releases the server under the same
 * mutex.
 */
#include "CWebAgentApp.h"

#include "Cfgstage.h"
#include "ElevatedServer.h"
#include "SysInfo.h"
#include "CWebAgentCtrl.h"
#include "WinPath.h"
#include "internal/CryptoCore.h"

const CLSID CLSID_WebAgentCtrl = {0x0A8DFD14, 0xEA96, 0x4292, {0xA7, 0x4A, 0xA0, 0x73, 0x8E, 0xD2, 0x62, 0xF6}};
const CLSID CLSID_WebAgentPropPage = {0x7B0B2E9A, 0x889D, 0x491E, {0xB6, 0x8F, 0x8D, 0x51, 0x0C, 0x3E, 0x61, 0x99}};
const GUID LIBID_WEBAGENTLib = {0x1FE4650E, 0x64B6, 0x4FBE, {0x96, 0xC9, 0x3D, 0xEB, 0x45, 0x0E, 0x31, 0x03}};
const IID DIID__DWebAgent = {0x78FFA267, 0x897C, 0x4A0B, {0xA1, 0x38, 0xFA, 0x9A, 0xCA, 0x6A, 0x92, 0x30}};
const IID DIID__DWebAgentEvents = {0x5261C561, 0x2B0E, 0x400A, {0x99, 0x51, 0x5B, 0x91, 0xAD, 0x99, 0xBB, 0x7A}};
const CATID CATID_SafeForScripting = {0x7DD95801, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
const CATID CATID_SafeForInitializing = {0x7DD95802, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};

namespace {

// The texts the registration writes.
constexpr char kControlTypeName[] = "WebAgent Control";
constexpr char kPageTypeName[] = "WebAgent Property Page";
constexpr char kTypeLibHelp[] = "WebAgent ActiveX Control module";
constexpr char kSafeForScripting[] = "Controls that are safely scriptable";
constexpr char kSafeForInitializing[] = "Controls safely initializable from persistent data";
constexpr LCID kEnglish = 0x409;
constexpr int kToolboxBitmap = 1;
// Category descriptions are cut to this many characters before RegisterCategory sees them.
constexpr size_t kCategoryTextMax = 127;

// The property page: the control names it; it holds nothing of its own.
class CWebAgentPropPage final : public IUnknown {
 public:
  // Each page object counts among the module's live objects, so CanUnload stays false while one
  // exists.
  CWebAgentPropPage() { TheApp().ObjectCreated(); }
  ~CWebAgentPropPage() { TheApp().ObjectDestroyed(); }
  HRESULT QueryInterface(const IID& riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Only IUnknown is answered; the page exposes no further interface of its own.
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    *object = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  // The count starts at 0, so the factory's AddRef in CreateInstance brings a new page to 1.
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    // The object deletes itself when the count reaches zero, so no caller may touch it after its
    // last Release.
    if (!left) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> refs_{0};
};

// One factory per created type. Object needs a default constructor and a reference count that
// starts at zero, because CreateInstance adds the first reference itself.
template <class Object>
class Factory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  // The factories are static; their references only keep the module.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, const IID& riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // With nothrow, a failed allocation comes back as null and becomes E_OUTOFMEMORY instead of an
    // exception leaving the factory.
    Object* created = new (std::nothrow) Object();
    if (!created) return E_OUTOFMEMORY;
    // The temporary reference keeps the object alive through QueryInterface. If the query fails,
    // the Release brings the count back to zero and deletes the object; on success the caller
    // holds the only reference.
    created->AddRef();
    const HRESULT hr = created->QueryInterface(riid, object);
    created->Release();
    return hr;
  }
  HRESULT LockServer(BOOL lock) override {
    // Locks are counted apart from objects, and each lock must be matched by an unlock before
    // CanUnload can return true.
    TheApp().LockServer(lock != 0);
    return S_OK;
  }
};

// These factories live as long as the module, which is why their AddRef and Release count nothing.
Factory<CWebAgentCtrl> g_control_factory;
Factory<CWebAgentPropPage> g_page_factory;

// A category and the control's mark under it; a failure skips the mark only.
void RegisterSafetyCategory(const CATID& catid, std::string_view description) {
  // The control is marked under the category only if the category itself was registered.
  if (RegisterCategory(catid, kEnglish, description.substr(0, kCategoryTextMax)))
    RegisterClassImplCategories(CLSID_WebAgentCtrl, {catid});
}

bool UpdateControlRegistry(bool registering, const std::string& module_path) {
  // Both categories are registered on unregistration too; only the class entries differ between
  // the two paths.
  RegisterSafetyCategory(CATID_SafeForScripting, kSafeForScripting);
  RegisterSafetyCategory(CATID_SafeForInitializing, kSafeForInitializing);
  if (!registering) return UnregisterClassEntries(CLSID_WebAgentCtrl, kWebAgentProgId);
  ClassRegistration entry;
  entry.clsid = CLSID_WebAgentCtrl;
  entry.progid = kWebAgentProgId;
  entry.type_name = kControlTypeName;
  entry.module_path = module_path;
  entry.control = true;
  entry.bitmap_id = kToolboxBitmap;
  entry.misc_status = kWebAgentMiscStatus;
  entry.typelib = LIBID_WEBAGENTLib;
  entry.typelib_version = "1.0";
  return RegisterClassEntries(entry);
}

bool UpdatePageRegistry(bool registering, const std::string& module_path) {
  // The page is registered without a ProgID, so the removal is given an empty one.
  if (!registering) return UnregisterClassEntries(CLSID_WebAgentPropPage, "");
  ClassRegistration entry;
  entry.clsid = CLSID_WebAgentPropPage;
  entry.type_name = kPageTypeName;
  entry.module_path = module_path;
  return RegisterClassEntries(entry);
}

}  // namespace

// A function-local static is built on its first call, so the app object exists before any factory
// or object asks for it.
CWebAgentApp& TheApp() {
  static CWebAgentApp app;
  return app;
}

int CWebAgentApp::InitInstance() {
  // Vista and later need the elevated server for printer settings and
  // downloads; a version that cannot be read counts as an older system.
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  use_elevation_ = 0;
  // Elevation is turned on only for the NT platform with a major version above 5: 6.0 or 10.0 turn
  // it on, while 5.1 leaves it off.
  if (GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion > 5)
    use_elevation_ = 1;
  git_cookie_ = 0;
  if (use_elevation_) {
    git_table_ = nullptr;
    elevated_server_root_ = nullptr;
  }
  return 1;
}

int CWebAgentApp::ExitInstance() {
  // This is the same mutex ElevatedServerForThread takes, so no thread is registering the root
  // while it is being released.
  std::lock_guard<std::mutex> lock(server_mutex_);
  if (use_elevation_) {
    if (elevated_server_root_) elevated_server_root_->Release();
    elevated_server_root_ = nullptr;
    if (git_table_) {
      // Revoking the cookie drops the table's own reference to the root. The root's creation
      // reference was released just above.
      git_table_->RevokeInterfaceFromGlobal(git_cookie_);
      git_table_->Release();
    }
    git_table_ = nullptr;
    git_cookie_ = 0;
  }
  return 0;
}

bool CWebAgentApp::ElevatedServerForThread(IElevatedServer** server) {
  *server = nullptr;
  std::lock_guard<std::mutex> lock(server_mutex_);
  // Once the root is registered, each call takes a table object and gets a reference for the
  // calling thread; only the cookie is shared between threads.
  if (git_cookie_) {
    ComPtr<IGlobalInterfaceTable> table;
    if (FAILED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IGlobalInterfaceTable, table.out())))
      return false;
    return SUCCEEDED(table->GetInterfaceFromGlobal(git_cookie_, IID_IElevatedServer, reinterpret_cast<void**>(server)));
  }
  // The root is created once. If a later step fails, the next call reuses this root instead of
  // starting another server.
  if (!elevated_server_root_) {
    IElevatedServer* root = nullptr;
    if (FAILED(CWebAgentCtrl::CreateElevatedInstance(nullptr, CLSID_ElevatedServer, IID_IElevatedServer,
                                                     reinterpret_cast<void**>(&root))) ||
        !root)
      return false;
    elevated_server_root_ = root;
  }
  if (!git_table_ && FAILED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&git_table_))))
    return false;
  // A successful registration sets git_cookie_, so later calls take the branch above.
  if (FAILED(git_table_->RegisterInterfaceInGlobal(elevated_server_root_, IID_IElevatedServer, &git_cookie_)))
    return false;
  return SUCCEEDED(
      git_table_->GetInterfaceFromGlobal(git_cookie_, IID_IElevatedServer, reinterpret_cast<void**>(server)));
}

HRESULT RegisterWebAgentServer(const std::string& module_path) {
  TypeLibRegistration lib;
  lib.libid = LIBID_WEBAGENTLib;
  lib.major = 1;
  lib.minor = 0;
  lib.lcid = 0;
  lib.help_string = kTypeLibHelp;
  lib.module_path = module_path;
  // The help directory is the module path up to its last '/': "a/b/agent.dll" gives "a/b". A path
  // that holds only backslashes gives an empty directory.
  const size_t slash = module_path.find_last_of('/');
  lib.help_dir = slash == std::string::npos ? "" : module_path.substr(0, slash);
  lib.interfaces = {{DIID__DWebAgent, "_DWebAgent"}, {DIID__DWebAgentEvents, "_DWebAgentEvents"}};
  // The type library is registered first, and a failure there returns before any class entry is
  // written.
  if (!RegisterTypeLib(lib)) return SELFREG_E_TYPELIB;
  // A failure on the control's entries short-circuits, so the page is then not registered.
  if (!UpdateControlRegistry(true, module_path) || !UpdatePageRegistry(true, module_path))
    return SELFREG_E_CLASS;
  // As the installer would: the default signing profile beside the crypto
  // core's settings, holding the core's built-in values, when there is none.
  InitConfig(crypto_core::NamedConfigPath(kDefaultIniName).c_str());
  return S_OK;
}

HRESULT UnregisterWebAgentServer() {
  // The type library is removed first; if that fails, the class entries are left in place.
  if (!UnRegisterTypeLib(LIBID_WEBAGENTLib, 1, 0)) return SELFREG_E_TYPELIB;
  if (!UpdateControlRegistry(false, "") || !UpdatePageRegistry(false, "")) return SELFREG_E_CLASS;
  return S_OK;
}

HRESULT GetWebAgentClassObject(const CLSID& clsid, const IID& riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The static factories hand out themselves, and their QueryInterface answers only IUnknown and
  // IClassFactory.
  if (clsid == CLSID_WebAgentCtrl) return g_control_factory.QueryInterface(riid, object);
  if (clsid == CLSID_WebAgentPropPage) return g_page_factory.QueryInterface(riid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}
