// VARIANT values and byte arrays. A VARIANT owns what it holds unless
// VT_BYREF is set; VariantClear releases it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ComTypes.h"

enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_UI1 = 17,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

struct SAFEARRAYBOUND {
  uint32_t cElements;
  int32_t lLbound;
};

struct SAFEARRAY {
  uint16_t cDims;
  uint16_t fFeatures;
  uint32_t cbElements;
  uint32_t cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};

struct IUnknown;
struct IDispatch;

struct VARIANT {
  VARTYPE vt;
  uint16_t wReserved1, wReserved2, wReserved3;
  union {
    int32_t lVal;
    int16_t iVal;
    uint8_t bVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    SAFEARRAY* parray;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    int32_t* plVal;
    int16_t* piVal;
    BSTR* pbstrVal;
    VARIANT* pvarVal;
    SAFEARRAY** pparray;
  };
};
typedef VARIANT VARIANTARG;

void VariantInit(VARIANT* v);
// Releases what the variant owns (BSTR, array, interface) and empties it.
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);

// One-dimensional arrays of VT_UI1 (the only kind the bundle makes).
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, int32_t lower_bound, uint32_t count);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);

SAFEARRAY* SafeArrayCopyBytes(const SAFEARRAY* array);  // null on failure
// The element count of the first dimension.
uint32_t SafeArrayCount(const SAFEARRAY* array);

// Helpers for hosts and tests.
VARIANT MakeBstrVariant(std::string_view cp949);
VARIANT MakeBytesVariant(const uint8_t* data, size_t size);
VARIANT MakeLongVariant(int32_t value);
// A VT_BSTR variant that takes over `owned`.
VARIANT TakeBstrVariant(BSTR owned);
// The bytes of a VT_ARRAY|VT_UI1 variant; empty for anything else.
std::vector<uint8_t> BytesOfVariant(const VARIANT& v);

// A VARIANT that clears itself.
struct ScopedVariant {
  VARIANT v;
  ScopedVariant() { VariantInit(&v); }
  explicit ScopedVariant(const VARIANT& owned) : v(owned) {}
  ~ScopedVariant() { VariantClear(&v); }
  ScopedVariant(ScopedVariant&& other) : v(other.v) { VariantInit(&other.v); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;
  VARIANT* operator&() { return &v; }
};
