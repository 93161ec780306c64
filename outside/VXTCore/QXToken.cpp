// PKCS#11 security tokens: the driver list, libraries, slots, sessions,
// login, and the certificates and keys on a token.
#include "internal/Core.h"
#include "internal/Credentials.h"
#include "internal/DriverList.h"
#include "internal/P11Library.h"

#include "Certificate.h"
#include "Cp949.h"
#include "Files.h"
#include "PrivateKey.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

using namespace vxtcore;

namespace {

// Upper bound in bytes for the driver list file; a larger file is reported as QX_ERR_DRIVER_LIST
// rather than as a read error.
constexpr size_t kMaxDriverListFile = 64 * 1024;
// Capacity of the fixed cert array in each TokenCertRecord; QXGetAllCertsInToken reads no
// certificate longer than this, so the copy into a record fits.
constexpr size_t kTokenCertMax = sizeof(TokenCertRecord::cert);

int RequireInit() { return Initialised() ? 0 : Fail(QX_ERR_NOT_INITIALISED); }

// Records filled by QXGetP11Config, by array, with what the core attached to
// them, so that QXFreeP11Config releases exactly that.
std::mutex g_config_mutex;
// Maps each records array QXGetP11Config filled to the number of records in it, under
// g_config_mutex; an array stays listed only while its extra strings are allocated.
std::map<const P11DriverRecord*, int> g_filled_configs;

// Frees each string of the extra array and then the array, and resets both fields so a repeated
// call on the same record does nothing.
void FreeExtras(P11DriverRecord& r) {
  if (r.extra) {
    for (int i = 0; i < r.extraCount; ++i) std::free(r.extra[i]);
    std::free(r.extra);
  }
  r.extra = nullptr;
  r.extraCount = 0;
}

int AttachExtras(P11DriverRecord& r, const std::vector<std::string>& extras) {
  r.extra = nullptr;
  r.extraCount = 0;
  // An empty list leaves extra null and extraCount 0.
  if (extras.empty()) return 0;
  // calloc zeroes the slots and extraCount counts only strings actually copied, so after a failure
  // midway FreeExtras releases exactly what was allocated.
  r.extra = static_cast<char**>(std::calloc(extras.size(), sizeof(char*)));
  if (!r.extra) return Fail(QX_ERR_MEMORY);
  for (const std::string& e : extras) {
    char* copy = static_cast<char*>(std::malloc(e.size() + 1));
    if (!copy) return Fail(QX_ERR_MEMORY);
    // The terminating zero is copied too, so each extra is a C string.
    std::memcpy(copy, e.c_str(), e.size() + 1);
    r.extra[r.extraCount++] = copy;
  }
  return 0;
}

// Whether a token of the driver is present, by asking its library; a
// library that does not load has none.
int TokenPresent(const std::string& library) {
  void* handle = nullptr;
  // The library is loaded only to ask this question and is unloaded again before returning.
  if (LoadP11Library(library, &handle) != 0) return 0;
  CK_FUNCTION_LIST* f = P11Functions(QX_TOKEN_PKCS11, handle);
  CK_ULONG count = 0;
  // CK_TRUE asks only for slots with a token inserted, so a driver with slots but no token counts
  // as absent.
  const bool present = f && f->C_GetSlotList(CK_TRUE, nullptr, &count) == CKR_OK && count > 0;
  UnloadP11Library(handle);
  return present ? 1 : 0;
}

// A logged-in read-write session: saving and deleting touch private objects.
int RequireUser(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session) {
  CK_SESSION_INFO info{};
  const CK_RV rv = f->C_GetSessionInfo(session, &info);
  if (rv != CKR_OK) return FailP11(rv, "C_GetSessionInfo");
  // CKS_RW_USER_FUNCTIONS is a read-write session with the user logged in; a read-only session or
  // one not logged in fails here.
  if (info.state != CKS_RW_USER_FUNCTIONS) return Fail(QX_ERR_TOKEN_NOT_LOGGED_IN);
  return 0;
}

int FindObjects(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, CK_ATTRIBUTE* tmpl, CK_ULONG count,
                std::vector<CK_OBJECT_HANDLE>& out) {
  CK_RV rv = f->C_FindObjectsInit(session, tmpl, count);
  if (rv != CKR_OK) return FailP11(rv, "C_FindObjectsInit");
  // Handles come in batches of up to 32; the loop stops on the first empty batch or on an error.
  CK_OBJECT_HANDLE batch[32];
  CK_ULONG found = 0;
  while ((rv = f->C_FindObjects(session, batch, 32, &found)) == CKR_OK && found > 0)
    out.insert(out.end(), batch, batch + found);
  // The search is finalised even after an error, so the session can start another; out keeps any
  // handles appended before the error.
  f->C_FindObjectsFinal(session);
  // rv is CKR_OK here only when the loop ended on an empty batch.
  return rv == CKR_OK ? 0 : FailP11(rv, "C_FindObjects");
}

// One attribute's value; an empty result for an attribute the object lacks.
int GetAttribute(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type,
                 pki::Bytes& out, size_t limit) {
  CK_ATTRIBUTE a{type, nullptr, 0};
  // The first call passes no buffer and only asks for the value's length.
  CK_RV rv = f->C_GetAttributeValue(session, object, &a, 1);
  out.clear();
  // An attribute the object lacks, or will not reveal, gives an empty result and success rather
  // than an error.
  if (rv == CKR_ATTRIBUTE_TYPE_INVALID || a.ulValueLen == CK_UNAVAILABLE_INFORMATION) return 0;
  if (rv != CKR_OK) return FailP11(rv, "C_GetAttributeValue");
  // A value longer than limit fails instead of being read, which lets callers bound what they copy
  // later.
  if (a.ulValueLen > limit) return Fail(QX_ERR_BUFFER_TOO_SMALL);
  out.resize(a.ulValueLen);
  a.pValue = out.data();
  rv = f->C_GetAttributeValue(session, object, &a, 1);
  if (rv != CKR_OK) return FailP11(rv, "C_GetAttributeValue");
  // The second call may report a shorter length than the first, so out is trimmed to it.
  out.resize(a.ulValueLen);
  return 0;
}

// One certificate object on the token: its handle, the DER of CKA_VALUE, its CKA_ID and label, and
// the parsed certificate, which is non-null for each listed entry.
struct TokenCert {
  CK_OBJECT_HANDLE handle = 0;
  pki::Bytes der;
  pki::Bytes id;
  std::string label;
  pki::X509Ptr cert;
};

// The X.509 certificate objects that parse as certificates. `limit` bounds
// the bytes read per certificate.
int ListCertificates(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, size_t limit, std::vector<TokenCert>& out) {
  CK_OBJECT_CLASS cls = CKO_CERTIFICATE;
  CK_CERTIFICATE_TYPE type = CKC_X_509;
  CK_ATTRIBUTE tmpl[] = {{CKA_CLASS, &cls, sizeof cls}, {CKA_CERTIFICATE_TYPE, &type, sizeof type}};
  std::vector<CK_OBJECT_HANDLE> handles;
  if (int rc = FindObjects(f, session, tmpl, 2, handles)) return rc;
  for (CK_OBJECT_HANDLE h : handles) {
    TokenCert c;
    c.handle = h;
    if (int rc = GetAttribute(f, session, h, CKA_VALUE, c.der, limit)) return rc;
    c.cert = pki::ParseCertificate(c.der.data(), c.der.size());
    // Objects whose value does not parse as a certificate are skipped without error, so out can be
    // shorter than the handles found.
    if (!c.cert) continue;
    pki::Bytes label;
    // Label and ID are each limited to 4096 bytes; a longer one fails the whole listing.
    if (int rc = GetAttribute(f, session, h, CKA_LABEL, label, 4096)) return rc;
    c.label = P11Text(label.data(), label.size());
    if (int rc = GetAttribute(f, session, h, CKA_ID, c.id, 4096)) return rc;
    out.push_back(std::move(c));
  }
  return 0;
}

// DER of a name, or empty if encoding fails; used for CKA_SUBJECT and CKA_ISSUER and for searches
// by subject.
pki::Bytes NameDer(const X509_NAME* name) {
  unsigned char* der = nullptr;
  const int n = i2d_X509_NAME(name, &der);
  pki::Bytes out;
  if (n > 0) out.assign(der, der + n);
  OPENSSL_free(der);
  return out;
}

// Full DER of an INTEGER with tag and length, the form put in CKA_SERIAL_NUMBER; for example
// serial 1 gives the three bytes 02 01 01.
pki::Bytes DerOf(int (*i2d)(const ASN1_INTEGER*, unsigned char**), const ASN1_INTEGER* v) {
  unsigned char* der = nullptr;
  const int n = i2d(v, &der);
  pki::Bytes out;
  if (n > 0) out.assign(der, der + n);
  OPENSSL_free(der);
  return out;
}

// Every object that belongs to certificates of the subject: the objects
// that carry the subject, and the keys that share a certificate's CKA_ID.
int ObjectsOfSubject(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, const pki::Bytes& subject,
                     const std::vector<pki::Bytes>& ids, std::set<CK_OBJECT_HANDLE>& out) {
  std::vector<CK_OBJECT_HANDLE> found;
  // A search on CKA_SUBJECT alone matches objects of any class that carry that subject.
  CK_ATTRIBUTE by_subject{CKA_SUBJECT, const_cast<uint8_t*>(subject.data()), subject.size()};
  if (int rc = FindObjects(f, session, &by_subject, 1, found)) return rc;
  for (const pki::Bytes& id : ids) {
    // An empty ID would not narrow the search to the certificate's own key, so it is skipped.
    if (id.empty()) continue;
    CK_OBJECT_CLASS cls = CKO_PRIVATE_KEY;
    // Only private keys are searched by ID; FindObjects appends, so found gathers the results of
    // every search.
    CK_ATTRIBUTE by_id[] = {{CKA_CLASS, &cls, sizeof cls}, {CKA_ID, const_cast<uint8_t*>(id.data()), id.size()}};
    if (int rc = FindObjects(f, session, by_id, 2, found)) return rc;
  }
  // The set keeps once each handle that both the subject and the ID searches found.
  out.insert(found.begin(), found.end());
  return 0;
}

// The BIGNUM parameters of an RSA key as PKCS#11 wants them (big-endian).
bool RsaParam(EVP_PKEY* key, const char* name, pki::SecretBytes& out) {
  BIGNUM* bn = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &bn) != 1 || !bn) return false;
  // BN_bn2bin writes the minimal unsigned big-endian bytes; a public exponent of 65537 becomes the
  // three bytes 01 00 01.
  out.resize(static_cast<size_t>(BN_num_bytes(bn)));
  BN_bn2bin(bn, out.data());
  // BN_clear_free wipes this copy of the parameter before freeing it.
  BN_clear_free(bn);
  return true;
}

// One certificate and its key, made into token objects.
struct Pair {
  pki::X509Ptr cert;
  pki::PkeyPtr key;
  pki::Bytes der;
  // The labels are borrowed C strings that must outlive the Pair; the callers pass string
  // literals.
  const char* cert_label;
  const char* key_label;
};

int OpenPair(const char* password, const unsigned char* cert, int cert_length, const unsigned char* key,
             int key_length, const char* cert_label, const char* key_label, Pair& out) {
  if (!cert || cert_length <= 0 || !key || key_length <= 0) return Fail(QX_ERR_ARGUMENT);
  if (int rc = ParseCertificateBytes(cert, static_cast<size_t>(cert_length), out.cert)) return rc;
  // The key must open with the password, match the certificate and be RSA, since CreatePair builds
  // only RSA key objects.
  if (int rc = KeyResult(pki::OpenPrivateKey(key, static_cast<size_t>(key_length), password, out.key))) return rc;
  if (!pki::KeyMatchesCertificate(out.key.get(), out.cert.get())) return Fail(QX_ERR_KEY_MISMATCH);
  if (EVP_PKEY_get_base_id(out.key.get()) != EVP_PKEY_RSA) return Fail(QX_ERR_ALGORITHM, "RSA keys only");
  out.der = pki::CertificateDer(out.cert.get());
  out.cert_label = cert_label;
  out.key_label = key_label;
  return 0;
}

// CKA_ID: SHA-1 of the public key, as key identifiers are usually made.
pki::Bytes KeyId(X509* cert) {
  const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(cert);
  pki::Bytes id;
  if (bits) pki::Digest("SHA1", ASN1_STRING_get0_data(bits), static_cast<size_t>(ASN1_STRING_length(bits)), id);
  return id;
}

int CreatePair(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, const Pair& p, std::vector<CK_OBJECT_HANDLE>& made) {
  const pki::Bytes id = KeyId(p.cert.get());
  const pki::Bytes subject = NameDer(X509_get_subject_name(p.cert.get()));
  const pki::Bytes issuer = NameDer(X509_get_issuer_name(p.cert.get()));
  const pki::Bytes serial = DerOf(i2d_ASN1_INTEGER, X509_get0_serialNumber(p.cert.get()));
  // Each of these goes into the templates below; an empty one means the certificate could not be
  // encoded.
  if (id.empty() || subject.empty() || issuer.empty() || serial.empty()) return Fail(QX_ERR_CERT_DECODE);
  CK_BBOOL yes = CK_TRUE, no = CK_FALSE;
  CK_OBJECT_CLASS cert_class = CKO_CERTIFICATE, key_class = CKO_PRIVATE_KEY;
  CK_CERTIFICATE_TYPE x509 = CKC_X_509;
  CK_KEY_TYPE rsa = CKK_RSA;
  const auto bytes = [](const pki::Bytes& b) { return const_cast<uint8_t*>(b.data()); };
  // The certificate object is public and shares CKA_ID and CKA_SUBJECT with its key, which is how
  // later searches find the key again; labels are given by length without the terminating zero.
  CK_ATTRIBUTE cert_tmpl[] = {
      {CKA_CLASS, &cert_class, sizeof cert_class},
      {CKA_CERTIFICATE_TYPE, &x509, sizeof x509},
      {CKA_TOKEN, &yes, sizeof yes},
      {CKA_PRIVATE, &no, sizeof no},
      {CKA_LABEL, const_cast<char*>(p.cert_label), std::strlen(p.cert_label)},
      {CKA_ID, bytes(id), id.size()},
      {CKA_SUBJECT, bytes(subject), subject.size()},
      {CKA_ISSUER, bytes(issuer), issuer.size()},
      {CKA_SERIAL_NUMBER, bytes(serial), serial.size()},
      {CKA_VALUE, bytes(p.der), p.der.size()},
  };
  pki::SecretBytes n, e, d, p1, p2, e1, e2, c;
  // All eight RSA parameters are needed; if any lookup fails the OpenSSL errors are cleared and
  // QX_ERR_KEY_DECODE is returned.
  if (!RsaParam(p.key.get(), OSSL_PKEY_PARAM_RSA_N, n) || !RsaParam(p.key.get(), OSSL_PKEY_PARAM_RSA_E, e) ||
      !RsaParam(p.key.get(), OSSL_PKEY_PARAM_RSA_D, d) || !RsaParam(p.key.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, p1) ||
      !RsaParam(p.key.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, p2) ||
      !RsaParam(p.key.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, e1) ||
      !RsaParam(p.key.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, e2) ||
      !RsaParam(p.key.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, c)) {
    pki::ClearErrors();
    return Fail(QX_ERR_KEY_DECODE, "RSA parameters");
  }
  // The key is stored as a private, sensitive, non-extractable token object usable for signing and
  // decrypting.
  CK_ATTRIBUTE key_tmpl[] = {
      {CKA_CLASS, &key_class, sizeof key_class},
      {CKA_KEY_TYPE, &rsa, sizeof rsa},
      {CKA_TOKEN, &yes, sizeof yes},
      {CKA_PRIVATE, &yes, sizeof yes},
      {CKA_SENSITIVE, &yes, sizeof yes},
      {CKA_EXTRACTABLE, &no, sizeof no},
      {CKA_SIGN, &yes, sizeof yes},
      {CKA_DECRYPT, &yes, sizeof yes},
      {CKA_LABEL, const_cast<char*>(p.key_label), std::strlen(p.key_label)},
      {CKA_ID, bytes(id), id.size()},
      {CKA_SUBJECT, bytes(subject), subject.size()},
      {CKA_MODULUS, n.data(), n.size()},
      {CKA_PUBLIC_EXPONENT, e.data(), e.size()},
      {CKA_PRIVATE_EXPONENT, d.data(), d.size()},
      {CKA_PRIME_1, p1.data(), p1.size()},
      {CKA_PRIME_2, p2.data(), p2.size()},
      {CKA_EXPONENT_1, e1.data(), e1.size()},
      {CKA_EXPONENT_2, e2.data(), e2.size()},
      {CKA_COEFFICIENT, c.data(), c.size()},
  };
  CK_OBJECT_HANDLE h = 0;
  // The key is created before the certificate and each handle goes into made at once, so the
  // caller can destroy whatever a failure leaves half made.
  CK_RV rv = f->C_CreateObject(session, key_tmpl, sizeof key_tmpl / sizeof key_tmpl[0], &h);
  if (rv != CKR_OK) return FailP11(rv, "C_CreateObject");
  made.push_back(h);
  rv = f->C_CreateObject(session, cert_tmpl, sizeof cert_tmpl / sizeof cert_tmpl[0], &h);
  if (rv != CKR_OK) return FailP11(rv, "C_CreateObject");
  made.push_back(h);
  return 0;
}

int DestroyAll(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, const std::set<CK_OBJECT_HANDLE>& objects) {
  int rc = 0;
  for (CK_OBJECT_HANDLE h : objects) {
    const CK_RV rv = f->C_DestroyObject(session, h);
    // Every object is tried even after a failure, and the first failure's code is the one
    // returned.
    if (rv != CKR_OK && rc == 0) rc = FailP11(rv, "C_DestroyObject");
  }
  return rc;
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int QXGetP11Config(const char* configPath, const unsigned char* hsmCert, int hsmLength,
                                 const unsigned char* rootCert, int rootLength, P11DriverRecord* records,
                                 int* count) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    // With records set, *count is the array's capacity.
    if (!configPath || !count || (records && *count < 0)) return Fail(QX_ERR_ARGUMENT);
    // Both trust certificates are required; without them the driver list is not even read.
    if (!hsmCert || hsmLength <= 0 || !rootCert || rootLength <= 0)
      return Fail(QX_ERR_DRIVER_LIST_TRUST, "no HSM or root certificate");
    pki::Bytes text;
    const pki::FileStatus st = pki::ReadWholeFile(configPath, text, kMaxDriverListFile);
    if (st != pki::FileStatus::kOk) return Fail(st == pki::FileStatus::kTooLarge ? QX_ERR_DRIVER_LIST : QX_ERR_FILE_READ);
    DriverList list;
    if (int rc = ParseDriverList(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), list))
      return rc;
    pki::X509Ptr hsm, root;
    if (ParseCertificateBytes(hsmCert, static_cast<size_t>(hsmLength), hsm) != 0 ||
        ParseCertificateBytes(rootCert, static_cast<size_t>(rootLength), root) != 0)
      return Fail(QX_ERR_DRIVER_LIST_TRUST, "certificate");
    // The list must verify against the HSM and root certificates before any record is filled.
    if (int rc = VerifyDriverList(list, hsm.get(), root.get())) return rc;
    const int n = static_cast<int>(list.drivers.size());
    // records null reports the count; a too-small array gets the needed count and
    // QX_ERR_BUFFER_TOO_SMALL, so with 3 drivers and *count 2, *count becomes 3 and the array is
    // untouched.
    if (!records) {
      *count = n;
      return 0;
    }
    if (*count < n) {
      *count = n;
      return Fail(QX_ERR_BUFFER_TOO_SMALL);
    }
    // The lock covers the map and the records' extras, so a fill and a free of the same array
    // cannot interleave.
    std::lock_guard<std::mutex> lock(g_config_mutex);
    // A second fill of the same array first gives back what the first
    // attached.
    if (const auto it = g_filled_configs.find(records); it != g_filled_configs.end()) {
      // This must come before the memset below, which would otherwise drop the only pointers to
      // the old strings.
      for (int i = 0; i < it->second; ++i) FreeExtras(records[i]);
      g_filled_configs.erase(it);
    }
    for (int i = 0; i < n; ++i) {
      const DriverEntry& d = list.drivers[static_cast<size_t>(i)];
      P11DriverRecord& r = records[i];
      // Zeroing first leaves extra null and every unused byte of the record zero.
      std::memset(&r, 0, sizeof r);
      PutText(r.name, d.name);
      PutText(r.version, d.version);
      PutText(r.description, d.description);
      PutText(r.installer, d.installer);
      PutText(r.library, d.library);
      // Presence is probed by loading each driver's library, so filling n records loads and
      // unloads n libraries.
      r.present = TokenPresent(d.library);
      if (int rc = AttachExtras(r, d.extras)) {
        // On failure every record filled so far, the current one included, loses its extras, and
        // the array is not entered in the map.
        for (int j = 0; j <= i; ++j) FreeExtras(records[j]);
        return rc;
      }
    }
    // An empty fill is not recorded, so QXFreeP11Config on such an array returns an argument
    // error.
    if (n > 0) g_filled_configs[records] = n;
    *count = n;
    return 0;
  });
}

BUNDLE_EXPORT int QXFreeP11Config(P11DriverRecord* records) {
  return Guard([&] {
    if (!records) return Fail(QX_ERR_ARGUMENT);
    std::lock_guard<std::mutex> lock(g_config_mutex);
    const auto it = g_filled_configs.find(records);
    // Only an array this core filled and has not yet freed is accepted; freeing the same array
    // twice fails the second time.
    if (it == g_filled_configs.end()) return Fail(QX_ERR_ARGUMENT, "not records the core filled");
    for (int i = 0; i < it->second; ++i) FreeExtras(records[i]);
    g_filled_configs.erase(it);
    return 0;
  });
}

BUNDLE_EXPORT int QXLoadP11Library(int type, const char* path, void** module) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    // Only the PKCS#11 token type is handled; any other type is reported as a bad token handle.
    if (type != QX_TOKEN_PKCS11) return Fail(QX_ERR_TOKEN_HANDLE);
    if (!path || !module) return Fail(QX_ERR_ARGUMENT);
    return LoadP11Library(path, module);
  });
}

BUNDLE_EXPORT int QXUnloadP11Library(int type, void* module) {
  return Guard([&] {
    if (type != QX_TOKEN_PKCS11) return Fail(QX_ERR_TOKEN_HANDLE);
    return UnloadP11Library(module);
  });
}

BUNDLE_EXPORT int QXGetSlotList(int type, void* module, P11SlotRecord* records, int* count) {
  return Guard([&] {
    if (!count || (records && *count < 0)) return Fail(QX_ERR_ARGUMENT);
    CK_FUNCTION_LIST* f = P11Functions(type, module);
    if (!f) return int{QX_ERR_TOKEN_HANDLE};
    CK_ULONG n = 0;
    // CK_TRUE lists only slots with a token present; this first call only counts them.
    CK_RV rv = f->C_GetSlotList(CK_TRUE, nullptr, &n);
    if (rv != CKR_OK) return FailP11(rv, "C_GetSlotList");
    std::vector<CK_SLOT_ID> slots(n);
    if (n > 0 && (rv = f->C_GetSlotList(CK_TRUE, slots.data(), &n)) != CKR_OK) return FailP11(rv, "C_GetSlotList");
    // The second call can report a different count from the first, so the vector follows it.
    slots.resize(n);
    if (n > static_cast<CK_ULONG>(INT_MAX)) return Fail(QX_ERR_TOKEN);
    if (!records) {
      *count = static_cast<int>(n);
      return 0;
    }
    if (static_cast<CK_ULONG>(*count) < n) {
      *count = static_cast<int>(n);
      return Fail(QX_ERR_BUFFER_TOO_SMALL);
    }
    for (size_t i = 0; i < slots.size(); ++i) {
      CK_SLOT_INFO info{};
      if ((rv = f->C_GetSlotInfo(slots[i], &info)) != CKR_OK) return FailP11(rv, "C_GetSlotInfo");
      // Slot IDs are stored as 32-bit values, so a larger ID fails the call rather than being
      // shortened.
      if (slots[i] > UINT32_MAX) return Fail(QX_ERR_TOKEN, "slot id");
      P11SlotRecord& r = records[i];
      std::memset(&r, 0, sizeof r);
      r.slotId = static_cast<uint32_t>(slots[i]);
      r.flags = static_cast<uint32_t>(info.flags);
      PutText(r.description, P11Text(info.slotDescription, sizeof info.slotDescription));
    }
    *count = static_cast<int>(n);
    return 0;
  });
}

BUNDLE_EXPORT int QXGetSessionID(int type, void* module, unsigned long slotId, unsigned long* session) {
  return Guard([&] {
    if (!session) return Fail(QX_ERR_ARGUMENT);
    CK_FUNCTION_LIST* f = P11Functions(type, module);
    if (!f) return int{QX_ERR_TOKEN_HANDLE};
    CK_SESSION_HANDLE h = 0;
    // Every session is opened read-write, as saving and deleting objects require.
    const CK_RV rv = f->C_OpenSession(slotId, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &h);
    if (rv != CKR_OK) return FailP11(rv, "C_OpenSession");
    *session = h;
    return 0;
  });
}

BUNDLE_EXPORT int QXCloseSessionID(int type, void* module, unsigned long session) {
  return Guard([&] {
    CK_FUNCTION_LIST* f = P11Functions(type, module);
    if (!f) return int{QX_ERR_TOKEN_HANDLE};
    const CK_RV rv = f->C_CloseSession(session);
    return rv == CKR_OK ? 0 : FailP11(rv, "C_CloseSession");
  });
}

BUNDLE_EXPORT int QXLoginToTokenWithSessionID(int type, void* module, const char* pin, unsigned long session) {
  return Guard([&] {
    if (!pin) return Fail(QX_ERR_ARGUMENT);
    CK_FUNCTION_LIST* f = P11Functions(type, module);
    if (!f) return int{QX_ERR_TOKEN_HANDLE};
    // A locked token is reported as such before a PIN is spent on it.
    CK_SESSION_INFO session_info{};
    CK_RV rv = f->C_GetSessionInfo(session, &session_info);
    if (rv != CKR_OK) return FailP11(rv, "C_GetSessionInfo");
    CK_TOKEN_INFO token{};
    // If the token info cannot be read, the login is tried anyway.
    if (f->C_GetTokenInfo(session_info.slotID, &token) == CKR_OK && (token.flags & CKF_USER_PIN_LOCKED))
      return Fail(QX_ERR_TOKEN_LOCKED);
    // The PIN length comes from strlen, so the PIN is its bytes up to the first zero; an already
    // logged-in session counts as success.
    rv = f->C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(const_cast<char*>(pin)), std::strlen(pin));
    if (rv == CKR_OK || rv == CKR_USER_ALREADY_LOGGED_IN) return 0;
    return FailP11(rv, "C_Login");
  });
}

BUNDLE_EXPORT int QXLogoutFromToken(int type, void* module, unsigned long session) {
  return Guard([&] {
    CK_FUNCTION_LIST* f = P11Functions(type, module);
    if (!f) return int{QX_ERR_TOKEN_HANDLE};
    const CK_RV rv = f->C_Logout(session);
    return rv == CKR_OK ? 0 : FailP11(rv, "C_Logout");
  });
}

BUNDLE_EXPORT int QXGetAllCertsInToken(int type, void* module, unsigned long session, TokenCertRecord* records,
                                       int* count) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!count || (records && *count < 0)) return Fail(QX_ERR_ARGUMENT);
    CK_FUNCTION_LIST* f = P11Functions(type, module);
    if (!f) return int{QX_ERR_TOKEN_HANDLE};
    std::vector<TokenCert> certs;
    // A certificate the record cannot hold whole is an error, never cut.
    if (int rc = ListCertificates(f, session, kTokenCertMax, certs)) return rc;
    if (certs.size() > static_cast<size_t>(INT_MAX)) return Fail(QX_ERR_TOKEN);
    const int n = static_cast<int>(certs.size());
    if (!records) {
      *count = n;
      return 0;
    }
    if (*count < n) {
      *count = n;
      return Fail(QX_ERR_BUFFER_TOO_SMALL);
    }
    for (int i = 0; i < n; ++i) {
      const TokenCert& c = certs[static_cast<size_t>(i)];
      TokenCertRecord& r = records[i];
      std::memset(&r, 0, sizeof r);
      // The subject DN text, label and whole DER go into each record; kTokenCertMax bounded the
      // DER when listing, so the memcpy fits.
      PutText(r.subjectDN, pki::NameText(X509_get_subject_name(c.cert.get())));
      PutText(r.label, c.label);
      std::memcpy(r.cert, c.der.data(), c.der.size());
      r.certLength = static_cast<int32_t>(c.der.size());
    }
    *count = n;
    return 0;
  });
}

BUNDLE_EXPORT int QXSaveKeyAndCertToToken(int type, void* module, unsigned long session, int reserved,
                                          const char* password, const unsigned char* signCert, int signCertLength,
                                          const unsigned char* signKey, int signKeyLength,
                                          const unsigned char* kmCert, int kmCertLength,
                                          const unsigned char* kmKey, int kmKeyLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    // The key management pair is used only when all four of its arguments are given; with any
    // missing it is ignored rather than refused.
    const bool with_km = kmCert && kmCertLength > 0 && kmKey && kmKeyLength > 0;
    if (reserved != 0 || !password) return Fail(QX_ERR_ARGUMENT);
    CK_FUNCTION_LIST* f = P11Functions(type, module);
    if (!f) return int{QX_ERR_TOKEN_HANDLE};
    // The login is checked before any key is opened, so a session not logged in spends no password
    // attempt.
    if (int rc = RequireUser(f, session)) return rc;
    // pairs[0] is the signing pair, labelled signCert and signPri; pairs[1], when present, is the
    // key management pair, labelled kmCert and kmPri, opened with the same password.
    std::vector<Pair> pairs(with_km ? 2 : 1);
    if (int rc = OpenPair(password, signCert, signCertLength, signKey, signKeyLength, "signCert", "signPri", pairs[0]))
      return rc;
    if (with_km)
      if (int rc = OpenPair(password, kmCert, kmCertLength, kmKey, kmKeyLength, "kmCert", "kmPri", pairs[1])) return rc;
    // What the token holds of these subjects now goes only once the new
    // objects are all there, so that a failure loses nothing.
    std::vector<TokenCert> present;
    // Listed without a size limit, since only subjects and IDs are used here.
    if (int rc = ListCertificates(f, session, SIZE_MAX, present)) return rc;
    std::set<CK_OBJECT_HANDLE> old;
    for (const Pair& p : pairs) {
      const pki::Bytes subject = NameDer(X509_get_subject_name(p.cert.get()));
      std::vector<pki::Bytes> ids;
      // The IDs of each certificate already on the token with this subject lead to the private
      // keys that belong to those certificates.
      for (const TokenCert& c : present)
        if (X509_NAME_cmp(X509_get_subject_name(c.cert.get()), X509_get_subject_name(p.cert.get())) == 0)
          ids.push_back(c.id);
      if (int rc = ObjectsOfSubject(f, session, subject, ids, old)) return rc;
    }
    std::vector<CK_OBJECT_HANDLE> made;
    for (const Pair& p : pairs) {
      if (int rc = CreatePair(f, session, p, made)) {
        // A failed creation destroys what this call made, ignoring errors from that, and leaves
        // the old objects in place.
        for (CK_OBJECT_HANDLE h : made) f->C_DestroyObject(session, h);
        return rc;
      }
    }
    // The old objects were collected before creation, so the new ones are never among them; if a
    // destroy fails, the error is returned while the new objects remain.
    return DestroyAll(f, session, old);
  });
}

BUNDLE_EXPORT int QXDeleteKeyAndCertInToken(int type, void* module, unsigned long session, int reserved,
                                            const char* subjectDN) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (reserved != 0 || !subjectDN || !*subjectDN) return Fail(QX_ERR_ARGUMENT);
    CK_FUNCTION_LIST* f = P11Functions(type, module);
    if (!f) return int{QX_ERR_TOKEN_HANDLE};
    // Without a login the keys are out of sight and would stay behind.
    if (int rc = RequireUser(f, session)) return rc;
    std::vector<TokenCert> present;
    if (int rc = ListCertificates(f, session, SIZE_MAX, present)) return rc;
    std::set<CK_OBJECT_HANDLE> doomed;
    for (const TokenCert& c : present) {
      // The subject is compared as NameText text, so subjectDN must match that text exactly.
      if (pki::NameText(X509_get_subject_name(c.cert.get())) != subjectDN) continue;
      // The certificate, every object carrying its subject and the private keys sharing its CKA_ID
      // are all marked, the set keeping each handle once.
      doomed.insert(c.handle);
      if (int rc = ObjectsOfSubject(f, session, NameDer(X509_get_subject_name(c.cert.get())), {c.id}, doomed))
        return rc;
    }
    // When no certificate matches, nothing is deleted and QX_ERR_TOKEN_NOT_FOUND is returned.
    if (doomed.empty()) return Fail(QX_ERR_TOKEN_NOT_FOUND);
    return DestroyAll(f, session, doomed);
  });
}

}  // extern "C"
