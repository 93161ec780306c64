// The file-system half of the key-storage media: the common base of the
// hard disk and the removable disk. It lists the certificate folders of the
// NPKI layout (one folder per certificate, named after its subject, holding
// "signCert.der" and "signPri.key", and "kmCert.der" and "kmPri.key" when
// there is a key-management pair) as CCertItem entries, with the name,
// policy and issuer-serial filters, and holds the file operations the
// derived media build their entry operations on.
//
// Only the crypto core's provider serves the disk media: certificates are
// read and keys re-protected through the core's own functions.
#pragma once

#include <cstdlib>
#include <string>

#include "CKeyStorage.h"

class CVXTCoreProvider;

// Bits of the disk media's CA mask. The low four bits are a number: the
// medium's own folder of that kind.
enum DiskCaBit {
  kCaYessign = 0x20,
  kCaSignKorea = 0x40,
  kCaKica = 0x80,
  kCaNcaSign = 0x100,
  kCaCrossCert = 0x200,
  kCaTradeSign = 0x400,
};

// The NPKI folder of a CA bit below a root ("\NPKI\YESSIGN\User", ...); null
// for any other value.
const char* NpkiFolderOf(int caBit);

// The folder of the core's certificate paths on the system drive.
constexpr const char* kNvlCaCertFolder = "c:\\Program Files\\NVL\\PSE\\CaCert";

// A DN made into one folder name: "\", "/", ":" and ".." (which would lead
// out of the folder it is meant to name) become "_"; other names stay as
// they are. Empty when nothing is left to name a folder by.
std::string FolderNameOf(const char* dn);

class CDiskStorage : public CKeyStorage {
 public:
  CDiskStorage();
  ~CDiskStorage() override;

  // Flags 2 (CA mask), 1 (folder text into optionText) and 0x40 (CA mask
  // and the USB-drive check). Only a provider of the crypto core (type 1).
  int Open(CCryptoProvider* provider, int flags, void* value, const char* path) override;
  // Empties the list, the seen names and the name and policy filters; the
  // issuer-serial filter stays in force.
  int Close() override;
  // Flags 2, 1, 0x20 and 0x10/0x40 (filterText); a set flag with a null
  // value is -1; other flags are left to the derived media.
  int SetOption(int flags, void* value) override;
  // Scans the folders of the CA mask (own folder, then SignKorea, yessign,
  // KICA, NCASign, CrossCert, TradeSign) and returns the count. The list
  // is not cleared first.
  int LoadCertList() override;
  int IsMediumPresent() override { return 0; }
  int GetMediumErrorText(const char**) override { return 0; }

  // The medium's own folder of a kind (the low four bits of the mask).
  virtual int ScanOwnFolder(int kind) = 0;
  // The CAs' NPKI folders below the medium's root; nothing without a root,
  // which would name the current drive's root instead. 0.
  virtual int ScanYessign() { return ScanNpkiFolder(kCaYessign); }
  virtual int ScanSignKorea() { return ScanNpkiFolder(kCaSignKorea); }
  virtual int ScanKICA() { return ScanNpkiFolder(kCaKica); }
  virtual int ScanNCASign() { return ScanNpkiFolder(kCaNcaSign); }
  virtual int ScanCrossCert() { return ScanNpkiFolder(kCaCrossCert); }
  virtual int ScanTradeSign() { return ScanNpkiFolder(kCaTradeSign); }

  // Appends the entries of one folder of certificate folders; -1 when the
  // folder cannot be read.
  int ScanCertFolder(const char* folder);
  // The certificate file as the core's Base64 text; the core's result (-1
  // without the core, or for an empty path).
  int ReadCertText(const char* path, std::string& out);
  // Re-protects the entry's signing key and, when its folder holds one, its
  // key-management key under a new password. Both keys are re-protected
  // before either is written, and the pair is written whole or not at all.
  // Equal passwords write nothing: the call only proves the password.
  int ChangeDiskKeyPassword(const CCertItem& entry, const char* oldPassword, const char* newPassword);
  // Reads the entry's certificates, keys and CA path file into `blob`; the
  // buffers are the caller's, released with ReleaseBlob. A failed read
  // leaves no buffer in the blob.
  int ReadCertKeyFiles(const CCertItem& entry, CertKeyBlob* blob);
  // Writes a certificate set into `folder` (made when missing) and its CA
  // path file into the certificate-path folder of its drive.
  int WriteCertKeyFiles(const char* folder, const CertKeyBlob* blob);
  // Frees the buffers ReadCertKey handed out and empties the record.
  static void ReleaseBlob(CertKeyBlob* blob);

  int GetCaMask() const { return caMask; }
  const char* GetRootFolder() const { return rootFolder; }

 protected:
  // A block the core handed out, released with QXFree.
  struct CoreOutput {
    explicit CoreOutput(CVXTCoreProvider* owner) : core(owner) {}
    ~CoreOutput();
    CoreOutput(const CoreOutput&) = delete;
    CoreOutput& operator=(const CoreOutput&) = delete;
    CVXTCoreProvider* core;
    unsigned char* bytes = nullptr;
    int length = 0;
  };
  // A block of the file layer or our own, released with free.
  struct HeapBlock {
    HeapBlock() = default;
    ~HeapBlock() { std::free(bytes); }
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    unsigned char* Take() {
      unsigned char* b = bytes;
      bytes = nullptr;
      return b;
    }
    unsigned char* bytes = nullptr;
    int length = 0;
  };

  int ScanNpkiFolder(int caBit);
  // The read access test the scans make of folders and files.
  static bool Readable(const std::string& path);
  // The core behind the provider, or null.
  CVXTCoreProvider* Core() const;
  // The CA path file of an entry whose certificates lie in `scannedFolder`.
  static std::string CaPathLocation(const std::string& scannedFolder, const char* issuerDN);
  // The folder that holds the CA path file named by an issuer DN, for a
  // certificate folder; empty when the issuer names no folder.
  static std::string CaPathFolder(const std::string& certFolder, const char* issuerDN);
  // The entry at `index`, or null.
  CCertItem* Entry(int index) { return GetItem(index); }
  // Encodes a certificate as Base64 text through the provider; empty when
  // it cannot.
  std::string EncodeBase64(const unsigned char* bytes, uint32_t length);
  // The entry a certificate set to be saved describes: its signing
  // certificate, then its key-management certificate when there is one.
  CCertItem DescribeBlob(const CertKeyBlob& blob);
  // Saves a certificate set into a folder named after its subject: below
  // `ownFolder` when `own` or when its issuer is no accredited CA, else
  // below that CA's NPKI folder under the root. -1 for a subject that names
  // no folder and for a root CA's set.
  int SaveInFolderOfCa(const CertKeyBlob* blob, const std::string& ownFolder, bool own);
  // The certificate texts read into `out`: 0 when at least one was read,
  // else the provider's error code becomes the last error and -1.
  int DeliverTexts(const std::string (&texts)[2], const bool (&read)[2], CertKeyText* out);
  // The two certificate files of an entry as texts (DeliverTexts).
  int ReadFileTexts(const CCertItem& entry, CertKeyText* out);
  // A failed re-protection recorded as the last error (-2 for a key file
  // that cannot be opened, else the provider's code): -1; 0 stays 0.
  int PasswordResult(int rc);

  CCryptoProvider* provider = nullptr;
  char rootFolder[260] = {};
};

// The path without a trailing "\" or "/" and without its last component
// (cut at the later of the last "\" and the last "/"); empty when there is
// no separator.
std::string ParentFolderOf(const std::string& path);
