// What the certificate dialogs and the viewer hold instead of touching a
// medium or a crypto library themselves: a storage manager creates one
// key-storage medium from a storage code and forwards to it, a provider
// manager creates and loads one crypto provider from a provider code.
#pragma once

#include <memory>
#include <string>

#include "CCryptoProvider.h"
#include "CKeyStorage.h"

// The control's storage codes.
enum StorageCode {
  kStorageSmartCard = 1,
  kStorageRemovableDisk = 2,
  kStorageHardDisk = 3,
  kStorageUsbToken = 4,
  kStorageWindowsStore = 6,
  kStorageSecureKey = 7,
  kStorageIKey1000 = 8,
  kStorageKicaSecureKey = 9,
  kStorageRemovableDiskChecked = 10,  // a removable disk whose folders pass the USB-drive check
};

class CStorageManager {
 public:
  CStorageManager() = default;
  ~CStorageManager() { Release(); }
  CStorageManager(const CStorageManager&) = delete;
  CStorageManager& operator=(const CStorageManager&) = delete;

  // Releases a medium it holds, then creates the medium of the code and
  // opens it with the provider; `mode` is the disk media's CA mask. The
  // medium stays held when Open fails. Open's result, or -1 (nothing held)
  // for a code without a medium.
  int Create(CCryptoProvider* provider, int code, int mode, const char* pin);
  // The removable disk's drive. 0.
  int SetBaseFolder(const char* folder);
  // Sets the name, second and issuer-serial filter texts and lists the
  // medium's certificates: the count, or -1 without a medium.
  int LoadCertList(const char* optionText, const char* secondText, const char* filterText);
  int GetCount() const { return storage_ ? storage_->GetCount() : 0; }
  CCertItem* GetItem(int index) { return storage_ ? storage_->GetItem(index) : nullptr; }
  int ReadCertKeyText(int index, CertKeyText* out) { return storage_ ? storage_->ReadCertKeyText(index, out) : -1; }
  // Closes and deletes the medium.
  void Release();

  CKeyStorage* GetStorage() { return storage_.get(); }
  int GetStorageCode() const { return code_; }

 private:
  std::unique_ptr<CKeyStorage> storage_;
  int code_ = 0;
  int mode_ = 0;
  int count_ = 0;
};

class CProviderManager {
 public:
  CProviderManager() = default;
  ~CProviderManager() { Release(); }
  CProviderManager(const CProviderManager&) = delete;
  CProviderManager& operator=(const CProviderManager&) = delete;

  // 1 the crypto core's provider, 2 the Windows store's; anything else -1
  // (nothing held). Releases a provider it holds first. The provider's
  // Load result; the provider stays held when Load fails.
  int Create(int code);
  CCryptoProvider* GetProvider() { return provider_ ? provider_->GetProvider() : nullptr; }
  int GetErrorCode() { return provider_ ? provider_->GetErrorCode() : -1; }
  int GetCertInfo(int form, const DataBuffer* cert, CertFullInfo* out) {
    return provider_ ? provider_->GetCertInfo(form, cert, out) : -1;
  }
  int VerifyCert(int a, const DataBuffer* cert, int flags, const char* b) {
    return provider_ ? provider_->VerifyCert(a, cert, flags, b) : -1;
  }
  std::string GetErrorText(int code) { return provider_ ? provider_->GetErrorText(code) : std::string(); }
  // Unloads and deletes the provider.
  void Release();

 private:
  std::unique_ptr<CCryptoProvider> provider_;
};
