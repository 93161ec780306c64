// Table-driven IDispatch: a class lists its methods once (DISPID, name,
// result and argument kinds, handler) and gets GetIDsOfNames and Invoke with
// the argument conversions a script host relies on.
//
// Conversions, per declared argument kind:
//   kLong, kShort   VT_I2, VT_I4, VT_UI1, VT_BOOL, integral VT_R8, decimal
//                   VT_BSTR text, VT_EMPTY (0), and references to them;
//                   out of range: DISP_E_OVERFLOW
//   kBstr           VT_BSTR or a reference to one; VT_EMPTY and VT_NULL give
//                   a null BSTR (an absent text); numbers give their decimal
//                   text
//   kVariant        the argument as it came, references included
//   kLongOut        VT_BYREF|VT_I4, or VT_BYREF|VT_VARIANT (receives a
//                   VT_I4); VT_EMPTY, VT_NULL or a null reference: no target
//   kVariantOut     VT_BYREF|VT_VARIANT; VT_EMPTY, VT_NULL or a null
//                   reference: no target
// Anything else is DISP_E_TYPEMISMATCH with the argument's position in
// *arg_err. Every argument is required; named arguments are refused.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Unknown.h"

enum class DispArg { kLong, kShort, kBstr, kVariant, kLongOut, kVariantOut };
enum class DispResult { kVoid, kLong, kBstr };

// The converted arguments of one call, in declaration order (first argument
// at index 0).
class DispatchCall {
 public:
  DispatchCall() = default;
  ~DispatchCall();
  DispatchCall(const DispatchCall&) = delete;
  DispatchCall& operator=(const DispatchCall&) = delete;

  int32_t Long(size_t i) const { return args_[i].number; }
  int16_t Short(size_t i) const { return static_cast<int16_t>(args_[i].number); }
  BSTR Bstr(size_t i) const { return args_[i].text; }
  const VARIANT& Variant(size_t i) const { return *args_[i].variant; }
  int32_t* LongOut(size_t i) const { return args_[i].long_target; }
  VARIANT* VariantOut(size_t i) const { return args_[i].variant_target; }

  // Fills the call from `params` for the declared kinds; writes back the
  // VT_BYREF|VT_VARIANT long targets with Finish().
  HRESULT Prepare(const std::vector<DispArg>& kinds, const DISPPARAMS* params, uint32_t* arg_err);
  void Finish();

 private:
  struct Arg {
    int32_t number = 0;
    BSTR text = nullptr;
    bool owns_text = false;
    const VARIANT* variant = nullptr;
    int32_t* long_target = nullptr;
    VARIANT* variant_target = nullptr;
    VARIANT* long_variant = nullptr;  // a VT_BYREF|VT_VARIANT long target
    int32_t long_value = 0;
  };
  std::vector<Arg> args_;
};

template <class T>
struct DispatchEntry {
  DISPID id;
  const char* name;
  DispResult result;
  std::vector<DispArg> args;
  // Null for a method that is listed but not available: invoking it answers
  // DISP_E_MEMBERNOTFOUND. The handler returns the result as a VARIANT
  // (VT_I4, VT_BSTR or VT_EMPTY) that passes to the caller.
  VARIANT (*handler)(T& self, const DispatchCall& call);
};

namespace dispatch_detail {
// The position of `name` (ASCII letter case ignored) in `names`, or -1.
int FindName(const std::vector<const char*>& names, const OLECHAR* name);
HRESULT CheckInvoke(uint16_t flags, const DISPPARAMS* params);
void StoreResult(VARIANT value, VARIANT* result);
}  // namespace dispatch_detail

template <class T>
class DispatchTable {
 public:
  explicit DispatchTable(std::vector<DispatchEntry<T>> entries) : entries_(std::move(entries)) {
    for (const auto& e : entries_) names_.push_back(e.name);
  }

  const std::vector<DispatchEntry<T>>& entries() const { return entries_; }

  HRESULT GetIDsOfNames(OLECHAR** names, uint32_t count, DISPID* ids) const {
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (uint32_t i = 0; i < count; ++i) {
      // Only the member name is known; argument names are not.
      const int at = i == 0 ? dispatch_detail::FindName(names_, names[i]) : -1;
      ids[i] = at < 0 ? DISPID_UNKNOWN : entries_[static_cast<size_t>(at)].id;
      if (at < 0) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }

  HRESULT Invoke(T& self, DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                 uint32_t* arg_err) const {
    const DispatchEntry<T>* entry = nullptr;
    for (const auto& e : entries_)
      if (e.id == id) entry = &e;
    if (!entry || !entry->handler) return DISP_E_MEMBERNOTFOUND;
    HRESULT hr = dispatch_detail::CheckInvoke(flags, params);
    if (FAILED(hr)) return hr;
    DispatchCall call;
    hr = call.Prepare(entry->args, params, arg_err);
    if (FAILED(hr)) return hr;
    VARIANT value = entry->handler(self, call);
    call.Finish();
    dispatch_detail::StoreResult(value, result);
    return S_OK;
  }

 private:
  std::vector<DispatchEntry<T>> entries_;
  std::vector<const char*> names_;
};

// Host-side helpers: look a name up and invoke it with arguments given in
// order (first argument first).
HRESULT DispatchGetId(IDispatch* object, const std::string& utf8_name, DISPID* id);
HRESULT DispatchInvoke(IDispatch* object, DISPID id, std::vector<VARIANT>& args, VARIANT* result,
                       uint32_t* arg_err = nullptr);
