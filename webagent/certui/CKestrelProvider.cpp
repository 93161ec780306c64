/*
 * Binds the functions of libKestrel.so by name and wraps them. Sign, verify, envelop and develop
 * go through a two-call exchange: the output length is asked first, then the bytes. Certificate
 * information arrives as a fixed record and is copied field by field into a CertFullInfo. Until
 * Load binds a function its pointer is null, and the wrapper that needs it answers -1. Operations
 * on a listed entry first recheck, through StoreCertInfo, that its store index still names a
 * certificate of the same serial and issuer.
 */
#include "CKestrelProvider.h"

#include <dlfcn.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Cp949.h"

namespace {

// An entry's store index: its keyLocation[0] as a decimal number; -1 when
// it is not one.
int StoreIndex(const std::string& text) {
  if (text.empty()) return -1;
  // errno is cleared so that an ERANGE from strtol can be told from an older value. Trailing
  // characters ("12a"), negatives and values above INT_MAX all give -1, while "7" gives 7.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < 0 || v > INT_MAX) return -1;
  return static_cast<int>(v);
}

// Copies the NUL-padded text of at most `width` bytes at `offset` into a fixed field. It is cut on
// a code page 949 character boundary so a double-byte character is not split, and the rest of the
// field is zero-filled so it is always terminated.
template <size_t N>
void FromRecord(char (&field)[N], const unsigned char* record, int offset, size_t width) {
  std::string text(reinterpret_cast<const char*>(record + offset), strnlen(reinterpret_cast<const char*>(record + offset), width));
  // Room is kept for the terminator: with width 65 and a field of 65 bytes, at most 64 bytes are
  // kept.
  text.resize(cp949::CutOnCharBoundary(text, std::min(width, N) - 1));
  std::memcpy(field, text.data(), text.size());
  std::memset(field + text.size(), 0, N - text.size());
}

}  // namespace

CKestrelProvider::CKestrelProvider() = default;

CKestrelProvider::~CKestrelProvider() { Unload(); }

int CKestrelProvider::Load() {
  // A second Load keeps the pointers already bound.
  if (module_) return 0;
  module_ = OpenLibrary("libKestrel.so");
  if (!module_) return -1;
// A symbol dlsym does not find leaves its pointer null, so Load still succeeds when some functions
// are missing.
#define KESTREL_PROVIDER_BIND(name) lib.name = reinterpret_cast<decltype(lib.name)>(dlsym(module_, #name));
  KESTREL_PROVIDER_FUNCTIONS(KESTREL_PROVIDER_BIND)
#undef KESTREL_PROVIDER_BIND
  return 0;
}

int CKestrelProvider::Unload() {
  // The pointers are cleared before the library is closed, so none is left pointing into the
  // closed module.
  lib = Functions{};
  CloseLibrary(module_);
  return 0;
}

int CKestrelProvider::DeleteCertificate(int a, const char* b, int c) {
  // A nonzero answer from the library counts as success and becomes 0.
  return lib.QXMDeleteCertificate && lib.QXMDeleteCertificate(a, b, c) ? 0 : -1;
}

int CKestrelProvider::ExportStorePfx(int a, const char* b, const char* c, const char* d, int e) {
  return lib.QXMPfxExport && lib.QXMPfxExport(a, b, c, d, e) ? 0 : -1;
}

int CKestrelProvider::ImportStorePfx(const char* a, const char* b, const char* c, int d) {
  return lib.QXMPfxImport && lib.QXMPfxImport(a, b, c, d) ? 0 : -1;
}

// ---- the two-call operations ----

namespace {

// The library's two-call output: the length first (no buffer), then the
// bytes into a buffer of that length and a terminator. `call` answers true
// when the library did what it was asked.
template <typename Call>
int TwoCallOutput(Call&& call, DataBuffer* output) {
  int length = 0;
  // The first call passes no buffer and only learns the length; a negative length is a failure.
  if (!call(nullptr, &length) || length < 0) return -1;
  DataBuffer result;
  if (!result.Allocate(static_cast<size_t>(length))) return -1;
  int capacity = length + 1;
  // The second answer may not exceed the announced length, so output the library did not announce
  // is refused. With length 100 and 100 written, 100 bytes are kept.
  if (!call(result.data(), &capacity) || capacity < 0 || capacity > length) return -1;
  // `output` is untouched until this point, so on any earlier failure it keeps its old content.
  return output->Assign(result.data(), static_cast<size_t>(capacity)) ? 0 : -1;
}

}  // namespace

int CKestrelProvider::SignAt(int index, int a, DataBuffer* output) {
  if (!lib.QXMSign || index < 0 || !output) return -1;
  return TwoCallOutput(
      [&](unsigned char* out, int* length) {
        // `a` maps as in VerifyWith: 0 becomes the library's flag 1 and any other value becomes 0.
        return lib.QXMSign(index, textForm, a == 0 ? 1 : 0, 1, 1, InputData(), InputLength(), out, length) != 0;
      },
      output);
}

int CKestrelProvider::VerifyWith(int a, const DataBuffer* signature, DataBuffer* output) {
  if (!lib.QXMVerify || !signature || !output) return -1;
  const int detached = a == 0 ? 1 : 0;
  const auto sig_length = static_cast<int>(signature->length());
  return TwoCallOutput(
      [&](unsigned char* out, int* length) {
        return lib.QXMVerify(textForm, detached, signature->data(), sig_length, InputData(), InputLength(), out,
                             length) != 0;
      },
      output);
}

int CKestrelProvider::EnvelopTo(int index, DataBuffer* output) {
  if (!lib.QXMEnvelop || index < 0 || !output) return -1;
  return TwoCallOutput(
      [&](unsigned char* out, int* length) {
        // Envelops to the one certificate at `index` (count 1). Unlike sign and verify, envelop
        // and develop count a zero answer as success.
        return lib.QXMEnvelop(textForm, 0, 0, 1, &index, 1, InputData(), InputLength(), out, length) == 0;
      },
      output);
}

int CKestrelProvider::DevelopInput(DataBuffer* output) {
  if (!lib.QXMDevelop || !output) return -1;
  return TwoCallOutput(
      [&](unsigned char* out, int* length) {
        return lib.QXMDevelop(textForm, InputData(), InputLength(), out, length) == 0;
      },
      output);
}

// The text and third argument are ignored, and the certificate at store index 0 is always used;
// Envelop does the same.
int CKestrelProvider::Sign(const char*, int a, int, DataBuffer* output) { return SignAt(0, a, output); }

int CKestrelProvider::EntryIndex(const CCertItem* entry) {
  if (!entry) return -1;
  // The store may have changed since the entry was listed: its index must
  // still name the certificate of the same issuer and serial.
  CertFullInfo now{};
  // An entry without a certificate location is looked up in the "MY" store.
  if (StoreCertInfo(entry->certLocation[0].empty() ? "MY" : entry->certLocation[0], entry->keyLocation[0], &now) != 0)
    return -1;
  // An entry with an empty serial never matches, even when the store's record is empty too.
  if (!entry->serialNumber[0] || std::strcmp(now.serialNumber, entry->serialNumber) != 0 ||
      std::strcmp(now.issuerDN, entry->issuerDN) != 0)
    return -1;
  return StoreIndex(entry->keyLocation[0]);
}

int CKestrelProvider::SignWithEntry(CCertItem* entry, int a, int, DataBuffer* output) {
  const int index = EntryIndex(entry);
  if (index < 0) return -1;
  // The store signs by index; the profile text the core would read is not
  // written, as nothing of this library reads it.
  return SignAt(index, a, output);
}

int CKestrelProvider::Verify(const char*, int a, const DataBuffer* signature, DataBuffer* output) {
  return VerifyWith(a, signature, output);
}

// The option argument is ignored; verifying needs no store index.
int CKestrelProvider::VerifyWithOptions(int, int a, const DataBuffer* signature, DataBuffer* output) {
  return VerifyWith(a, signature, output);
}

int CKestrelProvider::Envelop(const char*, DataBuffer* output) { return EnvelopTo(0, output); }

int CKestrelProvider::EnvelopWithEntry(CCertItem* entry, DataBuffer* output) {
  const int index = EntryIndex(entry);
  return index < 0 ? -1 : EnvelopTo(index, output);
}

// Both develop variants pass only the input to the library; their texts and entry are not used.
int CKestrelProvider::Develop(const char*, const char*, DataBuffer* output) { return DevelopInput(output); }

int CKestrelProvider::DevelopWithEntry(CCertItem*, const char*, DataBuffer* output) { return DevelopInput(output); }

// ---- certificate information ----

int CKestrelProvider::InfoAt(int index, const std::string& store, CertFullInfo* record) {
  if (!lib.QXMCertInfo || !record || index < 0 || store.empty()) return -1;
  // The store name is converted from code page 949 to UTF-16. An empty result, or one of more than
  // 256 units, is refused.
  const std::u16string wide = cp949::ToUtf16(store);
  if (wide.empty() || wide.size() > 256) return -1;
  std::vector<unsigned char> raw(KESTREL_RECORD_SIZE, 0);
  if (!lib.QXMCertInfo(index, wide.c_str(), raw.data())) return -1;
  // `record` is only overwritten after the library succeeded, so on failure it keeps its old
  // content.
  std::memset(record, 0, sizeof *record);
  const unsigned char* r = raw.data();
  // The widths are the library's field widths, and each copy is cut to the smaller of that width
  // and the field's size.
  FromRecord(record->version, r, KESTREL_VERSION, 15);
  FromRecord(record->serialNumber, r, KESTREL_SERIAL, 65);
  FromRecord(record->signatureAlgorithm, r, KESTREL_SIGNATURE_ALGORITHM, 30);
  FromRecord(record->issuerDN, r, KESTREL_ISSUER, 512);
  FromRecord(record->subjectDN, r, KESTREL_SUBJECT, 512);
  FromRecord(record->publicKey, r, KESTREL_PUBLIC_KEY, 64);
  FromRecord(record->validFrom, r, KESTREL_VALID_FROM, 64);
  FromRecord(record->validTo, r, KESTREL_VALID_TO, 64);
  FromRecord(record->signatureValue, r, KESTREL_SIGNATURE_VALUE, 513);
  FromRecord(record->subjectAltName, r, KESTREL_SUBJECT_ALT_NAME, 512);
  FromRecord(record->keyUsage, r, KESTREL_KEY_USAGE, 300);
  FromRecord(record->extKeyUsage, r, KESTREL_EXT_KEY_USAGE, 300);
  FromRecord(record->certificatePolicies, r, KESTREL_POLICIES, 512);
  FromRecord(record->policyMappings, r, KESTREL_POLICY_MAPPINGS, 64);
  FromRecord(record->basicConstraints, r, KESTREL_BASIC_CONSTRAINTS, 100);
  FromRecord(record->policyConstraints, r, KESTREL_POLICY_CONSTRAINTS, 100);
  FromRecord(record->crlDistributionPoints, r, KESTREL_CRL_POINTS, 512);
  FromRecord(record->authorityKeyId, r, KESTREL_AUTHORITY_KEY_ID, 100);
  FromRecord(record->subjectKeyId, r, KESTREL_SUBJECT_KEY_ID, 100);
  FromRecord(record->publicKeyValue, r, KESTREL_PUBLIC_KEY_VALUE, 2048);
  return 0;
}

int CKestrelProvider::GetCertInfo(int index, const DataBuffer* store, CertFullInfo* record) {
  if (!store) return -1;
  // The store text ends at its first NUL within its length, so an unterminated buffer is not read
  // past.
  return InfoAt(index, std::string(store->text(), strnlen(store->text(), store->length())), record);
}

int CKestrelProvider::StoreCertInfo(const std::string& store, const std::string& index, CertFullInfo* record) {
  // An index text that is not decimal becomes -1, which InfoAt refuses.
  return InfoAt(StoreIndex(index), store, record);
}
