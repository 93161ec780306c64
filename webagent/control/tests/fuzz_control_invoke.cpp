// Feeds arbitrary calls to the control's dispatch interface: any method of
// the table, any number of arguments of any kind, in any order.
// Below 10,000 inputs a second (about 2,300 on a quiet machine): each input
// creates a control and runs a chain of its methods through dispatch.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "CWebAgentCtrl.h"

namespace {

using Cursor = testing_support::FuzzBytes;

VARIANT MakeArg(Cursor& c, std::vector<VARIANT>& held) {
  VARIANT v;
  VariantInit(&v);
  switch (c.Byte() % 8) {
    case 0: break;
    case 1: v.vt = VT_NULL; break;
    case 2: v = MakeLongVariant(static_cast<int32_t>(c.Byte() << 24 | c.Byte() << 16 | c.Byte() << 8 | c.Byte())); break;
    case 3: v = MakeBstrVariant(c.Take(c.Byte())); break;
    case 4: {
      const std::string b = c.Take(c.Byte());
      v = MakeBytesVariant(reinterpret_cast<const uint8_t*>(b.data()), b.size());
      break;
    }
    case 5:
    case 6: {
      // An out-argument holding something already.
      held.push_back(MakeBstrVariant(c.Take(c.Byte() % 8)));
      v.vt = VT_BYREF | VT_VARIANT;
      v.pvarVal = &held.back();
      break;
    }
    default: v.vt = static_cast<VARTYPE>(c.Byte() | c.Byte() << 8); v.vt &= ~VT_BYREF; v.lVal = 0; break;
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string machine = testing_support::FuzzScratchFolder("fuzz_control_invoke") + "/machine";
  setenv("BUNDLE_WINROOT", machine.c_str(), 1);
  // A file of the machine for the file cipher to work on ("C:\fuzz.txt").
  mkdir(machine.c_str(), 0700);
  mkdir((machine + "/c").c_str(), 0700);
  if (FILE* f = std::fopen((machine + "/c/fuzz.txt").c_str(), "wb")) {
    std::fputs("a file for the file cipher\n", f);
    std::fclose(f);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Cursor c{data, size};
  auto* ctl = new CWebAgentCtrl();
  ctl->AddRef();
  const auto& entries = CWebAgentCtrl::Table().entries();
  for (int calls = 0; calls < 16 && c.n; ++calls) {
    const auto& e = entries[c.Byte() % entries.size()];
    // The file setters would read whatever host file the input names, and
    // a list download reach whatever address it deciphers to.
    if (e.id == 3 || e.id == 13 || e.id == 18 || e.id == 50) continue;
    // Enveloping, opening and the file cipher read the certificate, key and
    // source files the input names and write the output file it names.
    if (e.id == 38 || e.id == 41 || e.id == 42 || e.id == 43 || e.id == 44 || e.id == 45) continue;
    const size_t count = c.Byte() % 7;
    std::vector<VARIANT> held;
    held.reserve(count);
    std::vector<VARIANT> args;
    for (size_t i = 0; i < count; ++i) args.push_back(MakeArg(c, held));
    DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<uint32_t>(args.size()), 0};
    VARIANT result;
    VariantInit(&result);
    uint32_t arg_err = 0;
    ctl->Invoke(e.id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &arg_err);
    VariantClear(&result);
    for (VARIANT& v : args)
      if (!(v.vt & VT_BYREF) && (v.vt == VT_BSTR || v.vt == (VT_ARRAY | VT_UI1))) VariantClear(&v);
    for (VARIANT& v : held) VariantClear(&v);
  }
  ctl->Release();
  return 0;
}
