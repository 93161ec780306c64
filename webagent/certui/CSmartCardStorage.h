// The key-storage medium on an IC card: one signing pair with its extra data
// in the card's map "map00" ("signkey", "signcert", "emp01") and one
// key-management pair in "map01" ("kmkey", "kmcert"), through the card
// library, which it loads by the drive path of the media's library setting
// (internal/MediumLibrary.h). The list has at most one entry.
//
// Every operation that reaches the card asks for the PIN when none is kept
// (an empty PIN would only count down the card's retries); a PIN the card
// refuses is forgotten so the next operation asks again.
#pragma once

#include <cstdint>

#include "CKeyStorage.h"
#include "SKCommIC.h"

class CVXTCoreProvider;

class CSmartCardStorage : public CKeyStorage {
 public:
  CSmartCardStorage();
  ~CSmartCardStorage() override;

  // Only the crypto core's provider (type 1). Flags 4 (the PIN; null
  // empties it) and 1 (optionText).
  int Open(CCryptoProvider* provider, int flags, void* value, const char* path) override;
  int Close() override;
  int SetOption(int flags, void* value) override;
  int LoadCertList() override;
  int ReadCertKeyText(int index, CertKeyText* out) override;
  // Empties all seven files of both maps.
  int DeleteCertKey(int index) override;
  // Re-protects both keys before writing either.
  int ChangeKeyPassword(int index, const char* oldPassword, const char* newPassword) override;
  // Without a key-management pair "map01" is emptied, so no stale pair is
  // left beside the new signing pair. A part longer than a card file is
  // refused before anything is written.
  int SaveCertKey(const CertKeyBlob* blob) override;
  // The parts into new buffers the caller frees with ReleaseBlob.
  int ReadCertKey(int index, CertKeyBlob* out) override;
  int IsMediumPresent() override;
  int GetMediumErrorText(const char**) override { return 0; }

  static void ReleaseBlob(CertKeyBlob* blob);

 protected:
  struct Files;
  // Asks for the PIN when none is kept: 0, or -1 when cancelled.
  int NeedPin();
  // Reads or writes the files of one map; the library's result. A refused
  // PIN is forgotten.
  int Read(const char* map, Files* files);
  int Write(const char* map, const char* const* names, const unsigned char* const* parts, const int32_t* lengths);
  int ReadTexts(CertKeyText* out);
  CVXTCoreProvider* Core() const;

  void* module = nullptr;
  CCryptoProvider* provider = nullptr;
  decltype(&scard_GetLastErrorCode) getLastErrorCode = nullptr;
  decltype(&scard_CleanUp) cleanUp = nullptr;
  decltype(&scard_CheckCardExist) checkCardExist = nullptr;
  decltype(&scard_GetFile_Multi_Ex) getFiles = nullptr;
  decltype(&scard_PutFile_Multi_Ex) putFiles = nullptr;
};
