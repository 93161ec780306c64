/*
 * Takes a certificate and key from a phone through a phone library loaded at Init, whose own
 * dialog runs each transfer, and can send a signing pair the other way. The parameter text given
 * to Init is kept up to kMaxParams bytes and split at '&' into the two tokens every transfer is
 * handed. Enumerate runs a transfer and reads the received sizes and bytes into one listed
 * context. ReadCertAndKey only copies from a listed context and never contacts the phone.
 */
#include "CUbiKeyStore.h"

#include <dlfcn.h>

#include <cstring>

#include "Window.h"
#include "internal/LibraryLoad.h"

namespace {

// Parameter text beyond this many bytes is cut off.
constexpr size_t kMaxParams = 259;

// Reads `size` bytes the library holds into a blob: false when the size is
// negative, the blob cannot be had or the library does not fill it.
bool Take(int size, int (*get)(unsigned char*, int), CByteBlob& out) {
  if (size < 0) return false;
  // A zero size counts as success with an empty blob, so a transfer without a key still lists its
  // certificate.
  if (size == 0) return true;
  // The length is set only after the library has filled the block; on failure the block is freed.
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
    certpick::Resolve(phoneLib_, "Tranx2PC", fn_.tranx2PC);
    certpick::Resolve(phoneLib_, "GetCertSize", fn_.getCertSize);
    certpick::Resolve(phoneLib_, "GetCert", fn_.getCert);
    certpick::Resolve(phoneLib_, "GetKeySize", fn_.getKeySize);
    certpick::Resolve(phoneLib_, "GetKey", fn_.getKey);
    certpick::Resolve(phoneLib_, "SetCert", fn_.setCert);
    certpick::Resolve(phoneLib_, "SetKey", fn_.setKey);
    certpick::Resolve(phoneLib_, "Tranx2Phone", fn_.tranx2Phone);
    certpick::Resolve(phoneLib_, "GetLastErrCode", fn_.getLastErrCode);
    // setCert, setKey and tranx2Phone are not required here; SaveCertAndKey checks them itself.
    if (!fn_.tranx2PC || !fn_.getCertSize || !fn_.getCert || !fn_.getKeySize || !fn_.getKey || !fn_.getLastErrCode) {
      Unload();
      return -1;
    }
  }
  const char* text = static_cast<const char*>(phoneParams);
  // strnlen never reads past kMaxParams bytes, even in a text with no terminator.
  phoneParams_.assign(text, strnlen(text, kMaxParams));
  return 0;
}

void CUbiKeyStore::Unload() {
  if (phoneLib_) dlclose(phoneLib_);
  phoneLib_ = nullptr;
  fn_ = Functions();
}

int CUbiKeyStore::IsAvailable() { return phoneLib_ ? 1 : 0; }

void CUbiKeyStore::Reset() { Unload(); }

// For example, "a&&b&c" gives "a" then "b": the empty piece between the two '&' is skipped and "c"
// is never reached. An empty text leaves both empty.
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
  if (fn_.tranx2PC(phoneLib_, GetFocus(), first.c_str(), second.c_str()) != 0) return -1;
  CByteBlob cert, key;
  if (!Take(fn_.getCertSize(), fn_.getCert, cert) || !Take(fn_.getKeySize(), fn_.getKey, key)) return -1;
  CCertContext context(cryptoSvc());
  // Listed even when the core cannot read the certificate: such an entry
  // has no certificate bytes, and the dialog shows none of it.
  context.SetCertificate(&cert, 1);
  // A key that cannot be stored in the context is dropped without failing the listing.
  if (!key.empty() && context.EnsureKeyBlob()) CByteBlob::CopyTo(&key, context.privateKey.get());
  AddContext(context);
  return 0;
}

int CUbiKeyStore::SaveCertAndKey(const CCertKeySet& set, const DiskFileOps*, const char*) {
  if (!phoneLib_ || !fn_.setCert || !fn_.setKey || !fn_.tranx2Phone) return -1;
  std::string first, second;
  Tokens(first, second);
  // Certificate and key are staged in the library first; only the transfer's result is returned.
  fn_.setCert(set.signCert.data, set.signCert.length);
  fn_.setKey(set.signKey.data, set.signKey.length);
  return fn_.tranx2Phone(phoneLib_, GetFocus(), first.c_str(), second.c_str(), 1);
}

int CUbiKeyStore::ReadCertAndKey(const CCertContext* entry, CCertKeySet* out, const char*) {
  if (!entry || !out) return -1;
  CCertContext copy(cryptoSvc());
  // The output is taken from a copy of the listed entry; without certificate bytes only the key is
  // filled.
  copy.CopyFrom(entry);
  if (copy.hasCertBytes()) CByteBlob::CopyTo(copy.cert.get(), &out->signCert);
  copy.GetPrivateKey(&out->signKey);
  return 0;
}
