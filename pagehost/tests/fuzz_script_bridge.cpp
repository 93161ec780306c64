// Pages call the host's script bridge with whatever values they like: the
// pagehost object's functions, ActiveXObject, and every method of the web
// control, with numbers, texts, byte arrays, out-argument holders (some with
// getters or setters that throw), proxies, symbols and nested objects. The
// bytes of each input pick the calls and values of one page; the page runs
// on the one bridge of the process, in a machine and an output folder of
// its own. Whatever a page does, the host neither crashes nor leaks.
// Below 10,000 inputs a second (about 810 on a quiet machine): each input runs
// a page's calls on the script engine through a control.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ComTypes.h"
#include "Dialog.h"
#include "FuzzSupport.h"
#include "HexDigits.h"
#include "ScriptBridge.h"

namespace {

using Cursor = testing_support::FuzzBytes;

// The control's methods, as a page names them.
const char* const kMethods[] = {
    "SetDataBase64", "SetDataBin", "SetDataPath", "SetResultPath", "GetErrCode", "GetErrString", "GetData",
    "SetContextOption", "SetOrgDataBase64", "SetOrgDataBin", "SetOrgDataPath", "SetBarcodeDataBase64",
    "SetBarcodeDataBin", "SetBarcodeDataPath", "SetBarcodeResultPath", "GetBarcodeData", "SetCertDataBin",
    "SetCertDataBase64", "SetCertDataHex", "SetSignedDataBase64", "SetSignedDataBin", "SetSignedDataHex",
    "SetSelectCertOption", "ExecEncrypt", "ExecDecrypt", "ExecSign", "ExecVerify", "AboutBox", "NoSuchMethod"};

// Machine paths a page might hand over, the awkward ones included.
const char* const kPaths[] = {"C:\\file.bin", "C:\\..\\..\\etc\\passwd", "/etc/passwd", "\\\\server\\share\\x",
                              "C:\\", "C:\\folder\\", "Q:\\x", "C:\\pipe", "C:\\zero", "c:\\FILE.BIN", "C:"};

std::string StringLiteral(const std::string& bytes) {
  std::string out = "'";
  for (unsigned char b : bytes) {
    if (b >= 0x20 && b < 0x7F && b != '\'' && b != '\\') {
      out += static_cast<char>(b);
    } else {
      out += "\\x";
      out += hexdigits::Lower(b >> 4);
      out += hexdigits::Lower(b);
    }
  }
  return out + "'";
}

std::string Value(Cursor& c, int depth) {
  const uint8_t kind = c.Byte() % (depth > 2 ? 12 : 18);
  switch (kind) {
    case 0: return std::to_string(static_cast<int32_t>(c.Byte() << 24 | c.Byte() << 16 | c.Byte() << 8 | c.Byte()));
    case 1: {
      static const char* const kNumbers[] = {"NaN", "Infinity", "-Infinity", "-0", "0.5", "2147483648",
                                             "-2147483649", "9007199254740993", "1e308", "4294967295"};
      return kNumbers[c.Byte() % 10];
    }
    case 2:
    case 3: return StringLiteral(c.Take(c.Byte() % 48));
    case 4: return StringLiteral(kPaths[c.Byte() % (sizeof kPaths / sizeof kPaths[0])]);
    case 5: {
      std::string out = "new Uint8Array([";
      const std::string bytes = c.Take(c.Byte() % 32);
      for (size_t i = 0; i < bytes.size(); ++i) out += (i ? "," : "") + std::to_string(static_cast<uint8_t>(bytes[i]));
      return out + "])";
    }
    case 6: return "new Uint8Array(" + std::to_string((c.Byte() << 4) * 4) + ")";
    case 7: {
      static const char* const kPlain[] = {"null", "undefined", "true", "false", "''", "({})", "[]", "c"};
      return kPlain[c.Byte() % 8];
    }
    case 8: return "function () { return 1; }";
    case 9: return "Symbol('s')";
    case 10: return "Object.create(null)";
    case 11: return "'\\ud800' + " + StringLiteral(c.Take(c.Byte() % 8));   // a lone surrogate
    case 12: return "{value: " + Value(c, depth + 1) + "}";
    case 13: return "{get value() { throw new Error('get'); }}";
    case 14: return "{value: " + Value(c, depth + 1) + ", set value(x) { throw new Error('set'); }}";
    case 15: return "[" + Value(c, depth + 1) + ", " + Value(c, depth + 1) + "]";
    case 16: return "new Proxy({}, {get: function () { throw new Error('trap'); }})";
    default: return "{toString: function () { throw new Error('text'); }, value: " + Value(c, depth + 1) + "}";
  }
}

std::string Arguments(Cursor& c) {
  std::string out;
  const int count = c.Byte() % 6;
  for (int i = 0; i < count; ++i) out += (i ? ", " : "") + Value(c, 0);
  return out;
}

// One page: statements chosen by the bytes, each in its own try block.
std::string Page(Cursor& c) {
  std::string js = "(function () {\nvar c; try { c = new ActiveXObject('WEBAGENT.WebAgentCtrl.1'); } catch (e) {}\n";
  for (int i = 0; i < 24 && c.n; ++i) {
    std::string s;
    switch (c.Byte() % 10) {
      case 0: s = "pagehost.log(" + Arguments(c) + ")"; break;
      case 1: s = "pagehost.writeFile(" + Value(c, 0) + ", " + Value(c, 0) + ")"; break;
      case 2: s = "pagehost.readFile(" + Value(c, 0) + ")"; break;
      case 3: s = "pagehost.saveFile(" + Value(c, 0) + ", " + Value(c, 0) + ")"; break;
      case 4: s = "new ActiveXObject(" + Value(c, 0) + ")"; break;
      case 5:
      case 6: s = "c." + std::string(kMethods[c.Byte() % (sizeof kMethods / sizeof kMethods[0])]) + "(" + Arguments(c) + ")"; break;
      case 7: s = "typeof c[" + Value(c, 0) + "]"; break;
      case 8: s = "pagehost.onDialog = function (d) { return " + Value(c, 0) + "; }"; break;
      default: s = "var h = " + Value(c, 0) + "; c.GetData(h, h); String(h.value)"; break;
    }
    js += "try { " + s + "; } catch (e) { String(e); }\n";
  }
  return js + "})();\n";
}

std::unique_ptr<pagehost::ScriptBridge> g_bridge;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string base = testing_support::FuzzScratchFolder("fuzz_script_bridge");
  const std::string root = base + "/machine", out = base + "/out";
  setenv("BUNDLE_WINROOT", root.c_str(), 1);
  if (mkdir(out.c_str(), 0700) != 0) std::abort();
  // The control registers itself from beside this program, as the host
  // registers it from beside itself.
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) std::abort();
  std::string lib(self, static_cast<size_t>(n));
  lib = lib.substr(0, lib.rfind('/')) + "/libWebAgent.so";
  void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto reg = handle ? reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllRegisterServer")) : nullptr;
  if (!reg || FAILED(reg())) {
    std::fprintf(stderr, "fuzz_script_bridge: cannot register %s\n", lib.c_str());
    std::abort();
  }
  // The traps a page may name: a FIFO nobody writes to and /dev/zero.
  const std::string c = root + "/c";
  mkdir(c.c_str(), 0700);
  mkfifo((c + "/pipe").c_str(), 0600);
  symlink("/dev/zero", (c + "/zero").c_str());
  g_bridge = std::make_unique<pagehost::ScriptBridge>(out);
  // Dialogs go to the page's onDialog, as the host sends them; what it
  // leaves unanswered the dialog layer closes (a message box with its
  // default button).
  static dialog::ScopedDialogHandler dialogs(
      [](const dialog::Snapshot& s) { return g_bridge->AnswerDialog(s); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Cursor c{data, size};
  g_bridge->Run("page.js", Page(c));
  return 0;
}
