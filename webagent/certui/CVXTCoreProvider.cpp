/*
 * Loads the crypto core's shared library at run time and wraps its entry points. Each wrapper
 * returns -1 when its symbol was not found, so a partly bound library fails one call at a time
 * rather than at Load. Buffers the core allocates pass through Deliver, which copies them into the
 * caller's DataBuffer and then wipes and frees the core's block. Profile-based operations turn
 * either a bare profile name (NamedProfile) or a private profile written for one CCertItem
 * (EntryProfile) into a path, and then share one *At routine. A password kept by SetPassword goes
 * to the signing calls and into the develop block; Unload clears the bindings and wipes it.
 */
#include "CVXTCoreProvider.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "SecureWipe.h"
#include "WinPath.h"
#include "internal/PrivateProfile.h"

using certui::PrivateProfile;

CVXTCoreProvider::CVXTCoreProvider() = default;

CVXTCoreProvider::~CVXTCoreProvider() { Unload(); }

int CVXTCoreProvider::Load() {
  // A second Load on a loaded module returns 0 without binding the symbols again.
  if (module_) return 0;
  module_ = OpenLibrary("libVXTCore.so");
  if (!module_) return -1;
// Runs one dlsym for each function in VXTCORE_PROVIDER_FUNCTIONS. A symbol that is not found
// leaves its member null rather than failing Load.
#define VXTCORE_PROVIDER_BIND(name) core.name = reinterpret_cast<decltype(core.name)>(dlsym(module_, #name));
  VXTCORE_PROVIDER_FUNCTIONS(VXTCORE_PROVIDER_BIND)
#undef VXTCORE_PROVIDER_BIND
  return 0;
}

int CVXTCoreProvider::Unload() {
  // The pointers are cleared before the library is closed, so none is left pointing into the
  // closed module.
  core = Functions{};
  CloseLibrary(module_);
  // The kept password is wiped here so it does not outlive the loaded core.
  password_.Wipe();
  has_password_ = false;
  return 0;
}

void CVXTCoreProvider::SetPassword(const char* text) {
  if (text) {
    password_.Assign(text);
  } else {
    password_.Wipe();
  }
  // A null text means no password, and Password() then returns null. An empty text is kept as "",
  // so Password() returns "" while PasswordBlock treats it as if none were kept.
  has_password_ = text != nullptr;
}

void CVXTCoreProvider::Release(void* block) {
  // Does nothing when either the block or the QXFree binding is null.
  if (block && core.QXFree) core.QXFree(block);
}

int CVXTCoreProvider::Deliver(int rc, unsigned char* block, int length, DataBuffer* output) {
  if (rc != 0) {
    Release(block);
    return -1;
  }
  // Counts as copied only with a non-null output, a length of zero or more, and a successful
  // Assign. With a length of -1, for example, the call returns -1, yet the block is still wiped
  // and freed.
  const bool copied = output && length >= 0 && output->Assign(block, static_cast<size_t>(length));
  if (block) {
    // The block is wiped before it is freed, so its contents do not linger in freed memory. A
    // negative length wipes 0 bytes.
    SecureWipe(block, static_cast<size_t>(length > 0 ? length : 0));
    if (core.QXFree) core.QXFree(block);
  }
  return copied ? 0 : -1;
}

bool CVXTCoreProvider::NamedProfile(const char* name, std::string* path) const {
  path->clear();
  // A null or empty name succeeds with an empty path, which the *At routine then passes to the
  // core.
  if (!name || !*name) return true;
  // A bare file name: no folder, drive or parent may steer the core to a
  // profile outside the program's profile folder.
  if (!certui::IsBareFileName(name)) return false;
  std::string joined = std::string(kProfileFolder) + "\\" + name;
  // A joined path of 260 characters or more is refused rather than cut.
  if (joined.size() > 259) return false;
  *path = std::move(joined);
  return true;
}

bool CVXTCoreProvider::PasswordBlock(const char* given, char (&block)[256]) const {
  // The zeroed block supplies both the NUL after the given text and the final terminator.
  std::memset(block, 0, sizeof block);
  const std::string_view text = given ? given : "";
  if (password_.empty()) {
    // With no kept password the given text is cut to 255 bytes, so byte 255 stays NUL. A 300-byte
    // text, for example, keeps its first 255 bytes.
    std::memcpy(block, text.data(), std::min<size_t>(text.size(), 255));
    return true;
  }
  // The given text, a NUL, then the password: refused rather than cut when
  // they do not fit, so that no half password reaches the core.
  if (text.size() + 1 + password_.size() > 255) return false;
  // Example: a 10-byte text and a 20-byte password give the text at 0..9, a NUL at 10 and the
  // password at 11..30. A 240-byte text with that password needs 261 bytes and is refused.
  std::memcpy(block, text.data(), text.size());
  std::memcpy(block + text.size() + 1, password_.c_str(), password_.size());
  return true;
}

std::string CVXTCoreProvider::GetErrorText(int code) {
  if (!core.QXGetErrorMsg) return {};
  const char* text = core.QXGetErrorMsg(code);
  return text ? text : "";
}

int CVXTCoreProvider::GetErrorCode() {
  // Returns -1 when unbound. Otherwise it returns the core's code, or 0 if the core leaves it
  // unset.
  if (!core.QXGetErrorNum) return -1;
  int code = 0;
  core.QXGetErrorNum(&code);
  return code;
}

int CVXTCoreProvider::Init(const char* configPath) {
  if (!core.QXInit) return -1;
  // A given config path is converted to the host form and must be readable. The core still
  // receives the original text, not the converted one.
  if (configPath && *configPath) {
    const std::string host = winpath::ToHost(configPath);
    if (host.empty() || access(host.c_str(), R_OK) != 0) return -1;
  }
  // A core that is not ready fails every later call: say so here.
  return core.QXInit(configPath && *configPath ? configPath : nullptr) == 0 ? 0 : -1;
}

int CVXTCoreProvider::FreeBuffer(void* p) {
  // Returns 0 even when QXFree is unbound.
  if (core.QXFree) core.QXFree(p);
  return 0;
}

int CVXTCoreProvider::DecryptFile(int a, const char* key, const char* in, const char* out) {
  // The key's length comes from strlen, so a key stops at its first NUL byte.
  if (!core.QXDecryptFile || !key) return -1;
  return core.QXDecryptFile(a, 0, reinterpret_cast<const unsigned char*>(key), static_cast<int>(std::strlen(key)), in,
                            out);
}

int CVXTCoreProvider::EncryptFile(int a, const char* key, const char* in, const char* out) {
  if (!core.QXEncryptFile || !key) return -1;
  return core.QXEncryptFile(a, 0, reinterpret_cast<const unsigned char*>(key), static_cast<int>(std::strlen(key)), in,
                            out);
}

// The trailing int is ignored.
int CVXTCoreProvider::ExportPfx(const char* a, const char* b, const char* c, DataBuffer* d, int) {
  if (!core.QXExportPfx) return -1;
  unsigned char* out = nullptr;
  int length = 0;
  const int status = core.QXExportPfx(a, b, c, &out, &length);
  return Deliver(status, out, length, d);
}

int CVXTCoreProvider::ImportPfx(const DataBuffer* a, const char* b, const char* c, const char* d, int) {
  // The buffer's length is narrowed to int for the core.
  if (!core.QXImportPfx || !a) return -1;
  return core.QXImportPfx(a->data(), static_cast<int>(a->length()), b, c, d);
}

// The void* argument is unused.
int CVXTCoreProvider::CGIKeyRecovery(const char* a, const char* b, const char* c, void*, DataBuffer* output) {
  if (!core.QXCGIKeyRecovery) return -1;
  unsigned char* out = nullptr;
  int length = 0;
  const int status = core.QXCGIKeyRecovery(a, b, c, &out, &length);
  return Deliver(status, out, length, output);
}

int CVXTCoreProvider::DecryptDataFile(const char* a, const char* b, const char* c, int d) {
  // The core's result is passed through unchanged rather than folded into 0 or -1.
  return core.QXDecryptDataFile ? core.QXDecryptDataFile(0, a, b, c, d) : -1;
}

int CVXTCoreProvider::EncryptDataFile(const char* a, const char* b, const char* c, int d, int e) {
  return core.QXEncryptDataFile ? core.QXEncryptDataFile(a, 0, b, c, d, e) : -1;
}

// ---- operations with a profile ----
//
// Each has a named form (a profile of the program's folder) and a form with
// an entry (a private profile written for the one call); both end in the
// same call of the core with the profile's path.

namespace {

// The path of a private profile written for the entry, or none.
bool EntryProfile(const CCertItem* entry, int kind, int flags, std::unique_ptr<PrivateProfile>* out) {
  // A null entry fails and leaves *out untouched.
  if (!entry) return false;
  *out = std::make_unique<PrivateProfile>(entry, kind, flags);
  // The profile object belongs to *out even when it is not ok, and callers hold it until the core
  // call returns, because the path they pass comes from it.
  return (*out)->ok();
}

}  // namespace

const char* CVXTCoreProvider::Password() const { return has_password_ ? password_.c_str() : nullptr; }

int CVXTCoreProvider::SignAt(const char* path, int a, int b, DataBuffer* output) {
  if (!core.QXSign) return -1;
  unsigned char* out = nullptr;
  int length = 0;
  // The input and text form come from the provider's current state, not from the arguments. b goes
  // before the password and a after it.
  const int rc = core.QXSign(path, textForm, b, Password(), a, InputData(), InputLength(), &out, &length);
  return Deliver(rc, out, length, output);
}

int CVXTCoreProvider::VerifyAt(const char* path, int a, const DataBuffer* signature, DataBuffer* output) {
  if (!core.QXVerify || !signature) return -1;
  unsigned char* out = nullptr;
  int length = 0;
  const int rc = core.QXVerify(path, textForm, a, InputData(), InputLength(), signature->data(),
                               static_cast<int>(signature->length()), &out, &length);
  return Deliver(rc, out, length, output);
}

int CVXTCoreProvider::EnvelopAt(const char* path, DataBuffer* output) {
  if (!core.QXEnvelop) return -1;
  unsigned char* out = nullptr;
  int length = 0;
  const int rc = core.QXEnvelop(path, textForm, InputData(), InputLength(), &out, &length);
  return Deliver(rc, out, length, output);
}

int CVXTCoreProvider::DevelopAt(const char* path, const char* password, DataBuffer* output) {
  if (!core.QXDevelop) return -1;
  char block[256];
  int rc = -1;
  // A refused block leaves rc at -1 without calling the core. The wipe below runs either way,
  // since the block may hold the password.
  if (PasswordBlock(password, block)) {
    unsigned char* out = nullptr;
    int length = 0;
    const int status = core.QXDevelop(path, textForm, block, InputData(), InputLength(), &out, &length);
    rc = Deliver(status, out, length, output);
  }
  SecureWipe(block, sizeof block);
  return rc;
}

int CVXTCoreProvider::EnvelopSessionAt(const char* path, DataBuffer* output, int a) {
  if (!core.QXEnvelopSession) return -1;
  unsigned char* out = nullptr;
  int length = 0;
  const int rc = core.QXEnvelopSession(path, textForm, InputData(), InputLength(), &out, &length, a);
  return Deliver(rc, out, length, output);
}

int CVXTCoreProvider::EnvelopFileAt(const char* path, const char* a, const char* b) {
  // Folds the core's result into 0 or -1.
  return core.QXEnvelopFile && core.QXEnvelopFile(path, 0, a, b) == 0 ? 0 : -1;
}

int CVXTCoreProvider::SignFileAt(const char* path, int a, int b, const char* c, const char* d) {
  // As in SignAt, b goes before the password and a after it.
  return core.QXSignFile && core.QXSignFile(path, 0, b, Password(), a, c, d) == 0 ? 0 : -1;
}

int CVXTCoreProvider::Sign(const char* profile, int a, int b, DataBuffer* output) {
  std::string path;
  return NamedProfile(profile, &path) ? SignAt(path.c_str(), a, b, output) : -1;
}

int CVXTCoreProvider::SignWithEntry(CCertItem* entry, int a, int b, DataBuffer* output) {
  std::unique_ptr<PrivateProfile> own;
  // An entry profile of the sign kind with the time check. A null entry or a failed profile gives
  // -1 without calling the core.
  return EntryProfile(entry, kProfileSign, kProfileTimeCheck, &own) ? SignAt(own->path(), a, b, output) : -1;
}

int CVXTCoreProvider::Verify(const char* profile, int a, const DataBuffer* signature, DataBuffer* output) {
  std::string path;
  return NamedProfile(profile, &path) ? VerifyAt(path.c_str(), a, signature, output) : -1;
}

int CVXTCoreProvider::VerifyWithOptions(int flags, int a, const DataBuffer* signature, DataBuffer* output) {
  // The checks go to the core in a profile of their own.
  const PrivateProfile options(nullptr, -1, flags);
  return options.ok() ? VerifyAt(options.path(), a, signature, output) : -1;
}

int CVXTCoreProvider::Envelop(const char* profile, DataBuffer* output) {
  std::string path;
  return NamedProfile(profile, &path) ? EnvelopAt(path.c_str(), output) : -1;
}

int CVXTCoreProvider::EnvelopWithEntry(CCertItem* entry, DataBuffer* output) {
  std::unique_ptr<PrivateProfile> own;
  return EntryProfile(entry, kProfileEnvelop, kProfileTimeCheck, &own) ? EnvelopAt(own->path(), output) : -1;
}

int CVXTCoreProvider::Develop(const char* profile, const char* password, DataBuffer* output) {
  std::string path;
  return NamedProfile(profile, &path) ? DevelopAt(path.c_str(), password, output) : -1;
}

int CVXTCoreProvider::DevelopWithEntry(CCertItem* entry, const char* password, DataBuffer* output) {
  std::unique_ptr<PrivateProfile> own;
  return EntryProfile(entry, kProfileDevelop, kProfileTimeCheck, &own) ? DevelopAt(own->path(), password, output)
                                                                       : -1;
}

int CVXTCoreProvider::EnvelopSession(const char* profile, DataBuffer* output, int a) {
  std::string path;
  return NamedProfile(profile, &path) ? EnvelopSessionAt(path.c_str(), output, a) : -1;
}

int CVXTCoreProvider::EnvelopSessionWithEntry(CCertItem* entry, DataBuffer* output, int a) {
  std::unique_ptr<PrivateProfile> own;
  return EntryProfile(entry, kProfileEnvelop, kProfileTimeCheck, &own) ? EnvelopSessionAt(own->path(), output, a)
                                                                       : -1;
}

int CVXTCoreProvider::EnvelopFile(const char* profile, const char* a, const char* b) {
  std::string path;
  return NamedProfile(profile, &path) ? EnvelopFileAt(path.c_str(), a, b) : -1;
}

int CVXTCoreProvider::EnvelopFileWithEntry(CCertItem* entry, const char* a, const char* b) {
  std::unique_ptr<PrivateProfile> own;
  return EntryProfile(entry, kProfileEnvelop, kProfileTimeCheck, &own) ? EnvelopFileAt(own->path(), a, b) : -1;
}

int CVXTCoreProvider::SignFile(const char* profile, int a, int b, const char* c, const char* d) {
  std::string path;
  return NamedProfile(profile, &path) ? SignFileAt(path.c_str(), a, b, c, d) : -1;
}

int CVXTCoreProvider::SignFileWithEntry(CCertItem* entry, int a, int b, const char* c, const char* d) {
  std::unique_ptr<PrivateProfile> own;
  return EntryProfile(entry, kProfileSign, kProfileTimeCheck, &own) ? SignFileAt(own->path(), a, b, c, d) : -1;
}

// Signing and enveloping take the given profile name, or with an entry that
// entry's profile as this call's own file rather than one under the shared
// name, which another page could be writing at the same time.
bool CVXTCoreProvider::SignAndEnvelopProfile(const char* profile, CCertItem* entry,
                                             std::unique_ptr<PrivateProfile>* own, std::string* path) const {
  // The named profile is checked even when an entry is given, so a bad name fails the call before
  // any private profile is written. With an entry, that entry's profile (with validation) replaces
  // the path.
  if (!NamedProfile(profile, path)) return false;
  if (!entry) return true;
  if (!EntryProfile(entry, kProfileSignAndEnvelop, kProfileValidation, own)) return false;
  *path = (*own)->path();
  return true;
}

int CVXTCoreProvider::SignAndEnvelop(const char* profile, CCertItem* entry, int a, DataBuffer* output) {
  std::unique_ptr<PrivateProfile> own;
  std::string path;
  // own and path stay alive across the core call that uses the path.
  if (!core.QXSignAndEnvelop || !SignAndEnvelopProfile(profile, entry, &own, &path)) return -1;
  unsigned char* out = nullptr;
  int length = 0;
  const int rc =
      core.QXSignAndEnvelop(path.c_str(), textForm, Password(), a, InputData(), InputLength(), &out, &length);
  return Deliver(rc, out, length, output);
}

int CVXTCoreProvider::SignAndEnvelopFile(const char* profile, CCertItem* entry, int a, const char* b,
                                         const char* c) {
  std::unique_ptr<PrivateProfile> own;
  std::string path;
  if (!core.QXSignAndEnvelopFile || !SignAndEnvelopProfile(profile, entry, &own, &path)) return -1;
  // Folds the core's result into 0 or -1.
  return core.QXSignAndEnvelopFile(path.c_str(), 0, Password(), a, b, c) == 0 ? 0 : -1;
}

// ---- ciphers, digests, random ----

int CVXTCoreProvider::Encrypt(int a, const char* key, DataBuffer* output) {
  if (!core.QXEncrypt || !key) return -1;
  unsigned char* out = nullptr;
  int length = 0;
  // As with the file ciphers, the key's length comes from strlen.
  const int rc = core.QXEncrypt(a, textForm, reinterpret_cast<const unsigned char*>(key),
                                static_cast<int>(std::strlen(key)), InputData(), InputLength(), &out, &length);
  return Deliver(rc, out, length, output);
}

int CVXTCoreProvider::Decrypt(int a, const char* key, DataBuffer* output) {
  if (!core.QXDecrypt || !key) return -1;
  unsigned char* out = nullptr;
  int length = 0;
  const int rc = core.QXDecrypt(a, textForm, reinterpret_cast<const unsigned char*>(key),
                                static_cast<int>(std::strlen(key)), InputData(), InputLength(), &out, &length);
  return Deliver(rc, out, length, output);
}

int CVXTCoreProvider::Hash(int algorithm, DataBuffer* output) {
  if (!core.QXHash) return -1;
  unsigned char* out = nullptr;
  int length = 0;
  const int status = core.QXHash(algorithm, textForm, InputData(), InputLength(), &out, &length);
  return Deliver(status, out, length, output);
}

int CVXTCoreProvider::Random(int length, DataBuffer* output) {
  // A negative length is refused before the core is called.
  if (!core.QXRandom || length < 0) return -1;
  unsigned char* out = nullptr;
  const int rc = core.QXRandom(0, textForm, length, &out);
  // In text form 1 the copied size is the strlen of the core's output; otherwise it is the
  // requested length. For example, 16 in binary form copies 16 bytes.
  const int size = rc == 0 && out && textForm == 1 ? static_cast<int>(std::strlen(reinterpret_cast<char*>(out)))
                                                   : length;
  return Deliver(rc, out, size, output);
}

// ---- certificates ----

int CVXTCoreProvider::GetCertInfo(int form, const DataBuffer* cert, CertFullInfo* record) {
  if (!core.QXGetCertFullInfoFromCert || !cert || !record) return -1;
  return core.QXGetCertFullInfoFromCert(form, cert->data(), static_cast<int>(cert->length()), record);
}

int CVXTCoreProvider::VerifyCert(int a, const DataBuffer* cert, int flags, const char* b) {
  if (!core.QXVerifyCert || !cert) return -1;
  // Bit 1 of flags becomes the fifth argument, bit 2 the sixth and bit 0 the last. Flags 5 (binary
  // 101), for example, give 0, 1, 1.
  return core.QXVerifyCert(a, cert->data(), static_cast<int>(cert->length()), b, (flags >> 1) & 1, (flags >> 2) & 1,
                           flags & 1);
}

int CVXTCoreProvider::GetRNumber(const char* a, const char* b, int c, DataBuffer* output) {
  if (!core.QXGetRNumber) return -1;
  unsigned char* out = nullptr;
  int length = 0;
  const int rc = core.QXGetRNumber(a, b, c, &out, &length);
  // A successful empty result returns 0 and leaves output holding whatever it held before.
  if (rc == 0 && length == 0) {
    Release(out);
    return 0;
  }
  return Deliver(rc, out, length, output);
}

int CVXTCoreProvider::GetRNumberFromPriKey(const intptr_t* block, DataBuffer* output) {
  if (!core.QXGetRNumberFromPriKey || !block) return -1;
  unsigned char* out = nullptr;
  int length = 0;
  // The block is read as intptr_t slots 1, 4, 5, 142 and 143, so the caller must pass at least 144
  // slots.
  const int rc = core.QXGetRNumberFromPriKey(
      reinterpret_cast<const char*>(block[1]), reinterpret_cast<const unsigned char*>(block[4]),
      static_cast<int>(block[5]), static_cast<int>(block[142]), reinterpret_cast<void*>(block[143]), &out, &length);
  return Deliver(rc, out, length, output);
}

int CVXTCoreProvider::GetRNumberAndNewPriKey(const char* a, const DataBuffer* key, DataBuffer* out1,
                                             DataBuffer* out2) {
  if (!core.QXGetRNumberAndNewPriKey || !key) return -1;
  unsigned char *r = nullptr, *newKey = nullptr;
  int rLength = 0, newLength = 0;
  const int rc = core.QXGetRNumberAndNewPriKey(a, key->data(), static_cast<int>(key->length()), &r, &rLength,
                                               &newKey, &newLength);
  // On failure both of the core's blocks are freed.
  if (rc != 0) {
    Release(r);
    Release(newKey);
    return -1;
  }
  int first = 0;
  // An empty first result is freed and out1 is left as it was. Only the new key must be delivered
  // for success.
  if (rLength > 0) {
    first = Deliver(0, r, rLength, out1);
  } else {
    Release(r);
  }
  const int second = Deliver(0, newKey, newLength, out2);
  return first == 0 && second == 0 ? 0 : -1;
}

int CVXTCoreProvider::GetPriKeyFromRNumber(const char* a, const DataBuffer* key, const DataBuffer* number,
                                           DataBuffer* output) {
  if (!core.QXGetPriKeyFromRNumber || !key || !number) return -1;
  unsigned char* out = nullptr;
  int length = 0;
  const int rc = core.QXGetPriKeyFromRNumber(a, key->data(), static_cast<int>(key->length()), number->data(),
                                             static_cast<int>(number->length()), &out, &length);
  return Deliver(rc, out, length, output);
}

int CVXTCoreProvider::GetDNFromEnvelopedData(int a, const DataBuffer* data, char (&text)[256]) {
  if (!core.QXGetDNFromEnvelopedData || !data) return -1;
  char* dn = nullptr;
  // dn is freed on failure as well.
  if (core.QXGetDNFromEnvelopedData(a, data->data(), static_cast<int>(data->length()), &dn) != 0) {
    Release(dn);
    return -1;
  }
  // CopyField fills text from dn, and then the core's string is freed.
  CopyField(text, dn);
  Release(dn);
  return 0;
}

int CVXTCoreProvider::GetDNsFromEnvelopedData(int a, const DataBuffer* data, DataBuffer* output) {
  if (!core.QXGetDNsFromEnvelopedData || !data || !output) return -1;
  int size = 0;
  // A first call with a null buffer learns the size. A buffer of that size is then allocated and
  // filled.
  if (core.QXGetDNsFromEnvelopedData(a, data->data(), static_cast<int>(data->length()), nullptr, &size) != 0 ||
      size < 0)
    return -1;
  DataBuffer text;
  if (!text.Allocate(static_cast<size_t>(size))) return -1;
  if (core.QXGetDNsFromEnvelopedData(a, data->data(), static_cast<int>(data->length()),
                                     reinterpret_cast<char*>(text.data()), &size) != 0)
    return -1;
  *output = std::move(text);
  return 0;
}

int CVXTCoreProvider::GetCMLMsg(void* a) { return core.QXGetCMLMsg ? core.QXGetCMLMsg(a) : -1; }
int CVXTCoreProvider::IssueCert(void* a, void* b, void* c, void* d, void* e, void* f) {
  return core.QXIssueCert ? core.QXIssueCert(a, b, c, d, e, f) : -1;
}
int CVXTCoreProvider::ReplaceCert(void* a, void* b, void* c, void* d, void* e) {
  return core.QXReplaceCert ? core.QXReplaceCert(a, b, c, d, e) : -1;
}
int CVXTCoreProvider::RenewCert(void* a, void* b, void* c, void* d, void* e) {
  return core.QXRenewCert ? core.QXRenewCert(a, b, c, d, e) : -1;
}
int CVXTCoreProvider::RevokeCert(void* a, void* b, void* c, void* d, void* e, void* f) {
  return core.QXRevokeCert ? core.QXRevokeCert(a, b, c, d, e, f) : -1;
}
int CVXTCoreProvider::HoldCert(void* a, void* b, void* c, void* d, void* e) {
  return core.QXHoldCert ? core.QXHoldCert(a, b, c, d, e) : -1;
}
int CVXTCoreProvider::KeyRecovery(void* a, void* b, void* c, void* d, void* e, void* f) {
  return core.QXKeyRecovery ? core.QXKeyRecovery(a, b, c, d, e, f) : -1;
}

int CVXTCoreProvider::Base64Encode(const unsigned char* data, int length, char* text, int* textLength) {
  // These calls write into buffers the caller supplies, so no Deliver step follows.
  return core.QXBase64Encode ? core.QXBase64Encode(data, length, text, textLength) : -1;
}

int CVXTCoreProvider::Base64Decode(const char* text, int length, unsigned char* data, int* dataLength) {
  return core.QXBase64Decode ? core.QXBase64Decode(text, length, data, dataLength) : -1;
}

int CVXTCoreProvider::ImportPfxToFile(const char* a, const char* b, const char* c, const char* d) {
  return core.QXImportPfxToFile ? core.QXImportPfxToFile(a, b, c, d) : -1;
}

int CVXTCoreProvider::ExportPfxFromFile(const char* a, const char* b, const char* c, const char* d) {
  return core.QXExportPfxFromFile ? core.QXExportPfxFromFile(a, b, c, d) : -1;
}

int CVXTCoreProvider::GetCertInfoFromSignedData(int form, const DataBuffer* data, CertFullInfo* record) {
  if (!core.QXGetCertFullInfoFromSignedData || !data || !record) return -1;
  return core.QXGetCertFullInfoFromSignedData(form, data->data(), static_cast<int>(data->length()), record);
}

int CVXTCoreProvider::GetCertificate(int storageCode, int a, const char* b, const char* c, DataBuffer* output) {
  // output must not be null even for a code with no source.
  if (!output) return -1;
  unsigned char* out = nullptr;
  int length = 0;
  switch (storageCode) {
    // Each source takes its arguments in its own order. Here it is a then c; code 3 passes c then
    // a, and code 5 passes b, the fixed 1, c and then a.
    case 1: {
      if (!core.QXGetCertificateFromSmartCard) return -1;
      const int status = core.QXGetCertificateFromSmartCard(a, c, &out, &length);
      return Deliver(status, out, length, output);
    }
    case 3: {
      if (!core.QXGetCertificateFromDisk) return -1;
      const int status = core.QXGetCertificateFromDisk(c, a, &out, &length);
      return Deliver(status, out, length, output);
    }
    case 5: {
      if (!core.QXGetCertificateFromRegistry) return -1;
      const int status = core.QXGetCertificateFromRegistry(b, 1, c, a, &out, &length);
      return Deliver(status, out, length, output);
    }
    default:
      // Any other code clears output and reports success.
      output->Clear();
      return 0;
  }
}

void CVXTCoreProvider::BeginLdapHistory() {
  // Does nothing when unbound.
  if (core.QXBeginLdapHistory) core.QXBeginLdapHistory();
}

void CVXTCoreProvider::EndLdapHistory() {
  if (core.QXEndLdapHistory) core.QXEndLdapHistory();
}

int CVXTCoreProvider::CheckVIDwithCert(const char* a, const char* text, const char* b, const char* c) {
  if (!core.QXCheckVIDwithCert || !text) return -1;
  // The text's length comes from strlen, and 1 and 0 are fixed arguments.
  return core.QXCheckVIDwithCert(a, 1, text, static_cast<int>(std::strlen(text)), 0, b, c);
}
