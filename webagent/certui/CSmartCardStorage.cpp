/*
 * Keeps a signing pair with an extra file, and an optional key-management pair, as named files in
 * the card's maps "map00" and "map01". It goes through a card library whose functions are looked
 * up at Open. Every card call carries the PIN with the map and file names. When the library
 * reports a wrong or locked PIN, the kept PIN is wiped, so the next operation asks again. Reads
 * fill fixed buffers of SCARD_FILE_MAX bytes, writes copy each part into such a buffer first, and
 * key re-protection goes through the crypto core provider.
 */
#include "CSmartCardStorage.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CPinDlg.h"
#include "CVXTCoreProvider.h"
#include "SecureWipe.h"
#include "internal/MediumLibrary.h"
#include "internal/Messages.h"

namespace {

constexpr const char* kTypeName = "SMART_CARD";
// A map is read or written with at most four files; `names` has one more slot for its null end
// marker.
constexpr int kMaxFiles = 4;

}  // namespace

// The files of one map as the library reads them: a zero-filled card-file
// buffer per name and its length, wiped when let go (keys are among them).
struct CSmartCardStorage::Files {
  // Slots past the given names stay null from the zero-filled array, which ends the list for the
  // library.
  explicit Files(std::initializer_list<const char*> fileNames) {
    int i = 0;
    for (const char* n : fileNames) names[i++] = n;
    count = i;
  }
  // The whole buffer area is wiped, whatever the lengths.
  ~Files() { SecureWipe(buffers, sizeof buffers); }
  const char* names[kMaxFiles + 1] = {};
  int count = 0;
  unsigned char buffers[kMaxFiles][SCARD_FILE_MAX] = {};
  int32_t lengths[kMaxFiles] = {};
  // The bytes of file `i` when its length is above 0.
  bool Has(int i) const { return lengths[i] > 0 && lengths[i] <= SCARD_FILE_MAX; }
};

CSmartCardStorage::CSmartCardStorage() = default;

CSmartCardStorage::~CSmartCardStorage() { CSmartCardStorage::Close(); }

CVXTCoreProvider* CSmartCardStorage::Core() const { return dynamic_cast<CVXTCoreProvider*>(provider); }

int CSmartCardStorage::Open(CCryptoProvider* given, int flags, void* value, const char* path) {
  if (!given || given->GetType() != 1) return -1;
  provider = given;
  if (TakeOptions(flags & (kOptionPin | kOptionText), value, path, true) != 0) return -1;
  // The library and its symbols are resolved once and kept until Close. Any symbol may be null;
  // the calls that use them check first.
  if (!module) {
    module = certui::OpenMediumLibrary(certui::MediumLibraryPath(kTypeName, "SKCommIC.dll"));
    if (!module) return -1;
    getLastErrorCode = reinterpret_cast<decltype(getLastErrorCode)>(dlsym(module, "scard_GetLastErrorCode"));
    cleanUp = reinterpret_cast<decltype(cleanUp)>(dlsym(module, "scard_CleanUp"));
    checkCardExist = reinterpret_cast<decltype(checkCardExist)>(dlsym(module, "scard_CheckCardExist"));
    getFiles = reinterpret_cast<decltype(getFiles)>(dlsym(module, "scard_GetFile_Multi_Ex"));
    putFiles = reinterpret_cast<decltype(putFiles)>(dlsym(module, "scard_PutFile_Multi_Ex"));
  }
  opened = 1;
  return 0;
}

int CSmartCardStorage::Close() {
  pin.Wipe();
  if (module) dlclose(module);
  module = nullptr;
  getLastErrorCode = nullptr;
  cleanUp = nullptr;
  checkCardExist = nullptr;
  getFiles = nullptr;
  putFiles = nullptr;
  Reset();
  return 0;
}

int CSmartCardStorage::SetOption(int flags, void* value) {
  // Only one option is taken per call, in this order: PIN, text, second text. For example, flags
  // with both the PIN and text bits set only the PIN.
  if (flags & kOptionPin) return TakeOptions(kOptionPin, value, nullptr, false);
  if (flags & kOptionText) return TakeOptions(kOptionText, value, nullptr, false);
  return TakeOptions(flags & kOptionSecondText, value, nullptr, false);
}

int CSmartCardStorage::NeedPin() {
  // A kept PIN is used without asking; the prompt uses mode 1.
  if (!pin.empty()) return 0;
  return AskPin(certui::Text(certui::Message::kCardPin), &pin, 1);
}

int CSmartCardStorage::Read(const char* map, Files* files) {
  if (!getFiles) return -1;
  const ScardFileRequest request{pin.c_str(), map, files->names};
  unsigned char* buffers[kMaxFiles];
  // The library takes an array of pointers into the fixed buffers.
  for (int i = 0; i < kMaxFiles; ++i) buffers[i] = files->buffers[i];
  const int rc = getFiles(&request, buffers, files->lengths);
  if (rc == SCARD_ERR_PIN || rc == SCARD_ERR_PIN_LOCKED) pin.Wipe();
  // lastError keeps the library's own code.
  if (rc != 0) lastError = rc;
  return rc;
}

int CSmartCardStorage::Write(const char* map, const char* const* names, const unsigned char* const* parts,
                             const int32_t* lengths) {
  if (!putFiles) return -1;
  int count = 0;
  while (names[count]) ++count;
  // The library takes writable buffers of a card file's size.
  std::vector<std::vector<unsigned char>> copies(count, std::vector<unsigned char>(SCARD_FILE_MAX, 0));
  std::vector<unsigned char*> buffers(count);
  std::vector<int32_t> sizes(lengths, lengths + count);
  for (int i = 0; i < count; ++i) {
    // A length out of range stops the write before the library is called.
    if (sizes[i] < 0 || sizes[i] > SCARD_FILE_MAX) return -1;
    // A zero length leaves that buffer zeroed and never reads its part, which is how DeleteCertKey
    // empties files with null parts.
    if (sizes[i] > 0) std::memcpy(copies[i].data(), parts[i], static_cast<size_t>(sizes[i]));
    buffers[i] = copies[i].data();
  }
  const ScardFileRequest request{pin.c_str(), map, names};
  const int rc = putFiles(&request, buffers.data(), sizes.data());
  // The copies may hold keys, so they are wiped once the library returns.
  for (auto& c : copies) SecureWipe(c.data(), c.size());
  if (rc == SCARD_ERR_PIN || rc == SCARD_ERR_PIN_LOCKED) pin.Wipe();
  if (rc != 0) lastError = rc;
  return rc;
}

int CSmartCardStorage::ReadTexts(CertKeyText* out) {
  Files sign({"signkey", "signcert", "emp01"});
  // A failed read is a failure whatever lengths it left, never an empty card.
  if (Read("map00", &sign) != 0) return -1;
  Files km({"kmkey", "kmcert"});
  // An unreadable key-management map is not an error; only its certificate is left out.
  const bool kmRead = Read("map01", &km) == 0;
  // 1 means the card holds no signing certificate, which callers treat as an empty card.
  if (!sign.Has(1)) return 1;
  const std::string cert = EncodeBase64Text(provider, sign.buffers[1], sign.lengths[1]);
  if (cert.empty() || !out->Set(CertKeyText::kSignCert, cert.c_str())) return -1;
  if (sign.Has(2)) {
    const std::string extra = EncodeBase64Text(provider, sign.buffers[2], sign.lengths[2]);
    if (extra.empty() || !out->Set(CertKeyText::kExtra, extra.c_str())) return -1;
  }
  if (kmRead && km.Has(1)) {
    const std::string kmCert = EncodeBase64Text(provider, km.buffers[1], km.lengths[1]);
    if (kmCert.empty() || !out->Set(CertKeyText::kKmCert, kmCert.c_str())) return -1;
  }
  return 0;
}

int CSmartCardStorage::LoadCertList() {
  if (NeedPin() != 0) return -1;
  CertKeyText texts;
  const int rc = ReadTexts(&texts);
  // For an empty card no entry is added, and the current count is returned.
  if (rc == 1) return GetCount();
  if (rc != 0) return -1;
  return AddPairEntry(provider, texts, PairLocations::kByKind, kTypeName);
}

int CSmartCardStorage::ReadCertKeyText(int, CertKeyText* out) {
  if (!out || NeedPin() != 0) return -1;
  return ReadTexts(out) == 0 ? 0 : -1;
}

int CSmartCardStorage::DeleteCertKey(int) {
  if (NeedPin() != 0) return -1;
  // Deleting also empties each map's "dn" file, which SaveCertKey does not write.
  static const char* const kSign[] = {"dn", "signkey", "signcert", "emp01", nullptr};
  static const char* const kKm[] = {"dn", "kmkey", "kmcert", nullptr};
  const unsigned char* none[4] = {};
  const int32_t zero[4] = {};
  // When emptying map00 fails, map01 is left as it was.
  if (Write("map00", kSign, none, zero) != 0) return -1;
  return Write("map01", kKm, none, zero) == 0 ? 0 : -1;
}

int CSmartCardStorage::SaveCertKey(const CertKeyBlob* blob) {
  if (!blob || !blob->signKey || !blob->signKeyLength || !blob->signCert || !blob->signCertLength) return -1;
  // The key-management pair counts only when both parts and both lengths are set.
  const bool hasKm = blob->kmKeyLength && blob->kmCertLength && blob->kmKey && blob->kmCert;
  // Every length is checked before the PIN is asked for, so an oversized blob fails without a
  // prompt.
  for (uint32_t n : {blob->signKeyLength, blob->signCertLength, blob->extraLength, hasKm ? blob->kmKeyLength : 0u,
                     hasKm ? blob->kmCertLength : 0u})
    if (n > SCARD_FILE_MAX) return -1;
  if (NeedPin() != 0) return -1;
  static const char* const kSign[] = {"signkey", "signcert", "emp01", nullptr};
  const unsigned char* sign[] = {blob->signKey, blob->signCert, blob->extraData};
  const int32_t signLengths[] = {static_cast<int32_t>(blob->signKeyLength), static_cast<int32_t>(blob->signCertLength),
                                 blob->extraData ? static_cast<int32_t>(blob->extraLength) : 0};
  if (Write("map00", kSign, sign, signLengths) != 0) return -1;
  static const char* const kKm[] = {"kmkey", "kmcert", nullptr};
  // Without a key-management pair, map01's two files are written empty, which clears any earlier
  // pair.
  const unsigned char* km[] = {hasKm ? blob->kmKey : nullptr, hasKm ? blob->kmCert : nullptr};
  const int32_t kmLengths[] = {hasKm ? static_cast<int32_t>(blob->kmKeyLength) : 0,
                               hasKm ? static_cast<int32_t>(blob->kmCertLength) : 0};
  return Write("map01", kKm, km, kmLengths) == 0 ? 0 : -1;
}

int CSmartCardStorage::ReadCertKey(int, CertKeyBlob* out) {
  if (!out || NeedPin() != 0) return -1;
  Files sign({"signkey", "signcert", "emp01"});
  // A failed read, or a missing signing key or certificate, fails the call.
  if (Read("map00", &sign) != 0 || !sign.Has(0) || !sign.Has(1)) return -1;
  Files km({"kmkey", "kmcert"});
  const bool kmRead = Read("map01", &km) == 0;
  // Has() has already limited `length` to 1..SCARD_FILE_MAX, so the allocation and copy fit the
  // buffer.
  auto copy = [](const unsigned char* bytes, int32_t length, const unsigned char** to, uint32_t* toLength) {
    auto* p = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
    if (!p) return false;
    std::memcpy(p, bytes, static_cast<size_t>(length));
    *to = p;
    *toLength = static_cast<uint32_t>(length);
    return true;
  };
  *out = CertKeyBlob();
  bool ok = copy(sign.buffers[0], sign.lengths[0], &out->signKey, &out->signKeyLength) &&
            copy(sign.buffers[1], sign.lengths[1], &out->signCert, &out->signCertLength);
  if (ok && sign.Has(2)) ok = copy(sign.buffers[2], sign.lengths[2], &out->extraData, &out->extraLength);
  if (ok && kmRead && km.Has(0) && km.Has(1))
    ok = copy(km.buffers[0], km.lengths[0], &out->kmKey, &out->kmKeyLength) &&
         copy(km.buffers[1], km.lengths[1], &out->kmCert, &out->kmCertLength);
  if (!ok) ReleaseBlob(out);
  return ok ? 0 : -1;
}

void CSmartCardStorage::ReleaseBlob(CertKeyBlob* blob) { FreeCertKeyBlob(blob); }

int CSmartCardStorage::ChangeKeyPassword(int, const char* oldPassword, const char* newPassword) {
  CVXTCoreProvider* core = Core();
  // QXFree is required because the re-protected keys the core returns are freed through it.
  if (!core || !core->core.QXChangePrivateKeyPassword || !core->core.QXFree || !oldPassword || !newPassword) return -1;
  if (NeedPin() != 0) return -1;
  const bool checkOnly = std::strcmp(oldPassword, newPassword) == 0;
  Files sign({"signkey"});
  if (Read("map00", &sign) != 0 || !sign.Has(0)) return -1;
  Files km({"kmkey"});
  const bool hasKm = Read("map01", &km) == 0 && km.Has(0);
  // Frees the core's buffer on every return path.
  struct NewKey {
    CVXTCoreProvider* core;
    unsigned char* bytes = nullptr;
    int length = 0;
    ~NewKey() {
      if (bytes) core->core.QXFree(bytes);
    }
  } newSign{core}, newKm{core};
  // A null target password makes the core only check the old one.
  const char* to = checkOnly ? nullptr : newPassword;
  int rc = core->core.QXChangePrivateKeyPassword(oldPassword, to, sign.buffers[0], sign.lengths[0], &newSign.bytes,
                                                 &newSign.length);
  if (rc == 0 && hasKm)
    rc = core->core.QXChangePrivateKeyPassword(oldPassword, to, km.buffers[0], km.lengths[0], &newKm.bytes,
                                               &newKm.length);
  if (rc != 0) {
    lastError = rc;
    return -1;
  }
  if (checkOnly) return 0;
  // The new lengths are checked before anything is written, so a result that cannot fit a card
  // file changes nothing.
  if (newSign.length <= 0 || newSign.length > SCARD_FILE_MAX || (hasKm && (newKm.length <= 0 || newKm.length > SCARD_FILE_MAX)))
    return -1;
  static const char* const kSignKey[] = {"signkey", nullptr};
  static const char* const kKmKey[] = {"kmkey", nullptr};
  const unsigned char* signPart[] = {newSign.bytes};
  const int32_t signLength[] = {newSign.length};
  // The signing key is written first; if that write fails, the card is unchanged.
  if (Write("map00", kSignKey, signPart, signLength) != 0) return -1;
  if (!hasKm) return 0;
  const unsigned char* kmPart[] = {newKm.bytes};
  const int32_t kmLength[] = {newKm.length};
  if (Write("map01", kKmKey, kmPart, kmLength) == 0) return 0;
  // Both keys answer to one password, or neither changes.
  const unsigned char* oldPart[] = {sign.buffers[0]};
  const int32_t oldLength[] = {sign.lengths[0]};
  // Puts the old signing key back, using the bytes read at the start.
  Write("map00", kSignKey, oldPart, oldLength);
  return -1;
}

// 1 only when the library exports the check and it returns 0.
int CSmartCardStorage::IsMediumPresent() { return checkCardExist && checkCardExist() == 0 ? 1 : 0; }
