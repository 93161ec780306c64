// A page for the plug-in's tests on the script engine the page host runs
// (Duktape): it opens the plug-in's javascript: URLs the way a browser does
// and records every call of the page functions it defines, so that a test
// sees what the page would run rather than the bytes of a URL.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct duk_hthread;

namespace page_script {

struct PageNatives;

struct Call {
  std::string function;
  // Each argument as "<typeof>:<text>", e.g. "string:abc", "number:2".
  std::vector<std::string> args;
  bool operator==(const Call& o) const { return function == o.function && args == o.args; }
};

class PageScript {
 public:
  PageScript();
  ~PageScript();
  PageScript(const PageScript&) = delete;
  PageScript& operator=(const PageScript&) = delete;

  // Defines the page function `name` (UTF-8), which records its calls.
  void Define(const std::string& name);
  // Makes `path` ("document.viewer1", "parent.viewer") an object whose
  // GetLastEventParam() answers what `fetch` returns (UTF-8).
  void DefineHolder(const std::string& path, std::function<std::string()> fetch);

  // Opens a javascript: URL as a browser does: tabs and line breaks go, the
  // fragment is cut off at the first "#" (as the browsers of the plug-in's
  // time did), the rest is percent-decoded and run as UTF-8 script. False
  // when it is no javascript: URL or the script fails; `error` says why.
  bool Open(const std::string& url, std::string* error = nullptr);

  // The calls recorded since the last look.
  std::vector<Call> TakeCalls();

  // Frees what the scripts left behind now rather than at the engine's
  // leisure (a fuzzer counts what each input leaves allocated).
  void CollectGarbage();

 private:
  friend struct PageNatives;
  duk_hthread* ctx_;
  std::vector<Call> calls_;
  std::vector<std::function<std::string()>> fetchers_;
};

// True when `name` (UTF-8) is an identifier for this engine: "var <name> = 7;"
// runs and binds exactly that one name. Keeps one engine for many questions.
bool IsEngineIdentifier(const std::string& name);

}  // namespace page_script
