/*
 * Writes and removes COM registration keys under the classes-root hive, and activates classes by
 * reading those keys back. Key paths are built with Join, and most values go through SetDefault,
 * which creates the key before setting its default value. The registration functions chain their
 * writes with `ok &&`, so the first failure skips every later write, and keys already written stay
 * in place. Activation runs CoCreateInstance, then CoGetClassObject to read InprocServer32, then
 * LoadServer, which opens each module once per path and returns its DllGetClassObject.
 */
#include "ComRegistry.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "GlobalInterfaceTable.h"
#include "Registry.h"

namespace {

using winpath::Hive;
namespace reg = winpath::registry;

// Every key path in this file is relative to this hive.
constexpr Hive kRoot = Hive::kClassesRoot;
// The proxy/stub class of dispatch interfaces described by a type library.
constexpr char kDispatchProxyStub[] = "{00020420-0000-0000-C000-000000000046}";

// Join("CLSID", "{...}") gives "CLSID\{...}"; nesting Join calls builds deeper paths.
std::string Join(std::string_view a, std::string_view b) { return std::string(a) + "\\" + std::string(b); }

// The key is created first so that the unnamed value can be set even when the key did not exist
// yet.
bool SetDefault(const std::string& key, std::string_view text) {
  return reg::CreateKey(kRoot, key) && reg::SetString(kRoot, key, "", text);
}

// Lowercase hex with no padding or prefix, so an LCID of 1033 gives "409" and 0 gives "0".
std::string HexLower(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", v);
  return buf;
}

// Both parts are in hex, so version 10.2 gives "a.2".
std::string VersionText(uint16_t major, uint16_t minor) {
  return HexLower(major) + "." + HexLower(minor);
}

typedef HRESULT (*GetClassObjectFn)(const CLSID&, const IID&, void**);

// Modules stay loaded for the life of the process, as a browser keeps them.
GetClassObjectFn LoadServer(const std::string& path) {
  // Guards the map of handles across threads; the lock is held through dlopen and dlsym.
  static std::mutex mutex;
  static std::map<std::string, void*> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  // operator[] inserts a null handle for a new path; when dlopen fails the null stays, so a later
  // call tries again.
  void*& handle = loaded[path];
  // RTLD_NOW makes a missing dependency fail here, not at first use; RTLD_LOCAL keeps the module's
  // symbols out of the global scope.
  if (!handle) handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  return reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
}

}  // namespace

// Depth-first: children go before their parent. An absent key counts as deleted, and the first
// failing child stops the walk, leaving the rest in place.
bool DeleteRegistryTree(std::string_view key) {
  if (!reg::KeyExists(kRoot, key)) return true;
  for (const std::string& sub : reg::SubKeys(kRoot, key))
    if (!DeleteRegistryTree(Join(key, sub))) return false;
  return reg::DeleteKey(kRoot, key);
}

bool RegisterClassEntries(const ClassRegistration& e) {
  const std::string clsid = GuidToString(e.clsid);
  const std::string key = Join("CLSID", clsid);
  bool ok = SetDefault(key, e.type_name);
  ok = ok && SetDefault(Join(key, "InprocServer32"), e.module_path);
  ok = ok && reg::SetString(kRoot, Join(key, "InprocServer32"), "ThreadingModel", e.threading);
  // ProgID\CLSID holds the CLSID string that CLSIDFromProgID reads back.
  if (!e.progid.empty()) {
    ok = ok && SetDefault(Join(key, "ProgID"), e.progid);
    ok = ok && SetDefault(e.progid, e.type_name);
    ok = ok && SetDefault(Join(e.progid, "CLSID"), clsid);
  }
  if (e.control) {
    ok = ok && reg::CreateKey(kRoot, Join(key, "Control"));
    ok = ok && SetDefault(Join(key, "ToolboxBitmap32"), e.module_path + ", " + std::to_string(e.bitmap_id));
    ok = ok && SetDefault(Join(key, "MiscStatus"), "0");
    // MiscStatus keeps "0" as its own default, and its subkey 1 holds the status in decimal.
    ok = ok && SetDefault(Join(key, "MiscStatus\\1"), std::to_string(e.misc_status));
    ok = ok && SetDefault(Join(key, "TypeLib"), GuidToString(e.typelib));
    ok = ok && SetDefault(Join(key, "Version"), e.typelib_version);
  }
  return ok;
}

bool UnregisterClassEntries(const CLSID& clsid, std::string_view progid) {
  bool ok = DeleteRegistryTree(Join("CLSID", GuidToString(clsid)));
  // The call comes before `&& ok`, so the ProgID key is removed even when the class key failed.
  if (!progid.empty()) ok = DeleteRegistryTree(progid) && ok;
  return ok;
}

bool RegisterCategory(const CATID& catid, LCID lcid, std::string_view description) {
  const std::string key = Join("Component Categories", GuidToString(catid));
  // The description is a value named by the LCID in hex, for example "409".
  return reg::CreateKey(kRoot, key) && reg::SetString(kRoot, key, HexLower(lcid), description);
}

// An empty list writes nothing and returns true.
bool RegisterClassImplCategories(const CLSID& clsid, const std::vector<CATID>& catids) {
  const std::string key = Join(Join("CLSID", GuidToString(clsid)), "Implemented Categories");
  for (const CATID& c : catids)
    if (!reg::CreateKey(kRoot, Join(key, GuidToString(c)))) return false;
  return true;
}

// The version key looks like TypeLib\{libid}\1.0. The module path sits under "<lcid hex>\win32",
// and each interface key points at both the proxy/stub class and this library and version.
bool RegisterTypeLib(const TypeLibRegistration& e) {
  const std::string libid = GuidToString(e.libid);
  const std::string key = Join(Join("TypeLib", libid), VersionText(e.major, e.minor));
  bool ok = SetDefault(key, e.help_string);
  ok = ok && SetDefault(Join(key, HexLower(e.lcid) + "\\win32"), e.module_path);
  ok = ok && SetDefault(Join(key, "FLAGS"), "0");
  ok = ok && SetDefault(Join(key, "HELPDIR"), e.help_dir);
  for (const auto& i : e.interfaces) {
    const std::string ikey = Join("Interface", GuidToString(i.iid));
    ok = ok && SetDefault(ikey, i.name);
    ok = ok && SetDefault(Join(ikey, "ProxyStubClsid"), kDispatchProxyStub);
    ok = ok && SetDefault(Join(ikey, "ProxyStubClsid32"), kDispatchProxyStub);
    ok = ok && SetDefault(Join(ikey, "TypeLib"), libid);
    ok = ok && reg::SetString(kRoot, Join(ikey, "TypeLib"), "Version", VersionText(e.major, e.minor));
  }
  return ok;
}

bool UnRegisterTypeLib(const GUID& libid, uint16_t major, uint16_t minor) {
  const std::string id = GuidToString(libid);
  const std::string lib_key = Join("TypeLib", id);
  // A library with no key at all reports failure rather than success.
  if (!reg::KeyExists(kRoot, lib_key)) return false;
  bool ok = true;
  for (const std::string& iface : reg::SubKeys(kRoot, "Interface")) {
    const auto owner = reg::GetString(kRoot, Join(Join("Interface", iface), "TypeLib"), "");
    // Matches any interface whose TypeLib default parses to this libid, whatever version it names;
    // ok comes last so every match is tried.
    if (owner && GuidFromString(*owner) == libid) ok = DeleteRegistryTree(Join("Interface", iface)) && ok;
  }
  ok = DeleteRegistryTree(Join(lib_key, VersionText(major, minor))) && ok;
  // The library key goes only when everything before succeeded and no other version key remains.
  if (ok && reg::SubKeys(kRoot, lib_key).empty()) ok = reg::DeleteKey(kRoot, lib_key);
  return ok;
}

HRESULT CLSIDFromProgID(std::string_view progid, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  if (progid.empty()) return CO_E_CLASSSTRING;
  // A missing value or text that does not parse as a GUID both give CO_E_CLASSSTRING, and *clsid
  // is left untouched.
  const auto text = reg::GetString(kRoot, Join(progid, "CLSID"), "");
  const auto id = text ? GuidFromString(*text) : std::nullopt;
  if (!id) return CO_E_CLASSSTRING;
  *clsid = *id;
  return S_OK;
}

HRESULT CoGetClassObject(const CLSID& clsid, DWORD context, const IID& riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Only in-process servers are supported; any context without that bit reads as not registered.
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  const auto path = reg::GetString(kRoot, Join(Join("CLSID", GuidToString(clsid)), "InprocServer32"), "");
  if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
  GetClassObjectFn get = LoadServer(*path);
  if (!get) return CO_E_DLLNOTFOUND;
  // Both the result and *object come from the module's own entry point.
  return get(clsid, riid, object);
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& riid,
                         void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Classes of COM itself are not in the registry.
  if (clsid == CLSID_StdGlobalInterfaceTable) {
    if (outer) return CLASS_E_NOAGGREGATION;
    return CreateGlobalInterfaceTable(context, riid, object);
  }
  IClassFactory* factory = nullptr;
  // The factory is released right after CreateInstance, whether or not that call succeeded.
  HRESULT hr = CoGetClassObject(clsid, context, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(outer, riid, object);
  factory->Release();
  return hr;
}
