// The key-storage medium on the KICA secure key: one signing pair and at
// most one key-management pair, kept by the secure-key library, which the
// medium loads by the drive path of the media's library setting
// (internal/MediumLibrary.h) under "SECURE_KEY_KICA". The list has at most
// one entry and the entry index of the operations is ignored.
//
// Operations that reach the key ask for the PIN when none is kept, except
// ReadCertKeyText, which uses the kept PIN as it is. A PIN the key refuses
// is forgotten, so the next operation asks again.
#pragma once

#include <cstdint>

#include "CKeyStorage.h"
#include "securekey_kica.h"

class CVXTCoreProvider;

class CKicaSecureKeyStorage : public CKeyStorage {
 public:
  CKicaSecureKeyStorage();
  // Unloads the library: buffers of ReadCertKey must be released before.
  ~CKicaSecureKeyStorage() override;

  // Only the crypto core's provider (type 1). Flags 4 (the PIN; null
  // empties it) and 1 (optionText). A missing library fails; a missing
  // function stays null and fails the operations that need it.
  int Open(CCryptoProvider* provider, int flags, void* value, const char* path) override;
  // Forgets the PIN; the library stays loaded, so buffers it handed out can
  // still be released.
  int Close() override;
  int SetOption(int flags, void* value) override;
  // A key holding no signing pair adds nothing and returns the count.
  int LoadCertList() override;
  int ReadCertKeyText(int index, CertKeyText* out) override;
  int DeleteCertKey(int index) override;
  // Re-protects both keys before writing either; equal passwords only
  // prove the password. A failed key-management write puts the old signing
  // key back.
  int ChangeKeyPassword(int index, const char* oldPassword, const char* newPassword) override;
  // Both pairs must be written when given; a failed save puts back what
  // the key held before.
  int SaveCertKey(const CertKeyBlob* blob) override;
  // Both pairs as the library hands them out (the key-management parts
  // empty when the key holds none): release them with ReleaseBlob.
  int ReadCertKey(int index, CertKeyBlob* out) override;
  int IsMediumPresent() override { return 1; }
  // A new 256-byte text of the library's last message; the caller frees it
  // with std::free.
  int GetMediumErrorText(const char** text) override;

  // Releases the buffers of ReadCertKey with the library's own release.
  void ReleaseBlob(CertKeyBlob* blob);

  const char* GetTypeName() const { return typeName; }

 protected:
  // Asks for the PIN when none is kept: 0, or -1 when cancelled.
  int NeedPin();
  // One pair of the key; a refused PIN is forgotten. The library's result.
  int Get(int kind, unsigned char** key, int* keyLength, unsigned char** cert, int* certLength);
  int Put(int kind, const unsigned char* key, uint32_t keyLength, const unsigned char* cert, uint32_t certLength);
  int ReadTexts(CertKeyText* out);
  // Puts both pairs of a blob (the second when it has one): 0 or -1.
  int PutBlob(const CertKeyBlob& blob);
  CVXTCoreProvider* Core() const;

  char typeName[128] = {};
  CCryptoProvider* provider = nullptr;
  void* module = nullptr;
  decltype(&SetErrorKICA) setError = nullptr;
  decltype(&GetEncKeyAndCertFromSecureKeyKICA) getEncKeyAndCert = nullptr;
  decltype(&PutEncKeyAndCertFromSecureKeyKICA) putEncKeyAndCert = nullptr;
  decltype(&GetCertFromSecureKeyKICA) getCert = nullptr;
  decltype(&FreeSecureKeyKICA) freeBuffer = nullptr;
  decltype(&RemoveAllDataKICA) removeAllData = nullptr;
  decltype(&GetErrNumSecureKeyKICA) getErrNum = nullptr;
  decltype(&GetErrMsgSecureKeyKICA) getErrMsg = nullptr;
  decltype(&GetLastErrMsgSecureKeyKICA) getLastErrMsg = nullptr;
};
