/*
 * Converts the VARIANT arguments of an IDispatch call into the plain values a DispatchTable
 * handler reads, and offers host-side helpers that look a name up and invoke a method.
 * DispatchTable::Invoke checks the flags and parameters with CheckInvoke, has
 * DispatchCall::Prepare convert each argument in declaration order, runs the handler, then calls
 * Finish to copy long out-values into VARIANT targets and StoreResult to hand over or clear the
 * result. The BSTRs that Prepare makes from numbers belong to the DispatchCall and are freed by
 * its destructor. Every other text stays the caller's.
 */
#include "Dispatch.h"

#include "AsciiText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Compares an ASCII member name with a caller's UTF-16 name, ignoring ASCII letter case. A
// non-ASCII unit or an early NUL fails, and the final check rejects a longer name, so "Open" does
// not match "OpenFile".
bool SameName(const char* wanted, const OLECHAR* name) {
  size_t i = 0;
  for (; wanted[i]; ++i) {
    const char16_t c = name[i];
    if (c == 0 || c > 0x7F) return false;
    if (static_cast<char>(ascii::Lower(c)) != ascii::Lower(wanted[i])) return false;
  }
  return name[i] == 0;
}

// A reference argument seen through to its value (one level).
VARIANT Deref(const VARIANT& v, bool* ok) {
  // Only the pointed-to scalar or BSTR pointer is copied, not the text, so the result borrows from
  // the caller's storage.
  VARIANT out;
  VariantInit(&out);
  *ok = true;
  if (!(v.vt & VT_BYREF)) return v;
  const VARTYPE base = static_cast<VARTYPE>(v.vt & ~VT_BYREF);
  // piVal is read as the union's pointer member, which shares storage with the other by-reference
  // pointers, so this null check covers whichever reference was passed.
  if (!v.piVal) {
    *ok = false;
    return out;
  }
  switch (base) {
    case VT_I2: out.vt = VT_I2; out.iVal = *v.piVal; break;
    case VT_I4: out.vt = VT_I4; out.lVal = *v.plVal; break;
    case VT_BSTR: out.vt = VT_BSTR; out.bstrVal = *v.pbstrVal; break;
    // A VARIANT reference yields the inner VARIANT itself; a reference held inside it is not
    // followed further.
    case VT_VARIANT: return *v.pvarVal;
    // Other referenced types, such as a reference to VT_R8, come back as not ok.
    default: *ok = false;
  }
  return out;
}

// Decimal text, optionally signed, with nothing else around it.
bool ParseDecimal(BSTR text, int64_t* value) {
  const uint32_t n = SysStringLen(text);
  // Twelve units hold a sign and up to eleven digits, so v cannot leave the int64 range whatever
  // digits come; callers then range-check the value.
  if (n == 0 || n > 12) return false;
  uint32_t i = 0;
  bool negative = false;
  if (text[0] == u'-' || text[0] == u'+') {
    negative = text[0] == u'-';
    i = 1;
  }
  // A lone sign, such as "-", is not a number.
  if (i == n) return false;
  int64_t v = 0;
  for (; i < n; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    v = v * 10 + (text[i] - u'0');
  }
  *value = negative ? -v : v;
  return true;
}

// Converts one argument to an integer in [min, max]. For example, kShort with VT_I4 40000 is read,
// then fails the final range check with DISP_E_OVERFLOW.
HRESULT ToInteger(const VARIANT& arg, int64_t min, int64_t max, int32_t* out) {
  bool ok = false;
  const VARIANT v = Deref(arg, &ok);
  if (!ok) return DISP_E_TYPEMISMATCH;
  int64_t value = 0;
  switch (v.vt) {
    case VT_EMPTY: value = 0; break;
    case VT_I2: value = v.iVal; break;
    case VT_I4: value = v.lVal; break;
    case VT_UI1: value = v.bVal; break;
    // Any non-zero VARIANT_BOOL becomes -1, matching VARIANT_TRUE.
    case VT_BOOL: value = v.boolVal ? -1 : 0; break;
    case VT_R8:
      if (!std::isfinite(v.dblVal) || std::trunc(v.dblVal) != v.dblVal) return DISP_E_TYPEMISMATCH;
      // The range is checked on the double before the cast, because converting an out-of-range
      // double to int64 is undefined.
      if (v.dblVal < static_cast<double>(min) || v.dblVal > static_cast<double>(max)) return DISP_E_OVERFLOW;
      value = static_cast<int64_t>(v.dblVal);
      break;
    case VT_BSTR:
      if (!ParseDecimal(v.bstrVal, &value)) return DISP_E_TYPEMISMATCH;
      break;
    default: return DISP_E_TYPEMISMATCH;
  }
  if (value < min || value > max) return DISP_E_OVERFLOW;
  *out = static_cast<int32_t>(value);
  return S_OK;
}

}  // namespace

namespace dispatch_detail {

int FindName(const std::vector<const char*>& names, const OLECHAR* name) {
  // A null name finds nothing. When names repeat without regard to case, the first entry wins.
  if (!name) return -1;
  for (size_t i = 0; i < names.size(); ++i)
    if (SameName(names[i], name)) return static_cast<int>(i);
  return -1;
}

HRESULT CheckInvoke(uint16_t flags, const DISPPARAMS* params) {
  // Only method calls are served, so a property get or put alone is DISP_E_MEMBERNOTFOUND. A
  // nonzero count with no array is refused before Prepare would read it.
  if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  if (!params) return E_INVALIDARG;
  if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
  if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
  return S_OK;
}

// The handler's VARIANT passes to the caller as it is, ownership included. With no result pointer
// it is cleared, so a returned BSTR is freed.
void StoreResult(VARIANT value, VARIANT* result) {
  if (result) {
    VariantInit(result);
    *result = value;
  } else {
    VariantClear(&value);
  }
}

}  // namespace dispatch_detail

// Frees only the texts that Prepare allocated from numbers; BSTRs taken from the caller's
// arguments are borrowed.
DispatchCall::~DispatchCall() {
  for (auto& a : args_)
    if (a.owns_text) SysFreeString(a.text);
}

HRESULT DispatchCall::Prepare(const std::vector<DispArg>& kinds, const DISPPARAMS* params,
                              uint32_t* arg_err) {
  // Optional arguments are not supported, so the count must match exactly.
  if (params->cArgs != kinds.size()) return DISP_E_BADPARAMCOUNT;
  args_.resize(kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) {
    // rgvarg holds the last argument first.
    const size_t slot = kinds.size() - 1 - i;
    // With three kinds, argument 0 is read from slot 2 and argument 2 from slot 0; slot is also
    // what *arg_err reports.
    VARIANT& in = params->rgvarg[slot];
    Arg& a = args_[i];
    HRESULT hr = S_OK;
    switch (kinds[i]) {
      case DispArg::kLong:
        hr = ToInteger(in, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &a.number);
        break;
      case DispArg::kShort:
        hr = ToInteger(in, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), &a.number);
        break;
      case DispArg::kBstr: {
        bool ok = false;
        const VARIANT v = Deref(in, &ok);
        if (!ok) {
          hr = DISP_E_TYPEMISMATCH;
        } else if (v.vt == VT_BSTR) {
          // Borrowed from the caller, including when it came through a reference.
          a.text = v.bstrVal;
        } else if (v.vt == VT_EMPTY || v.vt == VT_NULL) {
          a.text = nullptr;
        } else if (v.vt == VT_I2 || v.vt == VT_I4 || v.vt == VT_UI1 || v.vt == VT_R8) {
          char buf[40];
          if (v.vt == VT_R8)
            std::snprintf(buf, sizeof buf, "%.15g", v.dblVal);
          else
            std::snprintf(buf, sizeof buf, "%d", v.vt == VT_I2 ? v.iVal : v.vt == VT_UI1 ? v.bVal : v.lVal);
          // Numbers become decimal text, with doubles at 15 significant digits (2.5 gives "2.5").
          // The text goes through the code-page path and is owned by this call.
          a.text = BstrFromAnsi(buf);
          a.owns_text = true;
          if (!a.text) hr = E_OUTOFMEMORY;
        } else {
          hr = DISP_E_TYPEMISMATCH;
        }
        break;
      }
      case DispArg::kVariant:
        // Points at the caller's VARIANT with its reference bits; the pointer stays valid for the
        // handler call inside Invoke.
        a.variant = &in;
        break;
      case DispArg::kLongOut:
        // A VT_I4 reference is written directly. A VARIANT reference gets the value in long_value,
        // which Finish copies over. A null VARIANT reference leaves long_target null, which means
        // no target.
        if (in.vt == VT_EMPTY || in.vt == VT_NULL) {
          a.long_target = nullptr;
        } else if (in.vt == (VT_BYREF | VT_I4)) {
          a.long_target = in.plVal;
        } else if (in.vt == (VT_BYREF | VT_VARIANT)) {
          if (in.pvarVal) {
            a.long_variant = in.pvarVal;
            a.long_target = &a.long_value;
          }
        } else {
          hr = DISP_E_TYPEMISMATCH;
        }
        break;
      case DispArg::kVariantOut:
        if (in.vt == VT_EMPTY || in.vt == VT_NULL)
          a.variant_target = nullptr;
        else if (in.vt == (VT_BYREF | VT_VARIANT))
          a.variant_target = in.pvarVal;
        else
          hr = DISP_E_TYPEMISMATCH;
        break;
    }
    // Stops at the first failing argument. Texts already made for earlier arguments are freed by
    // the destructor.
    if (FAILED(hr)) {
      if (arg_err) *arg_err = static_cast<uint32_t>(slot);
      return hr;
    }
  }
  return S_OK;
}

void DispatchCall::Finish() {
  for (auto& a : args_) {
    if (!a.long_variant) continue;
    // Clears whatever the target held before making it a VT_I4 with the handler's value. This must
    // run after the handler has written long_value.
    VariantClear(a.long_variant);
    a.long_variant->vt = VT_I4;
    a.long_variant->lVal = a.long_value;
  }
}

HRESULT DispatchGetId(IDispatch* object, const std::string& utf8_name, DISPID* id) {
  if (!object || !id) return E_POINTER;
  BSTR name = BstrFromUtf8(utf8_name);
  if (!name) return E_OUTOFMEMORY;
  OLECHAR* names[1] = {name};
  // Locale 0x409 is US English. The name BSTR is freed whatever GetIDsOfNames answers.
  const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0x409, id);
  SysFreeString(name);
  return hr;
}

HRESULT DispatchInvoke(IDispatch* object, DISPID id, std::vector<VARIANT>& args, VARIANT* result,
                       uint32_t* arg_err) {
  if (!object) return E_POINTER;
  if (args.size() > UINT32_MAX) return E_INVALIDARG;
  // Reverses the first-first arguments into the last-first order IDispatch expects. These are
  // shallow copies, so BSTRs stay owned by args and by-reference outputs land in the caller's
  // storage.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  // An empty list passes a null array with count 0, which CheckInvoke accepts.
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr,
                    static_cast<uint32_t>(reversed.size()), 0};
  return object->Invoke(id, IID_NULL, 0x409, DISPATCH_METHOD, &params, result, nullptr, arg_err);
}
