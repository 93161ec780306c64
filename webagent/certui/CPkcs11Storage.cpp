/*
 * Keeps one signing pair and an optional key-management pair as private CKO_DATA objects on the
 * first slot that holds a token, through the function table of a PKCS#11 library that is loaded at
 * run time. Open loads the library and calls C_Initialize. Each operation then runs Begin (PIN
 * prompt when needed, C_OpenSession, C_Login), does its object work and calls End (logout when
 * logged in here, then close the session). Writes create every new object before they destroy the
 * old ones. initialisedHere_ and loggedInHere_ record what this object started, so Close and End
 * undo only that.
 */
#include "CPkcs11Storage.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CPinDlg.h"
#include "CVXTCoreProvider.h"
#include "SecureWipe.h"
#include "internal/MediumLibrary.h"
#include "internal/Messages.h"

namespace {

// The four labels sit in one array so that DeleteCertKey and SaveCertKey can gather the handles
// under every label into one vector.
const char* const kLabels[] = {CPkcs11Storage::kSignKey, CPkcs11Storage::kSignCert, CPkcs11Storage::kKmKey,
                               CPkcs11Storage::kKmCert};

// Allocates one zeroed byte beyond the data, so an empty vector still gives a non-null buffer and
// each copy is followed by a zero byte. The buffers end up in a CertKeyBlob that ReleaseBlob hands
// to FreeCertKeyBlob.
unsigned char* CopyOut(const std::vector<unsigned char>& bytes) {
  auto* p = static_cast<unsigned char*>(std::calloc(bytes.size() + 1, 1));
  if (p && !bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  return p;
}

}  // namespace

// An object's application text and value, wiped when let go (keys are among
// them).
struct CPkcs11Storage::Object {
  std::vector<unsigned char> application;
  std::vector<unsigned char> value;
  // The bytes are wiped before the vectors release their memory, since `value` may hold a private
  // key.
  ~Object() {
    if (!application.empty()) SecureWipe(application.data(), application.size());
    if (!value.empty()) SecureWipe(value.data(), value.size());
  }
  std::string ApplicationText() const { return std::string(application.begin(), application.end()); }
};

CPkcs11Storage::CPkcs11Storage(const char* name, const char* libraryFile)
    : mediumName_(name), libraryFile_(libraryFile) {}

CPkcs11Storage::~CPkcs11Storage() { CPkcs11Storage::Close(); }

// dynamic_cast gives null when the provider is not the crypto core's, and SaveCertKey and
// ChangeKeyPassword then return -1.
CVXTCoreProvider* CPkcs11Storage::Core() const { return dynamic_cast<CVXTCoreProvider*>(provider); }

std::string CPkcs11Storage::LibraryPath() const { return certui::MediumLibraryPath(mediumName_, libraryFile_); }

int CPkcs11Storage::LoadTokenLibrary() {
  void* lib = certui::OpenMediumLibrary(LibraryPath());
  if (!lib) return -1;
  // C_GetFunctionList is the only symbol looked up; every other call goes through the returned
  // table.
  auto getList = reinterpret_cast<CK_C_GetFunctionList>(dlsym(lib, "C_GetFunctionList"));
  CK_FUNCTION_LIST* list = nullptr;
  // On any failure the library is closed again, so module and functions are either both set or
  // both null.
  if (!getList || getList(&list) != CKR_OK || !list) {
    dlclose(lib);
    return -1;
  }
  module = lib;
  functions = list;
  // typeName is filled only on success; it is the name the list entry carries.
  CopyField(typeName, mediumName_.c_str());
  return 0;
}

int CPkcs11Storage::Open(CCryptoProvider* given, int flags, void* value, const char* path) {
  if (!given || given->GetType() != 1) return -1;
  provider = given;
  // Only the PIN and option-text bits of `flags` are passed on; other bits are dropped.
  if (TakeOptions(flags & (kOptionPin | kOptionText), value, path, true) != 0) return -1;
  // A library loaded by an earlier Open is reused.
  if (!module && LoadTokenLibrary() != 0) return -1;
  if (!initialisedHere_) {
    // A library another part of this process initialised stays theirs to
    // finalise.
    initialisedHere_ = functions->C_Initialize(nullptr) == CKR_OK;
  }
  opened = 1;
  return 0;
}

int CPkcs11Storage::Close() {
  // End comes first, so that logout and session close still go through a loaded and initialised
  // library before it is finalised and unloaded.
  End();
  if (functions && initialisedHere_) functions->C_Finalize(nullptr);
  initialisedHere_ = false;
  if (module) dlclose(module);
  module = nullptr;
  functions = nullptr;
  pin.Wipe();
  typeName[0] = '\0';
  Reset();
  return 0;
}

int CPkcs11Storage::SetOption(int flags, void* value) {
  return TakeTokenOptions(flags, value);
}

void CPkcs11Storage::ClearList() {
  // Emptying the list also ends an open session and forgets the PIN, so the next operation asks
  // for it again.
  CKeyStorage::ClearList();
  if (session) {
    End();
    pin.Wipe();
  }
}

CK_RV CPkcs11Storage::FindToken(CK_SLOT_ID* slot) {
  CK_ULONG count = 0;
  // Two-call pattern: the first call with a null array gets the count, the second fills the array.
  // The count can change between the calls, so the vector is trimmed to what the second call
  // reports.
  CK_RV rv = functions->C_GetSlotList(CK_FALSE, nullptr, &count);
  if (rv != CKR_OK) return rv;
  std::vector<CK_SLOT_ID> slots(count);
  if (count && (rv = functions->C_GetSlotList(CK_FALSE, slots.data(), &count)) != CKR_OK) return rv;
  slots.resize(std::min<size_t>(count, slots.size()));
  for (CK_SLOT_ID id : slots) {
    CK_SLOT_INFO info{};
    if ((rv = functions->C_GetSlotInfo(id, &info)) != CKR_OK) return rv;
    // The first slot in list order with CKF_TOKEN_PRESENT wins. For example, with slots 0 and 1
    // and a token only in 1, slot 1 is returned. An error from C_GetSlotInfo ends the search with
    // that error.
    if (info.flags & CKF_TOKEN_PRESENT) {
      *slot = id;
      return CKR_OK;
    }
  }
  return CKR_TOKEN_NOT_PRESENT;
}

int CPkcs11Storage::LogIn() {
  if (!functions) return -1;
  // The library may have been finalised by its other user meanwhile.
  if (functions->C_Initialize(nullptr) == CKR_OK) initialisedHere_ = true;
  CK_SLOT_ID slot = 0;
  if (FindToken(&slot) != CKR_OK) return -1;
  if (functions->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session) != CKR_OK) {
    // Reset to 0 so that End and Begin treat the session as not open.
    session = 0;
    return -1;
  }
  // C_Login takes a non-const pointer, so the PIN is copied into a mutable string and the copy is
  // wiped right after the call.
  std::string given(pin.view());
  const CK_RV rv = functions->C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(given.data()), given.size());
  SecureWipe(given.data(), given.size());
  if (rv == CKR_OK) {
    loggedInHere_ = true;
    return 0;
  }
  // Another session of this process (the picker's) is logged in already.
  if (rv == CKR_USER_ALREADY_LOGGED_IN) return 0;
  // Asking again beats repeating a refused PIN until the token locks.
  pin.Wipe();
  return -1;
}

int CPkcs11Storage::Begin() {
  if (!functions) return -1;
  // The prompt appears only when no session is open and no PIN is kept. A cancelled prompt returns
  // -1 before the library is touched.
  if (!session && pin.empty() && AskPin(certui::Text(certui::Message::kTokenPin), &pin) != 0) return -1;
  if (session) return 0;
  if (LogIn() == 0) return 0;
  // Closes a session that LogIn may have opened before C_Login failed.
  End();
  return -1;
}

void CPkcs11Storage::End() {
  if (session && functions) {
    if (loggedInHere_) functions->C_Logout(session);
    functions->C_CloseSession(session);
  }
  loggedInHere_ = false;
  session = 0;
}

CK_RV CPkcs11Storage::FindLabelled(const char* label, std::vector<CK_OBJECT_HANDLE>* found) {
  CK_OBJECT_CLASS dataClass = CKO_DATA;
  // The search matches the data class and the exact label, so objects of other classes with the
  // same label are not found. Handles are appended to `found`, never replace it, so callers can
  // gather several labels into one vector.
  CK_ATTRIBUTE find[] = {{CKA_CLASS, &dataClass, sizeof dataClass},
                         {CKA_LABEL, const_cast<char*>(label), std::strlen(label)}};
  CK_RV rv = functions->C_FindObjectsInit(session, find, 2);
  if (rv != CKR_OK) return rv;
  for (;;) {
    CK_OBJECT_HANDLE object = 0;
    CK_ULONG n = 0;
    rv = functions->C_FindObjects(session, &object, 1, &n);
    // Fetches one handle per call, until the library returns none or reports an error.
    if (rv != CKR_OK || n == 0) break;
    found->push_back(object);
  }
  // The search is finalised even after an error, so the session can start the next search.
  functions->C_FindObjectsFinal(session);
  return rv;
}

CK_RV CPkcs11Storage::ReadObject(const char* label, Object* out) {
  std::vector<CK_OBJECT_HANDLE> found;
  CK_RV rv = FindLabelled(label, &found);
  if (rv != CKR_OK) return rv;
  // When a label has several objects, only the first one found is read.
  if (found.empty()) return CKR_OBJECT_HANDLE_INVALID;
  // First pass: null pValue asks only for the lengths; the buffers are sized from them and filled
  // by the second call.
  CK_ATTRIBUTE get[] = {{CKA_APPLICATION, nullptr, 0}, {CKA_VALUE, nullptr, 0}};
  if ((rv = functions->C_GetAttributeValue(session, found[0], get, 2)) != CKR_OK) return rv;
  // An attribute the token will not reveal, or a value longer than UINT32_MAX / 2, is refused
  // before any buffer is sized from it.
  if (get[0].ulValueLen == CK_UNAVAILABLE_INFORMATION || get[1].ulValueLen == CK_UNAVAILABLE_INFORMATION ||
      get[1].ulValueLen > UINT32_MAX / 2)
    return CKR_ATTRIBUTE_VALUE_INVALID;
  out->application.assign(get[0].ulValueLen, 0);
  out->value.assign(get[1].ulValueLen, 0);
  get[0].pValue = out->application.data();
  get[1].pValue = out->value.data();
  if ((rv = functions->C_GetAttributeValue(session, found[0], get, 2)) != CKR_OK) return rv;
  // The second call may report shorter lengths, so the buffers are only ever trimmed, never grown.
  out->application.resize(std::min<size_t>(get[0].ulValueLen, out->application.size()));
  out->value.resize(std::min<size_t>(get[1].ulValueLen, out->value.size()));
  return CKR_OK;
}

CK_RV CPkcs11Storage::CreateObject(const char* label, const std::string& application, const unsigned char* bytes,
                                   uint32_t length, CK_OBJECT_HANDLE* handle) {
  CK_OBJECT_CLASS dataClass = CKO_DATA;
  CK_BBOOL yes = CK_TRUE;
  // CKA_TOKEN keeps the object after the session ends; CKA_PRIVATE makes it visible only to a
  // logged-in user.
  CK_ATTRIBUTE make[] = {{CKA_CLASS, &dataClass, sizeof dataClass},
                         {CKA_TOKEN, &yes, sizeof yes},
                         {CKA_PRIVATE, &yes, sizeof yes},
                         {CKA_LABEL, const_cast<char*>(label), std::strlen(label)},
                         {CKA_APPLICATION, const_cast<char*>(application.data()), application.size()},
                         {CKA_VALUE, const_cast<unsigned char*>(bytes), length}};
  return functions->C_CreateObject(session, make, 6, handle);
}

CK_RV CPkcs11Storage::DestroyAll(const std::vector<CK_OBJECT_HANDLE>& handles) {
  // Every handle is tried even after a failure, and the last failing code is returned; an empty
  // list gives CKR_OK.
  CK_RV result = CKR_OK;
  for (CK_OBJECT_HANDLE h : handles) {
    const CK_RV rv = functions->C_DestroyObject(session, h);
    if (rv != CKR_OK) result = rv;
  }
  return result;
}

CK_RV CPkcs11Storage::ReplaceObjects(const std::vector<CK_OBJECT_HANDLE>& old, const std::string& application,
                                     const std::vector<NewObject>& objects) {
  std::vector<CK_OBJECT_HANDLE> made;
  for (const NewObject& o : objects) {
    CK_OBJECT_HANDLE h = 0;
    const CK_RV rv = CreateObject(o.label, application, o.bytes, o.length, &h);
    if (rv != CKR_OK) {
      // Removes the objects this call created, so the token keeps only the old set.
      DestroyAll(made);
      return rv;
    }
    made.push_back(h);
  }
  // The old set is destroyed only after every new object exists. A failed destroy is still
  // reported, although the new set is already written.
  return DestroyAll(old);
}

int CPkcs11Storage::ReadTexts(CertKeyText* out) {
  Object key, cert, km;
  // The signing key and certificate are required. The key-management key is not read for the text
  // form.
  if (ReadObject(kSignKey, &key) != CKR_OK || ReadObject(kSignCert, &cert) != CKR_OK) return -1;
  const std::string keyText = EncodeBase64Text(provider, key.value.data(), key.value.size());
  const std::string certText = EncodeBase64Text(provider, cert.value.data(), cert.value.size());
  if (keyText.empty() || certText.empty()) return -1;
  out->Set(CertKeyText::kSignKey, keyText.c_str());
  out->Set(CertKeyText::kSignCert, certText.c_str());
  // The key-management certificate is optional; when it cannot be read or encoded, it is simply
  // left out.
  if (ReadObject(kKmCert, &km) == CKR_OK) {
    const std::string kmText = EncodeBase64Text(provider, km.value.data(), km.value.size());
    if (!kmText.empty()) out->Set(CertKeyText::kKmCert, kmText.c_str());
  }
  return 0;
}

int CPkcs11Storage::LoadCertList() {
  if (Begin() != 0) return -1;
  CertKeyText texts;
  const int rc = ReadTexts(&texts);
  // The session ends before the entry is added, so building the list does not hold the login.
  End();
  if (rc != 0) return -1;
  return AddPairEntry(provider, texts, PairLocations::kByPair, typeName);
}

int CPkcs11Storage::ReadCertKeyText(int, CertKeyText* out) {
  if (!out || Begin() != 0) return -1;
  const int rc = ReadTexts(out);
  End();
  return rc;
}

int CPkcs11Storage::DeleteCertKey(int) {
  if (Begin() != 0) return -1;
  std::vector<CK_OBJECT_HANDLE> ours;
  CK_RV rv = CKR_OK;
  // All four labels are searched, and the first failing search stops the ones after it.
  for (const char* label : kLabels)
    if (rv == CKR_OK) rv = FindLabelled(label, &ours);
  // Nothing is destroyed when any search failed.
  if (rv == CKR_OK) rv = DestroyAll(ours);
  End();
  return rv == CKR_OK ? 0 : -1;
}

int CPkcs11Storage::SaveCertKey(const CertKeyBlob* blob) {
  if (!blob || !blob->signCert || !blob->signCertLength || !blob->signKey || !blob->signKeyLength) return -1;
  CVXTCoreProvider* core = Core();
  // The core derives the application text that is stored with every new object.
  if (!core || !core->core.QXGetCertPartialInfoFromCert) return -1;
  if (Begin() != 0) return -1;
  CoreBlock application(core);
  char* text = nullptr;
  int rc = core->core.QXGetCertPartialInfoFromCert(1, blob->signCert, static_cast<int>(blob->signCertLength), 5,
                                                   &text);
  application.bytes = reinterpret_cast<unsigned char*>(text);
  if (rc != 0 || !text) {
    End();
    return -1;
  }
  const std::string app(text);
  // What the token held before: it goes only once the new set is written.
  std::vector<CK_OBJECT_HANDLE> old;
  CK_RV rv = CKR_OK;
  for (const char* label : kLabels)
    if (rv == CKR_OK) rv = FindLabelled(label, &old);
  std::vector<NewObject> objects = {{kSignKey, blob->signKey, blob->signKeyLength},
                                    {kSignCert, blob->signCert, blob->signCertLength}};
  // The key-management pair is written only when all four of its fields are set. Otherwise its old
  // objects, gathered above, are still destroyed with the rest.
  if (blob->kmCert && blob->kmCertLength && blob->kmKey && blob->kmKeyLength) {
    objects.push_back({kKmKey, blob->kmKey, blob->kmKeyLength});
    objects.push_back({kKmCert, blob->kmCert, blob->kmCertLength});
  }
  if (rv == CKR_OK) rv = ReplaceObjects(old, app, objects);
  End();
  return rv == CKR_OK ? 0 : -1;
}

int CPkcs11Storage::ReadCertKey(int, CertKeyBlob* out) {
  if (!out || Begin() != 0) return -1;
  Object key, cert, kmKey, kmCert;
  int rc = -1;
  if (ReadObject(kSignKey, &key) == CKR_OK && ReadObject(kSignCert, &cert) == CKR_OK) {
    *out = CertKeyBlob();
    out->signKey = CopyOut(key.value);
    out->signKeyLength = static_cast<uint32_t>(key.value.size());
    out->signCert = CopyOut(cert.value);
    out->signCertLength = static_cast<uint32_t>(cert.value.size());
    // The key-management pair is copied only when both of its objects were read; one without the
    // other is left out.
    if (ReadObject(kKmKey, &kmKey) == CKR_OK && ReadObject(kKmCert, &kmCert) == CKR_OK) {
      out->kmKey = CopyOut(kmKey.value);
      out->kmKeyLength = static_cast<uint32_t>(kmKey.value.size());
      out->kmCert = CopyOut(kmCert.value);
      out->kmCertLength = static_cast<uint32_t>(kmCert.value.size());
    }
    // CopyOut returns null only when the allocation fails.
    rc = out->signKey && out->signCert ? 0 : -1;
    if (rc != 0) ReleaseBlob(out);
  }
  End();
  return rc;
}

void CPkcs11Storage::ReleaseBlob(CertKeyBlob* blob) { FreeCertKeyBlob(blob); }

int CPkcs11Storage::ChangeKeyPassword(int, const char* oldPassword, const char* newPassword) {
  CVXTCoreProvider* core = Core();
  if (!core || !core->core.QXChangePrivateKeyPassword || !oldPassword || !newPassword) return -1;
  // Equal passwords pass a null new password to the core, which then only checks the old one;
  // nothing is written.
  const bool checkOnly = std::strcmp(oldPassword, newPassword) == 0;
  if (Begin() != 0) return -1;
  Object sign, km;
  if (ReadObject(kSignKey, &sign) != CKR_OK) {
    End();
    return -1;
  }
  const bool hasKm = ReadObject(kKmKey, &km) == CKR_OK;
  CoreBlock newSign(core), newKm(core);
  // Both keys are re-protected in memory before either is written, so a wrong password changes
  // nothing on the token.
  int rc = core->core.QXChangePrivateKeyPassword(oldPassword, checkOnly ? nullptr : newPassword, sign.value.data(),
                                                 static_cast<int>(sign.value.size()), &newSign.bytes,
                                                 &newSign.length);
  if (rc == 0 && hasKm)
    rc = core->core.QXChangePrivateKeyPassword(oldPassword, checkOnly ? nullptr : newPassword, km.value.data(),
                                               static_cast<int>(km.value.size()), &newKm.bytes, &newKm.length);
  if (rc != 0) {
    lastError = rc;
    End();
    return -1;
  }
  if (checkOnly) {
    End();
    return 0;
  }
  // The new objects keep the application text of the key-management key when there is one, else
  // that of the signing key.
  const std::string app = hasKm ? km.ApplicationText() : sign.ApplicationText();
  // Tokens keep a data object's value read-only once made, so a key is
  // rewritten as a new object; the old ones go only when every new one is
  // written, so both keys answer to one password, or neither changes.
  std::vector<CK_OBJECT_HANDLE> old;
  // Only the key labels are gathered; the certificate objects stay as they are.
  CK_RV rv = FindLabelled(kSignKey, &old);
  if (rv == CKR_OK && hasKm) rv = FindLabelled(kKmKey, &old);
  std::vector<NewObject> objects = {{kSignKey, newSign.bytes, static_cast<uint32_t>(newSign.length)}};
  if (hasKm) objects.push_back({kKmKey, newKm.bytes, static_cast<uint32_t>(newKm.length)});
  if (rv == CKR_OK) rv = ReplaceObjects(old, app, objects);
  End();
  return rv == CKR_OK ? 0 : -1;
}

int CPkcs11Storage::IsMediumPresent() {
  if (!functions) return 0;
  // CKR_OK means the library was not initialised; it is then finalised again after the probe,
  // unless an Open has meanwhile recorded it as ours.
  const bool ours = functions->C_Initialize(nullptr) == CKR_OK;
  CK_SLOT_ID slot = 0;
  const bool present = FindToken(&slot) == CKR_OK;
  // Only a library we initialised just now is finalised again.
  if (ours && !initialisedHere_) functions->C_Finalize(nullptr);
  return present ? 1 : 0;
}
