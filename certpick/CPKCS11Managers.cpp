#include "CPKCS11Managers.h"

#include <atomic>

#include "CCertContext.h"
#include "CVXTCryptSvc.h"
#include "internal/Debug.h"

namespace {

// Lock ranks: a thread may only take a lock of a higher rank than any it
// holds.
constexpr int kSessionRank = 1;
constexpr int kModuleRank = 2;
thread_local int t_held_rank = 0;
std::atomic<int> g_violations{0};
std::atomic<int> g_nested{0};

class RankedLock {
 public:
  RankedLock(std::mutex& mutex, int rank) : mutex_(mutex), saved_(t_held_rank) {
    if (saved_ >= rank) {
      ++g_violations;
      certpick::DebugText("PKCS#11 managers: locks taken out of order\n");
    } else if (saved_ != 0) {
      ++g_nested;
    }
    mutex_.lock();
    t_held_rank = rank;
  }
  ~RankedLock() {
    mutex_.unlock();
    t_held_rank = saved_;
  }
  RankedLock(const RankedLock&) = delete;
  RankedLock& operator=(const RankedLock&) = delete;

 private:
  std::mutex& mutex_;
  int saved_;
};

// The managers reach the core through the process-wide module at each
// call, so that releasing the services at unload never leaves them one
// that is gone.
class CoreAccess {
 public:
  CoreAccess() : service_(certpick::GetCryptModule()) {}
  const CVXTCryptSvc* get() const { return &service_; }

 private:
  CVXTCryptSvc service_;
};

// The counted references of token contexts go to the managers.
class ManagerReferences : public CP11References {
 public:
  void AddModuleRef(P11Module module) override { CPKCS11ModuleManager::Instance().AddRef(module); }
  void AddSessionRef(P11Module module, P11Session session) override {
    CPKCS11SessionManager::Instance().AddRef(module, session);
  }
  void ReleaseSession(int mediaCode, P11Module module, P11Session session) override {
    CPKCS11SessionManager::Instance().Release(mediaCode, module, session);
  }
  void ReleaseModule(P11Module module, int mediaCode) override {
    CPKCS11ModuleManager::Instance().Release(module, mediaCode);
  }
};

// The managers come with the picker and install themselves.
struct Install {
  ManagerReferences references;
  Install() {
    CPKCS11ModuleManager::Instance();
    CPKCS11SessionManager::Instance();
    certpick::SetP11References(&references);
  }
  ~Install() {
    if (certpick::GetP11References() == &references) certpick::SetP11References(nullptr);
  }
} g_install;

}  // namespace

// --- CPKCS11ModuleManager ----------------------------------------------

CPKCS11ModuleManager& CPKCS11ModuleManager::Instance() {
  static CPKCS11ModuleManager manager;
  return manager;
}

P11Module CPKCS11ModuleManager::LoadModule(const char* path) {
  CoreAccess core;
  const auto load = CORE_ENTRY(core.get(), QXLoadP11Library);
  const auto unload = CORE_ENTRY(core.get(), QXUnloadP11Library);
  P11Module module = nullptr;
  if (!path || !load || !unload || load(media::kSecurityToken, path, &module) != 0 || !module) return nullptr;
  RankedLock lock(lock_, kModuleRank);
  int& count = counts_[module];
  // The core counts loads too: one of its loads stands for all of ours.
  if (count > 0) unload(media::kSecurityToken, module);
  ++count;
  return module;
}

int CPKCS11ModuleManager::AddRef(P11Module module) {
  RankedLock lock(lock_, kModuleRank);
  return ++counts_[module];
}

void CPKCS11ModuleManager::Release(P11Module module, int type) {
  RankedLock lock(lock_, kModuleRank);
  const auto it = counts_.find(module);
  if (it == counts_.end()) return;
  if (it->second > 1) {
    --it->second;
    return;
  }
  counts_.erase(it);
  CoreAccess core;
  if (const auto unload = CORE_ENTRY(core.get(), QXUnloadP11Library)) unload(type, module);
}

int CPKCS11ModuleManager::RefCount(P11Module module) const {
  RankedLock lock(lock_, kModuleRank);
  const auto it = counts_.find(module);
  return it == counts_.end() ? 0 : it->second;
}

// --- CPKCS11SessionManager ---------------------------------------------

CPKCS11SessionManager& CPKCS11SessionManager::Instance() {
  static CPKCS11SessionManager manager;
  return manager;
}

P11Session CPKCS11SessionManager::OpenSession(P11Module module, unsigned long slotId) {
  CoreAccess core;
  const auto open = CORE_ENTRY(core.get(), QXGetSessionID);
  P11Session session = 0;
  if (!module || !open || open(media::kSecurityToken, module, slotId, &session) != 0 || session == 0) return 0;
  AddRef(module, session);
  return session;
}

int CPKCS11SessionManager::AddRef(P11Module module, P11Session session) {
  RankedLock lock(lock_, kSessionRank);
  const int count = ++counts_[{module, session}];
  CPKCS11ModuleManager::Instance().AddRef(module);
  return count;
}

void CPKCS11SessionManager::Release(int type, P11Module module, P11Session session) {
  RankedLock lock(lock_, kSessionRank);
  const auto it = counts_.find({module, session});
  if (it == counts_.end()) return;
  // The session is closed while its library is surely still loaded; only
  // then does the module reference it held go.
  if (it->second > 1) {
    --it->second;
  } else {
    counts_.erase(it);
    CoreAccess core;
    if (const auto close = CORE_ENTRY(core.get(), QXCloseSessionID)) close(type, module, session);
  }
  CPKCS11ModuleManager::Instance().Release(module, type);
}

int CPKCS11SessionManager::RefCount(P11Module module, P11Session session) const {
  RankedLock lock(lock_, kSessionRank);
  const auto it = counts_.find({module, session});
  return it == counts_.end() ? 0 : it->second;
}

namespace certpick {

int P11LockOrderViolations() { return g_violations.load(); }
int P11NestedLocks() { return g_nested.load(); }

}  // namespace certpick
