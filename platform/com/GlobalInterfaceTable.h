// The global interface table: a process-wide table where one thread leaves
// an interface and any thread of the process takes a reference of its own
// back by cookie. COM provides it as the in-process class
// CLSID_StdGlobalInterfaceTable, created with CoCreateInstance. Our
// processes have no apartments, so a reference taken back is the object
// itself (QueryInterface'd for the asked interface).
#pragma once

#include "Unknown.h"

extern const CLSID CLSID_StdGlobalInterfaceTable;
extern const IID IID_IGlobalInterfaceTable;

struct IGlobalInterfaceTable : IUnknown {
  // Keeps a reference to `object` under a new non-zero cookie.
  virtual HRESULT RegisterInterfaceInGlobal(IUnknown* object, const IID& riid, DWORD* cookie) = 0;
  // Drops the table's reference; E_INVALIDARG for an unknown cookie.
  virtual HRESULT RevokeInterfaceFromGlobal(DWORD cookie) = 0;
  // A new reference to the object of `cookie` as `riid`.
  virtual HRESULT GetInterfaceFromGlobal(DWORD cookie, const IID& riid, void** object) = 0;

 protected:
  ~IGlobalInterfaceTable() = default;
};

// Starts COM on the calling thread. Nothing needs starting here: S_OK on a
// thread's first call, S_FALSE after, as COM answers.
HRESULT CoInitialize(void* reserved);

// What CoCreateInstance answers for CLSID_StdGlobalInterfaceTable.
HRESULT CreateGlobalInterfaceTable(DWORD context, const IID& riid, void** object);
