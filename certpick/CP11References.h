// Counted references to PKCS#11 libraries and sessions. A token context
// holds one module reference and one session reference (which holds a module
// reference of its own); copying a context takes them again and clearing it
// gives them back. The PKCS#11 managers keep the counts; they install
// themselves here when the picker loads.
#pragma once

using P11Module = void*;            // the library handle the core loaded
using P11Session = unsigned long;   // a PKCS#11 session handle

class CP11References {
 public:
  virtual ~CP11References() = default;
  virtual void AddModuleRef(P11Module module) = 0;
  // Also takes one module reference.
  virtual void AddSessionRef(P11Module module, P11Session session) = 0;
  // Also gives back the module reference the session took.
  virtual void ReleaseSession(int mediaCode, P11Module module, P11Session session) = 0;
  virtual void ReleaseModule(P11Module module, int mediaCode) = 0;
};

namespace certpick {

// The process-wide counter, or null while no manager is installed.
void SetP11References(CP11References* references);
CP11References* GetP11References();

}  // namespace certpick
