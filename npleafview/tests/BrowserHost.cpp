/*
 * Implements the test browser. The constructor loads the plug-in library, resolves its exports,
 * fills a service table with the few browser functions below, then runs NP_GetEntryPoints and
 * NP_Initialize; the destructor runs NP_Shutdown. Create drives NPP_New, NPP_SetWindow and the
 * scripting-object query, and Invoke, Get and Set call the scripting object's class hooks
 * directly. URLs the plug-in opens go into a process-wide list that TakeUrls drains, and an
 * optional handler runs on each one. Both live in function-local statics because the plain C
 * callbacks carry no host pointer.
 */
#include "BrowserHost.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace browser_host {
namespace {

// Shared by every BrowserHost in the process; the constructor clears it so each test starts empty.
std::vector<std::string>& Urls() {
  static std::vector<std::string> urls;
  return urls;
}

std::function<void(NPP, const std::string&)>& UrlHandler() {
  static std::function<void(NPP, const std::string&)> handler;
  return handler;
}

// Records "url -> target" when a target is given, then runs the handler synchronously before
// returning, as a browser would run a javascript: URL.
NPError GetUrl(NPP npp, const char* url, const char* target) {
  Urls().push_back(std::string(url) + (target ? std::string(" -> ") + target : ""));
  if (auto handler = UrlHandler()) handler(npp, url);
  return NPERR_NO_ERROR;
}
// malloc/free back the browser's allocator, so Describe can release plug-in strings with
// std::free.
void* MemAlloc(uint32_t size) { return std::malloc(size); }
void MemFree(void* p) { std::free(p); }
// Identifiers are plain C strings owned by the test.
NPUTF8* Utf8FromIdentifier(NPIdentifier id) { return strdup(static_cast<const char*>(id)); }
// Uses the class's allocate hook when present, else a bare NPObject; either way the object starts
// with one reference, owned by the caller.
NPObject* CreateObject(NPP npp, NPClass* cls) {
  NPObject* o = cls->allocate ? cls->allocate(npp, cls) : static_cast<NPObject*>(std::malloc(sizeof(NPObject)));
  if (!o) return nullptr;
  o->_class = cls;
  o->referenceCount = 1;
  return o;
}

}  // namespace

BrowserHost::BrowserHost() {
  // NPLEAFVIEW_SO overrides the library path.
  const char* path = std::getenv("NPLEAFVIEW_SO");
  lib_ = dlopen(path ? path : "libnpleafview.so", RTLD_NOW | RTLD_LOCAL);
  if (!lib_) throw std::runtime_error(dlerror());
  np_initialize = reinterpret_cast<decltype(np_initialize)>(dlsym(lib_, "NP_Initialize"));
  np_get_entry_points = reinterpret_cast<decltype(np_get_entry_points)>(dlsym(lib_, "NP_GetEntryPoints"));
  np_shutdown = reinterpret_cast<decltype(np_shutdown)>(dlsym(lib_, "NP_Shutdown"));
  np_get_mime_description = reinterpret_cast<decltype(np_get_mime_description)>(dlsym(lib_, "NP_GetMIMEDescription"));
  // NP_GetMIMEDescription is optional here; its test checks it separately.
  if (!np_initialize || !np_get_entry_points || !np_shutdown) throw std::runtime_error("entry points missing");
  // A size covering the whole struct lets the plug-in copy every slot it knows.
  services_.size = sizeof(services_);
  // Major 0 in the high byte, minor 27 in the low byte.
  services_.version = (0 << 8) | 27;
  services_.geturl = GetUrl;
  services_.memalloc = MemAlloc;
  services_.memfree = MemFree;
  services_.utf8fromidentifier = Utf8FromIdentifier;
  services_.createobject = CreateObject;
  plugin_.size = sizeof(plugin_);
  // Entry points are fetched before initialisation; the two calls are made in this order only.
  if (np_get_entry_points(&plugin_) != NPERR_NO_ERROR || np_initialize(&services_) != NPERR_NO_ERROR)
    throw std::runtime_error("plug-in refused to start");
  // Drops anything recorded during startup or left by an earlier host.
  Urls().clear();
  UrlHandler() = nullptr;
}

BrowserHost::~BrowserHost() {
  // Cleared first so no test closure runs during shutdown.
  UrlHandler() = nullptr;
  np_shutdown();
}

// names and values point into attrs' strings, which outlive NPP_New; the const_cast only suits the
// C signature. Returns null if NPP_New or NPP_SetWindow fails.
std::unique_ptr<Instance> BrowserHost::Create(const Attributes& attrs, bool attach) {
  auto inst = std::make_unique<Instance>();
  std::vector<char*> names, values;
  for (const auto& [n, v] : attrs) {
    names.push_back(const_cast<char*>(n.c_str()));
    values.push_back(const_cast<char*>(v.c_str()));
  }
  char mime[] = "application/pdf";
  if (plugin_.newp(mime, &inst->npp, 1, static_cast<int16_t>(attrs.size()), names.data(), values.data(), nullptr) !=
      NPERR_NO_ERROR)
    return nullptr;
  if (attach) {
    inst->window = CreateWindowSimple(nullptr, 640, 480);
    NPWindow w{};
    w.window = inst->window;
    w.width = 640;
    w.height = 480;
    if (plugin_.setwindow(&inst->npp, &w) != NPERR_NO_ERROR) return nullptr;
  }
  NPObject* o = nullptr;
  // script stays null when the plug-in gives no object; otherwise the caller holds a reference and
  // must Release it.
  if (plugin_.getvalue(&inst->npp, NPPVpluginScriptableNPObject, &o) == NPERR_NO_ERROR) inst->script = o;
  return inst;
}

NPError BrowserHost::Destroy(Instance& i) {
  const NPError r = plugin_.destroy(&i.npp, nullptr);
  return r;
}

// Method and property names are passed as identifiers directly, since this host's identifiers are
// C strings. result starts as Void, so Describe of a failed call reads "v".
bool BrowserHost::Invoke(Instance& i, const char* method, const std::vector<NPVariant>& args, NPVariant* result) {
  *result = Void();
  NPObject* o = i.script;
  return o->_class->invoke(o, const_cast<char*>(method), args.data(), static_cast<uint32_t>(args.size()), result);
}

bool BrowserHost::Get(Instance& i, const char* name, NPVariant* result) {
  *result = Void();
  return i.script->_class->getProperty(i.script, const_cast<char*>(name), result);
}

bool BrowserHost::Set(Instance& i, const char* name, const NPVariant& value) {
  return i.script->_class->setProperty(i.script, const_cast<char*>(name), &value);
}

void BrowserHost::Release(NPObject* o) {
  // The last release hands the object back to its class's deallocate hook.
  if (o && --o->referenceCount == 0) o->_class->deallocate(o);
}

void BrowserHost::OnUrl(std::function<void(NPP, const std::string&)> handler) { UrlHandler() = std::move(handler); }

std::vector<std::string> BrowserHost::TakeUrls() {
  std::vector<std::string> out;
  // Swapping drains the list in one step.
  out.swap(Urls());
  return out;
}

// Borrows the caller's characters: nothing is copied or freed.
NPVariant Str(const char* utf8) {
  NPVariant v{};
  v.type = NPVariantType_String;
  v.value.stringValue.UTF8Characters = utf8;
  v.value.stringValue.UTF8Length = static_cast<uint32_t>(std::strlen(utf8));
  return v;
}
NPVariant Int(int32_t x) {
  NPVariant v{};
  v.type = NPVariantType_Int32;
  v.value.intValue = x;
  return v;
}
NPVariant Dbl(double x) {
  NPVariant v{};
  v.type = NPVariantType_Double;
  v.value.doubleValue = x;
  return v;
}
NPVariant Bool(bool x) {
  NPVariant v{};
  v.type = NPVariantType_Bool;
  v.value.boolValue = x;
  return v;
}
NPVariant Void() {
  NPVariant v{};
  v.type = NPVariantType_Void;
  return v;
}
NPVariant Null() {
  NPVariant v{};
  v.type = NPVariantType_Null;
  return v;
}
NPVariant Obj(NPObject* o) {
  NPVariant v{};
  v.type = NPVariantType_Object;
  v.value.objectValue = o;
  return v;
}

// String results are freed with std::free, matching MemAlloc, and the variant is reset to Void so
// a second Describe cannot free them twice. "<no NUL>" flags a string whose byte after UTF8Length
// is not zero. Doubles use std::to_string; any other type reads "v".
std::string Describe(NPVariant& v) {
  switch (v.type) {
    case NPVariantType_Int32:
      return "i:" + std::to_string(v.value.intValue);
    case NPVariantType_Bool:
      return std::string("b:") + (v.value.boolValue ? "1" : "0");
    case NPVariantType_String: {
      std::string s(v.value.stringValue.UTF8Characters, v.value.stringValue.UTF8Length);
      if (v.value.stringValue.UTF8Characters[v.value.stringValue.UTF8Length] != '\0') s += "<no NUL>";
      std::free(const_cast<NPUTF8*>(v.value.stringValue.UTF8Characters));
      v = Void();
      return "s:" + s;
    }
    case NPVariantType_Double:
      return "d:" + std::to_string(v.value.doubleValue);
    default:
      return "v";
  }
}

}  // namespace browser_host
