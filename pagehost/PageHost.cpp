// The page host: runs a page script on an embedded JavaScript engine the way
// a browser page runs, with `new ActiveXObject(progid)` creating controls
// through their registration and every method call going through their
// dispatch interface.
//
//   pagehost <page.js> [--out <dir>] [--root <machine root>] [--control <lib.so>]...
//
// The controls named (by default every control library beside the host) are
// registered first, as their installer would. Results the page writes with
// pagehost.writeFile land in the output folder; every path the page hands a
// control, and pagehost.readFile/saveFile, name files of the machine (under
// its root, or a drive the person mapped to a folder of theirs). Dialogs are
// answered by the page's pagehost.onDialog, else asked at the terminal, else
// by the answer script the dialog layer's setting names; a message box
// nobody answers closes with its default button, any other dialog is
// cancelled.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <duktape.h>

#include "AnswerScript.h"
#include "CommandLine.h"
#include "ComRegistry.h"
#include "Cp949.h"
#include "Dialog.h"
#include "Dispatch.h"
#include "ScriptBridge.h"
#include "WinPath.h"

namespace {

void Usage() {
  std::fprintf(stderr, "usage: pagehost <page.js> [--out <dir>] [--root <machine root>] [--control <lib.so>]...\n");
}

std::string HostFolder() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Runs a control library's own registration.
bool RegisterControl(const std::string& path) {
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "pagehost: cannot load %s: %s\n", path.c_str(), dlerror());
    return false;
  }
  auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(lib, "DllRegisterServer"));
  const HRESULT hr = reg ? reg() : E_FAIL;
  if (FAILED(hr)) std::fprintf(stderr, "pagehost: registering %s failed (0x%08X)\n", path.c_str(), static_cast<unsigned>(hr));
  return SUCCEEDED(hr);
}

// Asks the person at the terminal: the dialog as text, then one action as
// an answer script writes it ("press 1", "select 203 0"), or a button's
// label or id. An empty line or the end of input passes the dialog on.
dialog::Action AskAtTerminal(const dialog::Snapshot& s) {
  for (;;) {
    std::printf("\n%s> ", cp949::ToUtf8(dialog::Describe(s)).c_str());
    std::fflush(stdout);
    std::string answer;
    if (!std::getline(std::cin, answer) || answer.empty()) return dialog::Action::None();
    const std::string label = cp949::FromUtf8(answer);
    for (const auto& c : s.controls)
      if (c.kind == dialog::ControlKind::kButton && c.visible && (c.text == label || answer == std::to_string(c.id)))
        return dialog::Action::Press(c.id);
    dialog::Action action;
    std::string error;
    if (dialog::ParseAction(answer, &action, &error)) return action;
    std::printf("%s\n", error.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit reached makes the write fail, reported to the page,
  // instead of ending the host.
  std::signal(SIGXFSZ, SIG_IGN);
  pagehost::Options o;
  if (!pagehost::ParseArguments(argc, argv, &o)) {
    Usage();
    return 2;
  }
  std::ifstream in(o.script, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pagehost: cannot read %s\n", o.script.c_str());
    return 2;
  }
  std::stringstream source;
  source << in.rdbuf();

  if (!o.out.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(o.out, ec);
    if (ec) {
      std::fprintf(stderr, "pagehost: cannot make %s\n", o.out.c_str());
      return 2;
    }
    char resolved[4096];
    if (realpath(o.out.c_str(), resolved)) o.out = resolved;
    // The page's machine lives beside its results unless one is named.
    if (o.root.empty()) o.root = o.out + "/machine";
  }
  // Host and controls find the machine through the environment.
  if (!o.root.empty()) setenv("BUNDLE_WINROOT", o.root.c_str(), 1);
  // A machine that is not the user's own is not used at all.
  if (const std::string error = winpath::RootError(); !error.empty()) {
    std::fprintf(stderr, "pagehost: %s\n", error.c_str());
    return 2;
  }

  if (o.controls.empty()) o.controls.push_back(HostFolder() + "/libWebAgent.so");
  for (const auto& c : o.controls)
    if (!RegisterControl(c)) return 3;

  pagehost::ScriptBridge bridge(o.out);
  const bool interactive = isatty(0) && isatty(1);
  dialog::ScopedDialogHandler dialogs([&](const dialog::Snapshot& s) {
    dialog::Action answer = bridge.AnswerDialog(s);
    if (answer.kind == dialog::ActionKind::kNone && interactive) answer = AskAtTerminal(s);
    return answer;
  });
  return bridge.Run(o.script, source.str()) ? 0 : 1;
}
