#include "CVXTCryptSvc.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "internal/Debug.h"

namespace certpick {
namespace {

// The module and the service list are created on first use and released at
// unload. One mutex keeps a load from racing another.
std::mutex g_mutex;
std::unique_ptr<CCryptSvcModule> g_module;
std::vector<std::unique_ptr<CVXTCryptSvc>> g_services;
std::atomic<CoreFreeFn> g_core_free{nullptr};

// When the library is unloaded the services and the core go, once. The guard
// is defined after the module and the list, so it is destroyed before them:
// it must never reach a module that is gone already.
struct Unload {
  ~Unload();
} g_unload;

CCryptSvcModule* ModuleLocked() {
  if (g_module) return g_module.get();
  std::unique_ptr<CCryptSvcModule> module(new (std::nothrow) CVXTSvcModule());
  if (!module) {
    DebugText("Failed to create CCryptSvcModule()\n");
    return nullptr;
  }
  DebugText("new CVXTSvcModule\n");
  if (module->Load() != 0) {
    DebugText("Failed to init CVXTSvcModule()\n");
    return nullptr;
  }
  g_module = std::move(module);
  return g_module.get();
}

Unload::~Unload() { ReleaseCryptServices(); }

}  // namespace

void SetCachedCoreFree(CoreFreeFn fn) { g_core_free.store(fn); }
CoreFreeFn CachedCoreFree() { return g_core_free.load(); }

CCryptSvcModule* GetCryptModule() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return ModuleLocked();
}

CVXTCryptSvc* CreateCryptSvc() {
  std::lock_guard<std::mutex> lock(g_mutex);
  CCryptSvcModule* module = ModuleLocked();
  if (!module) return nullptr;
  std::unique_ptr<CVXTCryptSvc> service(new (std::nothrow) CVXTCryptSvc(module));
  if (!service) return nullptr;
  try {
    g_services.push_back(std::move(service));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return g_services.back().get();
}

void ReleaseCryptService(CVXTCryptSvc* service) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto it = std::find_if(g_services.begin(), g_services.end(),
                               [service](const std::unique_ptr<CVXTCryptSvc>& s) { return s.get() == service; });
  if (it != g_services.end()) g_services.erase(it);
}

void ReleaseCryptServices() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_services.clear();
  if (g_module) {
    g_module->Unload();
    g_module.reset();
  }
}

size_t CryptServiceCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_services.size();
}

void ReportMissingEntry(const char* name) {
  DebugText(std::string("VXTCore does not export ") + name + "\n");
}

}  // namespace certpick
