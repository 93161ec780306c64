// Crypto-service handles. Stores, contexts and managers hold a service and
// reach the core through it: service -> module -> function table -> entry.
// Services belong to one process-wide list; nobody else deletes them.
#pragma once

#include "CVXTSvcModule.h"

class CVXTCryptSvc {
 public:
  explicit CVXTCryptSvc(CCryptSvcModule* module) : module_(module) {}
  virtual ~CVXTCryptSvc() = default;
  CVXTCryptSvc(const CVXTCryptSvc&) = delete;
  CVXTCryptSvc& operator=(const CVXTCryptSvc&) = delete;

  CCryptSvcModule* module() const { return module_; }
  const CoreFunctions* functions() const { return module_ ? module_->GetFunctionTable() : nullptr; }

 private:
  CCryptSvcModule* module_;   // the process-wide module; not owned
};

namespace certpick {

// The process-wide module, loaded on first use; null when the core cannot be
// loaded (a later call tries again).
CCryptSvcModule* GetCryptModule();

// A new service on the process-wide list, or null without a module.
CVXTCryptSvc* CreateCryptSvc();

// Takes one service off the list and deletes it; a service that is not on
// the list is left alone.
void ReleaseCryptService(CVXTCryptSvc* service);

// At unload: deletes every service still listed, unloads and deletes the
// module. Running it again finds nothing to release.
void ReleaseCryptServices();

// How many services the list holds.
size_t CryptServiceCount();

// Reports a core entry that a caller needs and the core does not export.
void ReportMissingEntry(const char* name);

// The entry of `service`'s table, or null when there is no service, no
// loaded core or no such export (the last is reported).
template <typename Fn>
Fn CoreEntry(const CVXTCryptSvc* service, Fn CoreFunctions::*entry, const char* name) {
  const CoreFunctions* table = service ? service->functions() : nullptr;
  if (!table) return nullptr;
  Fn fn = table->*entry;
  if (!fn) ReportMissingEntry(name);
  return fn;
}

// The QXFree of the loaded core, kept for releasing core-owned blocks; null
// while no core is loaded.
using CoreFreeFn = void (*)(void*);
CoreFreeFn CachedCoreFree();
// Set by the module when it loads and cleared when it unloads.
void SetCachedCoreFree(CoreFreeFn fn);

}  // namespace certpick

#define CORE_ENTRY(service, name) ::certpick::CoreEntry((service), &CoreFunctions::name, #name)
