/*
 * Finds certificates on disk and saves, deletes and re-keys them. Enumerate walks the folders
 * whose CA bits are set, loads each candidate into a CCertContext and passes it to AddContext,
 * which drops duplicates. Files reached through links leading off the machine are skipped, as are
 * certificates whose key file is. Writes are staged in a FileReplacement over the caller's
 * DiskFileOps and written by Commit. The roots come from CSystemStore's constructor or from the
 * drive path CRemovableDiskStore::Init receives.
 */
#include "CDiskStore.h"

#include <cstring>
#include <string_view>

#include "AsciiText.h"
#include "CertpickPaths.h"
#include "CoreWrappers.h"
#include "DnReaders.h"
#include "FileBlob.h"
#include "SplitDerSequence.h"
#include "WinPath.h"
#include "certpick/Messages.h"
#include "internal/FileReplacement.h"

namespace {

// The NPKI file names: the signing certificate and key, then the key-management pair.
constexpr char kSignCert[] = "signCert.der";
constexpr char kSignKey[] = "signPri.key";
constexpr char kKMCert[] = "kmCert.der";
constexpr char kKMKey[] = "kmPri.key";
// The classic Windows path limit; every built path must stay below it or is dropped.
constexpr size_t kMaxPath = 260;

struct CaFolder {
  uint32_t cls;
  const char* folder;
};
// The NPKI folder of each accredited CA's class.
constexpr CaFolder kCaFolders[] = {
    {ca_mask::kCrossCert, "CrossCert\\USER"}, {ca_mask::kKICA, "KICA\\USER"},
    {ca_mask::kNCASign, "NCASign\\USER"},     {ca_mask::kSignKorea, "SignKorea\\USER"},
    {ca_mask::kTradeSign, "TradeSign\\USER"}, {ca_mask::kYessign, "yessign\\USER"},
};

bool Exists(const std::string& path) { return winpath::GetAttributes(path).exists; }

// A folder name made from a DN, joined under `root`; empty when nothing
// safe is left or the result would leave the root.
std::string FolderUnder(const std::string& root, std::string_view dn) {
  const std::string name = certpick::FolderNameFromDN(dn);
  if (root.empty() || name.empty()) return {};
  const std::string path = certpick::JoinPath(root, name);
  // The joined path's folder must be root itself, so a name that adds more than one level or
  // leaves the root is refused.
  if (certpick::FolderOf(path) != std::string_view(root) || path.size() >= kMaxPath) return {};
  return path;
}

std::string FileIn(const std::string& folder, std::string_view name) {
  const std::string path = certpick::JoinPath(folder, name);
  // Empty at kMaxPath or longer; callers treat empty as skip or fail.
  return path.size() < kMaxPath ? path : std::string();
}

// A certificate file worth loading: one whose folder or file is not reached
// through a link that leads off the machine. Nothing there is read.
bool OnMachine(const std::string& file) { return !file.empty() && certpick::StaysOnMachine(file); }

// The same for the key file a loaded certificate found beside it, which
// signing would read.
bool KeyOnMachine(const CCertContext& context) {
  const char* key = context.GetDefaultKeyPath();
  // No key path passes: there is no key file to check.
  return !key || certpick::StaysOnMachine(key);
}

}  // namespace

// --- CDiskStore --------------------------------------------------------

int CDiskStore::Enumerate(int) {
  // Each enumeration starts from an empty list; the scans' results are ignored.
  ClearContexts();
  const uint32_t mask = caMask();
  if (mask & ca_mask::kOwnFolder) ScanOwnFolder();
  if (mask & ca_mask::kCrossCert) ScanCrossCert();
  if (mask & ca_mask::kKICA) ScanKICA();
  if (mask & ca_mask::kNCASign) ScanNCASign();
  if (mask & ca_mask::kSignKorea) ScanSignKorea();
  if (mask & ca_mask::kTradeSign) ScanTradeSign();
  if (mask & ca_mask::kYessign) ScanYessign();
  if (mask & ca_mask::kGpkiClass1) ScanGpkiClass1();
  if (mask & ca_mask::kGpkiClass2) ScanGpkiClass2();
  return 0;
}

int CDiskStore::ScanNpki(const std::string& folder, const char* name, bool needKey) {
  // A missing folder gives -1, which every caller here ignores.
  if (folder.empty() || !winpath::GetAttributes(folder).directory) return -1;
  for (const winpath::DirEntry& e : winpath::ListDirectory(folder)) {
    if (!e.directory) continue;
    // Each subfolder holds one certificate under the fixed name; entries that are files are
    // skipped.
    const std::string file = FileIn(certpick::JoinPath(folder, e.name), name);
    if (!OnMachine(file)) continue;
    CCertContext context(cryptoSvc());
    // With needKey false, certificates without a private key are kept too.
    if (context.LoadFromFile(file.c_str()) && (!needKey || context.HasPrivateKey()) && KeyOnMachine(context))
      AddContext(context);
  }
  return 0;
}

int CDiskStore::ScanGpki(const std::string& folder) {
  if (folder.empty() || !winpath::GetAttributes(folder).directory) return -1;
  // GPKI files lie flat in the class folder, so only pattern-matching files count.
  for (const winpath::DirEntry& e : winpath::ListDirectory(folder, "*_sig.cer")) {
    if (e.directory) continue;
    const std::string file = FileIn(folder, e.name);
    if (!OnMachine(file)) continue;
    CCertContext context(cryptoSvc());
    if (context.LoadFromFile(file.c_str()) && context.HasPrivateKey() && KeyOnMachine(context)) AddContext(context);
  }
  return 0;
}

int CDiskStore::ScanNpkiCa(const char* caFolder) {
  // The user's root goes first; AddContext keeps the first of a duplicate issuer and serial, so
  // the user's copy wins. Its scan result is discarded.
  if (isVistaOrLater_ && !GetUserNpkiRoot().empty()) ScanNpki(certpick::JoinPath(GetUserNpkiRoot(), caFolder));
  return ScanNpki(certpick::JoinPath(GetNpkiRoot(), caFolder));
}

int CDiskStore::ScanGpkiClass(const char* classFolder) {
  if (isVistaOrLater_ && !GetUserGpkiRoot().empty()) ScanGpki(certpick::JoinPath(GetUserGpkiRoot(), classFolder));
  return ScanGpki(certpick::JoinPath(GetGpkiRoot(), classFolder));
}

int CDiskStore::SaveCertAndKey(const CCertKeySet& set, const DiskFileOps* fileOps, const char*) {
  if (!fileOps) return -1;
  CCertContext context(cryptoSvc());
  // The signing certificate is parsed to pick the destination from its CA class, subject DN and
  // algorithm.
  if (!context.SetCertificate(&set.signCert, 1)) return -1;

  const std::string& npki = GetNpkiRoot();
  const size_t at = npki.find("Program Files");
  // A hard disk is recognised by "Program Files" past the root's first character: "C:\Program
  // Files\NPKI" finds it at 3, "E:\NPKI" not at all.
  const bool hard_disk = at != std::string::npos && at > 0 && isVistaOrLater_;
  // Only SHA-256 RSA certificates on such a disk go to the per-user roots.
  const bool per_user = hard_disk && ascii::EqualNoCase(context.signatureAlgorithm(), "sha256WithRSAEncryption");
  const std::string& npki_root = per_user ? GetUserNpkiRoot() : npki;
  const std::string& gpki_root = per_user ? GetUserGpkiRoot() : GetGpkiRoot();

  const uint32_t cls = context.GetCAClass();
  std::string target;
  bool gpki = false;
  for (const CaFolder& ca : kCaFolders)
    if (cls == ca.cls) target = FolderUnder(certpick::JoinPath(npki_root, ca.folder), context.subjectDN());
  if (cls == ca_mask::kGovernment) {
    // Government certificates go straight into class2 with no folder of their own, so their files
    // carry the holder's name instead.
    target = gpki_root.empty() ? std::string() : certpick::JoinPath(gpki_root, "certificate\\class2");
    gpki = true;
  } else if (cls == ca_mask::kOtherIssuer) {
    target = FolderUnder(GetPseRoot(), context.subjectDN());
  }
  // KISA's certificates, and any class without a folder, have nowhere to go.
  if (target.empty()) return -1;

  std::string names[4] = {kSignCert, kSignKey, kKMCert, kKMKey};
  if (gpki) {
    std::string holder;
    // Without a holder name from the DN nothing is written.
    if (certpick::GetDNCommonOrOrg(context.subjectDN(), &holder) != 0) return -1;
    const std::string base = certpick::FolderNameFromDN(holder);
    const char* suffixes[4] = {"_sig.cer", "_sig.key", "_env.cer", "_env.key"};
    // A holder "ABC" gives ABC_sig.cer, ABC_sig.key, ABC_env.cer and ABC_env.key.
    for (int i = 0; i < 4; ++i) names[i] = base + suffixes[i];
  }

  if (per_user) {
    // A 1024-bit key on the per-user path gets an extra message first.
    if (ascii::EqualNoCase(context.publicKeySize(), "1024 bits"))
      certpick::ShowMessage(certpick::MessageId::kLowEndMedia);
    certpick::ShowMessage(certpick::MessageId::kHardDiskCopy);
  } else if (hard_disk) {
    certpick::ShowMessage(certpick::MessageId::kHardDiskCopy);
  }

  // The key-management pair is written only when both halves are present; otherwise just the first
  // two files.
  const bool with_km = !set.kmCert.empty() && !set.kmKey.empty();
  const CByteBlob* parts[4] = {&set.signCert, &set.signKey, &set.kmCert, &set.kmKey};
  certpick::FileReplacement files(fileOps);
  for (int i = 0; i < (with_km ? 4 : 2); ++i) {
    const std::string destination = FileIn(target, names[i]);
    if (destination.empty() || !files.Add(*parts[i], destination)) return -1;
  }
  // Checked before CreateFolderOp so a failed Commit removes only a folder this call created.
  const bool new_folder = !Exists(target);
  if (!fileOps->CreateFolderOp(target.c_str(), 1)) return -1;
  if (!files.Commit()) {
    if (new_folder) fileOps->DeleteFolderOp(target.c_str(), 1);
    return -1;
  }
  return 0;
}

int CDiskStore::ReadCertAndKey(const CCertContext* entry, CCertKeySet* out, const char*) {
  if (!entry || !out) return -1;
  CCertContext copy(cryptoSvc());
  copy.CopyFrom(entry);
  // Missing pieces leave the output blobs untouched; the result is 0 whatever was found.
  if (copy.hasCertBytes()) CByteBlob::CopyTo(copy.cert.get(), &out->signCert);
  copy.GetPrivateKey(&out->signKey);
  CCertContext partner(cryptoSvc());
  CByteBlob partner_key;
  if (copy.LoadPairCert(&partner) && partner.hasCertBytes() && partner.GetPrivateKey(&partner_key)) {
    // Moved out of partner, a local discarded at return.
    out->kmCert = std::move(*partner.cert);
    out->kmKey = std::move(partner_key);
  }
  return 0;
}

int CDiskStore::DeleteCert(CCertContext* entry, const DiskFileOps* fileOps) {
  if (!fileOps || !entry) return -1;
  // Without its certificate's path there is nothing on disk to name.
  const char* cert_path = entry->GetDefaultCertPath();
  if (!cert_path) return -1;
  // GPKI holders share a folder, so each file is deleted singly; a failure part-way leaves earlier
  // files deleted.
  if (entry->GetCAClass() & ca_mask::kGovernment) {
    if (!fileOps->DeleteFileOp(cert_path)) return -1;
    if (const char* key = entry->GetDefaultKeyPath(); key && !fileOps->DeleteFileOp(key)) return -1;
    CCertContext partner(cryptoSvc());
    if (entry->LoadPairCert(&partner)) {
      const char* partner_cert = partner.GetDefaultCertPath();
      const char* partner_key = partner.GetDefaultKeyPath();
      if (partner_cert && !fileOps->DeleteFileOp(partner_cert)) return -1;
      if (partner_key && !fileOps->DeleteFileOp(partner_key)) return -1;
    }
    return 0;
  }
  const std::string folder(certpick::FolderOf(cert_path));
  if (folder.empty()) return -1;
  // An NPKI certificate owns its folder, so deleting it also takes the key and any key-management
  // pair saved there.
  return fileOps->DeleteFolderOp(folder.c_str(), 1) ? 0 : -1;
}

int CDiskStore::ChangeKeyPassword(CCertContext* entry, const char* oldPassword, const char* newPassword,
                                  const DiskFileOps* fileOps) {
  if (!fileOps || !entry) return -1;
  const char* key_path = entry->GetDefaultKeyPath();
  CByteBlob key, new_key;
  if (!key_path || !entry->GetPrivateKey(&key)) return -1;
  // A nonzero code from re-encryption is passed back unchanged, before anything is written.
  if (int rc = certpick::ReencryptPrivateKey(cryptoSvc(), oldPassword, newPassword, &key, &new_key)) return rc;
  // Both keys are re-encrypted before either is written, so that a pair
  // never ends up under two passwords.
  CCertContext partner(cryptoSvc());
  CByteBlob partner_key, new_partner_key;
  const char* partner_key_path = nullptr;
  if (entry->LoadPairCert(&partner) && (partner_key_path = partner.GetDefaultKeyPath()) &&
      partner.GetPrivateKey(&partner_key)) {
    if (int rc = certpick::ReencryptPrivateKey(cryptoSvc(), oldPassword, newPassword, &partner_key,
                                               &new_partner_key))
      return rc;
  } else {
    // Cleared because the assignment inside the condition may have set it before GetPrivateKey
    // failed.
    partner_key_path = nullptr;
  }
  certpick::FileReplacement files(fileOps);
  if (!files.Add(new_key, key_path)) return -1;
  if (partner_key_path && !files.Add(new_partner_key, partner_key_path)) return -1;
  return files.Commit() ? 0 : -1;
}

// --- CSystemStore ------------------------------------------------------

CSystemStore::CSystemStore() {
  npkiRoot_ = certpick::GetNpkiFolder();
  gpkiRoot_ = certpick::GetGpkiFolder();
  pseRoot_ = certpick::JoinPath(certpick::GetPseFolder(), "MyCert");
  isVistaOrLater_ = certpick::IsVistaOrLater();
  // Otherwise the per-user roots stay empty, and the scans and SaveCertAndKey treat them as
  // absent.
  if (isVistaOrLater_) {
    userNpkiRoot_ = certpick::JoinPath(certpick::GetUserDataRoot(), "NPKI");
    userGpkiRoot_ = certpick::JoinPath(certpick::GetUserDataRoot(), "gpki");
  }
}

int CSystemStore::ScanOwnFolder() {
  const std::string pse = certpick::GetPseFolder();
  const uint32_t mask = caMask();
  // The first matching bit wins: other parties' and servers' key-management certificates load
  // without keys, CA certificates come from Certpath.pub, and with none of these the picker's own
  // folder is scanned.
  if (mask & ca_mask::kOtherCert) return ScanNpki(certpick::JoinPath(pse, "OtherCert"), kKMCert, false);
  if (mask & ca_mask::kServerCert) return ScanNpki(certpick::JoinPath(pse, "ServerCert"), kKMCert, false);
  if (mask & ca_mask::kCACert) return ScanCaCertificates(certpick::JoinPath(pse, "CACert"));
  return ScanNpki(GetPseRoot());
}

int CSystemStore::ScanCaCertificates(const std::string& folder) {
  if (!winpath::GetAttributes(folder).directory) return -1;
  for (const winpath::DirEntry& e : winpath::ListDirectory(folder)) {
    if (!e.directory) continue;
    const std::string file = FileIn(certpick::JoinPath(folder, e.name), "Certpath.pub");
    CByteBlob bytes;
    if (!OnMachine(file) || certpick::ReadFileBlob(file.c_str(), &bytes) != 0) continue;
    const uint8_t* elements[2] = {};
    int lengths[2] = {};
    int count = 2;
    // At most two elements are read; count comes back as the number found.
    if (certpick::SplitDerSequence(bytes.data, bytes.length, &count, elements, lengths) != 0 || count < 1) continue;
    // One certificate is the CA itself; of two, the second is.
    CByteBlob cert;
    // Count 2 takes the second element, count 1 the only one.
    if (!cert.Assign(lengths[count - 1], elements[count - 1])) continue;
    CCertContext context(cryptoSvc());
    // Certificates of class kKISA are left out.
    if (context.SetCertificate(&cert, 1) && context.GetCAClass() != ca_mask::kKISA) AddContext(context);
  }
  return 0;
}


int CSystemStore::ImportCertFiles(int decodeFlag, const CByteBlob* certBytes, const DiskFileOps* fileOps) {
  if (!fileOps) return -1;
  CCertContext context(cryptoSvc());
  if (!context.SetCertificate(certBytes, decodeFlag)) return -1;
  const uint32_t mask = caMask();
  // Refused when the mask asks for the own folder or government certificates; other-party then
  // takes precedence over server.
  if (mask & (ca_mask::kOwnFolder | ca_mask::kGovernment)) return -1;
  const char* kind = (mask & ca_mask::kOtherCert) ? "OtherCert" : (mask & ca_mask::kServerCert) ? "ServerCert" : nullptr;
  if (!kind) return -1;
  const std::string folder = FolderUnder(certpick::JoinPath(certpick::GetPseFolder(), kind), context.subjectDN());
  const std::string destination = folder.empty() ? std::string() : FileIn(folder, kKMCert);
  if (destination.empty()) return -1;
  certpick::FileReplacement files(fileOps);
  // The folder is created before Commit writes the file into it.
  if (!files.Add(*certBytes, destination) || !fileOps->CreateFolderOp(folder.c_str(), 1)) return -1;
  return files.Commit() ? 0 : -1;
}

// --- CRemovableDiskStore -----------------------------------------------

int CRemovableDiskStore::Init(CVXTCryptSvc* service, uint32_t caMask, const void* mediaParameter) {
  // isVistaOrLater_ stays 0 in this store, so a removable drive is never scanned under the user's
  // roots.
  if (int rc = CCertStoreObject::Init(service, caMask, mediaParameter)) return rc;
  const char* drive = static_cast<const char*>(mediaParameter);
  // At most kMaxPath - 1 bytes are read, cutting an overlong or unterminated parameter; null
  // leaves every root empty and IsAvailable at 0.
  drivePath_ = drive ? std::string(drive, strnlen(drive, kMaxPath - 1)) : std::string();
  npkiRoot_ = drivePath_.empty() ? std::string() : certpick::JoinPath(drivePath_, "NPKI");
  gpkiRoot_ = drivePath_.empty() ? std::string() : certpick::JoinPath(drivePath_, "gpki");
  pseRoot_ = drivePath_.empty() ? std::string() : certpick::JoinPath(drivePath_, "VANTO");
  return 0;
}

int CRemovableDiskStore::IsAvailable() { return !drivePath_.empty() && Exists(drivePath_) ? 1 : 0; }

int CRemovableDiskStore::ScanOwnFolder() { return ScanNpki(GetPseRoot()); }
