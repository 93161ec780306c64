// The base of every key-storage medium of the web control (disks, tokens,
// the smart card, the Windows store): opened with a crypto provider, it lists
// the certificates it holds as CCertItem entries and reads, writes, deletes
// and re-protects the certificates and keys of one entry by its index.
// Operations return 0 or -1 unless said otherwise.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "CCertItem.h"
#include "SecretText.h"

class CCryptoProvider;

// Flags of Open and SetOption; each medium honours those it lists.
enum StorageOption {
  kOptionText = 0x1,       // a folder or filter text (optionText)
  kOptionCaMask = 0x2,     // an int: the disk media's CA mask
  kOptionPin = 0x4,        // the PIN text
  kOptionBaseFolder = 0x8, // the removable disk's base folder
  kOptionFilter = 0x10,    // SetOption: the disk media's filter (filterText)
  kOptionSecondText = 0x20,
  kOptionUsbCheck = 0x40,  // Open: an int CA mask, and the USB drive check on; SetOption: as 0x10
};

// Bytes as Base64 text through the provider's encoder, into a buffer of
// four characters for every three bytes begun and the terminator; empty
// when it cannot.
std::string EncodeBase64Text(CCryptoProvider* provider, const unsigned char* bytes, uint32_t length);

// The longest PIN a token takes.
constexpr size_t kMaxPinLength = 31;

class CKeyStorage {
 public:
  CKeyStorage();
  virtual ~CKeyStorage();
  CKeyStorage(const CKeyStorage&) = delete;
  CKeyStorage& operator=(const CKeyStorage&) = delete;

  virtual int Open(CCryptoProvider* provider, int flags, void* value, const char* path) = 0;
  virtual int Close() = 0;
  virtual int SetOption(int flags, void* value) = 0;
  // The number of entries after listing (a second call appends), or -1.
  virtual int LoadCertList() = 0;
  virtual int ReadCertKeyText(int index, CertKeyText* out) = 0;
  virtual int DeleteCertKey(int index) = 0;
  virtual int ChangeKeyPassword(int index, const char* oldPassword, const char* newPassword) = 0;
  virtual int SaveCertKey(const CertKeyBlob* blob) = 0;
  virtual int ReadCertKey(int index, CertKeyBlob* out) = 0;
  virtual int SavePeerCert(const CertKeyText*) { return -1; }
  // 1 when the medium is there, 0 when not.
  virtual int IsMediumPresent() = 0;
  virtual int GetMediumErrorText(const char** text) = 0;
  virtual void ClearList();

  int GetCount() const { return static_cast<int>(certList.size()); }
  // The entry at `index` from the head of the list; null outside it.
  CCertItem* GetItem(int index);
  // Empties the option texts and the opened flag, then the list (through
  // ClearList, so a token medium also ends its session).
  void Reset();

 protected:
  // Appends a copy of an entry filled by the medium, under its storage-type
  // name; the list's count.
  int AddEntry(const CCertItem& entry, const char* storageTypeName);
  // How a medium of one signing and one key-management pair names the
  // locations of its entry after the certificates' subjects.
  enum class PairLocations {
    kByPair,  // the PKCS#11 tokens: [0] the signing subject, [1] the key-management one
    kByKind,  // the card and the KICA key: both certificate locations the signing
              // subject, both key locations the key-management one
  };
  // Appends the one entry of such a medium, described by the signing
  // certificate text and then by the key-management one. The list's count.
  int AddPairEntry(CCryptoProvider* provider, const CertKeyText& texts, PairLocations layout,
                   const char* storageTypeName);
  // Takes the shared options (texts and the PIN) of Open (forOpen) or
  // SetOption. -1 when a flag needs a value that is null, or a PIN is longer
  // than a token takes (it is refused whole: a cut PIN fails the login and
  // counts against the token's tries).
  int TakeOptions(int flags, void* value, const char* path, bool forOpen);
  // SetOption of the token media: the PIN (flag 4) or else optionText
  // (flag 1), then secondText (flag 0x20).
  int TakeTokenOptions(int flags, void* value);
  // Keeps a PIN; false (nothing kept) when it is longer than kMaxPinLength.
  bool SetPin(const char* pin);

  std::list<CCertItem> certList;
  std::vector<std::string> stringList;
  char moduleFolder[260] = {};
  char optionText[256] = {};
  char filterText[2048] = {};
  char secondText[1024] = {};
  int usbDriveCheck = 0;
  int caMask = 0;
  int lastError = 0;
  int opened = 0;
  SecretText pin;
  std::string baseFolder;
};
