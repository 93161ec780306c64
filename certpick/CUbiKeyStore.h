// The phone: the phone library runs a transfer with the phone (with its own
// dialog), after which the store takes the certificate and key it
// received; a save sends a certificate and key the other way. The phone
// parameter text given to Init carries the two tokens the library is
// handed, joined by '&'.
#pragma once

#include <string>

#include "CCertStoreObject.h"
#include "UbiKeyWin32.h"

class CUbiKeyStore : public CCertStoreObject {
 public:
  static constexpr const char* kLibraryName = "libUbiKeyWin32.so";

  CUbiKeyStore() = default;
  ~CUbiKeyStore() override;

  // Loads the phone library (the picker's folder, then its install
  // folder): -1 without a service, a parameter text, the library or one of
  // its required functions.
  int Init(CVXTCryptSvc* service, uint32_t caMask, const void* phoneParams) override;
  // 1 when the library is loaded.
  int IsAvailable() override;
  // Unloads the library; the list and the filters stay until the store goes.
  void Reset() override;
  // Runs a transfer from the phone and lists what it delivered.
  int Enumerate(int parameter) override;
  // Sends the signing certificate and key; the library's result.
  int SaveCertAndKey(const CCertKeySet& set, const DiskFileOps* fileOps, const char* keyPassword) override;
  int ReadCertAndKey(const CCertContext* entry, CCertKeySet* out, const char* keyPassword) override;

  bool loaded() const { return phoneLib_ != nullptr; }

 private:
  // The first two pieces of the parameter text between '&' (empty pieces
  // skipped); a missing one is empty.
  void Tokens(std::string& first, std::string& second) const;
  void Unload();

  // The library's functions, resolved by name.
  struct Functions {
    decltype(&::Tranx2PC) tranx2PC = nullptr;
    decltype(&::GetCertSize) getCertSize = nullptr;
    decltype(&::GetCert) getCert = nullptr;
    decltype(&::GetKeySize) getKeySize = nullptr;
    decltype(&::GetKey) getKey = nullptr;
    decltype(&::SetCert) setCert = nullptr;           // optional, as the next two
    decltype(&::SetKey) setKey = nullptr;
    decltype(&::Tranx2Phone) tranx2Phone = nullptr;
    decltype(&::GetLastErrCode) getLastErrCode = nullptr;
  };

  void* phoneLib_ = nullptr;
  Functions fn_;
  std::string phoneParams_;
};
