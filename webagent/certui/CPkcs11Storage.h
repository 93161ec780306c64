// The key-storage media on a PKCS#11 token: the USB token, the secure key
// and the iKey 1000 differ only in their library and name. A token holds one
// signing pair and at most one key-management pair as four private data
// objects labelled "signCert", "signPri", "kmCert" and "kmPri"; the list has
// at most one entry, and the entry index of the operations is ignored.
//
// The token library is loaded by the drive path that the media's library
// setting gives (internal/MediumLibrary.h), never by bare name.
// Each operation logs in, does its work and ends its session. The PIN comes
// from Open/SetOption or the prompt; a PIN the token refuses is forgotten so
// the next operation asks again rather than spending the token's tries.
#pragma once

#include <string>
#include <vector>

#include <p11-kit/pkcs11.h>

#include "CKeyStorage.h"

class CVXTCoreProvider;

class CPkcs11Storage : public CKeyStorage {
 public:
  // The labels of the four objects a token holds for us.
  static constexpr const char* kSignCert = "signCert";
  static constexpr const char* kSignKey = "signPri";
  static constexpr const char* kKmCert = "kmCert";
  static constexpr const char* kKmKey = "kmPri";

  CPkcs11Storage(const char* typeName, const char* libraryFile);
  ~CPkcs11Storage() override;

  // Only the crypto core's provider (type 1). Flags 4 (the PIN; null
  // empties it) and 1 (optionText). Then the library, and PKCS#11 is
  // initialised.
  int Open(CCryptoProvider* provider, int flags, void* value, const char* path) override;
  int Close() override;
  int SetOption(int flags, void* value) override;
  int LoadCertList() override;
  int ReadCertKeyText(int index, CertKeyText* out) override;
  // Destroys our four objects; other applications' objects stay.
  int DeleteCertKey(int index) override;
  // Re-protects both keys before writing either; equal passwords only
  // prove the password.
  int ChangeKeyPassword(int index, const char* oldPassword, const char* newPassword) override;
  // Writes the new objects, then destroys the old ones: a failed save
  // leaves the token as it was. Both pairs must be written when given.
  int SaveCertKey(const CertKeyBlob* blob) override;
  // The parts into new buffers the caller frees with ReleaseBlob.
  int ReadCertKey(int index, CertKeyBlob* out) override;
  int IsMediumPresent() override;
  int GetMediumErrorText(const char**) override { return 0; }
  void ClearList() override;

  // Loads the library and fetches its function list: 0 or -1.
  virtual int LoadTokenLibrary();
  // The machine path of the library (the setting, or the system folder's
  // file of the medium).
  std::string LibraryPath() const;
  static void ReleaseBlob(CertKeyBlob* blob);

  const char* GetTypeName() const { return typeName; }

 protected:
  struct Object;
  // Asks for the PIN when none is kept and no session is open (-1 when
  // cancelled), then logs in: 0 or -1 (the session ended again).
  int Begin();
  // Logs out (when we logged in), closes the session.
  void End();
  // Finds the token and opens a session; logs in with the PIN.
  int LogIn();
  // The first slot holding a token, or CKR_TOKEN_NOT_PRESENT.
  CK_RV FindToken(CK_SLOT_ID* slot);
  // Handles of every data object of ours under `label`.
  CK_RV FindLabelled(const char* label, std::vector<CK_OBJECT_HANDLE>* found);
  // The application text and value of the object under `label`.
  CK_RV ReadObject(const char* label, Object* out);
  CK_RV CreateObject(const char* label, const std::string& application, const unsigned char* bytes,
                     uint32_t length, CK_OBJECT_HANDLE* handle);
  CK_RV DestroyAll(const std::vector<CK_OBJECT_HANDLE>& handles);
  // A data object to be written: its label and value.
  struct NewObject {
    const char* label;
    const unsigned char* bytes;
    uint32_t length;
  };
  // Writes the new objects, then destroys the `old` ones; when a write
  // fails the new ones written so far go instead, so that the token holds
  // the old set or the new one, never a mix.
  CK_RV ReplaceObjects(const std::vector<CK_OBJECT_HANDLE>& old, const std::string& application,
                       const std::vector<NewObject>& objects);
  int ReadTexts(CertKeyText* out);
  CVXTCoreProvider* Core() const;

  void* module = nullptr;
  CK_FUNCTION_LIST* functions = nullptr;
  CK_SESSION_HANDLE session = 0;
  char typeName[128] = {};
  CCryptoProvider* provider = nullptr;

 private:
  const std::string mediumName_;
  const std::string libraryFile_;
  bool initialisedHere_ = false;
  bool loggedInHere_ = false;
};

class CUsbTokenStorage : public CPkcs11Storage {
 public:
  CUsbTokenStorage() : CPkcs11Storage("USB_TOKEN", "eTpkcs11.dll") {}
};

class CSecureKeyStorage : public CPkcs11Storage {
 public:
  CSecureKeyStorage() : CPkcs11Storage("SECURE_KEY", "ispkcs#11.dll") {}
};

class CIKey1000Storage : public CPkcs11Storage {
 public:
  CIKey1000Storage() : CPkcs11Storage("IKEY_1000", "K1pk112.dll") {}
};
