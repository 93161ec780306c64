// The smart card: "map00" holds the signing certificate, its key without
// its identity random number (R), R itself ("emp01") and a display text
// ("dn"); "map01" the key-management certificate and key. Every file holds
// at most 2,048 bytes, and every operation needs the card PIN.
#pragma once

#include <string>
#include <vector>

#include "CCertStoreObject.h"
#include "SKCommIC.h"

class CSmartCardStore : public CCertStoreObject {
 public:
  static constexpr const char* kLibraryName = "libSKCommIC.so";
  static constexpr int kFileMax = 2048;

  CSmartCardStore() = default;
  ~CSmartCardStore() override;

  // Loads the card library (the picker's folder, then its install folder)
  // and takes the PIN when one is given: -1 without a service, the library
  // or one of its required functions.
  int Init(CVXTCryptSvc* service, uint32_t caMask, const void* pin) override;
  // 1 when the library is loaded and a card is in the reader.
  int IsAvailable() override;
  // Kind 0 or 2: the PIN (a text).
  int SetParam(int kind, const void* value) override;
  // Ends the library's work, unloads it and wipes the PIN.
  void Reset() override;
  int Enumerate(int parameter) override;
  int DeleteCert(CCertContext* entry, const DiskFileOps* fileOps) override;
  int ChangeKeyPassword(CCertContext* entry, const char* oldPassword, const char* newPassword,
                        const DiskFileOps* fileOps) override;
  int SaveCertAndKey(const CCertKeySet& set, const DiskFileOps* fileOps, const char* keyPassword) override;
  int ReadCertAndKey(const CCertContext* entry, CCertKeySet* out, const char* keyPassword) override;

  bool loaded() const { return scardLib_ != nullptr; }

 private:
  // Reads the named files of a map into `out` (one blob per name): 0, or
  // the library's code; -1 for a file the buffers cannot hold.
  int Get(const char* map, const std::vector<const char*>& names, std::vector<CByteBlob>& out);
  // Writes them: -1 for a part over kFileMax (nothing written), else the
  // library's result.
  int Put(const char* map, const std::vector<const char*>& names, const std::vector<const CByteBlob*>& parts);
  void Unload();

  // The library's functions, resolved by name.
  struct Functions {
    decltype(&::scard_CheckCardExist) checkCardExist = nullptr;
    decltype(&::scard_GetFile_Multi_Ex) getFiles = nullptr;
    decltype(&::scard_PutFile_Multi_Ex) putFiles = nullptr;
    decltype(&::scard_CleanUp) cleanUp = nullptr;
    decltype(&::scard_GetLastErrorCode) getLastErrorCode = nullptr;
    decltype(&::scard_Verify_Pin) verifyPin = nullptr;   // optional
  };

  void* scardLib_ = nullptr;
  Functions fn_;
  std::string pin_;
};
