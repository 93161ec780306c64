// The control module: its identities, the module object, class factories and
// the registration the module's exports run.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "ComRegistry.h"
#include "GlobalInterfaceTable.h"
#include "Unknown.h"

struct IElevatedServer;

extern const CLSID CLSID_WebAgentCtrl;
extern const CLSID CLSID_WebAgentPropPage;
extern const GUID LIBID_WEBAGENTLib;
extern const IID DIID__DWebAgent;
extern const IID DIID__DWebAgentEvents;
extern const CATID CATID_SafeForScripting;
extern const CATID CATID_SafeForInitializing;

constexpr char kWebAgentProgId[] = "WEBAGENT.WebAgentCtrl.1";
constexpr char kPropPageProgId[] = "WEBAGENT.WebAgentPropPage.1";

// OLEMISC_SETCLIENTSITEFIRST | ACTIVATEWHENVISIBLE | INSIDEOUT |
// CANTLINKINSIDE | RECOMPOSEONRESIZE.
constexpr DWORD kWebAgentMiscStatus = 0x20191;

class CWebAgentApp {
 public:
  // Starts the module: reads the system version to decide whether printer
  // settings and downloads need the elevated server. Returns 1 (started).
  int InitInstance();
  // Releases the elevated server's references when elevation is in use.
  int ExitInstance();

  int32_t use_elevation() const { return use_elevation_; }
  IUnknown* elevated_server_root() const { return elevated_server_root_; }

  // A reference to the process's elevated server for the calling thread,
  // starting the server on first use: true with *server set, else false.
  bool ElevatedServerForThread(IElevatedServer** server);

  // Live objects and server locks, for DllCanUnloadNow.
  void ObjectCreated() { ++objects_; }
  void ObjectDestroyed() { --objects_; }
  void LockServer(bool lock) { lock ? ++locks_ : --locks_; }
  bool CanUnload() const { return objects_ == 0 && locks_ == 0; }

 private:
  // Guards the elevated-server fields: control objects on several threads
  // may ask for the first time together.
  std::mutex server_mutex_;
  IGlobalInterfaceTable* git_table_ = nullptr;
  DWORD git_cookie_ = 0;
  IUnknown* elevated_server_root_ = nullptr;
  int32_t use_elevation_ = 0;
  std::atomic<long> objects_{0};
  std::atomic<long> locks_{0};
};

// The module's one instance, started when the library loads.
CWebAgentApp& TheApp();

// What the exports do; `module_path` is the library file registered as the
// in-process server.
HRESULT RegisterWebAgentServer(const std::string& module_path);
HRESULT UnregisterWebAgentServer();
HRESULT GetWebAgentClassObject(const CLSID& clsid, const IID& riid, void** object);
