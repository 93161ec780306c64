// The disk stores: certificates in the NPKI layout (a folder per
// certificate under a folder per CA), the GPKI layout (file pairs named
// after the holder) and the picker's own folders. CSystemStore is the hard
// disk, CRemovableDiskStore a removable drive; CDiskStore holds the roots,
// runs the scans the CA mask selects and changes files through the caller's
// file operations.
#pragma once

#include <string>

#include "CCertStoreObject.h"
#include "DiskFileOps.h"

class CDiskStore : public CCertStoreObject {
 public:
  // Scans the folders of the set CA bits in the order 0x1, 0x10 ... 0x800;
  // always 0 (missing folders and unreadable files are passed over).
  int Enumerate(int parameter) override;
  int DeleteCert(CCertContext* entry, const DiskFileOps* fileOps) override;
  int ChangeKeyPassword(CCertContext* entry, const char* oldPassword, const char* newPassword,
                        const DiskFileOps* fileOps) override;
  int SaveCertAndKey(const CCertKeySet& set, const DiskFileOps* fileOps, const char* keyPassword) override;
  int ReadCertAndKey(const CCertContext* entry, CCertKeySet* out, const char* keyPassword) override;

  // One scan per CA bit.
  virtual int ScanOwnFolder() = 0;
  virtual int ScanCrossCert() = 0;
  virtual int ScanKICA() = 0;
  virtual int ScanNCASign() = 0;
  virtual int ScanSignKorea() = 0;
  virtual int ScanTradeSign() = 0;
  virtual int ScanYessign() = 0;
  virtual int ScanGpkiClass1() = 0;
  virtual int ScanGpkiClass2() = 0;

  virtual const std::string& GetNpkiRoot() const { return npkiRoot_; }
  virtual const std::string& GetGpkiRoot() const { return gpkiRoot_; }
  virtual const std::string& GetUserNpkiRoot() const { return userNpkiRoot_; }
  virtual const std::string& GetUserGpkiRoot() const { return userGpkiRoot_; }
  virtual const std::string& GetPseRoot() const { return pseRoot_; }
  int isVistaOrLater() const { return isVistaOrLater_; }

 protected:
  // Every subfolder's <name> that loads and (when asked) has its key.
  int ScanNpki(const std::string& folder, const char* name = "signCert.der", bool needKey = true);
  // Every "*_sig.cer" file that loads and has its key.
  int ScanGpki(const std::string& folder);
  // The user's folder first (from Vista on), then the machine's.
  int ScanNpkiCa(const char* caFolder);
  int ScanGpkiClass(const char* classFolder);

  std::string npkiRoot_;
  std::string gpkiRoot_;
  std::string userNpkiRoot_;
  std::string userGpkiRoot_;
  std::string pseRoot_;
  int isVistaOrLater_ = 0;
};

// The hard disk: Program Files\NPKI, \gpki, the user's LocalLow folders and
// the PSE folders.
class CSystemStore : public CDiskStore {
 public:
  CSystemStore();
  int IsAvailable() override { return 1; }
  // Writes a key-management certificate of another party (0x2000) or of a
  // server (0x4000) into its PSE folder.
  int ImportCertFiles(int decodeFlag, const CByteBlob* certBytes, const DiskFileOps* fileOps) override;

  int ScanOwnFolder() override;
  int ScanCrossCert() override;
  int ScanKICA() override;
  int ScanNCASign() override;
  int ScanSignKorea() override;
  int ScanTradeSign() override;
  int ScanYessign() override;
  int ScanGpkiClass1() override;
  int ScanGpkiClass2() override;

 private:
  // "Certpath.pub" files: the last certificate of a path of one or two.
  int ScanCaCertificates(const std::string& folder);
};

// A removable drive given to Init as its root ("E:\").
class CRemovableDiskStore : public CDiskStore {
 public:
  int Init(CVXTCryptSvc* service, uint32_t caMask, const void* mediaParameter) override;
  int IsAvailable() override;

  int ScanOwnFolder() override;
  int ScanCrossCert() override;
  int ScanKICA() override;
  int ScanNCASign() override;
  int ScanSignKorea() override;
  int ScanTradeSign() override;
  int ScanYessign() override;
  int ScanGpkiClass1() override;
  int ScanGpkiClass2() override;

  const std::string& drivePath() const { return drivePath_; }

 private:
  std::string drivePath_;
};
