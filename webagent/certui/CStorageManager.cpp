/*
 * Creates one key-storage medium or one crypto provider from a numeric code and ties its lifetime
 * to the manager that holds it. Create always releases what is held first, then picks the medium
 * class together with the flag and value that its Open receives. LoadCertList pushes its three
 * texts as options before it lists, so the medium lists with the filters just set. Release closes
 * the medium before deleting it, and the destructor calls Release.
 */
#include "CStorageManager.h"

#include "CDisketteStorage.h"
#include "CHardDiskStorage.h"
#include "CKicaSecureKeyStorage.h"
#include "CMsCapiStorage.h"
#include "CPkcs11Storage.h"
#include "CSmartCardStorage.h"
#include "CKestrelProvider.h"
#include "CVXTCoreProvider.h"

int CStorageManager::Create(CCryptoProvider* provider, int code, int mode, const char* pin) {
  Release();
  code_ = code;
  mode_ = mode;
  int flags = 0;
  // The disk media read their CA mask through this pointer. It points at a member, so it stays
  // valid during Open and after it.
  void* value = &mode_;
  switch (code) {
    case kStorageRemovableDisk:
      storage_ = std::make_unique<CDisketteStorage>();
      flags = kOptionCaMask;
      break;
    case kStorageHardDisk:
      storage_ = std::make_unique<CHardDiskStorage>();
      flags = kOptionCaMask;
      break;
    case kStorageRemovableDiskChecked:
      storage_ = std::make_unique<CDisketteStorage>();
      flags = kOptionUsbCheck;
      break;
    case kStorageUsbToken:
    case kStorageSecureKey:
    case kStorageIKey1000:
      // The three codes share the PIN handling below, and exactly one of these tests matches.
      if (code == kStorageUsbToken) storage_ = std::make_unique<CUsbTokenStorage>();
      if (code == kStorageSecureKey) storage_ = std::make_unique<CSecureKeyStorage>();
      if (code == kStorageIKey1000) storage_ = std::make_unique<CIKey1000Storage>();
      // No PIN given: the medium asks when it needs one.
      flags = pin ? kOptionPin : 0;
      value = const_cast<char*>(pin);
      break;
    case kStorageSmartCard:
      storage_ = std::make_unique<CSmartCardStorage>();
      // A null PIN gives flags 0 and a null value, so Open receives no PIN option at all.
      flags = pin ? kOptionPin : 0;
      value = const_cast<char*>(pin);
      break;
    case kStorageKicaSecureKey:
      storage_ = std::make_unique<CKicaSecureKeyStorage>();
      flags = pin ? kOptionPin : 0;
      value = const_cast<char*>(pin);
      break;
    case kStorageWindowsStore:
      storage_ = std::make_unique<CMsCapiStorage>();
      break;
    default:
      // Release has already emptied storage_, so an unknown code leaves nothing held and
      // GetStorageCode reports 0.
      code_ = mode_ = 0;
      return -1;
  }
  return storage_->Open(provider, flags, value, nullptr);
}

int CStorageManager::SetBaseFolder(const char* folder) {
  // The result of SetOption is ignored, and 0 comes back even when no medium is held.
  if (storage_) storage_->SetOption(kOptionBaseFolder, const_cast<char*>(folder));
  return 0;
}

int CStorageManager::LoadCertList(const char* optionText, const char* secondText, const char* filterText) {
  if (!storage_) return -1;
  storage_->SetOption(kOptionText, const_cast<char*>(optionText));
  storage_->SetOption(kOptionSecondText, const_cast<char*>(secondText));
  storage_->SetOption(kOptionFilter | kOptionUsbCheck, const_cast<char*>(filterText));
  // count_ keeps whatever LoadCertList returns.
  count_ = storage_->LoadCertList();
  return count_;
}

void CStorageManager::Release() {
  if (storage_) storage_->Close();
  storage_.reset();
  code_ = mode_ = count_ = 0;
}

int CProviderManager::Create(int code) {
  Release();
  if (code == 1) {
    provider_ = std::make_unique<CVXTCoreProvider>();
  } else if (code == 2) {
    provider_ = std::make_unique<CKestrelProvider>();
  } else {
    return -1;
  }
  // The provider stays in provider_ whatever Load returns.
  return provider_->Load();
}

void CProviderManager::Release() {
  // Unload runs before the object is deleted.
  if (provider_) provider_->Unload();
  provider_.reset();
}
