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
  // Without a drive the folders would lie on the current drive's root.
  if (!rootFolder[0]) return -1;
  return SaveInFolderOfCa(blob, std::string(rootFolder) + kVantoFolder, false);
}

int CDisketteStorage::ReadCertKey(int index, CertKeyBlob* out) {
  CCertItem* entry = Entry(index);
  return entry ? ReadCertKeyFiles(*entry, out) : -1;
}
