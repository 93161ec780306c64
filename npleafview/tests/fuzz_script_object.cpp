// A page drives the viewer plug-in's scripting object with any method,
// property and value it likes, on an instance whose name and full name it
// chose; the engine's texts come back to the page as javascript: URLs.
// Whatever the page does, nothing crashes, every answer is a whole variant,
// and every URL the plug-in hands the browser is exactly one call of the
// page's event function, with either a single string literal (as a real
// script engine, Duktape, reads it) or the holder's GetLastEventParam() as
// its argument, and nothing a browser would percent-decode.
//
// Input: the instance's name and full name (each a length byte and bytes),
// then calls: a byte choosing the method or property, a byte for the
// number of arguments, and the arguments (a kind byte and its bytes).
// Below 10,000 inputs a second (about 2,300 on a quiet machine): each input
// runs a page's calls through a whole plug-in instance with its window.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <duktape.h>

#include "BrowserHost.h"
#include "FuzzSupport.h"
#include "Window.h"

namespace {

using browser_host::BrowserHost;

using Cursor = testing_support::FuzzBytes;

const char* const kNames[] = {
    "InitParam", "PostMenuCommand", "SendMenuCommand", "EncodeParam", "ProcessMsg", "GetVersion", "CheckVersion",
    "OpenURL", "Open", "OpenURLEnc", "Close", "GetCurPage", "SetCurPage", "GetNumPages", "Save", "ShowToolbar",
    "ShowPanel", "GetZoom", "SetZoom", "ZoomIn", "ZoomOut", "SetSkin", "ApplySkin", "Search", "SearchEx",
    "SetTitle", "EnableEvent", "SetSecData", "ShowUI", "ShowContextMenu", "GetPrintLog", "LoadPDF", "LoadPDFEnc",
    "FormDataImport", "FormDataExport", "ShowField", "SignReset", "FormDataImportString", "FormDataExportString",
    "GetRequiredDataString", "CheckRequiredFields", "GetFieldData", "SetFieldData", "SetReadOnlyField",
    "SetFocusField", "SetFieldRequired", "SetPasswordField", "GetLastEventParam", "Cookie", "Title", "Enc",
    "FileName", "SecData", "Data", "DataEx", "FieldColor", "XMLEncoding", "FormFontMap", "FastOpen", "ShowUI",
    "ShowOutline", "HideContextMenu", "NoSuchName"};

// Texts a page would send, beside the arbitrary ones.
const char* const kTexts[] = {"C:\\doc.pdf", "file:///C:/doc.pdf", "Title=x&Name=f", "SetTitle", "EnableEvent",
                              "Enable=1", "SetFieldData", "Name=f&Data=v", "http://x/a.pdf", "Keyword=text"};

NPObject g_dummy{};
std::vector<std::string> g_texts;   // the bytes behind the string arguments of one call

NPVariant Argument(Cursor& c) {
  switch (c.Byte() % 8) {
    case 0: return browser_host::Int(static_cast<int32_t>(c.Byte() << 24 | c.Byte() << 16 | c.Byte() << 8 | c.Byte()));
    case 1: {
      double d = 0;
      const std::string b = c.Take(8);
      std::memcpy(&d, b.data(), b.size());
      return browser_host::Dbl(d);
    }
    case 2: return browser_host::Bool(c.Byte() & 1);
    case 3: return browser_host::Null();
    case 4: return browser_host::Void();
    case 5: return browser_host::Obj(&g_dummy);
    case 6: g_texts.push_back(kTexts[c.Byte() % (sizeof kTexts / sizeof kTexts[0])]); break;
    default: g_texts.push_back(c.Take(c.Byte() % 64)); break;
  }
  // Strings point into g_texts; the browser's strings need no terminator.
  NPVariant v{};
  v.type = NPVariantType_String;
  v.value.stringValue.UTF8Characters = g_texts.back().data();
  v.value.stringValue.UTF8Length = static_cast<uint32_t>(g_texts.back().size());
  return v;
}

// An answer must be a whole variant; strings are the browser's to free.
void Check(NPVariant& v) {
  if (v.type == NPVariantType_String) {
    const NPString& s = v.value.stringValue;
    if (!s.UTF8Characters || s.UTF8Characters[s.UTF8Length] != '\0') __builtin_trap();
    std::free(const_cast<NPUTF8*>(s.UTF8Characters));
  }
  v = browser_host::Void();
}

duk_context* g_duk = nullptr;

// True when Duktape reads `code` without error and, evaluated, it gives a
// string.
bool EvaluatesToString(const std::string& code) {
  if (duk_peval_lstring(g_duk, code.data(), code.size()) != 0) {
    duk_pop(g_duk);
    return false;
  }
  const bool is_string = duk_is_string(g_duk, -1);
  duk_pop(g_duk);
  return is_string;
}

bool Compiles(const std::string& code) {
  if (duk_pcompile_lstring(g_duk, DUK_COMPILE_EVAL, code.data(), code.size()) != 0) {
    duk_pop(g_duk);
    return false;
  }
  duk_pop(g_duk);
  return true;
}

void CheckUrl(const std::string& url, const std::string& name, const std::string& fullname) {
  static const std::string kScheme = "javascript:", kEnd = ");void(0);";
  // A browser percent-decodes a javascript: URL before it runs it, and no
  // raw control character belongs in one.
  for (unsigned char ch : url)
    if (ch == '%' || ch < 0x20 || ch == 0x7F) __builtin_trap();
  const std::string head = kScheme + name + "_";
  if (url.compare(0, head.size(), head) != 0 || url.size() < head.size() + kEnd.size() ||
      url.compare(url.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
    __builtin_trap();
  const size_t open = url.find('(', head.size());
  if (open == std::string::npos || open + kEnd.size() > url.size()) __builtin_trap();
  const std::string callee = url.substr(kScheme.size(), open - kScheme.size());
  const std::string argument = url.substr(open + 1, url.size() - kEnd.size() - open - 1);
  // The callee is one name: looking its type up touches nothing else.
  if (!EvaluatesToString("typeof (" + callee + ")")) __builtin_trap();
  if (argument.empty()) return;   // the document events name no text
  const std::string holder = !fullname.empty() ? fullname : "document." + name;
  if (argument == holder + ".GetLastEventParam()") {
    // A page may name its holder with a reserved word ("do"): no object of
    // the page can go by that name, and the URL is refused as a whole, so
    // nothing runs.
    const std::string first = holder.substr(0, holder.find('.'));
    if (!Compiles("(" + argument + ")") && Compiles("var " + first + ";")) __builtin_trap();
    return;
  }
  if (!EvaluatesToString("(" + argument + ")")) __builtin_trap();
}

// Kept to the end of the process: shutting the plug-in down from a static
// destructor would race the window layer's own.
BrowserHost* g_host = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string base = testing_support::FuzzScratchFolder("fuzz_script_object");
  setenv("BUNDLE_WINROOT", (base + "/machine").c_str(), 1);
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) std::abort();
  std::string dir(self, static_cast<size_t>(n));
  dir = dir.substr(0, dir.rfind('/'));
  setenv("NPLEAFVIEW_SO", (dir + "/libnpleafview.so").c_str(), 1);
  g_host = new BrowserHost();
  g_duk = duk_create_heap_default();
  // A document for the calls that want one open, written where C:\ is.
  const std::string c = base + "/machine/c";
  mkdir((base + "/machine").c_str(), 0700);
  mkdir(c.c_str(), 0700);
  static const char kPdf[] =
      "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >> endobj\n"
      "4 0 obj << /Length 34 >> stream\nBT /F1 24 Tf 72 720 Td (text) Tj ET\nendstream endobj\n"
      "trailer << /Root 1 0 R /Size 5 >>\n%%EOF\n";
  if (FILE* f = std::fopen((c + "/doc.pdf").c_str(), "wb")) {
    std::fwrite(kPdf, 1, sizeof kPdf - 1, f);
    std::fclose(f);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Cursor c{data, size};
  // Attributes are C texts: whatever follows a NUL never reaches the plug-in.
  std::string name = c.Take(c.Byte() % 24);
  name.resize(std::strlen(name.c_str()));
  std::string fullname = c.Take(c.Byte() % 24);
  fullname.resize(std::strlen(fullname.c_str()));
  browser_host::Attributes attrs = {{"name", name}, {"type", "application/pdf"}};
  if (!fullname.empty()) attrs.push_back({"fullname", fullname});
  if (c.Byte() & 1) attrs.push_back({"delayed", "0"});
  std::unique_ptr<browser_host::Instance> instance = g_host->Create(attrs);
  BrowserHost::TakeUrls();
  if (instance && instance->script) {
    for (int calls = 0; calls < 12 && c.n; ++calls) {
      const char* what = kNames[c.Byte() % (sizeof kNames / sizeof kNames[0])];
      const uint8_t mode = c.Byte();
      g_texts.clear();
      g_texts.reserve(8);
      std::vector<NPVariant> args;
      for (int i = 0; i < (mode >> 2) % 5; ++i) args.push_back(Argument(c));
      NPVariant result = browser_host::Void();
      switch (mode & 3) {
        case 0:
        case 1: g_host->Invoke(*instance, what, args, &result); break;
        case 2: g_host->Get(*instance, what, &result); break;
        default: g_host->Set(*instance, what, args.empty() ? browser_host::Void() : args[0]); break;
      }
      Check(result);
      for (const std::string& url : BrowserHost::TakeUrls()) CheckUrl(url, name, fullname);
    }
    g_host->Release(instance->script);
  }
  if (instance) {
    g_host->Destroy(*instance);
    if (instance->window) DestroyWindow(instance->window);
  }
  BrowserHost::TakeUrls();
  return 0;
}
