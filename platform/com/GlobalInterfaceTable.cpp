/*
 * Gives the process one global interface table: a static Table that keeps one referenced interface
 * per cookie under a mutex and hands out new references through QueryInterface.
 * CreateGlobalInterfaceTable returns it for in-process requests only. AddRef and Release on the
 * table itself change nothing, since it lives until the process ends.
 */
#include "GlobalInterfaceTable.h"

#include <map>
#include <mutex>

#include "ComRegistry.h"

const CLSID CLSID_StdGlobalInterfaceTable = {0x00000323, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IGlobalInterfaceTable = {0x00000146, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

class Table final : public IGlobalInterfaceTable {
 public:
  HRESULT QueryInterface(const IID& riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IGlobalInterfaceTable) return E_NOINTERFACE;
    *object = static_cast<IGlobalInterfaceTable*>(this);
    return S_OK;
  }
  // One table lives as long as the process, as COM's does.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT RegisterInterfaceInGlobal(IUnknown* object, const IID& riid, DWORD* cookie) override {
    if (!object || !cookie) return E_INVALIDARG;
    *cookie = 0;
    // The table keeps the interface that was asked for, as the caller will
    // ask it back.
    IUnknown* held = nullptr;
    // This QueryInterface adds the reference the table keeps, which RevokeInterfaceFromGlobal
    // later releases.
    const HRESULT hr = object->QueryInterface(riid, reinterpret_cast<void**>(&held));
    if (FAILED(hr)) return hr;
    std::lock_guard<std::mutex> lock(mutex_);
    // Cookies count up and skip 0 when they wrap, so a cookie handed out is never 0. After
    // 0xFFFFFFFF the next one is 1.
    if (++next_ == 0) ++next_;
    entries_[next_] = Entry{held, riid};
    *cookie = next_;
    return S_OK;
  }

  HRESULT RevokeInterfaceFromGlobal(DWORD cookie) override {
    IUnknown* held = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto it = entries_.find(cookie);
      if (it == entries_.end()) return E_INVALIDARG;
      held = it->second.object;
      entries_.erase(it);
    }
    // Released after the lock is dropped, so an object whose destruction calls back into the table
    // does not deadlock on mutex_.
    held->Release();
    return S_OK;
  }

  HRESULT GetInterfaceFromGlobal(DWORD cookie, const IID& riid, void** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = entries_.find(cookie);
    if (it == entries_.end()) return E_INVALIDARG;
    // Runs under the lock, which keeps a concurrent revoke from releasing the object during the
    // call. The caller owns the reference that is returned.
    return it->second.object->QueryInterface(riid, object);
  }

 private:
  struct Entry {
    IUnknown* object;
    IID iid;
  };
  std::mutex mutex_;
  std::map<DWORD, Entry> entries_;
  DWORD next_ = 0;
};

}  // namespace

HRESULT CoInitialize(void*) {
  // The thread-local flag tells a thread's first call from later ones, and nothing resets it.
  thread_local bool started = false;
  if (started) return S_FALSE;
  started = true;
  return S_OK;
}

HRESULT CreateGlobalInterfaceTable(DWORD context, const IID& riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  // A function-local static, constructed on first use in a thread-safe way under the language
  // rules.
  static Table table;
  return table.QueryInterface(riid, object);
}
