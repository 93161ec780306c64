// Certificates: trusted roots, the loaded certificate and its fields, and the
// check against the trusted roots.
#include "internal/ToolkitContext.h"

#include "Certificate.h"

#include <openssl/x509.h>

#include <cstring>
#include <sstream>

using namespace wqtk;

namespace {

// A BINSTR that View rejects is an argument error. Bytes that do not parse as a certificate give
// WQTK_ERR_CERT_DECODE, and cert is then empty.
int ParseCert(const BINSTR* str, pki::X509Ptr& cert) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!View(str, data, size)) return Fail(WQTK_ERR_ARGUMENT);
  cert = pki::ParseCertificate(data, size);
  return cert ? 0 : Fail(WQTK_ERR_CERT_DECODE);
}

// Maps each check result to its own code. Any status not listed falls to WQTK_ERR_CERT_VERIFY.
int CertFailure(pki::CertStatus st) {
  switch (st) {
    case pki::CertStatus::kOk: return 0;
    case pki::CertStatus::kExpired: return Fail(WQTK_ERR_CERT_EXPIRED);
    case pki::CertStatus::kNotYetValid: return Fail(WQTK_ERR_CERT_NOT_YET_VALID);
    case pki::CertStatus::kUntrusted: return Fail(WQTK_ERR_CERT_UNTRUSTED);
    case pki::CertStatus::kRevoked: return Fail(WQTK_ERR_CERT_REVOKED);
    case pki::CertStatus::kNoCrl: return Fail(WQTK_ERR_CRL);
    default: return Fail(WQTK_ERR_CERT_VERIFY);
  }
}

// Splits the comma list and needs an exact match without trimming. "1.2.3,1.2.4" holds "1.2.4",
// but "1.2.3, 1.2.4" does not, because of the space.
bool HoldsPolicy(const std::string& policies, const std::string& oid) {
  std::istringstream list(policies);
  for (std::string one; std::getline(list, one, ',');)
    if (one == oid) return true;
  return false;
}

// The loaded certificate of a handle, or the failure code.
int Loaded(WQTK_HANDLE handle, X509*& cert) {
  // Fails with WQTK_ERR_HANDLE for an unknown handle and WQTK_ERR_NO_CERT when nothing is loaded.
  // On success cert borrows the context's pointer, which stays owned by ctx->loaded.
  Context* ctx = FromHandle(handle);
  if (!ctx) return Fail(WQTK_ERR_HANDLE);
  if (!ctx->loaded) return Fail(WQTK_ERR_NO_CERT);
  cert = ctx->loaded.get();
  return 0;
}

// One text field of the loaded certificate into out. An extension's empty
// text means the certificate lacks it; a name may well be empty.
enum class Field { kPlain, kExtension };
// Describes the whole certificate on each call and keeps one text of it. With kExtension an empty
// text becomes WQTK_ERR_NO_EXTENSION; with kPlain an empty text is stored as it is.
template <typename Pick>
int TextField(const char* name, Field kind, WQTK_HANDLE handle, BINSTR* out, Pick pick) {
  return Guard([&] {
    Trace(name, {handle, out});
    X509* cert = nullptr;
    if (const int r = Loaded(handle, cert)) return r;
    if (!out) return Fail(WQTK_ERR_ARGUMENT);
    const std::string text = pick(pki::DescribeCertificate(cert));
    if (text.empty() && kind == Field::kExtension) return Fail(WQTK_ERR_NO_EXTENSION, name);
    return Put(out, text);
  });
}

// DER bytes that i2d writes for the loaded certificate.
int DerField(const char* name, WQTK_HANDLE handle, BINSTR* out, int (*encode)(X509*, unsigned char**)) {
  // The encoder follows the i2d rule: given a null pointer, it allocates the buffer and returns
  // the length, or a negative value. The buffer is freed with OPENSSL_free after Put, whatever Put
  // returns.
  return Guard([&] {
    Trace(name, {handle, out});
    X509* cert = nullptr;
    if (const int r = Loaded(handle, cert)) return r;
    if (!out) return Fail(WQTK_ERR_ARGUMENT);
    unsigned char* der = nullptr;
    const int n = encode(cert, &der);
    if (n < 0) return Fail(WQTK_ERR_CERT_DECODE, name);
    const int r = Put(out, der, static_cast<size_t>(n));
    OPENSSL_free(der);
    return r;
  });
}

// DER of the SubjectPublicKeyInfo, with algorithm and key together.
int PublicKeyDer(X509* cert, unsigned char** der) { return i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert), der); }

// Built to the same contract as an i2d call so DerField can use and free it. It hands out the bit
// string's content bytes only. At least one byte is allocated, so an empty signature still yields
// a buffer and length 0.
int SignatureBytes(X509* cert, unsigned char** out) {
  const ASN1_BIT_STRING* sig = nullptr;
  X509_get0_signature(&sig, nullptr, cert);
  if (!sig) return -1;
  const int n = ASN1_STRING_length(sig);
  *out = static_cast<unsigned char*>(OPENSSL_malloc(n > 0 ? static_cast<size_t>(n) : 1));
  if (!*out) return -1;
  if (n > 0) std::memcpy(*out, ASN1_STRING_get0_data(sig), static_cast<size_t>(n));
  return n;
}

// out must hold WQTK_VALIDITY_SIZE bytes and always ends zero-filled. With a size of 20, a
// 19-character text is copied whole and a 25-character one is cut to 19.
void CopyTime(const std::string& text, char* out) {
  // Texts are "YYYY-MM-DD hh:mm:ss"; anything longer would not be a time.
  const size_t n = text.size() < WQTK_VALIDITY_SIZE ? text.size() : WQTK_VALIDITY_SIZE - 1;
  std::memset(out, 0, WQTK_VALIDITY_SIZE);
  std::memcpy(out, text.data(), n);
}

}  // namespace

extern "C" {

// Appends the certificate without checking for duplicates. Every later WQTK_CERT_Verify on this
// handle uses it as an anchor.
BUNDLE_EXPORT int WQTK_CERT_AddTrustedCert(WQTK_HANDLE handle, const BINSTR* cert) {
  return Guard([&] {
    Trace("WQTK_CERT_AddTrustedCert", {handle, cert});
    Context* ctx = FromHandle(handle);
    if (!ctx) return Fail(WQTK_ERR_HANDLE);
    pki::X509Ptr parsed;
    if (const int r = ParseCert(cert, parsed)) return r;
    ctx->trusted.push_back(std::move(parsed));
    return 0;
  });
}

// The new certificate replaces the previous one only once it parses. A failing input keeps the
// earlier certificate loaded.
BUNDLE_EXPORT int WQTK_CERT_Load(WQTK_HANDLE handle, const BINSTR* cert) {
  return Guard([&] {
    Trace("WQTK_CERT_Load", {handle, cert});
    Context* ctx = FromHandle(handle);
    if (!ctx) return Fail(WQTK_ERR_HANDLE);
    pki::X509Ptr parsed;
    if (const int r = ParseCert(cert, parsed)) return r;
    ctx->loaded = std::move(parsed);
    return 0;
  });
}

// Succeeds even when nothing is loaded.
BUNDLE_EXPORT int WQTK_CERT_Unload(WQTK_HANDLE handle) {
  return Guard([&] {
    Trace("WQTK_CERT_Unload", {handle});
    Context* ctx = FromHandle(handle);
    if (!ctx) return Fail(WQTK_ERR_HANDLE);
    ctx->loaded.reset();
    return 0;
  });
}

// Only the validity and CRL bits may be set, and the chain path is always checked. Given
// intermediates must yield at least one certificate. The anchors and intermediates are pointers
// borrowed for this call only. The policy is looked at only after the chain passes.
BUNDLE_EXPORT int WQTK_CERT_Verify(WQTK_HANDLE handle, const BINSTR* cert, int checks, const BINSTR* intermediates,
                                   const BINSTR* crl, const char* atTime, const char* policyOid) {
  return Guard([&] {
    Trace("WQTK_CERT_Verify", {handle, cert, checks, intermediates, crl, atTime, policyOid});
    Context* ctx = FromHandle(handle);
    if (!ctx) return Fail(WQTK_ERR_HANDLE);
    if (checks & ~(WQTK_CHECK_VALIDITY | WQTK_CHECK_CRL)) return Fail(WQTK_ERR_ARGUMENT, "checks");
    pki::X509Ptr subject;
    if (const int r = ParseCert(cert, subject)) return r;
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::vector<pki::X509Ptr> chain;
    if (intermediates) {
      if (!View(intermediates, data, size)) return Fail(WQTK_ERR_ARGUMENT, "intermediates");
      chain = pki::ParseCertificateList(data, size);
      if (chain.empty()) return Fail(WQTK_ERR_CERT_DECODE, "intermediates");
    }
    pki::CrlPtr revocations;
    if (crl) {
      if (!View(crl, data, size)) return Fail(WQTK_ERR_ARGUMENT, "crl");
      revocations = pki::ParseCrl(data, size);
      if (!revocations) return Fail(WQTK_ERR_CERT_DECODE, "crl");
    }
    pki::ChainCheck check;
    // Without atTime, check.at keeps its default. A text that ParseLocalTime rejects fails with
    // WQTK_ERR_TIME.
    if (atTime && *atTime && !ParseLocalTime(atTime, check.at)) return Fail(WQTK_ERR_TIME, atTime);
    check.path = true;
    check.time = (checks & WQTK_CHECK_VALIDITY) != 0;
    check.crl = (checks & WQTK_CHECK_CRL) != 0;
    for (const pki::X509Ptr& a : ctx->trusted) check.anchors.push_back(a.get());
    for (const pki::X509Ptr& i : chain) check.intermediates.push_back(i.get());
    if (revocations) check.crls.push_back(revocations.get());
    if (const int r = CertFailure(pki::CheckCertificate(subject.get(), check))) return r;
    if (policyOid && *policyOid && !HoldsPolicy(pki::DescribeCertificate(subject.get()).policies, policyOid))
      return Fail(WQTK_ERR_CERT_POLICY, policyOid);
    return 0;
  });
}

BUNDLE_EXPORT int WQTK_CERT_GetSubjectName(WQTK_HANDLE handle, BINSTR* out) {
  return TextField("WQTK_CERT_GetSubjectName", Field::kPlain, handle, out, [](const pki::CertTexts& t) { return t.subject; });
}

BUNDLE_EXPORT int WQTK_CERT_GetIssuerName(WQTK_HANDLE handle, BINSTR* out) {
  return TextField("WQTK_CERT_GetIssuerName", Field::kPlain, handle, out, [](const pki::CertTexts& t) { return t.issuer; });
}

BUNDLE_EXPORT int WQTK_CERT_GetVersion(WQTK_HANDLE handle, int* version) {
  return Guard([&] {
    Trace("WQTK_CERT_GetVersion", {handle, version});
    X509* cert = nullptr;
    if (const int r = Loaded(handle, cert)) return r;
    if (!version) return Fail(WQTK_ERR_ARGUMENT);
    *version = static_cast<int>(X509_get_version(cert)) + 1;
    return 0;
  });
}

BUNDLE_EXPORT int WQTK_CERT_GetSerialNum(WQTK_HANDLE handle, BINSTR* out) {
  return TextField("WQTK_CERT_GetSerialNum", Field::kPlain, handle, out, [](const pki::CertTexts& t) { return t.serial; });
}

BUNDLE_EXPORT int WQTK_CERT_GetSignatureAlgorithm(WQTK_HANDLE handle, BINSTR* out) {
  return TextField("WQTK_CERT_GetSignatureAlgorithm", Field::kPlain, handle, out,
                   [](const pki::CertTexts& t) { return t.signatureAlgorithm; });
}

// Both texts are checked before either buffer is written, so a failure leaves both buffers
// untouched.
BUNDLE_EXPORT int WQTK_CERT_GetValidity(WQTK_HANDLE handle, char* notBefore, char* notAfter) {
  return Guard([&] {
    Trace("WQTK_CERT_GetValidity", {handle, notBefore, notAfter});
    X509* cert = nullptr;
    if (const int r = Loaded(handle, cert)) return r;
    if (!notBefore || !notAfter) return Fail(WQTK_ERR_ARGUMENT);
    const pki::CertTexts t = pki::DescribeCertificate(cert);
    if (t.notBefore.empty() || t.notAfter.empty()) return Fail(WQTK_ERR_CERT_DECODE, "validity");
    CopyTime(t.notBefore, notBefore);
    CopyTime(t.notAfter, notAfter);
    return 0;
  });
}

BUNDLE_EXPORT int WQTK_CERT_GetPubKey(WQTK_HANDLE handle, BINSTR* out) {
  return DerField("WQTK_CERT_GetPubKey", handle, out, PublicKeyDer);
}

BUNDLE_EXPORT int WQTK_CERT_GetSignature(WQTK_HANDLE handle, BINSTR* out) {
  return DerField("WQTK_CERT_GetSignature", handle, out, SignatureBytes);
}

BUNDLE_EXPORT int WQTK_CERT_GetKeyUsage(WQTK_HANDLE handle, BINSTR* out) {
  return TextField("WQTK_CERT_GetKeyUsage", Field::kExtension, handle, out, [](const pki::CertTexts& t) { return t.keyUsage; });
}

// Gives the same comma-separated text that HoldsPolicy splits in WQTK_CERT_Verify.
BUNDLE_EXPORT int WQTK_CERT_GetCertPolicy_PolicyID(WQTK_HANDLE handle, BINSTR* out) {
  return TextField("WQTK_CERT_GetCertPolicy_PolicyID", Field::kExtension, handle, out,
                   [](const pki::CertTexts& t) { return t.policies; });
}

BUNDLE_EXPORT int WQTK_CERT_GetAuthKeyID(WQTK_HANDLE handle, BINSTR* out) {
  return TextField("WQTK_CERT_GetAuthKeyID", Field::kExtension, handle, out, [](const pki::CertTexts& t) { return t.authorityKeyId; });
}

BUNDLE_EXPORT int WQTK_CERT_GetSubKeyID(WQTK_HANDLE handle, BINSTR* out) {
  return TextField("WQTK_CERT_GetSubKeyID", Field::kExtension, handle, out, [](const pki::CertTexts& t) { return t.subjectKeyId; });
}

BUNDLE_EXPORT int WQTK_CERT_GetCRLDP(WQTK_HANDLE handle, BINSTR* out) {
  return TextField("WQTK_CERT_GetCRLDP", Field::kExtension, handle, out,
                   [](const pki::CertTexts& t) { return t.crlDistributionPoints; });
}

BUNDLE_EXPORT int WQTK_CERT_GetAIA(WQTK_HANDLE handle, BINSTR* out) {
  return TextField("WQTK_CERT_GetAIA", Field::kExtension, handle, out,
                   [](const pki::CertTexts& t) { return t.authorityInfoAccess; });
}

}  // extern "C"
