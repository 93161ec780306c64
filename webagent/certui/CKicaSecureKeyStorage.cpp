/*
 * Stores one signing pair and an optional key-management pair on a secure key through a library
 * that Open loads once and binds by name with dlsym. The operations check each function pointer
 * they call for null before using it. The PIN is kept in `pin` between calls: NeedPin fills it,
 * and Get, Put and DeleteCertKey wipe it whenever the library answers KICA_ERR_PIN. Reads wrap
 * library buffers in LibraryPair, so any buffer not handed to the caller is released with the
 * library's own release, and ReleaseBlob frees the ones that were handed out. Close keeps the
 * library loaded; only the destructor unloads it.
 */
#include "CKicaSecureKeyStorage.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "CPinDlg.h"
#include "CVXTCoreProvider.h"
#include "internal/MediumLibrary.h"
#include "internal/Messages.h"

namespace {

// Used both as the name the library setting is looked up under and as the type name copied into
// typeName for the list entry.
constexpr const char* kTypeName = "SECURE_KEY_KICA";

// A pair the library handed out, released with its own release.
struct LibraryPair {
  // With a null release the destructor frees nothing; Get refuses to run without freeBuffer, so
  // pairs it fills always have one.
  explicit LibraryPair(decltype(&FreeSecureKeyKICA) release) : free(release) {}
  // Frees whatever pointers are still set; ReadCertKey nulls the ones it moves into a blob so they
  // are not released here.
  ~LibraryPair() {
    if (free) {
      free(key);
      free(cert);
    }
  }
  // Not copyable, so one buffer cannot be released by two pairs.
  LibraryPair(const LibraryPair&) = delete;
  LibraryPair& operator=(const LibraryPair&) = delete;
  // A pair counts only when both buffers are present and both lengths are positive; a half-filled
  // answer is treated as no pair.
  bool Has() const { return key && cert && keyLength > 0 && certLength > 0; }
  decltype(&FreeSecureKeyKICA) free;
  unsigned char* key = nullptr;
  unsigned char* cert = nullptr;
  int keyLength = 0;
  int certLength = 0;
};

}  // namespace

CKicaSecureKeyStorage::CKicaSecureKeyStorage() = default;

CKicaSecureKeyStorage::~CKicaSecureKeyStorage() {
  // The qualified call runs this class's Close, which wipes the PIN before the library is
  // unloaded.
  CKicaSecureKeyStorage::Close();
  if (module) dlclose(module);
}

// Null when the provider is not the crypto core's provider; ChangeKeyPassword treats that as
// failure.
CVXTCoreProvider* CKicaSecureKeyStorage::Core() const { return dynamic_cast<CVXTCoreProvider*>(provider); }

int CKicaSecureKeyStorage::Open(CCryptoProvider* given, int flags, void* value, const char* path) {
  if (!given || given->GetType() != 1) return -1;
  provider = given;
  // Only the PIN and text bits of flags are taken.
  if (TakeOptions(flags & (kOptionPin | kOptionText), value, path, true) != 0) return -1;
  // A reopen reuses the library and the bindings made by the first Open.
  if (!module) {
    void* lib = certui::OpenMediumLibrary(certui::MediumLibraryPath(kTypeName, "securekey_kica.dll"));
    if (!lib) return -1;
    module = lib;
    // Casts each dlsym result to the slot's own function-pointer type; a name the library lacks
    // leaves that slot null.
    auto bind = [lib](auto* slot, const char* name) {
      *slot = reinterpret_cast<std::remove_reference_t<decltype(*slot)>>(dlsym(lib, name));
    };
    bind(&setError, "SetErrorKICA");
    bind(&getEncKeyAndCert, "GetEncKeyAndCertFromSecureKeyKICA");
    bind(&putEncKeyAndCert, "PutEncKeyAndCertFromSecureKeyKICA");
    bind(&getCert, "GetCertFromSecureKeyKICA");
    bind(&freeBuffer, "FreeSecureKeyKICA");
    bind(&removeAllData, "RemoveAllDataKICA");
    bind(&getErrNum, "GetErrNumSecureKeyKICA");
    bind(&getErrMsg, "GetErrMsgSecureKeyKICA");
    bind(&getLastErrMsg, "GetLastErrMsgSecureKeyKICA");
  }
  CopyField(typeName, kTypeName);
  opened = 1;
  return 0;
}

int CKicaSecureKeyStorage::Close() {
  pin.Wipe();
  typeName[0] = '\0';
  Reset();
  return 0;
}

int CKicaSecureKeyStorage::SetOption(int flags, void* value) {
  return TakeTokenOptions(flags, value);
}

int CKicaSecureKeyStorage::NeedPin() {
  if (!pin.empty()) return 0;
  return AskPin(certui::Text(certui::Message::kTokenPin), &pin);
}

int CKicaSecureKeyStorage::Get(int kind, unsigned char** key, int* keyLength, unsigned char** cert,
                               int* certLength) {
  // freeBuffer is required as well, because the caller must release what the library returns.
  if (!getEncKeyAndCert || !freeBuffer) return -1;
  // Kind 0 is the signing pair and kind 1 the key-management pair, as ReadTexts and PutBlob use
  // them.
  const int rc = getEncKeyAndCert(pin.c_str(), key, keyLength, cert, certLength, kind);
  if (rc == KICA_ERR_PIN) pin.Wipe();
  if (rc != 0) lastError = rc;
  return rc;
}

int CKicaSecureKeyStorage::Put(int kind, const unsigned char* key, uint32_t keyLength, const unsigned char* cert,
                               uint32_t certLength) {
  // The library takes int lengths, so anything above INT32_MAX is refused rather than truncated.
  if (!putEncKeyAndCert || keyLength > INT32_MAX || certLength > INT32_MAX) return -1;
  const int rc = putEncKeyAndCert(pin.c_str(), key, static_cast<int>(keyLength), cert,
                                  static_cast<int>(certLength), kind);
  if (rc == KICA_ERR_PIN) pin.Wipe();
  if (rc != 0) lastError = rc;
  return rc;
}

int CKicaSecureKeyStorage::ReadTexts(CertKeyText* out) {
  LibraryPair sign(freeBuffer);
  // Reads with the kept PIN and never asks for one; a library error gives -1.
  if (Get(0, &sign.key, &sign.keyLength, &sign.cert, &sign.certLength) != 0) return -1;
  // No signing pair: the key holds no certificate.
  if (!sign.Has()) return 1;
  const std::string keyText = EncodeBase64Text(provider, sign.key, static_cast<uint32_t>(sign.keyLength));
  const std::string certText = EncodeBase64Text(provider, sign.cert, static_cast<uint32_t>(sign.certLength));
  // An empty encoding counts as failure; nothing has been set in out at this point.
  if (keyText.empty() || certText.empty()) return -1;
  out->Set(CertKeyText::kSignKey, keyText.c_str());
  out->Set(CertKeyText::kSignCert, certText.c_str());
  // The key-management pair is optional: a failed read or an empty pair leaves kKmCert unset and
  // still returns 0. Only its certificate is stored.
  LibraryPair km(freeBuffer);
  if (Get(1, &km.key, &km.keyLength, &km.cert, &km.certLength) == 0 && km.Has()) {
    const std::string kmText = EncodeBase64Text(provider, km.cert, static_cast<uint32_t>(km.certLength));
    if (!kmText.empty()) out->Set(CertKeyText::kKmCert, kmText.c_str());
  }
  return 0;
}

int CKicaSecureKeyStorage::LoadCertList() {
  if (NeedPin() != 0) return -1;
  CertKeyText texts;
  const int rc = ReadTexts(&texts);
  if (rc < 0) return -1;
  // A key with no signing pair adds no entry, and the current count is returned unchanged.
  if (rc > 0) return GetCount();
  return AddPairEntry(provider, texts, PairLocations::kByKind, typeName);
}

int CKicaSecureKeyStorage::ReadCertKeyText(int, CertKeyText* out) {
  if (!out) return -1;
  // ReadTexts' 1 (no signing pair) becomes -1, the same as an error.
  return ReadTexts(out) == 0 ? 0 : -1;
}

int CKicaSecureKeyStorage::DeleteCertKey(int) {
  // Removes both pairs at once; the index is ignored.
  if (NeedPin() != 0 || !removeAllData) return -1;
  const int rc = removeAllData(pin.c_str());
  if (rc == KICA_ERR_PIN) pin.Wipe();
  if (rc != 0) lastError = rc;
  return rc == 0 ? 0 : -1;
}

int CKicaSecureKeyStorage::PutBlob(const CertKeyBlob& blob) {
  if (Put(0, blob.signKey, blob.signKeyLength, blob.signCert, blob.signCertLength) != 0) return -1;
  // The key-management pair is written only when both of its lengths are non-zero.
  if (blob.kmKeyLength && blob.kmCertLength && Put(1, blob.kmKey, blob.kmKeyLength, blob.kmCert, blob.kmCertLength) != 0)
    return -1;
  return 0;
}

int CKicaSecureKeyStorage::SaveCertKey(const CertKeyBlob* blob) {
  // The signing parts are required. Key-management parts may be absent, but a length given without
  // its buffer is refused.
  if (!blob || !blob->signCert || !blob->signCertLength || !blob->signKey || !blob->signKeyLength) return -1;
  if ((blob->kmKeyLength && !blob->kmKey) || (blob->kmCertLength && !blob->kmCert)) return -1;
  if (NeedPin() != 0 || !removeAllData) return -1;
  // What the key held, so a failed save can put it back.
  CertKeyBlob old;
  // ReadCertKey calls NeedPin again, which returns at once because a PIN is now kept.
  if (ReadCertKey(0, &old) != 0) {
    if (pin.empty()) return -1;  // refused: nothing touched
    // Any other failed read, such as a key with no signing pair, leaves nothing to restore.
    old = CertKeyBlob();
  }
  removeAllData(pin.c_str());
  int rc = PutBlob(*blob);
  // Restoring is tried only while the PIN is still kept. A write that failed on a refused PIN has
  // already wiped it, and the key stays as that write left it.
  if (rc != 0 && !pin.empty()) {
    removeAllData(pin.c_str());
    if (old.signKey) PutBlob(old);
  }
  // Frees the old buffers in every case, including after they were written back.
  ReleaseBlob(&old);
  return rc;
}

int CKicaSecureKeyStorage::ReadCertKey(int, CertKeyBlob* out) {
  if (!out || NeedPin() != 0) return -1;
  // Both pairs are read before either is examined; if either read fails the whole call fails, and
  // the pairs release whatever was filled.
  LibraryPair sign(freeBuffer), km(freeBuffer);
  if (Get(0, &sign.key, &sign.keyLength, &sign.cert, &sign.certLength) != 0 ||
      Get(1, &km.key, &km.keyLength, &km.cert, &km.certLength) != 0)
    return -1;
  // An empty key has nothing to hand out: a failure, not an empty pair.
  if (!sign.Has()) return -1;
  *out = CertKeyBlob();
  out->signKey = sign.key;
  out->signKeyLength = static_cast<uint32_t>(sign.keyLength);
  out->signCert = sign.cert;
  out->signCertLength = static_cast<uint32_t>(sign.certLength);
  // Ownership passes to out, and nulling stops the pair's destructor from freeing these buffers.
  sign.key = sign.cert = nullptr;
  // Without a key-management pair those fields stay zero, and km releases any half-filled buffers.
  if (km.Has()) {
    out->kmKey = km.key;
    out->kmKeyLength = static_cast<uint32_t>(km.keyLength);
    out->kmCert = km.cert;
    out->kmCertLength = static_cast<uint32_t>(km.certLength);
    km.key = km.cert = nullptr;
  }
  return 0;
}

void CKicaSecureKeyStorage::ReleaseBlob(CertKeyBlob* blob) {
  if (!blob) return;
  if (freeBuffer) {
    for (const unsigned char* p : {blob->signCert, blob->signKey, blob->kmCert, blob->kmKey})
      freeBuffer(const_cast<unsigned char*>(p));
  }
  *blob = CertKeyBlob();
}

int CKicaSecureKeyStorage::ChangeKeyPassword(int, const char* oldPassword, const char* newPassword) {
  CVXTCoreProvider* core = Core();
  if (!core || !core->core.QXChangePrivateKeyPassword || !oldPassword || !newPassword) return -1;
  // When the passwords are equal, the core gets a null new password and nothing is written back.
  const bool checkOnly = std::strcmp(oldPassword, newPassword) == 0;
  CertKeyBlob read;
  // Reads both pairs, asking for the PIN when none is kept.
  if (ReadCertKey(0, &read) != 0) return -1;
  // The re-protected keys, released when these blocks leave scope.
  CoreBlock newSign(core), newKm(core);
  int rc = core->core.QXChangePrivateKeyPassword(oldPassword, checkOnly ? nullptr : newPassword, read.signKey,
                                                 static_cast<int>(read.signKeyLength), &newSign.bytes,
                                                 &newSign.length);
  // The key-management key is re-protected only after the signing key succeeded, so a wrong old
  // password is caught before anything is written.
  if (rc == 0 && read.kmKey)
    rc = core->core.QXChangePrivateKeyPassword(oldPassword, checkOnly ? nullptr : newPassword, read.kmKey,
                                               static_cast<int>(read.kmKeyLength), &newKm.bytes, &newKm.length);
  if (rc != 0) {
    lastError = rc;
    ReleaseBlob(&read);
    return -1;
  }
  int result = 0;
  if (!checkOnly) {
    // A failed signing write needs no undo, because the key-management pair has not been written
    // yet.
    if (Put(0, newSign.bytes, static_cast<uint32_t>(newSign.length), read.signCert, read.signCertLength) != 0) {
      result = -1;
    } else if (read.kmKey &&
               Put(1, newKm.bytes, static_cast<uint32_t>(newKm.length), read.kmCert, read.kmCertLength) != 0) {
      // Both keys answer to one password, or neither changes.
      Put(0, read.signKey, read.signKeyLength, read.signCert, read.signCertLength);
      result = -1;
    }
  }
  ReleaseBlob(&read);
  return result;
}

int CKicaSecureKeyStorage::GetMediumErrorText(const char** text) {
  if (!text) return -1;
  // The 256 bytes start zeroed and at most 255 are copied, so the last byte always stays zero.
  // Without a message, or without the function, the text is empty.
  auto* out = static_cast<char*>(std::calloc(256, 1));
  *text = out;
  if (out && getLastErrMsg) {
    if (const char* message = getLastErrMsg(0)) std::strncpy(out, message, 255);
  }
  return 0;
}
