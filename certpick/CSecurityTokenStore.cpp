/*
 * Serves one token driver through the certificate store interface. Init copies the driver record
 * through SetParam and loads its library through the module manager. Enumerate opens or reuses a
 * session on the requested slot and turns each certificate the core lists into a context. The
 * other calls pass the store's module and session handles to the crypto core. The store holds one
 * module reference from Init and at most one session reference, and ReleaseReferences gives them
 * back in that order, session first.
 */
#include "CSecurityTokenStore.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include <p11-kit/pkcs11.h>

#include "CPKCS11Managers.h"
#include "CVXTCryptSvc.h"
#include "Cp949.h"

namespace {

constexpr int kType = media::kSecurityToken;
// More extra texts than any driver has are taken as a broken record.
constexpr int32_t kMaxExtras = 256;

template <size_t N>
void CopyText(char (&field)[N], std::string_view text) {
  // At most N-1 bytes are copied, cut at a character boundary by cp949::CutOnCharBoundary, and the
  // rest is zero-filled, so the field is always terminated.
  const size_t n = cp949::CutOnCharBoundary(text, N - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}

// The token's label as the library reports it, without its blank padding;
// empty when the library cannot say.
std::string TokenLabel(P11Module module, unsigned long slot) {
  // The module handle is used as a dlopen handle to reach the library's own function list
  // directly, not through the core.
  auto get_list = reinterpret_cast<CK_C_GetFunctionList>(dlsym(module, "C_GetFunctionList"));
  CK_FUNCTION_LIST* functions = nullptr;
  CK_TOKEN_INFO info{};
  if (!get_list || get_list(&functions) != CKR_OK || !functions || !functions->C_GetTokenInfo ||
      functions->C_GetTokenInfo(slot, &info) != CKR_OK)
    return {};
  // The PKCS#11 label is a fixed 32-byte field padded with blanks; a label "Bank" followed by 28
  // blanks gives n = 4.
  size_t n = sizeof info.label;
  while (n > 0 && (info.label[n - 1] == ' ' || info.label[n - 1] == '\t' || info.label[n - 1] == '\0')) --n;
  return cp949::FromUtf8(std::string_view(reinterpret_cast<const char*>(info.label), n));
}

}  // namespace

CSecurityTokenStore::~CSecurityTokenStore() { Reset(); }

int CSecurityTokenStore::Init(CVXTCryptSvc* service, uint32_t caMask, const void* driverRecord) {
  if (!service) return -1;
  CCertStoreObject::Init(service, caMask, driverRecord);
  // With a null record, Init keeps the record an earlier SetParam stored.
  if (driverRecord) SetParam(3, driverRecord);
  if (!record_) return -1;
  // A store opened again for another driver gives back what it held.
  ReleaseReferences();
  p11Module_ = CPKCS11ModuleManager::Instance().LoadModule(record_->library);
  return p11Module_ ? 0 : -1;
}

int CSecurityTokenStore::SetParam(int kind, const void* value) {
  if (!value) return -1;
  if (kind == 0 || kind == 3) {
    const auto* given = static_cast<const P11DriverRecord*>(value);
    auto copy = std::unique_ptr<P11DriverRecord>(new (std::nothrow) P11DriverRecord);
    if (!copy) return -1;
    // The whole record is copied, then the library path is forced to end in a NUL, and the extra
    // list is redirected below to storage the store owns.
    std::memcpy(copy.get(), given, sizeof *copy);
    copy->library[sizeof copy->library - 1] = '\0';
    std::vector<std::array<char, 260>> extras;
    // A null list or a count of 0 or less gives no extras; a count of 300 is cut to 256.
    const int32_t n = given->extra && given->extraCount > 0 ? std::min(given->extraCount, kMaxExtras) : 0;
    for (int32_t i = 0; i < n; ++i) {
      std::array<char, 260> text{};
      // Each text is cut to 259 characters; the zeroed array keeps it terminated, and a null entry
      // stays an empty text.
      if (given->extra[i]) std::strncpy(text.data(), given->extra[i], text.size() - 1);
      extras.push_back(text);
    }
    // The pointer array is rebuilt only after extras_ holds its final texts, because it points
    // into that vector's elements.
    extras_ = std::move(extras);
    extraPointers_.clear();
    for (auto& text : extras_) extraPointers_.push_back(text.data());
    copy->extraCount = n;
    copy->extra = extraPointers_.empty() ? nullptr : extraPointers_.data();
    record_ = std::move(copy);
    return 0;
  }
  if (kind == 2) {
    const auto login = CORE_ENTRY(cryptoSvc(), QXLoginToTokenWithSessionID);
    if (!login) return -1;
    // Uses the session Enumerate opened; before any listing the session handle is 0.
    return login(kType, p11Module_, static_cast<const char*>(value), p11Session_);
  }
  return -1;
}

int CSecurityTokenStore::Logout() {
  const auto logout = CORE_ENTRY(cryptoSvc(), QXLogoutFromToken);
  return logout ? logout(kType, p11Module_, p11Session_) : -1;
}

int CSecurityTokenStore::SlotCount() {
  const auto slots = CORE_ENTRY(cryptoSvc(), QXGetSlotList);
  int count = 0;
  if (!p11Module_ || !slots || slots(kType, p11Module_, nullptr, &count) != 0) return -1;
  return count;
}

int CSecurityTokenStore::IsAvailable() { return cryptoSvc() && p11Module_ && SlotCount() > 0 ? 1 : 0; }

int CSecurityTokenStore::GetSlotCount() { return SlotCount(); }

int CSecurityTokenStore::GetSlotInfo(int index, TokenSlotInfo* out) {
  const int count = SlotCount();
  if (!out || count <= 0 || index < 0 || index >= count) return -1;
  std::vector<P11SlotRecord> slots;
  try {
    slots.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // filled goes in as the buffer's capacity and comes back as the number of slots the core wrote.
  int filled = count;
  const auto list = CORE_ENTRY(cryptoSvc(), QXGetSlotList);
  // The token may have gone since the count: the index is checked again.
  if (!list || list(kType, p11Module_, slots.data(), &filled) != 0 || index >= filled) return -1;
  const P11SlotRecord& slot = slots[static_cast<size_t>(index)];
  std::memset(out, 0, sizeof *out);
  out->slotId = slot.slotId;
  out->value = slot.flags;
  CopyText(out->description, std::string_view(slot.description, strnlen(slot.description, sizeof slot.description)));
  // The label comes from the library itself and stays empty when it cannot be read.
  CopyText(out->label, TokenLabel(p11Module_, slot.slotId));
  return 0;
}

int CSecurityTokenStore::Enumerate(int slotId) {
  // Earlier contexts are dropped first, so a failure before the loop leaves the store with none.
  ClearContexts();
  if (!p11Module_) return -1;
  if (SlotCount() <= 0) return 0;
  // The slot goes through uint32_t, so -1 becomes 4294967295.
  const unsigned long slot = static_cast<uint32_t>(slotId);
  // A session belongs to its slot: listing another slot takes that slot's.
  if (p11Session_ && sessionSlot_ != slot) {
    CPKCS11SessionManager::Instance().Release(kType, p11Module_, p11Session_);
    p11Session_ = 0;
  }
  if (!p11Session_) {
    p11Session_ = CPKCS11SessionManager::Instance().OpenSession(p11Module_, slot);
    if (!p11Session_) return -1;
    sessionSlot_ = slot;
  }
  const auto all_certs = CORE_ENTRY(cryptoSvc(), QXGetAllCertsInToken);
  int count = 0;
  // A first call with no buffer gets the certificate count; a negative count is refused.
  if (!all_certs || all_certs(kType, p11Module_, p11Session_, nullptr, &count) != 0 || count < 0) return -1;
  std::vector<TokenCertRecord> records;
  try {
    records.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    // Nothing stale stays behind a failed listing.
    CPKCS11SessionManager::Instance().Release(kType, p11Module_, p11Session_);
    p11Session_ = 0;
    return -1;
  }
  // The second call is skipped for an empty token; count comes back as the number written, and the
  // vector is cut to it.
  if (count > 0 && all_certs(kType, p11Module_, p11Session_, records.data(), &count) != 0) return -1;
  records.resize(static_cast<size_t>(count));
  for (const TokenCertRecord& r : records) {
    // A record whose length lies outside its cert field stops the listing with -1, and the
    // contexts added before it stay.
    if (r.certLength < 0 || r.certLength > static_cast<int32_t>(sizeof r.cert)) return -1;
    CCertContext context(cryptoSvc());
    CByteBlob bytes;
    if (bytes.Assign(r.certLength, r.cert)) context.SetCertificate(&bytes, 1);
    const std::string subject(r.subjectDN, strnlen(r.subjectDN, sizeof r.subjectDN));
    const std::string label(r.label, strnlen(r.label, sizeof r.label));
    context.SetTokenInfo(subject.c_str(), label.c_str());
    // The context holds the library and the session as every copy will:
    // one module reference and one session reference.
    context.p11Module = p11Module_;
    CPKCS11ModuleManager::Instance().AddRef(p11Module_);
    context.p11Session = p11Session_;
    CPKCS11SessionManager::Instance().AddRef(p11Module_, p11Session_);
    AddContext(context);
  }
  return 0;
}

int CSecurityTokenStore::DeleteCert(CCertContext* entry, const DiskFileOps*) {
  const auto remove = CORE_ENTRY(cryptoSvc(), QXDeleteKeyAndCertInToken);
  if (!entry || !remove) return -1;
  const auto sdn = entry->paths.find("SDN");
  // The certificate is named by its "SDN" path, or by an empty text when the context has none; the
  // context leaves the list only when the core reports success.
  const int rc = remove(kType, p11Module_, p11Session_, 0, sdn == entry->paths.end() ? "" : sdn->second.c_str());
  if (rc == 0) RemoveContext(entry);
  return rc;
}

int CSecurityTokenStore::SaveCertAndKey(const CCertKeySet& set, const DiskFileOps*, const char* keyPassword) {
  const auto save = CORE_ENTRY(cryptoSvc(), QXSaveKeyAndCertToToken);
  if (!keyPassword || !save) return -1;
  return save(kType, p11Module_, p11Session_, 0, keyPassword, set.signCert.data, set.signCert.length,
              set.signKey.data, set.signKey.length, set.kmCert.data, set.kmCert.length, set.kmKey.data,
              set.kmKey.length);
}

void CSecurityTokenStore::ReleaseReferences() {
  if (p11Module_) {
    // The session goes first, while the module reference still keeps the library loaded.
    if (p11Session_) CPKCS11SessionManager::Instance().Release(kType, p11Module_, p11Session_);
    CPKCS11ModuleManager::Instance().Release(p11Module_, kType);
  }
  p11Session_ = 0;
  p11Module_ = nullptr;
}

void CSecurityTokenStore::Reset() {
  record_.reset();
  extras_.clear();
  extraPointers_.clear();
  ReleaseReferences();
  CCertStoreObject::Reset();
}
