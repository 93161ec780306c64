#include "CHardDiskStorage.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "ByteIO.h"
#include "CVXTCoreProvider.h"
#include "Cp949.h"
#include "FileUtil.h"
#include "Registry.h"
#include "WinPath.h"

namespace {

constexpr const char* kHive = "HKEY_CURRENT_USER";
constexpr winpath::Hive kUserHive = winpath::Hive::kCurrentUser;

struct PemLabels {
  const char* begin;
  const char* end;
};

// The armour lines of PEM type 1 (a certificate) and 2 (a private key).
const PemLabels* LabelsOf(int type) {
  static const PemLabels kCert{"-----BEGIN CERTIFICATE-----", "-----END CERTIFICATE-----"};
  static const PemLabels kKey{"-----BEGIN RSA PRIVATE KEY-----", "-----END RSA PRIVATE KEY-----"};
  return type == 1 ? &kCert : type == 2 ? &kKey : nullptr;
}

// A REG_SZ value of the user's hive as it is read into the value buffer;
// false when the key or value is missing or the text does not fit.
bool ReadRegistryText(const std::string& key, const char* name, std::string& out) {
  const auto value = winpath::registry::GetValue(kUserHive, key, name);
  if (!value) return false;
  std::string text(value->data.begin(), value->data.end());
  if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  if (text.size() + 1 > static_cast<size_t>(kRegistryValueSize)) return false;
  out = std::move(text);
  return true;
}

// Written with its text length as its size, no terminator counted.
bool WriteRegistryText(const std::string& key, const char* name, const char* text) {
  winpath::RegValue value;
  value.type = winpath::kRegSz;
  value.data.assign(text, text + std::strlen(text));
  return winpath::registry::SetValue(kUserHive, key, name, value);
}

bool DeleteKeyWithValues(const std::string& key) {
  for (const std::string& name : winpath::registry::ValueNames(kUserHive, key))
    if (!winpath::registry::DeleteValue(kUserHive, key, name)) return false;
  return winpath::registry::DeleteKey(kUserHive, key);
}

std::string LastComponentOf(const std::string& path) {
  const size_t sep = path.find_last_of("\\/");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

}  // namespace

std::string RegistryKeyPath(const std::string& location) {
  const size_t at = location.find(kHive);
  if (at == std::string::npos) return {};
  const size_t sep = at + std::strlen(kHive);
  if (sep >= location.size() || (location[sep] != '\\' && location[sep] != '/')) return {};
  return location.substr(sep + 1);
}

CHardDiskStorage::CHardDiskStorage() {
  caMask = 0;
  const std::string windows = winpath::FolderPath(winpath::Folder::kWindows);
  if (windows.size() >= 3 && windows[1] == ':' && windows[2] == '\\') {
    CopyField(rootFolder, (windows.substr(0, 3) + "Program Files").c_str());
  } else {
    char value[260] = {};
    GetProgramFilesDir(value, sizeof value);
    CopyField(rootFolder, value);
  }
}

CHardDiskStorage::~CHardDiskStorage() = default;

// ---- scans ----

int CHardDiskStorage::ScanOwnFolder(int kind) {
  switch (kind) {
    case 1: ScanCertFolder(kNvlMyCertFolder); break;
    case 2: ScanPeerCertFolder(kNvlOtherCertFolder); break;
    case 3: ScanCertFolder(kNvlTempFolder); break;
    case 4: ScanPeerCertFolder(kNvlServerCertFolder); break;
    case 8: ScanCaCertFolder(kNvlCaCertFolder); break;
    default: break;
  }
  return 0;
}

int CHardDiskStorage::ScanPeerCertFolder(const char* folderText) {
  const std::string folder = folderText ? folderText : "";
  if (!Readable(folder)) return -1;
  for (const winpath::DirEntry& e : winpath::ListDirectory(folder, "*.*")) {
    if (!e.directory) continue;
    const std::string path = folder + "\\" + e.name + "\\kmCert.der";
    if (!Readable(path)) continue;
    CCertItem entry;
    std::string text;
    ReadCertText(path.c_str(), text);
    entry.SetFromCert(provider, 1, text.c_str());
    entry.certLocation[1] = path;
    AddEntry(entry, "HARD_DISK");
  }
  return 0;
}

int CHardDiskStorage::ScanCaCertFolder(const char* folderText) {
  const std::string folder = folderText ? folderText : "";
  if (!Readable(folder)) return -1;
  for (const winpath::DirEntry& e : winpath::ListDirectory(folder, "*.*")) {
    if (!e.directory) continue;
    const std::string base = folder + "\\" + e.name;
    const std::string pathFile = base + "\\CertPath.pub";
    if (!Readable(pathFile)) continue;
    HeapBlock file;
    if (ReadWholeFile(pathFile.c_str(), &file.bytes, &file.length, kFileTypeBinary) != 0) continue;
    unsigned char buffers[2][kCertPathBufferSize] = {};
    int lengths[2] = {};
    const int count = SplitCertPath(file.bytes, file.length, buffers, lengths);
    if (count != 1 && count != 2) continue;
    auto certFile = [&](int k) { return base + "\\CACert" + std::to_string(k) + ".der"; };
    const bool missing = !Readable(certFile(1)) || (count == 2 && !Readable(certFile(2)));
    if (missing)
      for (int k = 1; k <= count; ++k)
        WriteWholeFile(certFile(k).c_str(), buffers[k - 1], lengths[k - 1], kFileTypeBinary);
    const std::string last = certFile(count);
    std::string text;
    if (ReadCertText(last.c_str(), text) != 0) continue;
    CCertItem entry;
    entry.SetFromCert(provider, 0, text.c_str());
    entry.certLocation[0] = last;
    entry.certText = text;
    AddEntry(entry, "HARD_DISK");
  }
  return 0;
}

int CHardDiskStorage::SplitCertPath(const unsigned char* bytes, int length,
                                    unsigned char (&buffers)[2][kCertPathBufferSize], int (&lengths)[2]) {
  if (!bytes || length < 8) return -1;
  // The eight bytes are there: the SEQUENCE's header and its first
  // certificate's, each a tag, 0x82 and two bytes of length.
  byteio::Reader file(bytes, static_cast<size_t>(length));
  uint8_t tag = 0, form = 0, firstTag = 0, firstForm = 0;
  uint16_t contents = 0, firstLength = 0;
  file.U8(&tag);
  file.U8(&form);
  file.U16(&contents);
  byteio::Reader first = file;
  first.U8(&firstTag);
  first.U8(&firstForm);
  first.U16(&firstLength);
  if (tag != 0x30 || form != 0x82 || firstTag != 0x30 || firstForm != 0x82) return -1;
  // The certificates must lie within the sequence, and the sequence within
  // the file.
  byteio::Reader sequence;
  if (!file.Sub(contents, &sequence)) return -1;
  const int count = contents == firstLength + 4 ? 1 : 2;
  for (int k = 0; k < count; ++k) {
    // Each certificate's header: its tag and 0x82 (not checked past the
    // first), then two bytes of length.
    byteio::Reader header = sequence;
    uint16_t certLength = 0;
    if (!header.Skip(2) || !header.U16(&certLength)) return -1;
    const size_t size = 4 + size_t{certLength};
    const uint8_t* certificate = nullptr;
    if (!sequence.Bytes(size, &certificate) || size > static_cast<size_t>(kCertPathBufferSize)) return -1;
    std::memcpy(buffers[k], certificate, size);
    lengths[k] = static_cast<int>(size);
  }
  return count;
}

// ---- entry operations ----

int CHardDiskStorage::ReadCertKeyText(int index, CertKeyText* out) {
  CCertItem* entry = Entry(index);
  if (!entry || !out) return -1;
  switch (entry->GetStorageCode()) {
    case 3: return ReadFileTexts(*entry, out);
    case 5: {
      std::string texts[2];
      const bool read[2] = {ReadRegistryCertText(2, entry->certLocation[0].c_str(), texts[0]) == 0,
                            ReadRegistryCertText(1, entry->certLocation[1].c_str(), texts[1]) == 0};
      return DeliverTexts(texts, read, out);
    }
    default: {
      const bool none[2] = {false, false};
      return DeliverTexts({}, none, out);
    }
  }
}

int CHardDiskStorage::DeleteCertKey(int index) {
  CCertItem* entry = Entry(index);
  if (!entry) return -1;
  const int code = entry->GetStorageCode();
  if (code == 5) return DeleteRegistryCertKey(*entry);
  if (code != 3) return -1;
  const int kind = caMask & 0xF;
  std::string path;
  if (kind == 1 || kind == 8) {
    path = entry->certLocation[0];
  } else if (kind == 2 || kind == 4) {
    path = entry->certLocation[1];
  } else {
    return -1;
  }
  const std::string folder = ParentFolderOf(path);
  if (folder.empty()) return -1;
  int rc = RemoveDirectoryTree(folder.c_str());
  // The yessign and SignKorea programs keep a second copy of the folder
  // under their NPKI folder.
  const int ca = entry->GetCAFlag();
  const std::string name = LastComponentOf(folder);
  if ((ca == kCaYessign || ca == kCaSignKorea) && !name.empty())
    rc = RemoveDirectoryTree((std::string(rootFolder) + NpkiFolderOf(ca) + "\\" + name).c_str());
  return rc;
}

int CHardDiskStorage::ChangeKeyPassword(int index, const char* oldPassword, const char* newPassword) {
  CCertItem* entry = Entry(index);
  if (!entry) return -1;
  switch (entry->GetStorageCode()) {
    case 3: return PasswordResult(ChangeDiskKeyPassword(*entry, oldPassword, newPassword));
    case 5: return PasswordResult(ChangeRegistryKeyPassword(*entry, oldPassword, newPassword));
    default: return -1;
  }
}

int CHardDiskStorage::SaveCertKey(const CertKeyBlob* blob) {
  return SaveInFolderOfCa(blob, kNvlMyCertFolder, caMask == 1);
}

int CHardDiskStorage::ReadCertKey(int index, CertKeyBlob* out) {
  CCertItem* entry = Entry(index);
  if (!entry) return -1;
  switch (entry->GetStorageCode()) {
    case 3: return ReadCertKeyFiles(*entry, out);
    case 5: return ReadRegistryCertKey(*entry, out);
    default: return -1;
  }
}

int CHardDiskStorage::SavePeerCert(const CertKeyText* texts) {
  if (!texts || !provider) return -1;
  const bool peer = caMask == 2 || caMask == 4;
  if (!peer && caMask != 8) return -1;
  const char* text = texts->Get(peer ? CertKeyText::kKmCert : CertKeyText::kSignCert);
  if (!text || !*text) return -1;
  CCertItem entry;
  entry.SetFromCert(provider->GetProvider(), peer ? 1 : 0, text);
  const size_t textLength = std::strlen(text);
  if (textLength > INT32_MAX - 1) return -1;
  std::unique_ptr<unsigned char[]> der(new (std::nothrow) unsigned char[textLength + 1]());
  if (!der) return -1;
  int derLength = static_cast<int>(textLength + 1);
  if (provider->Base64Decode(text, static_cast<int>(textLength), der.get(), &derLength) != 0) return -1;
  if (derLength <= 0 || static_cast<size_t>(derLength) > textLength + 1) return -1;
  if (!peer && std::strcmp(entry.issuerDN, entry.subjectDN) != 0) return -1;
  const std::string name = FolderNameOf(entry.subjectDN);
  if (name.empty()) return -1;
  const char* base = caMask == 2 ? kNvlOtherCertFolder : caMask == 4 ? kNvlServerCertFolder : kNvlCaCertFolder;
  const std::string folder = std::string(base) + "\\" + name;
  if (MakeDirectory(folder.c_str()) != 0) return -1;
  const std::string file = folder + (peer ? "\\kmCert.der" : "\\CACert1.der");
  return WriteWholeFile(file.c_str(), der.get(), derLength, kFileTypeBinary);
}

// ---- registry entries ----

int CHardDiskStorage::ReadRegistryCertText(int kind, const char* location, std::string& out) {
  CVXTCoreProvider* core = Core();
  const std::string key = RegistryKeyPath(location ? location : "");
  if (!core || !core->core.QXGetCertificateFromRegistry || key.empty()) return -1;
  // Kind 2 is the signing certificate, 1 the key-management certificate.
  CoreOutput text(core);
  const int rc = core->core.QXGetCertificateFromRegistry(key.c_str(), 1, kind == 2 ? "Sign" : "Km", 1, &text.bytes,
                                                         &text.length);
  if (rc != 0) return rc;
  out.assign(reinterpret_cast<const char*>(text.bytes), text.bytes ? static_cast<size_t>(text.length) : 0);
  return 0;
}

int CHardDiskStorage::ReadRegistryCertKey(const CCertItem& entry, CertKeyBlob* blob) {
  if (!blob) return -1;
  const std::string certKey = RegistryKeyPath(entry.certLocation[0]);
  const std::string keyKey = RegistryKeyPath(entry.keyLocation[0]);
  if (certKey.empty() || keyKey.empty() || !winpath::registry::KeyExists(kUserHive, certKey) ||
      !winpath::registry::KeyExists(kUserHive, keyKey))
    return -1;
  auto decode = [this](int type, const std::string& text, const unsigned char** data, uint32_t* length) {
    HeapBlock out;
    const int rc = DecodePem(type, text.c_str(), &out.bytes, &out.length);
    if (rc != 0) return rc;
    *length = static_cast<uint32_t>(out.length);
    *data = out.Take();
    return 0;
  };
  std::string text;
  if (ReadRegistryText(certKey, "Sign", text)) decode(1, text, &blob->signCert, &blob->signCertLength);
  const int rc = ReadRegistryText(keyKey, "Sign", text) ? decode(2, text, &blob->signKey, &blob->signKeyLength) : -1;
  if (rc != 0) {
    // A failed read hands out nothing.
    FreeCertKeyBlob(blob);
    return rc;
  }
  if (ReadRegistryText(certKey, "Km", text) && decode(1, text, &blob->kmCert, &blob->kmCertLength) == 0 &&
      ReadRegistryText(keyKey, "Km", text))
    decode(2, text, &blob->kmKey, &blob->kmKeyLength);
  return 0;
}

int CHardDiskStorage::ChangeRegistryKeyPassword(const CCertItem& entry, const char* oldPassword,
                                                const char* newPassword) {
  CVXTCoreProvider* core = Core();
  if (!core || !core->core.QXChangePrivateKeyPassword || !oldPassword || !newPassword) return -1;
  const bool write = std::strcmp(oldPassword, newPassword) != 0;
  const std::string key = RegistryKeyPath(entry.keyLocation[0]);
  if (key.empty() || !winpath::registry::KeyExists(kUserHive, key)) return -1;

  std::string oldSign, oldKm;
  if (!ReadRegistryText(key, "Sign", oldSign)) return -1;
  HeapBlock sign, km;
  if (const int rc = DecodePem(2, oldSign.c_str(), &sign.bytes, &sign.length)) return rc;
  const bool hasKm = ReadRegistryText(key, "Km", oldKm);
  if (hasKm) {
    if (const int rc = DecodePem(2, oldKm.c_str(), &km.bytes, &km.length)) return rc;
  }
  CoreOutput newSign(core), newKm(core);
  if (const int rc = core->core.QXChangePrivateKeyPassword(oldPassword, newPassword, sign.bytes, sign.length,
                                                          &newSign.bytes, &newSign.length))
    return rc;
  if (hasKm) {
    if (const int rc = core->core.QXChangePrivateKeyPassword(oldPassword, newPassword, km.bytes, km.length,
                                                            &newKm.bytes, &newKm.length))
      return rc;
  }
  if (!write) return 0;

  struct Pem {
    char* text = nullptr;
    ~Pem() { std::free(text); }
  } signPem, kmPem;
  if (EncodePem(2, newSign.bytes, newSign.length, &signPem.text) != 0) return -1;
  if (hasKm && EncodePem(2, newKm.bytes, newKm.length, &kmPem.text) != 0) return -1;
  if (!WriteRegistryText(key, "Sign", signPem.text)) return -1;
  if (hasKm && !WriteRegistryText(key, "Km", kmPem.text)) {
    // Both keys open with one password or neither changes.
    WriteRegistryText(key, "Sign", oldSign.c_str());
    return -1;
  }
  return 0;
}

int CHardDiskStorage::DeleteRegistryCertKey(const CCertItem& entry) {
  const std::string certKey = RegistryKeyPath(entry.certLocation[0]);
  const std::string keyKey = RegistryKeyPath(entry.keyLocation[0]);
  if (certKey.empty() || keyKey.empty() || LastComponentOf(keyKey) != "PrivateKey") return -1;
  if (!winpath::registry::KeyExists(kUserHive, certKey)) return -1;
  // The key of the private keys first: it may lie below the certificate's.
  if (winpath::registry::KeyExists(kUserHive, keyKey) && !DeleteKeyWithValues(keyKey)) return -1;
  return DeleteKeyWithValues(certKey) ? 0 : -1;
}

int CHardDiskStorage::DecodePem(int type, const char* text, unsigned char** out, int* outLength) {
  if (!out || !outLength) return -1;
  *out = nullptr;
  *outLength = 0;
  const PemLabels* labels = LabelsOf(type);
  if (!labels || !text || !provider) return -1;
  const std::string_view pem = text;
  const size_t begin = pem.find(labels->begin);
  const size_t end = pem.find(labels->end);
  if (begin == std::string_view::npos || end == std::string_view::npos) return -1;
  const size_t body = begin + std::strlen(labels->begin);
  // The body runs from the BEGIN line to the END line and must fit the
  // 2,048-byte buffer it is read through.
  if (end < body || end - body >= static_cast<size_t>(kRegistryValueSize)) return -1;
  const size_t size = end - body;
  *out = static_cast<unsigned char*>(std::calloc(size + 1, 1));
  if (!*out) return -1;
  int decoded = static_cast<int>(size + 1);
  if (size == 0 || provider->Base64Decode(pem.data() + body, static_cast<int>(size), *out, &decoded) != 0)
    return -1;
  if (decoded <= 0 || static_cast<size_t>(decoded) > size + 1) return -1;
  *outLength = decoded;
  return 0;
}

int CHardDiskStorage::EncodePem(int type, const unsigned char* bytes, int length, char** out) {
  if (!out) return -1;
  *out = nullptr;
  const PemLabels* labels = LabelsOf(type);
  if (!labels || length <= 0) return -1;
  const std::string body = EncodeBase64(bytes, static_cast<uint32_t>(length));
  if (body.empty()) return -1;
  const std::string pem = std::string(labels->begin) + body + labels->end;
  *out = static_cast<char*>(std::calloc(body.size() + 100, 1));
  if (!*out) return -1;
  std::memcpy(*out, pem.data(), pem.size());
  return 0;
}
