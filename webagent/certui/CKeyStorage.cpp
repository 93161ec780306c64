/*
 * Shared part of every key-storage medium. It holds the listed entries in a list addressed by
 * position. It takes the options of Open and SetOption into fixed text fields, the CA mask, the
 * base folder and the PIN. Media append entries through AddEntry or AddPairEntry, which stamp each
 * copy with the medium's storage-type name.
 */
#include "CKeyStorage.h"

#include <cstring>

#include "CCryptoProvider.h"
#include "WinPath.h"

namespace {
// A variable whose address lies in this module, handed to ModuleFolder.
int Anchor;
}

CKeyStorage::CKeyStorage() {
  // The folder of the control's own file, without a trailing separator.
  std::string folder = winpath::ModuleFolder(&Anchor);
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  CopyField(moduleFolder, folder.c_str());
}

CKeyStorage::~CKeyStorage() {
  optionText[0] = secondText[0] = filterText[0] = '\0';
  pin.Wipe();
}

void CKeyStorage::ClearList() {
  certList.clear();
  stringList.clear();
}

// Walks the list from its head, so the cost grows with the index.
CCertItem* CKeyStorage::GetItem(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  auto it = certList.begin();
  std::advance(it, index);
  return &*it;
}

void CKeyStorage::Reset() {
  optionText[0] = '\0';
  secondText[0] = '\0';
  opened = 0;
  ClearList();
}

int CKeyStorage::AddEntry(const CCertItem& entry, const char* storageTypeName) {
  certList.push_back(entry);
  // The storage type is set on the list's copy, not on the caller's entry.
  CopyField(certList.back().storageType, storageTypeName);
  return GetCount();
}

int CKeyStorage::AddPairEntry(CCryptoProvider* provider, const CertKeyText& texts, PairLocations layout,
                              const char* storageTypeName) {
  const bool byPair = layout == PairLocations::kByPair;
  CCertItem entry;
  const char* sign = texts.Get(CertKeyText::kSignCert);
  // When a SetFromCert fails, the locations it would have named stay empty.
  if (entry.SetFromCert(provider, 0, sign) == 0) {
    (byPair ? entry.keyLocation[0] : entry.certLocation[1]) = entry.subjectDN;
    entry.certLocation[0] = entry.subjectDN;
    entry.certText = sign;
  }
  if (const char* km = texts.Get(CertKeyText::kKmCert)) {
    // This call replaces subjectDN with the key-management subject, so the assignments after it
    // use that subject while the ones above used the signing one.
    if (entry.SetFromCert(provider, 1, km) == 0) {
      (byPair ? entry.certLocation[1] : entry.keyLocation[0]) = entry.subjectDN;
      entry.keyLocation[1] = entry.subjectDN;
    }
  }
  return AddEntry(entry, storageTypeName);
}

bool CKeyStorage::SetPin(const char* text) {
  // A null text wipes the PIN and counts as success.
  if (!text) {
    pin.Wipe();
    return true;
  }
  // A PIN that is too long is refused before anything changes, so the old PIN stays.
  if (std::strlen(text) > kMaxPinLength) return false;
  pin.Assign(text);
  return true;
}

// Flags are taken in a fixed order. A failure returns -1 after the earlier flags have already been
// applied.
int CKeyStorage::TakeOptions(int flags, void* value, const char* path, bool forOpen) {
  const char* text = static_cast<const char*>(value);
  if (flags & kOptionText) {
    const char* t = forOpen ? path : text;
    if (!t) return -1;
    CopyField(optionText, t);
  }
  if (flags & kOptionCaMask) {
    if (!value) return -1;
    caMask = *static_cast<const int*>(value);
  }
  if (flags & kOptionPin) {
    // On Open a null PIN text clears the PIN; SetOption refuses it.
    if (!text && !forOpen) return -1;
    if (!SetPin(text)) return -1;
  }
  if (flags & kOptionBaseFolder) {
    if (!text) return -1;
    baseFolder = text;
  }
  if (flags & kOptionSecondText) {
    if (!text) return -1;
    CopyField(secondText, text);
  }
  if (flags & kOptionFilter) {
    if (!text) return -1;
    CopyField(filterText, text);
  }
  if (flags & kOptionUsbCheck) {
    if (!value) return -1;
    if (forOpen) {
      caMask = *static_cast<const int*>(value);
      usbDriveCheck = 1;
    } else {
      CopyField(filterText, text);
    }
  }
  return 0;
}

std::string EncodeBase64Text(CCryptoProvider* provider, const unsigned char* bytes, uint32_t length) {
  if (!provider || !bytes || length == 0 || length > INT32_MAX / 2) return {};
  // Four characters for every three bytes begun, and the terminator.
  const size_t capacity = 4 * ((size_t{length} + 2) / 3) + 1;
  std::string text(capacity, '\0');
  int written = static_cast<int>(capacity);
  if (provider->Base64Encode(bytes, static_cast<int>(length), text.data(), &written) != 0) return {};
  // The written count must leave room for the terminator, which the resize then drops.
  if (written < 0 || static_cast<size_t>(written) >= capacity) return {};
  text.resize(static_cast<size_t>(written));
  return text;
}

int CKeyStorage::TakeTokenOptions(int flags, void* value) {
  // With both the PIN and text flags set, only the PIN is taken. A flag mask of zero makes
  // TakeOptions a no-op that answers 0.
  if (flags & kOptionPin) {
    if (TakeOptions(kOptionPin, value, nullptr, false) != 0) return -1;
  } else if (TakeOptions(flags & kOptionText, value, nullptr, false) != 0) {
    return -1;
  }
  return TakeOptions(flags & kOptionSecondText, value, nullptr, false);
}
