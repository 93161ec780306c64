#include "CDiskStorage.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "CVXTCoreProvider.h"
#include "Cp949.h"
#include "FileUtil.h"
#include "WinPath.h"

namespace {

constexpr unsigned kBinary = kFileTypeBinary;

// "C:\" at the start, in either letter case.
bool OnDriveC(const std::string& path) {
  return path.size() >= 3 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':' && path[2] == '\\';
}

// The pieces of a filter text between `separator`s, empty ones left out.
std::vector<std::string> Pieces(const char* text, char separator) {
  std::vector<std::string> out;
  std::string piece;
  for (const char* p = text; *p; ++p) {
    if (*p == separator) {
      if (!piece.empty()) out.push_back(piece);
      piece.clear();
    } else {
      piece += *p;
    }
  }
  if (!piece.empty()) out.push_back(piece);
  return out;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && cp949::MakeLower(a) == cp949::MakeLower(b);
}

// Reads a whole file for an entry operation; an empty path is refused
// rather than letting the file layer ask the user for one.
int ReadFile(const std::string& path, unsigned char** data, int* length) {
  if (path.empty()) return -1;
  const int rc = ReadWholeFile(path.c_str(), data, length, kBinary);
  return rc == 1 ? -1 : rc;
}

int WriteFile(const std::string& path, const unsigned char* data, uint32_t length) {
  if (path.empty() || length > INT32_MAX) return -1;
  const int rc = WriteWholeFile(path.c_str(), data, static_cast<int>(length), kBinary);
  return rc == 1 ? -1 : rc;
}

}  // namespace

const char* NpkiFolderOf(int caBit) {
  switch (caBit) {
    case kCaYessign: return "\\NPKI\\YESSIGN\\User";
    case kCaSignKorea: return "\\NPKI\\SIGNKOREA\\User";
    case kCaKica: return "\\NPKI\\KICA\\User";
    case kCaNcaSign: return "\\NPKI\\NCASIGN\\User";
    case kCaCrossCert: return "\\NPKI\\CROSSCERT\\User";
    case kCaTradeSign: return "\\NPKI\\TRADESIGN\\User";
    default: return nullptr;
  }
}

std::string FolderNameOf(const char* dn) {
  // Byte by byte: none of the four characters is ever the second byte of a
  // code page 949 character, and a byte pair that is no character must not
  // carry a separator through.
  std::string out;
  for (const char* p = dn ? dn : ""; *p; ++p) {
    const char c = *p;
    if (c == '\\' || c == '/' || c == ':') {
      out += '_';
    } else if (c == '.' && !out.empty() && out.back() == '.') {
      out.back() = '_';
      out += '_';
    } else {
      out += c;
    }
  }
  // A lone "." names the folder itself.
  if (out == ".") out = "_";
  return out;
}

std::string ParentFolderOf(const std::string& path) {
  std::string p = path;
  if (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  const size_t sep = p.find_last_of("\\/");
  if (sep == std::string::npos) return {};
  return p.substr(0, sep);
}

CDiskStorage::CDiskStorage() = default;

CDiskStorage::CoreOutput::~CoreOutput() {
  if (bytes && core && core->core.QXFree) core->core.QXFree(bytes);
}

int CDiskStorage::ScanNpkiFolder(int caBit) {
  if (rootFolder[0]) ScanCertFolder((std::string(rootFolder) + NpkiFolderOf(caBit)).c_str());
  return 0;
}

bool CDiskStorage::Readable(const std::string& path) {
  if (path.empty()) return false;
  const std::string host = winpath::ToHost(path);
  return !host.empty() && access(host.c_str(), R_OK) == 0;
}

CDiskStorage::~CDiskStorage() { CDiskStorage::Close(); }

CVXTCoreProvider* CDiskStorage::Core() const { return dynamic_cast<CVXTCoreProvider*>(provider); }

int CDiskStorage::Open(CCryptoProvider* given, int flags, void* value, const char* path) {
  if (!given) return -1;
  provider = given;
  if (provider->GetType() != 1) return -1;
  if (TakeOptions(flags & (kOptionText | kOptionCaMask | kOptionUsbCheck), value, path, true) != 0) return -1;
  opened = 1;
  return 0;
}

int CDiskStorage::Close() {
  Reset();
  return 0;
}

int CDiskStorage::SetOption(int flags, void* value) {
  return TakeOptions(flags & (kOptionCaMask | kOptionText | kOptionSecondText | kOptionFilter | kOptionUsbCheck),
                     value, nullptr, false);
}

int CDiskStorage::LoadCertList() {
  if (const int kind = caMask & 0xF) ScanOwnFolder(kind);
  if (caMask & kCaSignKorea) ScanSignKorea();
  if (caMask & kCaYessign) ScanYessign();
  if (caMask & kCaKica) ScanKICA();
  if (caMask & kCaNcaSign) ScanNCASign();
  if (caMask & kCaCrossCert) ScanCrossCert();
  if (caMask & kCaTradeSign) ScanTradeSign();
  return GetCount();
}

std::string CDiskStorage::CaPathLocation(const std::string& scannedFolder, const char* issuerDN) {
  const std::string name = FolderNameOf(issuerDN);
  if (name.empty()) return {};
  if (OnDriveC(scannedFolder)) return std::string(kNvlCaCertFolder) + "\\" + name + "\\certpath.pub";
  return scannedFolder.substr(0, 3) + "VANTO\\CaCert\\" + name + "\\certpath.pub";
}

std::string CDiskStorage::CaPathFolder(const std::string& certFolder, const char* issuerDN) {
  const std::string name = FolderNameOf(issuerDN);
  if (name.empty() || certFolder.size() < 3) return {};
  if (OnDriveC(certFolder)) return std::string(kNvlCaCertFolder) + "\\" + name;
  return certFolder.substr(0, 3) + "VANTO\\CaCert\\" + name;
}

int CDiskStorage::ScanCertFolder(const char* folderText) {
  const std::string folder = folderText ? folderText : "";
  if (!Readable(folder)) return -1;
  CVXTCoreProvider* core = Core();
  for (const winpath::DirEntry& e : winpath::ListDirectory(folder, "*.*")) {
    if (!e.directory) continue;
    const std::string& name = e.name;
    // A name counts as seen before any test, so that a folder a filter
    // turned away is not looked at again in the same load.
    bool seen = false;
    for (const std::string& s : stringList) seen = seen || s == name;
    if (seen) continue;
    stringList.push_back(name);

    if (optionText[0]) {
      const std::string lower = cp949::MakeLower(name);
      bool match = false;
      for (const std::string& piece : Pieces(optionText, '$'))
        match = match || lower.find(cp949::MakeLower(piece)) != std::string::npos;
      if (!match) continue;
    }

    const std::string base = folder + "\\" + name;
    const std::string signCert = base + "\\signCert.der";
    const std::string signKey = base + "\\signPri.key";
    if (!Readable(signCert) || !Readable(signKey)) continue;
    if (usbDriveCheck) {
      const std::string marker = signKey.substr(0, 3) + "VANTO";
      if (!core || !core->core.QXCheckUSBDriveZandrel || core->core.QXCheckUSBDriveZandrel(marker.c_str()) != 0)
        continue;
    }

    CCertItem entry;
    std::string signText;
    if (ReadCertText(signCert.c_str(), signText) != 0) continue;
    if (entry.SetFromCert(provider, 0, signText.c_str()) != 0) continue;

    const std::string kmCert = base + "\\kmCert.der";
    const std::string kmKey = base + "\\kmPri.key";
    const bool kmPair = Readable(kmCert) && Readable(kmKey);
    CCertItem km;
    std::string kmText;
    if (kmPair) {
      if (ReadCertText(kmCert.c_str(), kmText) != 0) continue;
      if (km.SetFromCert(provider, 1, kmText.c_str()) != 0) continue;
    }

    if (secondText[0]) {
      bool match = false;
      for (const std::string& piece : Pieces(secondText, '$'))
        match = match || entry.policies.find(piece) != std::string::npos;
      if (!match) continue;
    }

    if (filterText[0]) {
      const std::string signKeyText = std::string(entry.issuerDN) + "$" + entry.serialNumber;
      const std::string kmKeyText = std::string(km.issuerDN) + "$" + km.serialNumber;
      bool match = false;
      for (const std::string& piece : Pieces(filterText, '|'))
        match = match || EqualsIgnoringCase(piece, signKeyText) || (kmPair && EqualsIgnoringCase(piece, kmKeyText));
      if (!match) continue;
    }

    entry.certLocation[0] = signCert;
    entry.keyLocation[0] = signKey;
    entry.certText = signText;
    if (kmPair) {
      // The descriptive fields then tell of the key-management certificate;
      // certText and the first locations stay the signing certificate's.
      entry.SetFromCert(provider, 1, kmText.c_str());
      entry.certLocation[1] = kmCert;
      entry.keyLocation[1] = kmKey;
    }
    entry.caPathLocation = CaPathLocation(folder, entry.issuerDN);
    AddEntry(entry, "HARD_DISK");
  }
  return 0;
}

int CDiskStorage::ReadCertText(const char* path, std::string& out) {
  CVXTCoreProvider* core = Core();
  if (!core || !core->core.QXGetCertificateFromDisk || !path || !*path) return -1;
  CoreOutput text(core);
  const int rc = core->core.QXGetCertificateFromDisk(path, 1, &text.bytes, &text.length);
  if (rc != 0) return rc;
  out.assign(reinterpret_cast<const char*>(text.bytes), text.bytes ? static_cast<size_t>(text.length) : 0);
  return 0;
}

int CDiskStorage::ChangeDiskKeyPassword(const CCertItem& entry, const char* oldPassword, const char* newPassword) {
  CVXTCoreProvider* core = Core();
  if (!core || !core->core.QXChangePrivateKeyPassword || !oldPassword || !newPassword) return -1;
  std::string location = entry.certLocation[0];
  location.resize(cp949::CutOnCharBoundary(location, 259));
  const std::string folder = ParentFolderOf(location);
  if (folder.empty()) return -1;

  const std::string signPath = folder + "\\signPri.key";
  HeapBlock sign;
  if (const int rc = ReadFile(signPath, &sign.bytes, &sign.length)) return rc;
  CoreOutput newSign(core);
  if (const int rc = core->core.QXChangePrivateKeyPassword(oldPassword, newPassword, sign.bytes, sign.length,
                                                          &newSign.bytes, &newSign.length))
    return rc;

  const std::string kmPath = folder + "\\kmPri.key";
  const bool hasKm = winpath::GetAttributes(kmPath).exists;
  HeapBlock km;
  CoreOutput newKm(core);
  if (hasKm) {
    if (const int rc = ReadFile(kmPath, &km.bytes, &km.length)) return rc;
    if (const int rc = core->core.QXChangePrivateKeyPassword(oldPassword, newPassword, km.bytes, km.length,
                                                            &newKm.bytes, &newKm.length))
      return rc;
  }
  if (std::strcmp(oldPassword, newPassword) == 0) return 0;

  // Both keys of a certificate open with one password: when the second
  // write fails, the first key goes back to what it was.
  if (const int rc = WriteFile(signPath, newSign.bytes, static_cast<uint32_t>(newSign.length))) return rc;
  if (hasKm) {
    if (const int rc = WriteFile(kmPath, newKm.bytes, static_cast<uint32_t>(newKm.length))) {
      WriteFile(signPath, sign.bytes, static_cast<uint32_t>(sign.length));
      return rc;
    }
  }
  return 0;
}

int CDiskStorage::ReadCertKeyFiles(const CCertItem& entry, CertKeyBlob* blob) {
  if (!blob) return -1;
  auto read = [](const std::string& path, const unsigned char** data, uint32_t* length) {
    unsigned char* bytes = nullptr;
    int n = 0;
    const int rc = ReadFile(path, &bytes, &n);
    if (rc != 0) return rc;
    *data = bytes;
    *length = static_cast<uint32_t>(n);
    return 0;
  };
  int rc = read(entry.certLocation[0], &blob->signCert, &blob->signCertLength);
  if (rc == 0) rc = read(entry.keyLocation[0], &blob->signKey, &blob->signKeyLength);
  if (rc != 0) {
    // A failed read hands out nothing: the certificate read before the
    // key goes again.
    FreeCertKeyBlob(blob);
    return rc;
  }
  if (!entry.certLocation[1].empty() && !entry.keyLocation[1].empty()) {
    if (read(entry.certLocation[1], &blob->kmCert, &blob->kmCertLength) == 0)
      read(entry.keyLocation[1], &blob->kmKey, &blob->kmKeyLength);
  }
  if (!entry.caPathLocation.empty() && read(entry.caPathLocation, &blob->caPathData, &blob->caPathLength) == 0) {
    CopyField(blob->issuerText, entry.issuerDN);
    CopyField(blob->subjectText, entry.subjectDN);
  }
  return 0;
}

int CDiskStorage::WriteCertKeyFiles(const char* folderText, const CertKeyBlob* blob) {
  const std::string folder = folderText ? folderText : "";
  if (!blob || folder.empty()) return -1;
  if (const int rc = MakeDirectory(folder.c_str())) return rc;
  int rc = WriteFile(folder + "\\signCert.der", blob->signCert, blob->signCertLength);
  if (rc == 0) rc = WriteFile(folder + "\\signPri.Key", blob->signKey, blob->signKeyLength);
  if (rc == 0 && blob->kmKeyLength > 0 && blob->kmCertLength != 0) {
    rc = WriteFile(folder + "\\kmCert.der", blob->kmCert, blob->kmCertLength);
    if (rc == 0) rc = WriteFile(folder + "\\kmPri.Key", blob->kmKey, blob->kmKeyLength);
  }
  if (blob->caPathLength > 0) {
    const std::string caFolder = CaPathFolder(folder, blob->issuerText);
    if (caFolder.empty()) return rc == 0 ? -1 : rc;
    MakeDirectory(caFolder.c_str());
    if (rc == 0) rc = WriteFile(caFolder + "\\certpath.pub", blob->caPathData, blob->caPathLength);
  }
  return rc;
}

void CDiskStorage::ReleaseBlob(CertKeyBlob* blob) { FreeCertKeyBlob(blob); }

std::string CDiskStorage::EncodeBase64(const unsigned char* bytes, uint32_t length) {
  return EncodeBase64Text(provider, bytes, length);
}

CCertItem CDiskStorage::DescribeBlob(const CertKeyBlob& blob) {
  CCertItem entry;
  entry.SetFromCert(provider, 0, EncodeBase64(blob.signCert, blob.signCertLength).c_str());
  entry.SetFromCert(provider, 1, EncodeBase64(blob.kmCert, blob.kmCertLength).c_str());
  return entry;
}

int CDiskStorage::SaveInFolderOfCa(const CertKeyBlob* blob, const std::string& ownFolder, bool own) {
  if (!blob || !provider) return -1;
  const CCertItem entry = DescribeBlob(*blob);
  const std::string name = FolderNameOf(entry.subjectDN);
  if (name.empty()) return -1;
  const int ca = own ? 1 : entry.GetCAFlag();
  std::string folder;
  if (ca == 1) {
    folder = ownFolder + "\\" + name;
  } else if (const char* npki = NpkiFolderOf(ca)) {
    folder = std::string(rootFolder) + npki + "\\" + name;
  } else {
    // A root CA's certificate set is no user's certificate.
    return -1;
  }
  return WriteCertKeyFiles(folder.c_str(), blob);
}

int CDiskStorage::DeliverTexts(const std::string (&texts)[2], const bool (&read)[2], CertKeyText* out) {
  if (read[0]) out->Set(CertKeyText::kSignCert, texts[0].c_str());
  if (read[1]) out->Set(CertKeyText::kKmCert, texts[1].c_str());
  if (read[0] || read[1]) return 0;
  lastError = provider ? provider->GetErrorCode() : -1;
  return -1;
}

int CDiskStorage::ReadFileTexts(const CCertItem& entry, CertKeyText* out) {
  std::string texts[2];
  bool read[2] = {false, false};
  for (int i = 0; i < 2; ++i) read[i] = ReadCertText(entry.certLocation[i].c_str(), texts[i]) == 0;
  return DeliverTexts(texts, read, out);
}

int CDiskStorage::PasswordResult(int rc) {
  if (rc == 0) return 0;
  lastError = rc == -2 ? -2 : (provider ? provider->GetErrorCode() : -1);
  return -1;
}
