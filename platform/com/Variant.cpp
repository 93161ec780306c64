/*
 * Implements VARIANT lifetime (init, clear, copy) and one-dimensional byte SAFEARRAYs on
 * calloc/free, plus helpers that build and read variants. VariantClear frees what a variant owns
 * unless VT_BYREF is set, then re-inits it. VariantCopy builds the whole new value in a local
 * before it touches the destination. Arrays keep a lock count, raised by SafeArrayAccessData and
 * lowered by SafeArrayUnaccessData. SafeArrayDestroy, and so VariantClear and VariantCopy, fail
 * while that count is nonzero, so each access must be undone before the value is released.
 */
#include "Variant.h"

#include <cstdlib>
#include <cstring>

#include "FreshPages.h"
#include "Unknown.h"

namespace {

constexpr uint16_t kFeatureHaveVarType = 0x0080;

}  // namespace

void VariantInit(VARIANT* v) {
  if (!v) return;
  // Zeroing the union and the reserved words leaves no stale pointer that a later VariantClear
  // could free.
  std::memset(v, 0, sizeof *v);
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_POINTER;
  // A by-reference variant points at storage owned elsewhere, so only its type is reset.
  if (!(v->vt & VT_BYREF)) {
    if (v->vt == VT_BSTR) {
      SysFreeString(v->bstrVal);
    } else if (v->vt & VT_ARRAY) {
      // A locked array fails the clear with DISP_E_ARRAYISLOCKED and returns before VariantInit,
      // so the variant still holds the array.
      const HRESULT hr = SafeArrayDestroy(v->parray);
      if (FAILED(hr)) return hr;
    } else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal) {
      v->punkVal->Release();
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_POINTER;
  // Without this early return, clearing the destination would free the very value that is about to
  // be duplicated.
  if (dest == src) return S_OK;
  // This starts as a bitwise copy and owned members are replaced below, so a by-reference source
  // gives a copy holding the same pointer.
  VARIANT copy = *src;
  if (!(src->vt & VT_BYREF)) {
    if (src->vt == VT_BSTR) {
      copy.bstrVal = src->bstrVal ? SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal)) : nullptr;
      if (src->bstrVal && !copy.bstrVal) return E_OUTOFMEMORY;
    } else if (src->vt & VT_ARRAY) {
      // Only byte arrays can be duplicated: VT_ARRAY|VT_I4, for example, returns DISP_E_BADVARTYPE
      // before the destination is touched.
      if ((src->vt & ~VT_ARRAY) != VT_UI1) return DISP_E_BADVARTYPE;
      copy.parray = src->parray ? SafeArrayCopyBytes(src->parray) : nullptr;
      if (src->parray && !copy.parray) return E_OUTOFMEMORY;
    } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
      src->punkVal->AddRef();
    }
  }
  // The destination is cleared only once the copy exists, so a failed allocation leaves it as it
  // was; if the clear fails, the fresh copy is released instead.
  const HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, int32_t lower_bound, uint32_t count) {
  if (vt != VT_UI1) return nullptr;
  // calloc leaves cLocks at zero and the other fields empty.
  auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
  if (!array) return nullptr;
  // One spare byte so that an empty array still has a data block.
  array->pvData = std::calloc(static_cast<size_t>(count) + 1, 1);
  if (!array->pvData) {
    std::free(array);
    return nullptr;
  }
  // Byte arrays of page data (many MB) are filled right after: huge pages.
  freshpages::AdviseHuge(array->pvData, static_cast<size_t>(count) + 1);
  array->cDims = 1;
  array->fFeatures = kFeatureHaveVarType;
  array->cbElements = 1;
  array->rgsabound[0].cElements = count;
  array->rgsabound[0].lLbound = lower_bound;
  return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  // A nonzero lock count frees nothing and leaves the array usable.
  if (array->cLocks) return DISP_E_ARRAYISLOCKED;
  std::free(array->pvData);
  std::free(array);
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (!array || !data) return E_INVALIDARG;
  // Each access adds one lock, which a matching SafeArrayUnaccessData must remove before the array
  // can be destroyed.
  ++array->cLocks;
  *data = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  // An unmatched unaccess returns E_FAIL instead of wrapping the count to 4294967295.
  if (!array->cLocks) return E_FAIL;
  --array->cLocks;
  return S_OK;
}

uint32_t SafeArrayCount(const SAFEARRAY* array) {
  return array && array->cDims >= 1 ? array->rgsabound[0].cElements : 0;
}

SAFEARRAY* SafeArrayCopyBytes(const SAFEARRAY* array) {
  // Only one-dimensional arrays of one-byte elements are copied; the lower bound is kept.
  if (!array || array->cDims != 1 || array->cbElements != 1) return nullptr;
  const uint32_t count = SafeArrayCount(array);
  SAFEARRAY* copy = SafeArrayCreateVector(VT_UI1, array->rgsabound[0].lLbound, count);
  // A count of 0 skips the memcpy; the copy still gets its one-byte block.
  if (copy && count) std::memcpy(copy->pvData, array->pvData, count);
  return copy;
}

VARIANT TakeBstrVariant(BSTR owned) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = owned;
  return v;
}

VARIANT MakeBstrVariant(std::string_view cp949) { return TakeBstrVariant(BstrFromAnsi(cp949)); }

VARIANT MakeBytesVariant(const uint8_t* data, size_t size) {
  VARIANT v;
  VariantInit(&v);
  // A size beyond the 32-bit element count, or a failed allocation just below, gives VT_EMPTY
  // rather than a truncated array.
  if (size > UINT32_MAX) return v;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<uint32_t>(size));
  if (!array) return v;
  if (size) std::memcpy(array->pvData, data, size);
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = array;
  return v;
}

VARIANT MakeLongVariant(int32_t value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

std::vector<uint8_t> BytesOfVariant(const VARIANT& v) {
  // Any other type gives an empty vector, so the result cannot tell an empty byte array from a
  // VT_I4.
  if (v.vt != (VT_ARRAY | VT_UI1) || !v.parray || v.parray->cbElements != 1) return {};
  const auto* p = static_cast<const uint8_t*>(v.parray->pvData);
  return std::vector<uint8_t>(p, p + SafeArrayCount(v.parray));
}
