#include "CDisketteStorage.h"

#include <cstring>

#include "FileUtil.h"
#include "WinPath.h"

namespace {

constexpr const char* kVantoFolder = "\\VANTO";

}  // namespace

CDisketteStorage::CDisketteStorage() { CopyField(rootFolder, "A:"); }

CDisketteStorage::~CDisketteStorage() { rootFolder[0] = '\0'; }

int CDisketteStorage::SetOption(int flags, void* value) {
  if (CDiskStorage::SetOption(flags, value) != 0) return -1;
  if (flags & kOptionBaseFolder) {
    if (!value) return -1;
    CopyField(rootFolder, static_cast<const char*>(value));
    const size_t n = std::strlen(rootFolder);
    if (n > 0 && (rootFolder[n - 1] == '\\' || rootFolder[n - 1] == '/')) rootFolder[n - 1] = '\0';
  }
  return 0;
}

int CDisketteStorage::ScanOwnFolder(int) {
  // Without a drive the folder would name the current drive's root.
  if (rootFolder[0]) ScanCertFolder((std::string(rootFolder) + kVantoFolder).c_str());
  return 0;
}

int CDisketteStorage::IsMediumPresent() { return rootFolder[0] && FileExists(rootFolder) ? 1 : 0; }

int CDisketteStorage::ReadCertKeyText(int index, CertKeyText* out) {
  CCertItem* entry = Entry(index);
  return entry && out ? ReadFileTexts(*entry, out) : -1;
}

int CDisketteStorage::DeleteCertKey(int index) {
  CCertItem* entry = Entry(index);
  if (!entry) return -1;
  const std::string folder = ParentFolderOf(entry->certLocation[0]);
  if (folder.empty()) return -1;
  return RemoveDirectoryTree(folder.c_str()) == 0 ? 0 : -1;
}

int CDisketteStorage::ChangeKeyPassword(int index, const char* oldPassword, const char* newPassword) {
  CCertItem* entry = Entry(index);
  return entry ? PasswordResult(ChangeDiskKeyPassword(*entry, oldPassword, newPassword)) : -1;
}

int CDisketteStorage::SaveCertKey(const CertKeyBlob* blob) {
  if (!blob || !provider) return -1;
  const CCertItem entry = DescribeBlob(*blob);
  const std::string name = FolderNameOf(entry.subjectDN);
  const std::string drive = rootFolder;
  if (name.empty() || drive.empty()) return -1;
  const int ca = entry.GetCAFlag();
  std::string folder;
  if (ca == 1) {
    folder = drive + kVantoFolder + "\\" + name;
  } else if (const char* npki = NpkiFolderOf(ca)) {
    folder = drive + npki + "\\" + name;
  } else {
    return -1;
  }
  return WriteCertKeyFiles(folder.c_str(), blob);
}

int CDisketteStorage::ReadCertKey(int index, CertKeyBlob* out) {
  CCertItem* entry = Entry(index);
  return entry ? ReadCertKeyFiles(*entry, out) : -1;
}
