// Drives a control the way a page does: names resolved with GetIDsOfNames,
// calls made with Invoke and VARIANT arguments, on a machine root of its own.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dispatch.h"
#include "TestSupport.h"
#include "CWebAgentCtrl.h"

namespace page {

// Points the machine (registry, drives) at a fresh folder for one test.
class ScopedRoot {
 public:
  explicit ScopedRoot(const std::string& name) : dir_(testing_support::ScratchDir(name)) {
    const char* old = std::getenv("BUNDLE_WINROOT");
    had_ = old != nullptr;
    if (old) old_ = old;
    setenv("BUNDLE_WINROOT", dir_.c_str(), 1);
  }
  ~ScopedRoot() {
    if (had_)
      setenv("BUNDLE_WINROOT", old_.c_str(), 1);
    else
      unsetenv("BUNDLE_WINROOT");
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::string old_;
  bool had_ = false;
};

struct Reply {
  HRESULT hr = E_FAIL;
  ScopedVariant value;
  int32_t Long() const { return value.v.vt == VT_I4 ? value.v.lVal : -12345; }
  std::string Text() const { return value.v.vt == VT_BSTR ? AnsiFromBstr(value.v.bstrVal) : "<not a text>"; }
};

// Arguments are owned by the caller's vector and cleared after the call.
inline void CallById(IDispatch* object, DISPID id, std::vector<VARIANT> args, Reply* reply) {
  reply->hr = DispatchInvoke(object, id, args, &reply->value.v);
  for (VARIANT& v : args) VariantClear(&v);
}

inline void Call(IDispatch* object, const std::string& name, std::vector<VARIANT> args, Reply* reply) {
  DISPID id = DISPID_UNKNOWN;
  reply->hr = DispatchGetId(object, name, &id);
  if (FAILED(reply->hr)) {
    for (VARIANT& v : args) VariantClear(&v);
    return;
  }
  CallById(object, id, std::move(args), reply);
}

inline VARIANT Str(const std::string& cp949) { return MakeBstrVariant(cp949); }
inline VARIANT Num(int32_t v) { return MakeLongVariant(v); }
inline VARIANT Bytes(const std::vector<uint8_t>& b) { return MakeBytesVariant(b.data(), b.size()); }
inline VARIANT Null() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_NULL;
  return v;
}
// A reference to a VARIANT the caller keeps (an out-argument).
inline VARIANT Ref(VARIANT* target) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | VT_VARIANT;
  v.pvarVal = target;
  return v;
}

// A control object as a page holds it: created, then reached only through
// its dispatch interface.
struct ControlPage {
  CWebAgentCtrl* ctl = nullptr;
  IDispatch* disp = nullptr;
  ControlPage() {
    ctl = new CWebAgentCtrl();
    ctl->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp));
  }
  ~ControlPage() { disp->Release(); }
  ControlPage(const ControlPage&) = delete;
  ControlPage& operator=(const ControlPage&) = delete;
  // The call as the page makes it, whatever the dispatch layer answers.
  Reply Do(const std::string& name, std::vector<VARIANT> args = {}) {
    Reply r;
    Call(disp, name, std::move(args), &r);
    return r;
  }
  // A call the dispatch layer must accept.
  Reply Run(const std::string& name, std::vector<VARIANT> args = {}) {
    Reply r = Do(name, std::move(args));
    EXPECT_EQ(r.hr, S_OK) << name;
    return r;
  }
  int32_t ErrCode() { return Do("GetErrCode").Long(); }
  std::string ErrText() { return Do("GetErrString").Text(); }
};

}  // namespace page
