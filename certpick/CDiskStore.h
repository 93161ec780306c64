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

  // One scan per CA bit. The CA and GPKI folders are scanned under the
  // user's root first (from Vista on), then under the store's root.
  virtual int ScanOwnFolder() = 0;
  virtual int ScanCrossCert() { return ScanNpkiCa("CrossCert\\USER"); }
  virtual int ScanKICA() { return ScanNpkiCa("KICA\\USER"); }
  virtual int ScanNCASign() { return ScanNpkiCa("NCASign\\USER"); }
  virtual int ScanSignKorea() { return ScanNpkiCa("SignKorea\\USER"); }
  virtual int ScanTradeSign() { return ScanNpkiCa("TradeSign\\USER"); }
  virtual int ScanYessign() { return ScanNpkiCa("yessign\\USER"); }
  virtual int ScanGpkiClass1() { return ScanGpkiClass("certificate\\class1"); }
  virtual int ScanGpkiClass2() { return ScanGpkiClass("certificate\\class2"); }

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
  // The user's folder first (from Vista on), then the store's.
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

 private:
  std::string drivePath_;
};
