// A small browser for the plug-in's tests: loads libnpleafview.so with dlopen,
// hands it a service table, creates instances in windows, calls script
// methods and properties through the scripting object, and records every
// javascript: URL the plug-in asks it to open.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "NpTypes.h"
#include "Window.h"

namespace browser_host {

using Attributes = std::vector<std::pair<std::string, std::string>>;

struct Instance {
  NPP_t npp{};
  HWND window = nullptr;
  NPObject* script = nullptr;
};

class BrowserHost {
 public:
  BrowserHost();
  ~BrowserHost();

  NPPluginFuncs& plugin() { return plugin_; }
  NPNetscapeFuncs& services() { return services_; }
  NPError (*np_initialize)(NPNetscapeFuncs*) = nullptr;
  NPError (*np_get_entry_points)(NPPluginFuncs*) = nullptr;
  NPError (*np_shutdown)() = nullptr;
  const char* (*np_get_mime_description)() = nullptr;

  // NPP_New with the attributes, then (when `attach`) NPP_SetWindow with a
  // new 640x480 window, then the scripting object.
  std::unique_ptr<Instance> Create(const Attributes& attrs, bool attach = true);
  NPError Destroy(Instance& i);

  bool Invoke(Instance& i, const char* method, const std::vector<NPVariant>& args, NPVariant* result);
  bool Get(Instance& i, const char* name, NPVariant* result);
  bool Set(Instance& i, const char* name, const NPVariant& value);
  void Release(NPObject* o);

  // URLs handed to NPN_GetURL since the last call.
  static std::vector<std::string> TakeUrls();
  // Runs for every URL the plug-in opens before NPN_GetURL returns, as a
  // browser runs a javascript: URL (null: nothing runs).
  static void OnUrl(std::function<void(NPP, const std::string&)> handler);

 private:
  void* lib_ = nullptr;
  NPPluginFuncs plugin_{};
  NPNetscapeFuncs services_{};
};

NPVariant Str(const char* utf8);
NPVariant Int(int32_t v);
NPVariant Dbl(double v);
NPVariant Bool(bool v);
NPVariant Void();
NPVariant Null();
NPVariant Obj(NPObject* o);

// A result variant as text ("i:3", "b:1", "s:text", "v"), freeing its string.
std::string Describe(NPVariant& v);

}  // namespace browser_host
