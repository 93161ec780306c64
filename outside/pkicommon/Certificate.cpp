/*
 * Turns DER or PEM bytes into OpenSSL certificates and CRLs, renders certificate fields as code
 * page 949 texts, and checks a certificate's validity period, chain and revocation. Each parser
 * returns an owning pointer, or null or an empty list on any failure, and clears OpenSSL's error
 * queue on its failure paths. DescribeCertificate builds its texts from NameText, SerialText, the
 * time helpers, Policies and ExtensionText. CheckCertificate builds a new store and context on
 * every call from the anchors, intermediates and CRLs in ChainCheck, so nothing is kept between
 * checks.
 */
#include "Certificate.h"

#include "AsciiText.h"
#include "Cp949.h"
#include "Files.h"
#include "HexDigits.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <ctime>

namespace pki {
namespace {

std::string OidText(const ASN1_OBJECT* obj) {
  char buf[128];
  const int n = OBJ_obj2txt(buf, sizeof buf, obj, 1);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return {};
  return buf;
}

// OpenSSL's own text of an extension, folded onto one line.
std::string ExtensionText(X509* cert, int nid) {
  // Only the first extension with this NID is printed.
  const int at = X509_get_ext_by_NID(cert, nid, -1);
  if (at < 0) return {};
  X509_EXTENSION* ext = X509_get_ext(cert, at);
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio) return {};
  if (X509V3_EXT_print(bio.get(), ext, 0, 0) != 1) {
    ERR_clear_error();
    return {};
  }
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  std::string raw(data, n > 0 ? static_cast<size_t>(n) : 0);
  std::string folded;
  bool gap = false;
  // Any run of spaces, tabs and line breaks becomes one space. Leading runs are dropped because
  // gap stays false while folded is empty, and trailing ones because a space is only written
  // before a following character. For example, "\n    DNS:a, DNS:b\n" becomes "DNS:a, DNS:b".
  for (char c : raw) {
    if (c == '\n' || c == '\r' || c == ' ' || c == '\t') {
      gap = !folded.empty();
      continue;
    }
    if (gap) folded += ' ';
    gap = false;
    folded += c;
  }
  return cp949::FromUtf8(folded);
}

// Decodes the policies extension and joins the dotted policy OIDs with "," in their order. *first
// gets the first OID and is left untouched when the extension is absent, cannot be decoded or
// lists no policies.
std::string Policies(X509* cert, std::string* first) {
  int crit = 0;
  auto* pols = static_cast<CERTIFICATEPOLICIES*>(
      X509_get_ext_d2i(cert, NID_certificate_policies, &crit, nullptr));
  if (!pols) {
    ERR_clear_error();
    return {};
  }
  std::string text;
  for (int i = 0; i < sk_POLICYINFO_num(pols); ++i) {
    const std::string oid = OidText(sk_POLICYINFO_value(pols, i)->policyid);
    if (i == 0 && first) *first = oid;
    if (!text.empty()) text += ",";
    text += oid;
  }
  // The decoded copy belongs to this function, whatever the loop found.
  CERTIFICATEPOLICIES_free(pols);
  return text;
}

// A value needs quotes when it starts or ends with a space or holds any of , + = " < > ;. For
// example, "a,b" is written as "a,b" inside double quotes.
bool NeedsQuotes(const std::string& v) {
  if (v.empty()) return false;
  if (v.front() == ' ' || v.back() == ' ') return true;
  return v.find_first_of(",+=\"<>;") != std::string::npos;
}

// X509_get_key_usage returns UINT32_MAX when the certificate has no key usage extension. The two
// Allows functions read that as allowing everything.
uint32_t KeyUsageBits(X509* cert) { return X509_get_key_usage(cert); }

}  // namespace

X509Ptr ParseCertificate(const uint8_t* data, size_t size) {
  // Input is capped at 16 MiB and needs the library context that the certificate object is made
  // in.
  if (!data || size == 0 || size > (size_t{1} << 24) || !LibCtx()) return nullptr;
  // d2i into an object made in our context; a failed d2i frees the object
  // itself and leaves null behind, so ownership is taken only on success.
  X509* raw = X509_new_ex(LibCtx(), nullptr);
  if (!raw) return nullptr;
  const unsigned char* p = data;
  // DER is accepted only when it uses the whole input. When bytes follow it, the object is freed
  // at the end of this block and the PEM reading below is tried.
  if (d2i_X509(&raw, &p, static_cast<long>(size))) {
    X509Ptr cert(raw);
    if (p == data + size) return cert;
  } else {
    X509_free(raw);
  }
  ERR_clear_error();
  // PEM armour.
  BioPtr bio(BIO_new_mem_buf(data, static_cast<int>(size)));
  X509* praw = X509_new_ex(LibCtx(), nullptr);
  if (!bio || !praw) {
    X509_free(praw);
    return nullptr;
  }
  if (PEM_read_bio_X509(bio.get(), &praw, nullptr, nullptr)) return X509Ptr(praw);
  X509_free(praw);
  ERR_clear_error();
  return nullptr;
}

Bytes CertificateDer(X509* cert) {
  unsigned char* der = nullptr;
  const int n = i2d_X509(cert, &der);
  if (n <= 0) return {};
  Bytes out(der, der + n);
  OPENSSL_free(der);
  return out;
}

std::vector<X509Ptr> CertificatesInFolder(const std::string& folder) {
  std::vector<X509Ptr> certs;
  // Files are capped at 1 MiB. A file that cannot be read or does not parse is skipped, so the
  // list may be shorter than the folder.
  for (const std::string& path : FilesInFolder(folder, {".der", ".cer", ".crt", ".pem"})) {
    Bytes data;
    if (ReadWholeFile(path, data, size_t{1} << 20) != FileStatus::kOk) continue;
    if (X509Ptr c = ParseCertificate(data.data(), data.size())) certs.push_back(std::move(c));
  }
  return certs;
}

std::vector<CrlPtr> CrlsInFolder(const std::string& folder) {
  std::vector<CrlPtr> crls;
  for (const std::string& path : FilesInFolder(folder, {".crl"})) {
    Bytes data;
    // CRLs may be up to 16 MiB, because revocation lists grow with every revoked serial.
    if (ReadWholeFile(path, data, size_t{1} << 24) != FileStatus::kOk) continue;
    if (CrlPtr crl = ParseCrl(data.data(), data.size())) crls.push_back(std::move(crl));
  }
  return crls;
}

CrlPtr ParseCrl(const uint8_t* data, size_t size) {
  if (!data || size == 0 || size > (size_t{1} << 24)) return nullptr;
  const unsigned char* p = data;
  // DER is tried first; PEM is tried only when the DER reading fails.
  CrlPtr crl(d2i_X509_CRL(nullptr, &p, static_cast<long>(size)));
  if (!crl) {
    ERR_clear_error();
    BioPtr bio(BIO_new_mem_buf(data, static_cast<int>(size)));
    if (bio) crl.reset(PEM_read_bio_X509_CRL(bio.get(), nullptr, nullptr, nullptr));
    ERR_clear_error();
  }
  return crl;
}

std::vector<X509Ptr> ParseCertificateList(const uint8_t* data, size_t size) {
  std::vector<X509Ptr> certs;
  if (!data || size == 0 || size > (size_t{1} << 24) || !LibCtx()) return certs;
  // 0x30 is the DER tag of a SEQUENCE, while PEM text starts with a dash or other text, so a
  // leading 0x30 means a single DER certificate.
  if (data[0] == 0x30) {  // a DER SEQUENCE: one certificate
    if (X509Ptr one = ParseCertificate(data, size)) certs.push_back(std::move(one));
    return certs;
  }
  BioPtr bio(BIO_new_mem_buf(data, static_cast<int>(size)));
  // Reads PEM blocks one after another until one fails or the input ends. Certificates read before
  // a failed block are kept.
  while (bio) {
    X509* raw = X509_new_ex(LibCtx(), nullptr);
    if (!raw) break;
    if (!PEM_read_bio_X509(bio.get(), &raw, nullptr, nullptr)) {
      X509_free(raw);
      break;
    }
    certs.emplace_back(raw);
  }
  ERR_clear_error();
  return certs;
}

std::string NameText(const X509_NAME* name) {
  if (!name) return {};
  std::string text;
  // The entries are walked from last to first. A name stored as c, o, ou, cn therefore comes out
  // as "cn=...,ou=...,o=...,c=KR".
  for (int i = X509_NAME_entry_count(name) - 1; i >= 0; --i) {
    const X509_NAME_ENTRY* e = X509_NAME_get_entry(name, i);
    const ASN1_OBJECT* obj = X509_NAME_ENTRY_get_object(e);
    const int nid = OBJ_obj2nid(obj);
    std::string key;
    // The key is "email" for the PKCS#9 address, the lower-cased short name when OpenSSL knows
    // one, and otherwise the dotted OID.
    if (nid == NID_pkcs9_emailAddress) {
      key = "email";
    } else if (nid != NID_undef && OBJ_nid2sn(nid)) {
      key = ascii::LowerText(OBJ_nid2sn(nid));
    } else {
      key = OidText(obj);
    }
    unsigned char* utf8 = nullptr;
    // When the value cannot be turned into UTF-8, the entry is still written with an empty value,
    // e.g. "cn=".
    const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(e));
    std::string value;
    if (n >= 0) {
      value = cp949::FromUtf8(std::string_view(reinterpret_cast<char*>(utf8), static_cast<size_t>(n)));
      OPENSSL_free(utf8);
    } else {
      ERR_clear_error();
    }
    if (NeedsQuotes(value)) value = "\"" + value + "\"";
    if (!text.empty()) text += ",";
    text += key + "=" + value;
  }
  return text;
}

Bytes SerialBytes(const ASN1_INTEGER* serial) {
  if (!serial) return {};
  // An ASN1_INTEGER stores its magnitude bytes; the sign is kept in its type, which SerialText
  // reads.
  const unsigned char* p = ASN1_STRING_get0_data(serial);
  return Bytes(p, p + ASN1_STRING_length(serial));
}

std::string SerialText(const ASN1_INTEGER* serial) {
  if (!serial) return {};
  const Bytes b = SerialBytes(serial);
  // A zero serial with no bytes gives "00". Bytes 01 A2 B3 give "01A2B3", and the same bytes on a
  // negative integer give "-01A2B3".
  std::string s = b.empty() ? std::string("00") : hexdigits::UpperText(b.data(), b.size());
  if (ASN1_STRING_type(serial) == V_ASN1_NEG_INTEGER) s = "-" + s;
  return s;
}

bool TimeSeconds(const ASN1_TIME* t, int64_t& seconds) {
  // ASN1_TIME_to_tm fills a UTC broken-down time, so timegm, not mktime, turns it into seconds.
  struct tm tm {};
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) {
    ERR_clear_error();
    return false;
  }
  seconds = static_cast<int64_t>(timegm(&tm));
  return true;
}

std::string LocalTimeText(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  // Uses the process's local time zone.
  if (!localtime_r(&t, &tm)) return {};
  char buf[64];
  if (std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm) == 0) return {};
  return buf;
}

CertTexts DescribeCertificate(X509* cert) {
  CertTexts t;
  // X509_get_version is zero-based, so a stored 2 becomes "V3".
  t.version = "V" + std::to_string(X509_get_version(cert) + 1);
  t.serial = SerialText(X509_get0_serialNumber(cert));
  const int sig_nid = X509_get_signature_nid(cert);
  // The long name, e.g. "sha256WithRSAEncryption"; empty for an unknown algorithm.
  t.signatureAlgorithm = sig_nid != NID_undef ? OBJ_nid2ln(sig_nid) : "";
  t.issuer = NameText(X509_get_issuer_name(cert));
  t.subject = NameText(X509_get_subject_name(cert));
  // The key is borrowed from the certificate. When it cannot be decoded, both key texts stay
  // empty.
  if (EVP_PKEY* pk = X509_get0_pubkey(cert)) {
    const char* type = EVP_PKEY_get0_type_name(pk);
    const std::string bits = std::to_string(EVP_PKEY_get_bits(pk));
    t.publicKey = std::string(type ? type : "?") + "(" + bits + " Bits)";
    t.publicKeySize = bits + " bits";
  }
  ERR_clear_error();
  int64_t s = 0;
  // A time that cannot be read leaves its text empty; s is simply reused for the second time.
  if (TimeSeconds(X509_get0_notBefore(cert), s)) t.notBefore = LocalTimeText(s);
  if (TimeSeconds(X509_get0_notAfter(cert), s)) t.notAfter = LocalTimeText(s);
  const ASN1_BIT_STRING* sig = nullptr;
  X509_get0_signature(&sig, nullptr, cert);
  // The raw signature bits as hex, two digits per byte.
  if (sig)
    t.signatureValue = hexdigits::UpperText(ASN1_STRING_get0_data(sig), static_cast<size_t>(ASN1_STRING_length(sig)));
  t.subjectAltName = ExtensionText(cert, NID_subject_alt_name);
  t.keyUsage = ExtensionText(cert, NID_key_usage);
  t.extKeyUsage = ExtensionText(cert, NID_ext_key_usage);
  t.policies = Policies(cert, &t.policyOid);
  t.policyMappings = ExtensionText(cert, NID_policy_mappings);
  t.basicConstraints = ExtensionText(cert, NID_basic_constraints);
  t.policyConstraints = ExtensionText(cert, NID_policy_constraints);
  t.crlDistributionPoints = ExtensionText(cert, NID_crl_distribution_points);
  t.authorityKeyId = ExtensionText(cert, NID_authority_key_identifier);
  t.subjectKeyId = ExtensionText(cert, NID_subject_key_identifier);
  t.authorityInfoAccess = ExtensionText(cert, NID_info_access);
  if (const ASN1_BIT_STRING* pub = X509_get0_pubkey_bitstr(cert))
    t.publicKeyValue = hexdigits::UpperText(ASN1_STRING_get0_data(pub), static_cast<size_t>(ASN1_STRING_length(pub)));
  ERR_clear_error();
  return t;
}

namespace {

// The verify callback sees each error. Returning 1 for an expired CRL lets verification go on as
// if the CRL were current; any other result passes through unchanged.
int AcceptExpiredCrl(int ok, X509_STORE_CTX* ctx) {
  if (!ok && X509_STORE_CTX_get_error(ctx) == X509_V_ERR_CRL_HAS_EXPIRED) return 1;
  return ok;
}

// Errors not listed here become kFailed.
CertStatus FromVerifyError(int err) {
  switch (err) {
    case X509_V_ERR_CERT_HAS_EXPIRED: return CertStatus::kExpired;
    case X509_V_ERR_CERT_NOT_YET_VALID: return CertStatus::kNotYetValid;
    case X509_V_ERR_CERT_REVOKED: return CertStatus::kRevoked;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_CRL_NOT_YET_VALID: return CertStatus::kNoCrl;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE: return CertStatus::kBadSignature;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_INVALID_CA: return CertStatus::kUntrusted;
    default: return CertStatus::kFailed;
  }
}

}  // namespace

CertStatus CheckCertificate(X509* cert, const ChainCheck& check) {
  if (!cert) return CertStatus::kFailed;
  // check.at of 0 means now.
  const time_t at = check.at ? static_cast<time_t>(check.at) : std::time(nullptr);
  // Without path building, only the validity period is checked, and only when time is set.
  if (!check.path) {
    if (!check.time) return CertStatus::kOk;
    time_t when = at;
    // X509_cmp_time is positive when the certificate's time is later than when, and negative when
    // it is earlier.
    if (X509_cmp_time(X509_get0_notBefore(cert), &when) > 0) return CertStatus::kNotYetValid;
    if (X509_cmp_time(X509_get0_notAfter(cert), &when) < 0) return CertStatus::kExpired;
    return CertStatus::kOk;
  }
  StorePtr store(X509_STORE_new());
  if (!store) return CertStatus::kFailed;
  for (X509* a : check.anchors) X509_STORE_add_cert(store.get(), a);
  // CRLs enter the store only when revocation is checked.
  if (check.crl)
    for (X509_CRL* c : check.crls) X509_STORE_add_crl(store.get(), c);
  ERR_clear_error();
  X509StackPtr untrusted(sk_X509_new_null());
  if (!untrusted) return CertStatus::kFailed;
  // Each intermediate gets its own reference for the untrusted stack. That reference is given back
  // at once when the push fails.
  for (X509* i : check.intermediates) {
    if (!X509_up_ref(i)) return CertStatus::kFailed;
    if (!sk_X509_push(untrusted.get(), i)) {
      X509_free(i);
      return CertStatus::kFailed;
    }
  }
  StoreCtxPtr ctx(X509_STORE_CTX_new_ex(LibCtx(), nullptr));
  if (!ctx || !X509_STORE_CTX_init(ctx.get(), store.get(), cert, untrusted.get())) return CertStatus::kFailed;
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
  unsigned long flags = 0;
  // X509_V_FLAG_CRL_CHECK checks the revocation of the leaf only, not of the intermediates.
  if (check.crl) flags |= X509_V_FLAG_CRL_CHECK;
  if (!check.time) flags |= X509_V_FLAG_NO_CHECK_TIME;
  X509_VERIFY_PARAM_set_flags(param, flags);
  // The time is set only for a nonzero at; otherwise OpenSSL uses the current time.
  if (check.time && check.at) X509_VERIFY_PARAM_set_time(param, at);
  if (check.accept_expired_crl) X509_STORE_CTX_set_verify_cb(ctx.get(), AcceptExpiredCrl);
  const int ok = X509_verify_cert(ctx.get());
  // The error is read before the queue is cleared; it is the context's last verification error.
  const int err = X509_STORE_CTX_get_error(ctx.get());
  ERR_clear_error();
  return ok == 1 ? CertStatus::kOk : FromVerifyError(err);
}

bool AllowsSigning(X509* cert) {
  const uint32_t ku = KeyUsageBits(cert);
  ERR_clear_error();
  // Either digitalSignature or nonRepudiation is enough.
  return ku == UINT32_MAX || (ku & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) != 0;
}

bool AllowsKeyTransport(X509* cert) {
  const uint32_t ku = KeyUsageBits(cert);
  ERR_clear_error();
  return ku == UINT32_MAX || (ku & KU_KEY_ENCIPHERMENT) != 0;
}

}  // namespace pki
