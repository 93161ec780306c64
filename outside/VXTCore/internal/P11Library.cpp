/*
 * Loads PKCS#11 modules by absolute drive path and keeps one record per dlopen handle in a
 * mutex-guarded map. Loads are counted, so a module is initialised once and finalised when its
 * last load is given back. P11Functions finds the function list of a handle that is held. FailP11
 * and P11Text translate PKCS#11 results and text fields for the core.
 */
#include "internal/P11Library.h"

#include "Cp949.h"
#include "WinPath.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace vxtcore {
namespace {

struct Loaded {
  CK_FUNCTION_LIST* functions = nullptr;
  int loads = 0;
  bool finalize = false;   // we initialised it, so we finalise it
};

std::mutex g_mutex;
std::map<void*, Loaded> g_loaded;

}  // namespace

int FailP11(CK_RV rv, const char* call) {
  char detail[96];
  std::snprintf(detail, sizeof detail, "%s: CKR 0x%lX", call, static_cast<unsigned long>(rv));
  switch (rv) {
    case CKR_PIN_LOCKED: return Fail(QX_ERR_TOKEN_LOCKED, detail);
    case CKR_PIN_INCORRECT:
    case CKR_PIN_INVALID:
    case CKR_PIN_LEN_RANGE: return Fail(QX_ERR_TOKEN_PIN, detail);
    case CKR_USER_NOT_LOGGED_IN: return Fail(QX_ERR_TOKEN_NOT_LOGGED_IN, detail);
    case CKR_HOST_MEMORY: return Fail(QX_ERR_MEMORY, detail);
    default: return Fail(QX_ERR_TOKEN, detail);
  }
}

std::string P11Text(const unsigned char* field, size_t size) {
  while (size > 0 && (field[size - 1] == ' ' || field[size - 1] == '\0')) --size;
  return cp949::FromUtf8(std::string_view(reinterpret_cast<const char*>(field), size));
}

int LoadP11Library(const std::string& windows_path, void** handle) {
  // Only a path of the machine that names its drive: the search order of
  // the dynamic loader never chooses the code we run.
  if (!winpath::IsDrivePath(windows_path)) return Fail(QX_ERR_TOKEN_LIBRARY, "not an absolute path");
  const std::string host = winpath::ToHost(windows_path);
  if (host.empty() || host.front() != '/') return Fail(QX_ERR_TOKEN_LIBRARY, "not on this machine");
  // The lock spans dlopen through the map update, so two loads of one file cannot both initialise
  // it.
  std::lock_guard<std::mutex> lock(g_mutex);
  void* lib = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) return Fail(QX_ERR_TOKEN_LIBRARY, windows_path);
  // dlopen counts too; each of our loads holds one of its loads.
  const auto known = g_loaded.find(lib);
  if (known != g_loaded.end()) {
    ++known->second.loads;
    *handle = lib;
    return 0;
  }
  auto get_list = reinterpret_cast<CK_C_GetFunctionList>(dlsym(lib, "C_GetFunctionList"));
  CK_FUNCTION_LIST* functions = nullptr;
  // The library is closed again on any failure, so a failed load leaves no count behind.
  if (!get_list || get_list(&functions) != CKR_OK || !functions || !functions->C_Initialize) {
    dlclose(lib);
    return Fail(QX_ERR_TOKEN_LIBRARY, "no PKCS#11 function list");
  }
  CK_C_INITIALIZE_ARGS args{};
  args.flags = CKF_OS_LOCKING_OK;
  const CK_RV rv = functions->C_Initialize(&args);
  // CKR_CRYPTOKI_ALREADY_INITIALIZED is accepted, but then finalize stays false, so a library this
  // code did not initialise is never finalised by it.
  if (rv != CKR_OK && rv != CKR_CRYPTOKI_ALREADY_INITIALIZED) {
    dlclose(lib);
    return FailP11(rv, "C_Initialize");
  }
  g_loaded[lib] = Loaded{functions, 1, rv == CKR_OK};
  *handle = lib;
  return 0;
}

int UnloadP11Library(void* handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto it = g_loaded.find(handle);
  // A handle absent from the map, null included, is refused without a dlclose.
  if (!handle || it == g_loaded.end()) return Fail(QX_ERR_TOKEN_HANDLE);
  if (--it->second.loads == 0) {
    // C_Finalize runs before the matching dlclose, while the library's code is still mapped.
    if (it->second.finalize) it->second.functions->C_Finalize(nullptr);
    g_loaded.erase(it);
  }
  dlclose(handle);
  return 0;
}

CK_FUNCTION_LIST* P11Functions(int type, void* handle) {
  if (type == QX_TOKEN_PKCS11 && handle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_loaded.find(handle);
    // The pointer is returned after the lock is released, so it is usable only while the caller's
    // load is held.
    if (it != g_loaded.end()) return it->second.functions;
  }
  Fail(QX_ERR_TOKEN_HANDLE);
  return nullptr;
}

}  // namespace vxtcore
