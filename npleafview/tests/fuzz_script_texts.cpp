// Outside texts the plug-in puts into scripts or reads numbers from: any
// bytes as a number in text (the shared reader the plug-in uses), as an instance name, and (as an engine text in
// code page 949) as the argument of an event URL, which must reach the page
// function whole on the page host's script engine.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Cp949.h"
#include "PageScript.h"
#include "internal/PluginModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // The C library's reading, held at the 32-bit ends.
  const long long c_value = std::strtoll(bytes.c_str(), nullptr, 10);
  if (cp949::AtoL(bytes) != std::clamp<long long>(c_value, INT32_MIN, INT32_MAX)) std::abort();

  // An identifier never holds ASCII beyond letters, digits, "$" and "_".
  if (npleafview::IsScriptIdentifier(bytes)) {
    for (unsigned char c : bytes)
      if (c < 0x80 && !(std::isalnum(c) || c == '$' || c == '_')) std::abort();
    if (!npleafview::IsScriptIdentifier(bytes + "_x")) std::abort();
  }

  static page_script::PageScript* page = [] {
    auto* p = new page_script::PageScript();
    p->Define("f");
    p->Define("alert");
    return p;
  }();
  const std::string text = npleafview::AnsiToUtf8(bytes);
  if (!page->Open("javascript:f(" + npleafview::ScriptStringLiteral(text) + ");void(0);")) std::abort();
  const auto calls = page->TakeCalls();
  page->CollectGarbage();
  if (calls.size() != 1 || calls[0].function != "f" || calls[0].args.size() != 1 ||
      calls[0].args[0] != "string:" + text)
    std::abort();
  return 0;
}
