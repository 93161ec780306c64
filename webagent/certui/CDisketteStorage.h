// The key-storage medium of a removable drive (storage codes 2 and 10): the
// VANTO folder and the NPKI folders at the root of one drive, drive A until
// the caller names another. Its entries are files like the hard disk's and
// carry the storage type "HARD_DISK"; their CA path files lie in
// "VANTO\CaCert" of the same drive.
#pragma once

#include "CDiskStorage.h"

class CDisketteStorage : public CDiskStorage {
 public:
  CDisketteStorage();
  ~CDisketteStorage() override;

  // The options of the disk media, then flag 8: the drive (its trailing
  // "\" or "/" dropped). An empty drive lists nothing.
  int SetOption(int flags, void* value) override;
  int ReadCertKeyText(int index, CertKeyText* out) override;
  // Removes the entry's certificate folder.
  int DeleteCertKey(int index) override;
  int ChangeKeyPassword(int index, const char* oldPassword, const char* newPassword) override;
  // Into the VANTO folder (any issuer but the accredited CAs) or the CA's
  // NPKI folder of the drive.
  int SaveCertKey(const CertKeyBlob* blob) override;
  int ReadCertKey(int index, CertKeyBlob* out) override;
  // 1 when the drive's folder exists.
  int IsMediumPresent() override;

  // The drive's VANTO folder, for any kind.
  int ScanOwnFolder(int kind) override;
};
