// The process-wide counts of PKCS#11 libraries and sessions in use. A
// library is unloaded, and a session closed, only when its last holder lets
// go. Both managers lock; whenever both locks are needed the session lock
// is taken first and the module lock inside it, never the other way round.
// They exist from the picker's load to its unload and answer the counted
// references of token contexts (CP11References).
#pragma once

#include <map>
#include <mutex>
#include <utility>

#include "CP11References.h"

class CPKCS11ModuleManager {
 public:
  static CPKCS11ModuleManager& Instance();
  virtual ~CPKCS11ModuleManager() = default;
  CPKCS11ModuleManager(const CPKCS11ModuleManager&) = delete;
  CPKCS11ModuleManager& operator=(const CPKCS11ModuleManager&) = delete;

  // Loads the library through the crypto core and counts one reference:
  // its module handle, or null.
  P11Module LoadModule(const char* path);
  // The new count.
  int AddRef(P11Module module);
  // The last reference unloads the library (with the token type); an
  // unknown handle is ignored.
  void Release(P11Module module, int type);
  // The count held for a library (0 when none).
  int RefCount(P11Module module) const;

 private:
  CPKCS11ModuleManager() = default;
  mutable std::mutex lock_;
  std::map<P11Module, int> counts_;
};

class CPKCS11SessionManager {
 public:
  static CPKCS11SessionManager& Instance();
  virtual ~CPKCS11SessionManager() = default;
  CPKCS11SessionManager(const CPKCS11SessionManager&) = delete;
  CPKCS11SessionManager& operator=(const CPKCS11SessionManager&) = delete;

  // Opens a session on the slot through the core and counts one reference
  // (with its module reference): the session, or 0.
  P11Session OpenSession(P11Module module, unsigned long slotId);
  // Counts the session up and, inside, its module: the session's new count.
  int AddRef(P11Module module, P11Session session);
  // Closes the session when this was its last reference, then gives back
  // the module reference it held; an unknown session is ignored.
  void Release(int type, P11Module module, P11Session session);
  int RefCount(P11Module module, P11Session session) const;

 private:
  CPKCS11SessionManager() = default;
  mutable std::mutex lock_;
  // Session handles are numbers of their library: two libraries may hand
  // out the same one.
  std::map<std::pair<P11Module, P11Session>, int> counts_;
};

namespace certpick {

// How often a thread took the two locks the wrong way round (module, then
// session), and how often it nested them at all. Kept for the lock-order
// tests; the first must stay 0.
int P11LockOrderViolations();
int P11NestedLocks();

}  // namespace certpick
