/*
 * Stores one signing pair, and at most one key-management pair, on a smart card through a card
 * library that Init loads and resolves by name. Every card access goes through Get and Put. Each
 * hands the library five zero-filled buffers of kFileMax bytes, a null-terminated list of file
 * names and the PIN, then wipes the buffers. Enumerate lists at most one context. A save splits
 * the signing key into key and R through the core when it can, and a read joins them again. A PIN
 * must be set by Init or SetParam before any listing or change, and Reset wipes it and unloads the
 * library.
 */
#include "CSmartCardStore.h"

#include <dlfcn.h>

#include <array>
#include <cstring>

#include "CVXTCryptSvc.h"
#include "CoreWrappers.h"
#include "DnReaders.h"
#include "SecureWipe.h"
#include "internal/LibraryLoad.h"

namespace {

// The two file maps: the first holds the signing pair, R and the display text; the second holds
// the key-management pair.
constexpr char kSignMap[] = "map00";
constexpr char kKMMap[] = "map01";
// The library is always handed this many buffers.
constexpr size_t kBuffers = 5;

// "cn=%s (%s)": the subject's display name and the issuer's organisation.
std::string DisplayText(const CCertContext& context) {
  std::string name, org;
  certpick::GetDNDisplayName(context.subjectDN(), &name);
  certpick::GetDNOrganization(context.issuerDN(), &org);
  return "cn=" + name + " (" + org + ")";
}

// Checked before every write, so a part longer than the card file fails the whole operation rather
// than overrunning a buffer.
bool Fits(const CByteBlob& b) { return b.length <= CSmartCardStore::kFileMax; }

// A block the core handed out, owned by a blob.
void TakeCoreBlock(CByteBlob& blob, unsigned char* block, int length) {
  // A negative length from the core is taken as zero, and a null block leaves the blob as it was.
  if (block) blob.Attach(block, length < 0 ? 0 : length);
}

}  // namespace

// Reset also runs the library's clean-up and wipes the PIN, so neither outlives the store.
CSmartCardStore::~CSmartCardStore() { Reset(); }

int CSmartCardStore::Init(CVXTCryptSvc* service, uint32_t caMask, const void* pin) {
  if (!service) return -1;
  // The base store is set up first, and a failure there stops before any library is loaded.
  if (CCertStoreObject::Init(service, caMask, pin) != 0) return -1;
  // The library is loaded once per store; a later Init only takes the new PIN.
  if (!scardLib_) {
    scardLib_ = certpick::LoadLibraryFrom(certpick::PickerLibraryFolders(), kLibraryName);
    if (!scardLib_) return -1;
    certpick::Resolve(scardLib_, "scard_CheckCardExist", fn_.checkCardExist);
    certpick::Resolve(scardLib_, "scard_GetFile_Multi_Ex", fn_.getFiles);
    certpick::Resolve(scardLib_, "scard_PutFile_Multi_Ex", fn_.putFiles);
    certpick::Resolve(scardLib_, "scard_CleanUp", fn_.cleanUp);
    certpick::Resolve(scardLib_, "scard_GetLastErrorCode", fn_.getLastErrorCode);
    certpick::Resolve(scardLib_, "scard_Verify_Pin", fn_.verifyPin);
    // A missing required entry unloads the library again, so loaded() never reports a
    // half-resolved table; verifyPin is not required.
    if (!fn_.checkCardExist || !fn_.getFiles || !fn_.putFiles || !fn_.cleanUp || !fn_.getLastErrorCode) {
      Unload();
      return -1;
    }
  }
  // A null pin is refused here and the previous PIN stays, while Init still returns 0.
  SetParam(2, pin);
  return 0;
}

void CSmartCardStore::Unload() {
  if (scardLib_) dlclose(scardLib_);
  scardLib_ = nullptr;
  fn_ = Functions();
}

int CSmartCardStore::IsAvailable() { return scardLib_ && fn_.checkCardExist() == 0 ? 1 : 0; }

int CSmartCardStore::SetParam(int kind, const void* value) {
  if ((kind != 0 && kind != 2) || !value) return -1;
  // The old PIN is wiped before the new text replaces it.
  SecureWipe(&pin_[0], pin_.size());
  pin_ = static_cast<const char*>(value);
  return 0;
}

void CSmartCardStore::Reset() {
  if (scardLib_) {
    // The library's clean-up must run while it is still loaded, before Unload closes it.
    fn_.cleanUp();
    Unload();
  }
  // The PIN opens the card: it does not outlive the store's use.
  SecureWipe(&pin_[0], pin_.size());
  pin_.clear();
  CCertStoreObject::Reset();
}

int CSmartCardStore::Get(const char* map, const std::vector<const char*>& names, std::vector<CByteBlob>& out) {
  if (!scardLib_ || names.size() > kBuffers) return -1;
  // All five buffers are handed to the library even when fewer names are asked for.
  std::array<std::array<unsigned char, kFileMax>, kBuffers> buffers{};
  std::array<unsigned char*, kBuffers> pointers{};
  std::array<int32_t, kBuffers> lengths{};
  for (size_t i = 0; i < kBuffers; ++i) pointers[i] = buffers[i].data();
  std::vector<const char*> list(names);
  // The null entry marks the end of the name list for the library.
  list.push_back(nullptr);
  const ScardFileRequest request{pin_.c_str(), map, list.data()};
  int rc = fn_.getFiles(&request, pointers.data(), lengths.data());
  out.clear();
  out.resize(names.size());
  // A reported length outside 0..kFileMax ends the read with -1. A zero length leaves an empty
  // blob for that name.
  for (size_t i = 0; rc == 0 && i < names.size(); ++i) {
    if (lengths[i] < 0 || lengths[i] > kFileMax) rc = -1;
    else if (lengths[i] > 0 && !out[i].Assign(lengths[i], buffers[i].data())) rc = -1;
  }
  // The stack copies may hold key bytes, so they are wiped whatever the result.
  SecureWipe(buffers.data(), sizeof buffers);
  // On any failure `out` is empty, so callers index it only after a 0.
  if (rc != 0) out.clear();
  return rc;
}

int CSmartCardStore::Put(const char* map, const std::vector<const char*>& names,
                         const std::vector<const CByteBlob*>& parts) {
  if (!scardLib_ || names.size() > kBuffers || parts.size() != names.size()) return -1;
  std::array<std::array<unsigned char, kFileMax>, kBuffers> buffers{};
  std::array<unsigned char*, kBuffers> pointers{};
  std::array<int32_t, kBuffers> lengths{};
  for (size_t i = 0; i < kBuffers; ++i) pointers[i] = buffers[i].data();
  // A null or empty part is sent with length 0 in a zero-filled buffer.
  for (size_t i = 0; i < parts.size(); ++i) {
    const CByteBlob* p = parts[i];
    // A part the card file cannot hold is refused whole, never cut.
    if (p && !Fits(*p)) return -1;
    if (p && !p->empty()) {
      std::memcpy(buffers[i].data(), p->data, static_cast<size_t>(p->length));
      lengths[i] = p->length;
    }
  }
  std::vector<const char*> list(names);
  list.push_back(nullptr);
  const ScardFileRequest request{pin_.c_str(), map, list.data()};
  const int rc = fn_.putFiles(&request, pointers.data(), lengths.data());
  SecureWipe(buffers.data(), sizeof buffers);
  return rc;
}

// Returns 0 with an empty list when both key and certificate files are empty. Returns -1 without a
// PIN, when the card cannot be read, when the core rejects the certificate or when only the key is
// missing.
int CSmartCardStore::Enumerate(int) {
  ClearContexts();
  if (pin_.empty()) return -1;
  std::vector<CByteBlob> files;
  // A card that cannot be read is not an empty card.
  if (Get(kSignMap, {"signkey", "signcert", "emp01", "dn"}, files) != 0) return -1;
  // Blobs come back in the order of the names asked for, so index 0 is "signkey" and 1 is
  // "signcert".
  CByteBlob& key = files[0];
  CByteBlob& cert = files[1];
  if (key.empty() && cert.empty()) return 0;
  CCertContext context(cryptoSvc());
  if (!context.SetCertificate(&cert, 1)) return -1;
  if (key.empty() || !context.EnsureKeyBlob() || !CByteBlob::CopyTo(&key, context.privateKey.get())) return -1;
  AddContext(context);
  return 0;
}

int CSmartCardStore::SaveCertAndKey(const CCertKeySet& set, const DiskFileOps*, const char* keyPassword) {
  if (pin_.empty() || !keyPassword) return -1;
  CCertContext context(cryptoSvc());
  if (!context.SetCertificate(&set.signCert, 1)) return -1;
  CByteBlob dn;
  const std::string text = DisplayText(context);
  if (!dn.Assign(static_cast<int32_t>(text.size()), text.data())) return -1;

  // The signing key goes on the card without R, R beside it; when the key
  // has none, it goes as it is.
  CByteBlob key, r;
  // When the core has the split entry and can split the key under keyPassword, the key is stored
  // without R and R goes into "emp01". Otherwise the key is copied whole and "emp01" is written
  // empty.
  const auto split = CORE_ENTRY(cryptoSvc(), QXGetRNumberAndNewPriKey);
  unsigned char *r_block = nullptr, *key_block = nullptr;
  int r_length = 0, key_length = 0;
  if (split && split(keyPassword, set.signKey.data, set.signKey.length, &r_block, &r_length, &key_block,
                     &key_length) == 0) {
    TakeCoreBlock(r, r_block, r_length);
    TakeCoreBlock(key, key_block, key_length);
  } else if (!CByteBlob::CopyTo(&set.signKey, &key)) {
    return -1;
  }
  // The key-management key goes unsplit: the card has no place for its R.
  const bool with_km = !set.kmCert.empty() && !set.kmKey.empty();
  // All six parts are size-checked before any write, so an oversize part leaves the card
  // untouched.
  for (const CByteBlob* part : std::initializer_list<const CByteBlob*>{&key, &set.signCert, &dn, &r, &set.kmKey, &set.kmCert})
    if (!Fits(*part)) return -1;

  // What the card holds now, so that a failure of the second map can put
  // the first back.
  std::vector<CByteBlob> old;
  // The old files are read in the same name order as the write, so old[i] lines up with the part
  // it would restore. When this read fails, nothing can be restored later.
  const bool have_old = Get(kSignMap, {"signkey", "signcert", "dn", "emp01"}, old) == 0;
  if (Put(kSignMap, {"signkey", "signcert", "dn", "emp01"}, {&key, &set.signCert, &dn, &r}) != 0) return -1;
  // Without a key-management pair the card keeps none either.
  const CByteBlob empty;
  // Writing both files empty clears a key-management pair left from before.
  const int km = with_km ? Put(kKMMap, {"kmkey", "kmcert"}, {&set.kmKey, &set.kmCert})
                         : Put(kKMMap, {"kmkey", "kmcert"}, {&empty, &empty});
  if (km != 0) {
    if (have_old) Put(kSignMap, {"signkey", "signcert", "dn", "emp01"}, {&old[0], &old[1], &old[2], &old[3]});
    return -1;
  }
  return 0;
}

// The entry is not used: the card's one pair is read afresh.
int CSmartCardStore::ReadCertAndKey(const CCertContext*, CCertKeySet* out, const char* keyPassword) {
  if (pin_.empty() || !out || !keyPassword) return -1;
  std::vector<CByteBlob> sign;
  if (Get(kSignMap, {"signkey", "signcert", "emp01", "dn"}, sign) != 0) return -1;
  if (sign[0].empty() && sign[1].empty()) return -1;
  CByteBlob key;
  // A non-empty "emp01" means the key was stored split. The core joins it with R under
  // keyPassword, and any failure there fails the read.
  if (!sign[2].empty()) {
    const auto join = CORE_ENTRY(cryptoSvc(), QXGetPriKeyFromRNumber);
    unsigned char* full = nullptr;
    int full_length = 0;
    if (!join || join(keyPassword, sign[0].data, sign[0].length, sign[2].data, sign[2].length, &full,
                      &full_length) != 0)
      return -1;
    TakeCoreBlock(key, full, full_length);
  } else {
    key = std::move(sign[0]);
  }
  std::vector<CByteBlob> km;
  // `out` is only filled after both maps are read, so a failed read leaves it unchanged.
  if (Get(kKMMap, {"kmkey", "kmcert"}, km) != 0) return -1;
  out->signCert = std::move(sign[1]);
  out->signKey = std::move(key);
  // A key-management map with only one of its two files filled is not handed out.
  if (!km[0].empty() && !km[1].empty()) {
    out->kmKey = std::move(km[0]);
    out->kmCert = std::move(km[1]);
  }
  return 0;
}

int CSmartCardStore::DeleteCert(CCertContext* entry, const DiskFileOps*) {
  if (pin_.empty()) return -1;
  const CByteBlob empty;
  // Both maps are cleared by writing every file empty. The context leaves the list only when both
  // writes succeed.
  if (Put(kSignMap, {"signkey", "signcert", "dn", "emp01"}, {&empty, &empty, &empty, &empty}) != 0 ||
      Put(kKMMap, {"kmkey", "kmcert"}, {&empty, &empty}) != 0)
    return -1;
  if (entry) RemoveContext(entry);
  return 0;
}

int CSmartCardStore::ChangeKeyPassword(CCertContext*, const char* oldPassword, const char* newPassword,
                                       const DiskFileOps*) {
  if (pin_.empty()) return -1;
  std::vector<CByteBlob> sign, km;
  if (Get(kSignMap, {"signkey"}, sign) != 0 || sign[0].empty()) return -1;
  if (Get(kKMMap, {"kmkey"}, km) != 0) return -1;
  // Both keys are re-encrypted before either is written: a pair never ends
  // up under two passwords.
  CByteBlob new_sign, new_km;
  // A failed re-encryption returns its own code before anything is written.
  if (int rc = certpick::ReencryptPrivateKey(cryptoSvc(), oldPassword, newPassword, &sign[0], &new_sign)) return rc;
  if (!km[0].empty())
    if (int rc = certpick::ReencryptPrivateKey(cryptoSvc(), oldPassword, newPassword, &km[0], &new_km)) return rc;
  if (!Fits(new_sign) || !Fits(new_km)) return -1;
  if (Put(kSignMap, {"signkey"}, {&new_sign}) != 0) return -1;
  if (!km[0].empty() && Put(kKMMap, {"kmkey"}, {&new_km}) != 0) {
    // The old signing key is put back when the key-management write fails, so both keys stay under
    // the old password.
    Put(kSignMap, {"signkey"}, {&sign[0]});
    return -1;
  }
  return 0;
}
