// One plug-in instance per embed element: owns one viewer engine, attaches to
// the browser's window, and turns the engine's document events into calls of
// the page's functions.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "LeafviewEngine.h"
#include "NpTypes.h"
#include "Window.h"

namespace npleafview {

class nsPluginInstance;
struct ScriptObject;

class nsPluginInstanceBase {
 public:
  virtual ~nsPluginInstanceBase() = default;
  virtual bool AttachWindow(NPWindow* window) = 0;
  virtual void Shutdown() = 0;
  virtual bool IsAttached() = 0;
  virtual NPError SetWindow(NPWindow* window) = 0;
  virtual NPError NewStream(NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype) = 0;
  virtual NPError DestroyStream(NPStream* stream, NPReason reason) = 0;
  virtual void StreamAsFile(NPStream* stream, const char* fname) = 0;
  virtual int32_t WriteReady(NPStream* stream) = 0;
  virtual int32_t Write(NPStream* stream, int32_t offset, int32_t len, void* buffer) = 0;
  virtual void Print(NPPrint* print) = 0;
  virtual int16_t HandleEvent(void* event) = 0;
  virtual void URLNotify(const char* url, NPReason reason, void* notifyData) = 0;
  virtual NPError GetValue(NPPVariable variable, void* value) = 0;
  virtual NPError SetValue(NPNVariable variable, void* value) = 0;
};

// A script method: returns false to make the call fail.
using ScriptHandler = bool (*)(nsPluginInstance& self, const NPVariant* args, uint32_t argc, NPVariant* result);

class nsPluginInstance : public nsPluginInstanceBase {
 public:
  // Allocates the engine and hands every embed attribute to it.
  nsPluginInstance(NPP instance, int16_t argc, char* argn[], char* argv[]);
  ~nsPluginInstance() override;
  nsPluginInstance(const nsPluginInstance&) = delete;
  nsPluginInstance& operator=(const nsPluginInstance&) = delete;

  bool AttachWindow(NPWindow* window) override;
  void Shutdown() override;
  bool IsAttached() override { return attached_; }
  NPError SetWindow(NPWindow*) override { return NPERR_NO_ERROR; }
  NPError NewStream(NPMIMEType, NPStream*, NPBool, uint16_t*) override { return NPERR_NO_ERROR; }
  NPError DestroyStream(NPStream*, NPReason) override { return NPERR_NO_ERROR; }
  void StreamAsFile(NPStream*, const char*) override {}
  // Browser streams are taken and dropped: the document reaches the engine
  // through the embed attributes and the script methods only.
  int32_t WriteReady(NPStream*) override { return 0x0FFFFFFF; }
  int32_t Write(NPStream*, int32_t, int32_t len, void*) override { return len; }
  void Print(NPPrint*) override {}
  int16_t HandleEvent(void*) override { return 0; }
  void URLNotify(const char*, NPReason, void*) override {}
  NPError GetValue(NPPVariable variable, void* value) override;
  NPError SetValue(NPNVariable, void*) override { return NPERR_NO_ERROR; }

  // Keeps the instance and its engine alive while a call from the browser,
  // the engine or the window system runs: a page handler reached from inside
  // it (an event URL runs before NPN_GetURL returns) may remove the plug-in.
  class Hold {
   public:
    explicit Hold(nsPluginInstance* instance) : instance_(instance) {
      if (instance_) ++instance_->holds_;
    }
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    nsPluginInstance* instance_;
  };

  // NPP_Destroy and a failed attach: the browser is done with the instance.
  // It is freed now, or when the last call holding it returns; meanwhile it
  // answers nobody and sends the page nothing.
  static void Release(nsPluginInstance* instance);

  // The browser destroyed our window before NPP_Destroy: its handle may name
  // another window soon, so nothing of ours may touch it again.
  void ForgetWindow(HWND window);

  // Creates the engine's own window inside ours, when there is an engine.
  int CreateEngineWindow();

  // Script interface (the scripting object forwards here).
  bool HasMethod(const std::string& name) const;
  bool HasProperty(const std::string& name) const { return !HasMethod(name); }
  bool InvokeMethod(const std::string& name, const NPVariant* args, uint32_t argc, NPVariant* result);
  bool GetProperty(const std::string& name, NPVariant* result);
  bool SetProperty(const std::string& name, const NPVariant& value);
  // The answer every method gives when there is no engine to ask.
  static bool NoEngineAnswer(const std::string& name, NPVariant* result);

  // Engine callbacks; both answer 1.
  static int OnEngineEvent(void* context, const char* event, const char* params);
  static int OnEngineEventEx(void* context, const char* event, const char* text, int handOver);

  // The document events (WM_USER+100) for this instance.
  void OnDocumentEvent(WPARAM kind);

  void ForgetScriptObject(ScriptObject* object) { script_objects_.erase(object); }

  LEAFVIEW_HANDLE engine() const { return engine_; }
  HWND window() const { return window_; }
  const std::string& name() const { return name_; }
  const std::string& fullname() const { return fullname_; }
  bool delayed() const { return delayed_; }
  std::string& last_event_param() { return last_event_param_; }

 private:
  void BuildMethodTable();
  void BuildPropertyTable();
  // Has the page call `function` (UTF-8) with the argument text, by handing
  // the browser a javascript: URL. It goes out only when the instance name
  // and the function name are script identifiers, and never once the browser
  // is done with us.
  void SendScript(const std::string& function, const std::string& arguments);

  // Closes and frees the engine that Shutdown took off while held.
  void FreeRetiredEngine();

  NPP npp_;
  bool attached_ = false;
  HWND window_ = nullptr;
  WNDPROC previous_proc_ = nullptr;  // ours alone: instances never share a saved procedure
  std::map<std::string, ScriptHandler> methodMap;
  std::map<std::string, NPVariantType> propertyMap;
  LEAFVIEW_HANDLE engine_ = 0;
  std::string name_;      // as the browser gave it (UTF-8)
  std::string fullname_;  // likewise
  bool delayed_ = true;
  std::string last_event_param_;  // engine text
  std::set<ScriptObject*> script_objects_;
  int holds_ = 0;
  bool released_ = false;              // the browser is done with us
  LEAFVIEW_HANDLE retired_engine_ = 0;  // shut down while held; freed when the holds end
};

LRESULT PluginWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The scripting object handed to the browser.
struct ScriptObject : NPObject {
  nsPluginInstance* owner;  // null once invalidated or once the instance is gone
};

NPClass* ScriptClass();

}  // namespace npleafview
