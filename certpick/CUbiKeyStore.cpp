#include "CUbiKeyStore.h"

#include <dlfcn.h>

#include <cstring>

#include "Window.h"
#include "internal/LibraryLoad.h"

namespace {

constexpr size_t kMaxParams = 259;

template <typename Fn>
Fn Resolve(void* lib, const char* name) {
  return reinterpret_cast<Fn>(dlsym(lib, name));
}

// Reads `size` bytes the library holds into a blob: false when the size is
// negative, the blob cannot be had or the library does not fill it.
bool Take(int size, int (*get)(unsigned char*, int), CByteBlob& out) {
  if (size < 0) return false;
  if (size == 0) return true;
  if (!out.Alloc(size) || get(out.data, size) != 0) {
    out.Free();
    return false;
  }
  out.length = size;
  return true;
}

}  // namespace

CUbiKeyStore::~CUbiKeyStore() { Unload(); }

int CUbiKeyStore::Init(CVXTCryptSvc* service, uint32_t caMask, const void* phoneParams) {
  if (!service || !phoneParams) return -1;
  CCertStoreObject::Init(service, caMask, phoneParams);
  if (!phoneLib_) {
    phoneLib_ = certpick::LoadLibraryFrom(certpick::PickerLibraryFolders(), kLibraryName);
    if (!phoneLib_) return -1;
    tranx2PC_ = Resolve<decltype(tranx2PC_)>(phoneLib_, "Tranx2PC");
    getCertSize_ = Resolve<decltype(getCertSize_)>(phoneLib_, "GetCertSize");
    getCert_ = Resolve<decltype(getCert_)>(phoneLib_, "GetCert");
    getKeySize_ = Resolve<decltype(getKeySize_)>(phoneLib_, "GetKeySize");
    getKey_ = Resolve<decltype(getKey_)>(phoneLib_, "GetKey");
    setCert_ = Resolve<decltype(setCert_)>(phoneLib_, "SetCert");
    setKey_ = Resolve<decltype(setKey_)>(phoneLib_, "SetKey");
    tranx2Phone_ = Resolve<decltype(tranx2Phone_)>(phoneLib_, "Tranx2Phone");
    getLastErrCode_ = Resolve<decltype(getLastErrCode_)>(phoneLib_, "GetLastErrCode");
    if (!tranx2PC_ || !getCertSize_ || !getCert_ || !getKeySize_ || !getKey_ || !getLastErrCode_) {
      Unload();
      return -1;
    }
  }
  const char* text = static_cast<const char*>(phoneParams);
  phoneParams_.assign(text, strnlen(text, kMaxParams));
  return 0;
}

void CUbiKeyStore::Unload() {
  if (phoneLib_) dlclose(phoneLib_);
  phoneLib_ = nullptr;
  tranx2PC_ = nullptr;
  getCertSize_ = nullptr;
  getCert_ = nullptr;
  getKeySize_ = nullptr;
  getKey_ = nullptr;
  setCert_ = nullptr;
  setKey_ = nullptr;
  tranx2Phone_ = nullptr;
  getLastErrCode_ = nullptr;
}

int CUbiKeyStore::IsAvailable() { return phoneLib_ ? 1 : 0; }

void CUbiKeyStore::Reset() { Unload(); }

void CUbiKeyStore::Tokens(std::string& first, std::string& second) const {
  std::string* next[] = {&first, &second};
  size_t filled = 0;
  first.clear();
  second.clear();
  size_t at = 0;
  while (filled < 2 && at <= phoneParams_.size()) {
    size_t end = phoneParams_.find('&', at);
    if (end == std::string::npos) end = phoneParams_.size();
    if (end > at) *next[filled++] = phoneParams_.substr(at, end - at);
    at = end + 1;
  }
}

int CUbiKeyStore::Enumerate(int) {
  ClearContexts();
  if (phoneParams_.empty() || !phoneLib_) return -1;
  std::string first, second;
  Tokens(first, second);
  // The user cancelled, or the transfer failed.
  if (tranx2PC_(phoneLib_, GetFocus(), first.c_str(), second.c_str()) != 0) return -1;
  CByteBlob cert, key;
  if (!Take(getCertSize_(), getCert_, cert) || !Take(getKeySize_(), getKey_, key)) return -1;
  CCertContext context(cryptoSvc());
  // Listed even when the core cannot read the certificate: such an entry
  // has no certificate bytes, and the dialog shows none of it.
  context.SetCertificate(&cert, 1);
  if (!key.empty() && context.EnsureKeyBlob()) CByteBlob::CopyTo(&key, context.privateKey.get());
  AddContext(context);
  return 0;
}

int CUbiKeyStore::SaveCertAndKey(const CCertKeySet& set, const DiskFileOps*, const char*) {
  if (!phoneLib_ || !setCert_ || !setKey_ || !tranx2Phone_) return -1;
  std::string first, second;
  Tokens(first, second);
  setCert_(set.signCert.data, set.signCert.length);
  setKey_(set.signKey.data, set.signKey.length);
  return tranx2Phone_(phoneLib_, GetFocus(), first.c_str(), second.c_str(), 1);
}

int CUbiKeyStore::ReadCertAndKey(const CCertContext* entry, CCertKeySet* out, const char*) {
  if (!entry || !out) return -1;
  CCertContext copy(cryptoSvc());
  copy.CopyFrom(entry);
  if (copy.hasCertBytes()) CByteBlob::CopyTo(copy.cert.get(), &out->signCert);
  copy.GetPrivateKey(&out->signKey);
  return 0;
}
